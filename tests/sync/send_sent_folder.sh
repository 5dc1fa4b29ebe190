#!/usr/bin/env bash
# kelvara-sync send with sent-folder against a real dovecot and SMTP server of this test's own:
# each mail that left is stored once in the folder (made when missing), with Bcc, as \Seen; with
# the IMAP server down the mail still leaves and its copy waits for the next send; a send killed
# before the APPEND, or before the journal took the mail, neither sends a mail twice nor stores
# a copy twice; a folder the server refuses keeps the copy waiting.
set -u
sync=$1
prepare=$2
here_servers=$3
. "$here_servers/lib.sh"
d=$(mktemp -d /tmp/kelvara-sent-test-XXXXXX)
send_pid=
silent_pid=
scripted_pid=
trap '[ -n "$send_pid" ] && kill -9 "$send_pid" 2>/dev/null; [ -n "$silent_pid" ] && kill "$silent_pid" 2>/dev/null; [ -n "$scripted_pid" ] && kill "$scripted_pid" 2>/dev/null; servers_down; rm -rf "$d"' EXIT
fail() { echo "FAIL: $*"; [ -f "$d/out" ] && { echo "--- output ---"; cat "$d/out"; }; exit 1; }

servers_up || fail "the servers did not start"
mail_extra="sent-folder = Sent" make_setups "$d" "$prepare"
up=$d/upload
conf=$d/cfg/sync.conf
cp "$conf" "$d/sync.conf.good"

send() { # expected exit status
    "$sync" --setup "$d/KELVARA.CFG" --config "$conf" send >"$d/out" 2>&1
    local got=$?
    [ "$got" = "$1" ] || fail "exit status $got, expected $1"
}
mail() { # subject, Message-ID
    printf 'm:To: Bob <bob@example.org>\\nBcc: hidden@example.org\\nSubject: %s\\nMessage-ID: %s\\nLines: 1\\n\\nText of %s.\\n' \
        "$1" "$2" "$1"
}
doveadm_() { doveadm -c "$SERVERS_DIR/dovecot/dovecot.conf" "$@"; }
# The messages of the folder Sent; those with the Message-ID.
in_sent() { doveadm_ search -u "$IMAP_USER" mailbox Sent ALL 2>/dev/null | wc -l; }
in_sent_with() {
    doveadm_ search -u "$IMAP_USER" mailbox Sent header Message-ID "$1" 2>/dev/null | wc -l
}
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# [mail] (or [smtp]) pointed at another port (and plain text).
mail_port() { # section port
    sed -e "/^\[$1\]/,/^\[/{s/^port = .*/port = $2/;s/^security = .*/security = none/}" \
        "$d/sync.conf.good" >"$conf"
}

# --- a mail sent: one copy in Sent (made for it), as sent, with Bcc, seen; the mail without Bcc ---
pack_replies "$up" NEWS0001 "$(mail First '<first@kelvara.example>')" || fail "cannot pack"
send 0
grep -q "folder Sent made for sent mail" "$d/out" || fail "the folder was not made"
grep -q "1 copy(ies) of sent mail stored in Sent" "$d/out" || fail "no note of the copy"
[ "$(smtp_count)" = 1 ] || fail "$(smtp_count) mails, expected 1"
smtp_message 1 | grep -qi '^Bcc' && fail "Bcc was sent"
[ "$(in_sent)" = 1 ] || fail "$(in_sent) copies in Sent, expected 1"
doveadm_ fetch -u "$IMAP_USER" 'flags text' mailbox Sent ALL >"$d/copy" || fail "cannot read Sent"
for want in 'flags: \Seen' 'From: Kay User <kuser@example.org>' 'Date: ' \
    'Message-ID: <first@kelvara.example>' 'Bcc: hidden@example.org' 'Text of First.' \
    'User-Agent: kelvara-sync/'; do
    grep -qF "$want" "$d/copy" || fail "the copy lacks '$want': $(cat "$d/copy")"
done
# The copy is the mail as it left, Bcc apart, byte for byte.
doveadm_ fetch -u "$IMAP_USER" text mailbox Sent ALL | sed -e '1d' | grep -v '^Bcc:' |
    tr -d '\r' >"$d/copy.text"
diff <(tr -d '\r' <"$SMTP_STORE/1.eml") "$d/copy.text" >/dev/null ||
    fail "the copy differs from the mail: $(diff <(tr -d '\r' <"$SMTP_STORE/1.eml") "$d/copy.text")"
[ -z "$(ls -A "$d/cfg/sent-copies")" ] || fail "copies left: $(ls -A "$d/cfg/sent-copies")"

# --- the IMAP server down: the mail leaves, the copy waits; the next send stores it and sends
#     nothing again ---
mail_port mail "$(free_port)"
pack_replies "$up" NEWS0002 "$(mail Second '<second@kelvara.example>')" || fail "cannot pack"
send 1
grep -q "NEWS0002.REP: 1 sent; moved to" "$d/out" || fail "the mail did not leave"
grep -q "cannot connect to port" "$d/out" || fail "the IMAP fault is not named"
grep -q "1 copy(ies) of sent mail wait for the next send" "$d/out" || fail "the copy does not wait"
[ "$(smtp_count)" = 2 ] && [ "$(in_sent)" = 1 ] || fail "$(smtp_count) mails, $(in_sent) copies"
cp "$d/sync.conf.good" "$conf"
send 0
grep -q "no reply archive in $up: nothing to send" "$d/out" || fail "an archive was left"
grep -q "1 copy(ies) of sent mail stored in Sent" "$d/out" || fail "the waiting copy was not stored"
[ "$(smtp_count)" = 2 ] || fail "the mail went again"
[ "$(in_sent_with '<second@kelvara.example>')" = 1 ] || fail "the copy is not in Sent once"
send 0
[ "$(in_sent)" = 2 ] || fail "$(in_sent) copies after another send, expected 2"

