#!/usr/bin/env bash
# kelvara-sync send where a slip would lose or repeat mail: one entry in two archives of one
# send, recipients in address groups, a news server that calls an article a duplicate (however
# it writes it), and a local sendmail that says "later" (exit 75).
set -u
sync=$1
prepare=$2
here_servers=$3
. "$here_servers/lib.sh"
d=$(mktemp -d /tmp/kelvara-send-faults-XXXXXX)
nntp_pid=
trap '[ -n "$nntp_pid" ] && kill "$nntp_pid" 2>/dev/null; servers_down; rm -rf "$d"' EXIT
fail() { echo "FAIL: $*"; [ -f "$d/out" ] && { echo "--- output ---"; cat "$d/out"; }; exit 1; }

servers_up || fail "the servers did not start"
make_setups "$d" "$prepare"
up=$d/upload
add_group test.post
cp "$d/cfg/sync.conf" "$d/sync.conf.servers"
row= # the case of a table being checked, for the failure's message

send() { # expected exit status
    "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" send >"$d/out" 2>&1
    local got=$?
    [ "$got" = "$1" ] || fail "${row:+$row: }exit status $got, expected $1"
}
pack() { pack_replies "$up" "$@" || fail "cannot pack $1"; }
news() { # subject, body[, Message-ID as Kelvara gives one]
    printf 'n:Newsgroups: test.post\\nSubject: %s\\n%sLines: 1\\n\\n%s\\n' "$1" "${3:+Message-ID: $3\\n}" "$2"
}
mail() { # to, subject[, Message-ID]
    printf 'm:To: %s\\nSubject: %s\\n%sLines: 1\\n\\nText of %s.\\n' "$1" "$2" "${3:+Message-ID: $3\\n}" "$2"
}

# --- one entry in two archives of one send (packed again before the first was sent): it
#     leaves once, and both archives are done ---
pack NEWS0001 "$(news 'In both' 'Packed twice.' '<both.1@kelvara.test>')" \
    "$(mail 'bob@example.org' 'In both' '<both.2@kelvara.test>')"
touch -d '-1 minute' "$up/NEWS0001.REP" # the older archive goes first
pack NEWS0002 "$(news 'In both' 'Packed twice.' '<both.1@kelvara.test>')" \
    "$(mail 'bob@example.org' 'In both' '<both.2@kelvara.test>')" \
    "$(mail 'bob@example.org' 'Only later')"
send 0
grep -q "NEWS0001.REP: 2 sent; moved to" "$d/out" || fail "the first archive"
grep -q "NEWS0002.REP: 1 sent, 2 sent before; moved to" "$d/out" || fail "the second archive"
[ "$(group_articles test.post)" = 1 ] || fail "$(group_articles test.post) articles, expected 1"
[ "$(smtp_count)" = 2 ] || fail "$(smtp_count) mails, expected 2"
[ "$(ls "$up/sent")" = "$(printf 'NEWS0001.REP\nNEWS0002.REP')" ] || fail "sent/: $(ls "$up/sent")"

# --- recipients in address groups: every member gets the mail, an empty group names no one ---
while IFS='|' read -r to want; do
    row="To: $to"
    mails=$(smtp_count)
    pack NEWS0003 "m:To: $to\\nSubject: Group\\n\\nTo the team.\\n"
    send 0
    [ "$(smtp_count)" = $((mails + 1)) ] || fail "'$to': not one mail"
    [ "$(smtp_recipients "$(smtp_count)" | paste -sd' ')" = "$want" ] ||
        fail "'$to': recipients $(smtp_recipients "$(smtp_count)" | paste -sd' ')"
done <<'CASES'
Team: a@example.org, b@example.org;|a@example.org b@example.org
Team: "Ann A." <a@example.org>, b@example.org;, c@example.org|a@example.org b@example.org c@example.org
Nobody: ;, Team: a@example.org;|a@example.org
CASES
row=

# --- a news server of this test's own: its answer to the article comes from $d/answer ---
cat >"$d/nntp.py" <<'PY'
import socketserver, sys
port_file, answer_file = sys.argv[1], sys.argv[2]

