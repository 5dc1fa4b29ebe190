#!/usr/bin/env bash
# kelvara-sync send against a real INN and SMTP server of this test's own: what reaches the
# servers (completed headers, recipients, 8-bit text), the orders, refusals for good and for now,
# connections cut half way, damaged archives, the upload directory's lock, and the journal that
# keeps an entry packed twice from leaving twice.
set -u
sync=$1
prepare=$2
here_servers=$3
. "$here_servers/lib.sh"
d=$(mktemp -d /tmp/kelvara-send-test-XXXXXX)
proxy_pid=
lock_pid=
trap '[ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null; [ -n "$lock_pid" ] && kill "$lock_pid" 2>/dev/null; servers_down; rm -rf "$d"' EXIT
fail() { echo "FAIL: $*"; [ -f "$d/out" ] && { echo "--- output ---"; cat "$d/out"; }; exit 1; }

servers_up || fail "the servers did not start"
make_setups "$d" "$prepare"
up=$d/upload
add_group test.post
printf 'test.post: 1\nold.group:\n' >"$d/cfg/newsrc"

send() { # expected exit status
    "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" send >"$d/out" 2>&1
    local got=$?
    [ "$got" = "$1" ] || fail "exit status $got, expected $1"
}
# Packs a reply archive as Kelvara does: UPLOAD/NAME.REP of entries given as KIND:TEXT (n news,
# m mail, o orders; TEXT with \n escapes). R0 is news, R1 mail, R2 orders.
pack() { # name entry...
    local name=$1
    shift
    rm -rf "$d/w" && mkdir "$d/w"
    /usr/bin/python3 - "$d/w" "$@" <<'PY' || fail "cannot pack"
import os, struct, sys
d, files, order = sys.argv[1], {}, []
for arg in sys.argv[2:]:
    kind, text = arg[0], arg[2:].encode().decode("unicode_escape").encode("latin-1")
    prefix = {"n": "R0", "m": "R1", "o": "R2"}[kind]
    if prefix not in files:
        files[prefix] = b""
        order.append(prefix)
    files[prefix] += struct.pack(">I", len(text)) + text
with open(os.path.join(d, "REPLIES"), "w") as f:
    for p in order:
        f.write("%s\t%s\t%s\n" % (p, "news" if p == "R0" else "mail", "Bn" if p == "R0" else "bn"))
for p, b in files.items():
    open(os.path.join(d, p + ".MSG"), "wb").write(b)
PY
    (cd "$d/w" && zip -q -X "$up/$name.REP" ./*) || fail "zip failed"
}
# The number of articles in a group.
articles() {
    /usr/bin/python3 - "$NNTP_PORT" "$1" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
f = s.makefile("rwb")
f.readline()
f.write(b"GROUP " + sys.argv[2].encode() + b"\r\n"); f.flush()
print(f.readline().split()[1].decode())
PY
}
news() { # subject, body[, the Message-ID Kelvara gave it]
    printf 'n:Newsgroups: test.post\\nSubject: %s\\n%sLines: 1\\n\\n%s\\n' "$1" \
        "${3:+Message-ID: $3\\n}" "$2"
}
mail() { # to, subject[, Message-ID]
    printf 'm:To: %s\\nSubject: %s\\n%sLines: 1\\n\\nText of %s.\\n' "$1" "$2" \
        "${3:+Message-ID: $3\\n}" "$2"
}

# --- nothing to send, and an upload directory that is not there ---
send 0
grep -q "no reply archive in $up: nothing to send" "$d/out" || fail "no 'nothing to send'"
mv "$up" "$d/away"
send 2
grep -q "cannot read the upload directory $up: No such file or directory" "$d/out" ||
    fail "a missing upload directory is not reported"
mv "$d/away" "$up"

# --- one archive of each kind: headers completed, 8-bit text marked, Bcc only in the envelope ---
pack NEWS0001 "$(news 'Gr\xc3\xbc\xc3\x9fe' 'Sch\xc3\xb6n.\n.\n..two')" \
    'm:To: Bob <bob@example.org>\nCc: cc@example.org\nBcc: hidden@example.org\nSubject: Plain\nLines: 1\n\nHi.\n' \
    'o:To: UQWK\n\nSUBSCRIBE new.group\nUNSUBSCRIBE old.group\nCATCHUP test.post\nGROUPS\nHELP\nSHELL rm -rf ~\nFETCH everything\n'
make_article test.post 50 "Before" "Posted before the catch-up." | post_article
mkdir "$up/.kelvara-send-killed" && echo partial >"$up/.kelvara-send-killed/R0.MSG"
send 1
[ -z "$(ls -A "$up" | grep kelvara-send)" ] || fail "unpacking directories left: $(ls -A "$up")"
grep -q "NEWS0001.REP: 3 sent; moved to $up/sent/NEWS0001.REP" "$d/out" || fail "no summary"
[ -f "$up/sent/NEWS0001.REP" ] && [ ! -f "$up/NEWS0001.REP" ] || fail "the archive was not moved"
grep -q "SHELL rm -rf ~: refused, a packet never runs a command" "$d/out" || fail "SHELL not refused"
grep -q "FETCH everything: unknown order" "$d/out" || fail "the unknown order is not reported"
server_article test.post 2 >"$d/article"
for want in 'From: Kay User <kuser@example.org>' 'Subject: =?UTF-8?' 'User-Agent: kelvara-sync/' \
    'MIME-Version: 1.0' 'Content-Type: text/plain; charset=UTF-8' \
    'Content-Transfer-Encoding: 8bit' $'Sch\xc3\xb6n.' 'Date: '; do
    grep -qF "$want" "$d/article" || fail "the article lacks '$want': $(cat "$d/article")"
done
grep -qP '^Message-ID: <[0-9a-f]{32}@example\.org>$' "$d/article" || fail "no derived Message-ID"
# The body as written: lines of dots intact, no line added.
[ "$(sed '1,/^$/d' "$d/article" | od -c)" = "$(printf 'Sch\xc3\xb6n.\n.\n..two\n' | od -c)" ] ||
    fail "the article's body changed: $(sed '1,/^$/d' "$d/article")"
[ "$(smtp_count)" = 1 ] || fail "$(smtp_count) mails, expected 1"
[ "$(smtp_recipients 1 | sort | tr '\n' ' ')" = "bob@example.org cc@example.org hidden@example.org " ] ||
    fail "recipients: $(smtp_recipients 1)"
smtp_message 1 | grep -qi '^Bcc' && fail "Bcc was sent"
[ "$(smtp_message 1 | sed '1,/^\r$/d' | od -c)" = "$(printf 'Hi.\r\n' | od -c)" ] ||
    fail "the mail's body changed: $(smtp_message 1 | od -c | tail -3)"
smtp_message 1 | grep -q '^From: Kay User <kuser@example.org>' || fail "the mail has no From"
grep -q MIME-Version "$SMTP_STORE/1.eml" && fail "MIME lines on an ASCII mail"
[ "$(cat "$d/cfg/newsrc")" = "$(printf 'test.post: 1-2\nold.group!\nnew.group:')" ] ||
    fail "newsrc: $(cat "$d/cfg/newsrc")"
# The answers wait for the next fetch, which puts them into an area of their own.
"$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out" 2>&1
[ -f "$d/cfg/pending.mail" ] && fail "the answers are still pending after a fetch"
packet=$(ls "$d"/download/*.ZIP | head -1)
email=$(unzip -p "$packet" AREAS | awk -F'\t' '$2 == "kelvara-sync" { print $1 }')
unzip -p "$packet" "$email.MSG" >"$d/answers"
for want in 'Subject: Your orders' 'new.group' 'SUBSCRIBE group' 'SHELL rm -rf ~: refused'; do
    grep -qF "$want" "$d/answers" || fail "the answer lacks '$want'"
done

# --- the same entries packed again (a reply written after the packing): only the new one goes;
#     the same text written again is another message ---
pack NEWS0002 "$(news 'Same' 'Twice the same.' '<same.1@kelvara.example>')" "$(news 'Same' 'Twice the same.' '<same.2@kelvara.example>')"
send 0
[ "$(articles test.post)" = 4 ] || fail "the same text written twice was not posted twice"
pack NEWS0002 "$(news 'Same' 'Twice the same.' '<same.1@kelvara.example>')" "$(news 'Same' 'Twice the same.' '<same.2@kelvara.example>')" \
    "$(news 'Same' 'Twice the same.' '<same.3@kelvara.example>')" "$(mail 'bob@example.org' 'Later' '<later@kelvara.example>')"
send 0
grep -q "NEWS0002.REP: 2 sent, 2 sent before" "$d/out" || fail "the journal did not skip"
[ "$(articles test.post)" = 5 ] || fail "$(articles test.post) articles, expected 5"
[ "$(smtp_count)" = 2 ] || fail "$(smtp_count) mails, expected 2"
[ "$(ls "$up/sent")" = "$(printf 'NEWS0001.REP\nNEWS0002.REP\nNEWS0002.REP.1')" ] ||
    fail "sent/: $(ls "$up/sent")"

# --- refusals: for good (no such group, no such user) the archive leaves; for now it stays ---
pack NEWS0003 'n:Newsgroups: no.such.group\nSubject: Nowhere\n\nLost.\n' \
    "$(news 'Good one' 'Fine.')" "$(mail 'refuse@example.org' 'Refused')" \
    "$(mail 'later@example.org' 'Deferred')"
touch "$SMTP_STORE.tempfail"
send 1
grep -q "R0.MSG entry 1 (Nowhere) refused for good: " "$d/out" || fail "the refused posting"
grep -q "R1.MSG entry 2 (Deferred) not sent now: .* 451" "$d/out" || fail "the deferred mail"
grep -q "kept for the next send" "$d/out" || fail "the archive was not kept"
[ "$(articles test.post)" = 6 ] || fail "the good article was not posted"
rm "$SMTP_STORE.tempfail"
send 1
grep -q "R1.MSG entry 1 (Refused) refused for good: every recipient refused: refuse@example.org: 550" "$d/out" ||
    fail "no for-good refusal of the mail"
grep -q "NEWS0003.REP: 1 sent, 1 sent before, 2 refused; moved to" "$d/out" || fail "the retry"
[ "$(articles test.post)" = 6 ] || fail "the good article was posted twice"
[ "$(smtp_count)" = 3 ] && [ "$(smtp_recipients 3)" = later@example.org ] || fail "the deferred mail"

# --- the connection cut: after the server's answer (retry sends the rest) and before it (the
#     server knows the ID: counted as sent) ---
cp "$d/cfg/sync.conf" "$d/sync.conf.good"
for cut in after:1 before:2; do
    status=${cut#*:} cut=${cut%:*}
    start_proxy "$d/proxy-port" "$NNTP_PORT" "$cut:240:1" cut
    sed -e "/^\[news\]/,/^\[/s/^port = .*/port = $(cat "$d/proxy-port")/" "$d/sync.conf.good" >"$d/cfg/sync.conf"
    before=$(articles test.post)
    pack NEWS0004 "$(news "Cut $cut 1" 'One.')" "$(news "Cut $cut 2" 'Two.')" "$(news "Cut $cut 3" 'Three.')"
    send "$status"
    grep -q "broke off" "$d/out" || fail "$cut: the break is not reported"
    [ -f "$up/NEWS0004.REP" ] || fail "$cut: the archive left"
    kill "$proxy_pid"
    wait "$proxy_pid" 2>/dev/null
    proxy_pid=
    cp "$d/sync.conf.good" "$d/cfg/sync.conf"
    send 0
    [ "$(articles test.post)" = $((before + 3)) ] || fail "$cut: not each article once"
    rm -f "$up"/sent/NEWS0004.REP*
done

# --- damaged archives: refused whole, nothing sent, the archive left where it is ---
mails=$(smtp_count)
count=$(articles test.post)
while IFS='|' read -r what fault; do
    pack NEWS0005 "$(mail 'bob@example.org' 'Damaged')" "$(news 'Damaged' 'No.')"
    case $what in
    length) printf '\0\0\1\0short' >>"$d/w/R0.MSG" ;;
    kind) sed -i 's/\tbn$/\tmn/' "$d/w/REPLIES" ;;
    missing) rm "$d/w/R1.MSG" ;;
    list) rm "$d/w/REPLIES" ;;
    esac
    rm "$up/NEWS0005.REP"
    (cd "$d/w" && zip -q -X "$up/NEWS0005.REP" ./*)
    send 2
    grep -qF "NEWS0005.REP: damaged, nothing of it sent: $fault" "$d/out" || fail "$what: not named"
    [ "$(smtp_count)" = "$mails" ] && [ "$(articles test.post)" = "$count" ] || fail "$what: sent"
    [ -f "$up/NEWS0005.REP" ] || fail "$what: the archive left"
done <<'CASES'
length|R0.MSG entry 2: length 256 runs past the end (5 bytes left)
kind|REPLIES line 1: unknown kind 'mail mn'
missing|R1.MSG is missing (named by REPLIES line 1)
list|it holds no REPLIES
CASES
rm "$up/NEWS0005.REP"

# --- Kelvara packing (the upload directory locked): nothing read, nothing sent ---
pack NEWS0006 "$(mail 'bob@example.org' 'Locked')"
# -o: the lock is flock's own, gone with it.
flock -o "$up/.kelvara-upload.lock" sleep 60 &
lock_pid=$!
sleep 0.3
send 2
grep -q "NEWS0006.REP: Kelvara is packing replies; left for the next send" "$d/out" || fail "no busy note"
[ "$(smtp_count)" = "$mails" ] || fail "sent while locked"
kill $(pgrep -P "$lock_pid") "$lock_pid"
wait "$lock_pid" 2>/dev/null
lock_pid=
send 0
[ "$(smtp_count)" = $((mails + 1)) ] || fail "not sent once the lock was free"

# --- sendmail instead of SMTP: arguments without a shell, the message on standard input ---
cat >"$d/sendmail" <<SH
#!/bin/sh
printf '%s\n' "\$@" >"$d/sendmail.args"
cat >"$d/sendmail.in"
SH
chmod 755 "$d/sendmail"
printf '\n[smtp]\nsendmail = %s -oem\n' "$d/sendmail" >>"$d/cfg/sync.conf"
sed -i '/^\[smtp\]/,/^\[/{/^server\|^port\|^security\|^user\|^password\|^ca-file/d}' "$d/cfg/sync.conf"
pack NEWS0007 'm:To: "A; B" <ab@example.org>, -x@example.org\nBcc: b@example.org\nSubject: Via sendmail\n\nText.\n'
send 0
[ "$(tr '\n' ' ' <"$d/sendmail.args")" = "-oem -i -- ab@example.org -x@example.org b@example.org " ] ||
    fail "sendmail arguments: $(cat "$d/sendmail.args")"
grep -q '^Bcc' "$d/sendmail.in" && fail "Bcc handed to sendmail"
grep -q '^Subject: Via sendmail' "$d/sendmail.in" || fail "sendmail got no message"
echo "all kelvara-sync send checks passed"