# --- the folder refused (a name the server does not take, nor makes): the copy waits, named
#     with the server's answer, until the folder is put right ---
sed -e 's/^sent-folder = .*/sent-folder = ~Sent/' "$d/sync.conf.good" >"$conf"
pack_replies "$up" NEWS0002 "$(mail Refused '<refused@kelvara.example>')" || fail "cannot pack"
send 1
grep -q "NEWS0002.REP: 1 sent; moved to" "$d/out" || fail "the mail did not leave"
grep -q "the copy of <refused@kelvara.example> was not stored in ~Sent (.*Invalid mailbox name" \
    "$d/out" || fail "the refusal is not named"
grep -q "1 copy(ies) of sent mail wait for the next send" "$d/out" || fail "the copy does not wait"
cp "$d/sync.conf.good" "$conf"
send 0
[ "$(smtp_count)" = 3 ] || fail "$(smtp_count) mails, expected 3"
[ "$(in_sent_with '<refused@kelvara.example>')" = 1 ] || fail "the refused copy is not in Sent once"

# --- killed while it waits for the IMAP server (the mail had left): the copy is stored by the
#     next send, the mail not sent again ---
/usr/bin/python3 - "$d/silent.port" "$d/silent.conn" <<'PY' &
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(5)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
conns = []
while True:
    c, _ = s.accept()
    conns.append(c)
    open(sys.argv[2], "w").write("connected")
PY
silent_pid=$!
for _ in $(seq 100); do [ -s "$d/silent.port" ] && break; sleep 0.1; done
mail_port mail "$(cat "$d/silent.port")"
pack_replies "$up" NEWS0003 "$(mail Third '<third@kelvara.example>')" || fail "cannot pack"
"$sync" --setup "$d/KELVARA.CFG" --config "$conf" send >"$d/out" 2>&1 &
send_pid=$!
for _ in $(seq 200); do [ -f "$d/silent.conn" ] && break; sleep 0.05; done
[ -f "$d/silent.conn" ] || fail "send never asked the IMAP server"
kill -9 "$send_pid"
wait "$send_pid" 2>/dev/null
send_pid=
[ "$(smtp_count)" = 4 ] || fail "$(smtp_count) mails before the kill, expected 4"
cp "$d/sync.conf.good" "$conf"
send 0
[ "$(smtp_count)" = 4 ] || fail "the mail went again after the kill"
[ "$(in_sent_with '<third@kelvara.example>')" = 1 ] || fail "the copy is not in Sent once"

# --- killed before the SMTP server answered the mail's end (nor the journal took it): the mail
#     leaves again with the next send, and its copy is stored once ---
store=$d/scripted
echo "stall-at = 1" >"$d/smtp.script"
/usr/bin/python3 "$here_servers/scripted-smtp.py" "$d/scripted.port" "$d/smtp.script" "$store" &
scripted_pid=$!
for _ in $(seq 100); do [ -s "$d/scripted.port" ] && break; sleep 0.1; done
[ -s "$d/scripted.port" ] || fail "the scripted server did not start"
mail_port smtp "$(cat "$d/scripted.port")"
sed -i '/^\[smtp\]/,/^\[/{/^user\|^password/d}' "$conf"
cp "$conf" "$d/sync.conf.scripted"
pack_replies "$up" NEWS0004 "$(mail Fourth '<fourth@kelvara.example>')" || fail "cannot pack"
"$sync" --setup "$d/KELVARA.CFG" --config "$conf" send >"$d/out" 2>&1 &
send_pid=$!
for _ in $(seq 200); do [ -f "$store/stalled" ] && break; sleep 0.05; done
[ -f "$store/stalled" ] || fail "the scripted server never stalled"
kill -9 "$send_pid"
wait "$send_pid" 2>/dev/null
send_pid=
ls "$d/cfg/sent-copies" | grep -q '\.draft$' || fail "no draft while the mail was on its way"
: >"$d/smtp.script"
send 0
grep -q "NEWS0004.REP: 1 sent; moved to" "$d/out" || fail "the mail did not leave after the kill"
[ "$(find "$store" -name '*.eml' | wc -l)" = 1 ] || fail "the scripted server did not get it once"
[ "$(in_sent_with '<fourth@kelvara.example>')" = 1 ] || fail "the copy is not in Sent once"
[ -z "$(ls -A "$d/cfg/sent-copies")" ] || fail "copies left: $(ls -A "$d/cfg/sent-copies")"

# --- a folder named as the user sees it, with non-ASCII letters and '&' (modified UTF-7 on the
#     wire): made and filled under that name ---
sed -e 's/^sent-folder = .*/sent-folder = "Éléments envoyés \& co"/' "$d/sync.conf.scripted" >"$conf"
pack_replies "$up" NEWS0005 "$(mail Fifth '<fifth@kelvara.example>')" || fail "cannot pack"
send 0
grep -q "folder Éléments envoyés & co made for sent mail" "$d/out" || fail "the folder was not made"
[ "$(doveadm_ search -u "$IMAP_USER" mailbox 'Éléments envoyés & co' ALL | wc -l)" = 1 ] ||
    fail "the copy is not in the folder: $(doveadm_ mailbox list -u "$IMAP_USER")"
echo "all sent-folder checks passed"