class Reader(socketserver.StreamRequestHandler):
    def handle(self):
        say = lambda text: (self.wfile.write(text.encode() + b"\r\n"), self.wfile.flush())
        say("200 scripted news server")
        while True:
            line = self.rfile.readline()
            if not line:
                return
            command = line.decode("latin-1").strip().upper()
            if command == "QUIT":
                return say("205 bye")
            if command == "MODE READER":
                say("200 reading")
            elif command == "POST":
                say("340 send it")
                while self.rfile.readline() not in (b".\r\n", b""):
                    pass
                say(open(answer_file).read().strip())
            else:
                say("500 what?")

socketserver.ThreadingTCPServer.allow_reuse_address = True
with socketserver.ThreadingTCPServer(("127.0.0.1", 0), Reader) as server:
    with open(port_file + ".new", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.rename(port_file + ".new", port_file)
    server.serve_forever()
PY
/usr/bin/python3 "$d/nntp.py" "$d/nntp-port" "$d/answer" &
nntp_pid=$!
for _ in $(seq 100); do [ -f "$d/nntp-port" ] && break; sleep 0.1; done
[ -f "$d/nntp-port" ] || fail "the scripted news server did not start"
sed -e "/^\[news\]/,/^\[/s/^port = .*/port = $(cat "$d/nntp-port")/" "$d/sync.conf.servers" >"$d/cfg/sync.conf"

# The article is there already (its answer was lost before): sent. Any other failure: refused.
n=0
while IFS='|' read -r answer status summary; do
    n=$((n + 1))
    row="the answer '$answer'"
    printf '%s\n' "$answer" >"$d/answer"
    pack NEWS0004 "$(news "Answer $n" 'Posted before?')"
    send "$status"
    grep -q "NEWS0004.REP: $summary; moved to" "$d/out" || fail "'$answer': not '$summary'"
    [ ! -f "$up/NEWS0004.REP" ] || fail "'$answer': the archive stayed"
done <<'CASES'
441 Duplicate article|0|1 sent
441 DUPLICATE MESSAGE-ID|0|1 sent
441 article is a duplicate|0|1 sent
441 435 Not wanted|0|1 sent
435 Article not wanted|0|1 sent
441 Posting failed|2|0 sent, 1 refused
CASES
kill "$nntp_pid"
wait "$nntp_pid" 2>/dev/null
nntp_pid=
row=

# --- a local sendmail: exit 75 is "later", the archive stays; the next send delivers it ---
cat >"$d/sendmail" <<SH
#!/bin/sh
cat >"$d/sendmail.in"
exit \$(cat "$d/sendmail.status")
SH
chmod 755 "$d/sendmail"
sed -e '/^\[smtp\]/,/^\[/{/^server\|^port\|^security\|^user\|^password\|^ca-file/d}' \
    "$d/sync.conf.servers" >"$d/cfg/sync.conf"
printf '\n[smtp]\nsendmail = %s\n' "$d/sendmail" >>"$d/cfg/sync.conf"
pack NEWS0005 "$(mail 'bob@example.org' 'Deferred by sendmail')"
echo 75 >"$d/sendmail.status"
send 2
grep -q "R1.MSG entry 1 (Deferred by sendmail) not sent now: .*(exit 75)" "$d/out" ||
    fail "exit 75 is not 'not sent now'"
grep -q "NEWS0005.REP: 0 sent, 1 not sent now; kept for the next send" "$d/out" ||
    fail "the archive was not kept"
[ -f "$up/NEWS0005.REP" ] && [ ! -e "$up/sent/NEWS0005.REP" ] || fail "the archive left"
echo 0 >"$d/sendmail.status"
send 0
grep -q "NEWS0005.REP: 1 sent; moved to" "$d/out" || fail "the deferred mail was not sent later"
grep -q '^Subject: Deferred by sendmail' "$d/sendmail.in" || fail "sendmail got no message"
echo "all kelvara-sync send fault checks passed"
