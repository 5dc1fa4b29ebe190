#!/usr/bin/env bash
# kelvara-sync send against a scripted SMTP server of this test's own and a stand-in sendmail:
# what the journal must hold across a kill -9 (an entry packed again is not sent again, the same
# text written again is, a hand-made archive without IDs is sent once), refusals for good at MAIL,
# RCPT and after DATA told from refusals for now, reply archives that would unpack to more than
# any reply, members named alike, every Bcc field, sendmail's temporary failures, and the wait
# for Kelvara's packing and for another kelvara-sync.
set -u
sync=$1
prepare=$2
here_servers=$3
d=$(mktemp -d /tmp/kelvara-send-hostile-XXXXXX)
server_pid=
send_pid=
lock_pid=
trap '[ -n "$send_pid" ] && kill -9 "$send_pid" 2>/dev/null; [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "$lock_pid" ] && kill "$lock_pid" 2>/dev/null; rm -rf "$d"' EXIT
fail() { echo "FAIL: $*"; [ -f "$d/out" ] && { echo "--- output ---"; cat "$d/out"; }; exit 1; }

mkdir -p "$d/cfg" "$d/sample"
printf 'x' >"$d/sample/empty.zip"
"$prepare" --download-only "$d" "$d/sample/empty.zip" >/dev/null 2>&1
up=$d/upload
[ -d "$up" ] || fail "no upload directory from the setup"
store=$d/smtp
script=$d/smtp.script
: >"$script"
/usr/bin/python3 "$here_servers/scripted-smtp.py" "$d/port" "$script" "$store" &
server_pid=$!
for _ in $(seq 100); do [ -f "$d/port" ] && break; sleep 0.1; done
[ -f "$d/port" ] || fail "the scripted server did not start"
smtp_conf() {
    printf '[send]\nfrom = Kay User <kuser@example.org>\n\n[smtp]\nserver = 127.0.0.1\nport = %s\nsecurity = none\ntimeout = 30\n' \
        "$(cat "$d/port")" >"$d/cfg/sync.conf"
}
smtp_conf
printf 'test.a:\n' >"$d/cfg/newsrc"

send() { # expected exit status
    "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" send >"$d/out" 2>&1
    local got=$?
    [ "$got" = "$1" ] || fail "exit status $got, expected $1"
}
# Packs UPLOAD/NAME.REP of entries given as KIND:TEXT (m mail, o orders; TEXT with \n escapes).
pack() { # name entry...
    local name=$1
    shift
    rm -rf "$d/w" && mkdir "$d/w"
    /usr/bin/python3 - "$d/w" "$@" <<'PY' || fail "cannot pack"
import os, struct, sys
d, files, order = sys.argv[1], {}, []
for arg in sys.argv[2:]:
    kind, text = arg[0], arg[2:].encode().decode("unicode_escape").encode("latin-1")
    prefix = {"m": "R1", "o": "R2"}[kind]
    if prefix not in files:
        files[prefix] = b""
        order.append(prefix)
    files[prefix] += struct.pack(">I", len(text)) + text
with open(os.path.join(d, "REPLIES"), "w") as f:
    for p in order:
        f.write("%s\tmail\tbn\n" % p)
for p, b in files.items():
    open(os.path.join(d, p + ".MSG"), "wb").write(b)
PY
    rm -f "$up/$name.REP"
    (cd "$d/w" && zip -q -X "$up/$name.REP" ./*) || fail "zip failed"
}
mail() { # to, subject[, message-id]
    printf 'm:To: %s\\nSubject: %s\\n%sLines: 1\\n\\nText of %s.\\n' "$1" "$2" \
        "${3:+Message-ID: $3\\n}" "$2"
}
stored() { find "$store" -name '*.eml' | wc -l; }
# How many stored mails hold the line.
stored_with() { grep -lxF "$1"$'\r' "$store"/*.eml 2>/dev/null | wc -l; }
# Runs send in the background until the server stalls at the end of a message, then kills it.
send_killed() {
    rm -f "$store/stalled"
    "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" send >"$d/out" 2>&1 &
    send_pid=$!
    for _ in $(seq 200); do [ -f "$store/stalled" ] && break; sleep 0.05; done
    [ -f "$store/stalled" ] || fail "the server never stalled"
    kill -9 "$send_pid"
    wait "$send_pid" 2>/dev/null
    send_pid=
    : >"$script"
}

# --- Kelvara's IDs: across a kill -9, an entry packed again is not sent again, the same text
#     written again later is ---
pack NEWS0001 "$(mail a@example.org One '<one@k>')" "$(mail b@example.org Two '<two@k>')" \
    "$(mail a@example.org One '<one.again@k>')"
echo "stall-at = 2" >"$script"
send_killed
[ "$(stored)" = 1 ] || fail "$(stored) mails before the kill, expected 1"
grep -qx '<one@k>' "$d/cfg/sent.journal" || fail "the first mail is not in the journal"
send 0
grep -q "NEWS0001.REP: 2 sent, 1 sent before; moved to" "$d/out" || fail "the send after the kill"
[ "$(stored_with 'Message-ID: <one@k>')" = 1 ] || fail "the first mail went twice"
[ "$(stored_with 'Message-ID: <two@k>')" = 1 ] || fail "the stalled mail did not go once"
[ "$(stored_with 'Message-ID: <one.again@k>')" = 1 ] || fail "the same text written again did not go"
# Packed again with a reply written since (the old archive was still there, or came back).
pack NEWS0001 "$(mail a@example.org One '<one@k>')" "$(mail b@example.org Two '<two@k>')" \
    "$(mail a@example.org One '<one.again@k>')" "$(mail c@example.org Three '<three@k>')"
send 0
grep -q "NEWS0001.REP: 1 sent, 3 sent before" "$d/out" || fail "packed again"
[ "$(stored)" = 4 ] || fail "$(stored) mails, expected 4"

# --- the same order given again later is carried out again ---
for order in SUBSCRIBE:1 UNSUBSCRIBE:2 SUBSCRIBE:3; do
    pack ORDERS "o:To: UQWK\nMessage-ID: <order${order#*:}@k>\n\n${order%:*} new.group\n"
    send 0
    grep -q "ORDERS.REP: 1 sent; moved to" "$d/out" || fail "order ${order#*:} not carried out"
done
grep -qx 'new.group:' "$d/cfg/newsrc" || fail "subscribed again: $(cat "$d/cfg/newsrc")"

# --- a hand-made archive without IDs: sent once across a kill -9, the same text in a later
#     archive sent again ---
pack HAND "$(mail h@example.org Hand)" "$(mail h@example.org Hand)" "$(mail h@example.org Other)"
echo "stall-at = 2" >"$script"
send_killed
send 0
grep -q "HAND.REP: 2 sent, 1 sent before; moved to" "$d/out" || fail "the hand-made archive after the kill"
[ "$(stored_with 'Subject: Hand')" = 2 ] || fail "$(stored_with 'Subject: Hand') byte-equal entries went, expected 2"
[ "$(stored_with 'Subject: Other')" = 1 ] || fail "the stalled entry did not go once"
# Two byte-equal entries are two messages with IDs of their own.
[ "$(grep -h '^Message-ID:' $(grep -lF 'Subject: Hand' "$store"/*.eml) | sort -u | wc -l)" = 2 ] ||
    fail "the byte-equal entries share an ID"
sleep 0.01 # another modification time at the least, as any later archive has
pack HAND "$(mail h@example.org Hand)"
send 0
grep -q "HAND.REP: 1 sent; moved to" "$d/out" || fail "the same text in a later archive"
[ "$(stored_with 'Subject: Hand')" = 3 ] || fail "the same text in a later archive did not go"

# --- refusals: for good at MAIL, RCPT and after DATA (the archive leaves), for now (it stays);
#     each classed by its own answer, not by that to the RSET after it ---
while IFS='|' read -r setting status fault; do
    before=$(stored)
    echo "$setting" >"$script"
    pack REFUSED "$(mail r@example.org Refused)"
    : >"$store/commands"
    send "$status"
    grep -qF "REFUSED.REP: R1.MSG entry 1 (Refused) $fault" "$d/out" || fail "$setting: not told"
    [ "$(stored)" = "$before" ] || fail "$setting: stored"
    grep -qx RSET "$store/commands" || fail "$setting: no RSET after the refusal"
    if [ "${fault#refused for good}" != "$fault" ]; then
        [ ! -f "$up/REFUSED.REP" ] || fail "$setting: a refused archive stayed"
        rm -f "$up"/sent/REFUSED.REP*
    else
        [ -f "$up/REFUSED.REP" ] || fail "$setting: the archive left"
        grep -q "kept for the next send" "$d/out" || fail "$setting: not kept"
    fi
done <<'CASES'
mail = 550 5.7.1 sender refused|2|refused for good: sender refused: 550 5.7.1 sender refused
rcpt = 550 5.1.1 no such user|2|refused for good: every recipient refused: r@example.org: 550 5.1.1 no such user
end = 554 5.7.1 looks like spam|2|refused for good: message refused: 554 5.7.1 looks like spam
data = 554 5.3.4 no data now|2|refused for good: DATA refused: 554 5.3.4 no data now
mail = 451 4.3.0 try later|2|not sent now: sender refused: 451 4.3.0 try later
rcpt = 452 4.2.2 mailbox full|2|not sent now: recipient r@example.org not taken now: 452 4.2.2 mailbox full
end = 451 4.7.1 greylisted|2|not sent now: message refused: 451 4.7.1 greylisted
CASES
: >"$script"
send 0
[ ! -f "$up/REFUSED.REP" ] || fail "the deferred mail did not go once the server took it"

# --- every Bcc field is recipients and is taken out, whatever its spelling ---
before=$(stored)
pack BCC 'm:To: t@example.org\nBcc: b1@example.org\nSubject: Blind\nBcc : b2@example.org\nbcc:\tb3@example.org,\n b4@example.org\n\nText.\n'
send 0
[ "$(stored)" = $((before + 1)) ] || fail "the Bcc mail did not go"
n=$(stored)
[ "$(sort "$store/$n.rcpt" | tr '\n' ' ')" = "b1@example.org b2@example.org b3@example.org b4@example.org t@example.org " ] ||
    fail "recipients: $(cat "$store/$n.rcpt")"
grep -qi '^bcc' "$store/$n.eml" && fail "a Bcc field was sent: $(cat "$store/$n.eml")"
grep -q '^b4@example.org\| b4@' "$store/$n.eml" && fail "a Bcc continuation was sent"

# --- archives refused before anything is unpacked: a member that would unpack to more than
#     any reply, one whose directory understates it, members named alike ---
mails=$(stored)
/usr/bin/python3 - "$up/BOMB.REP" "$up/LIAR.REP" <<'PY' || fail "cannot make the archives"
import struct, sys, zipfile, zlib
entry = b"To: x@example.org\nSubject: bomb\n\nx\n"
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("REPLIES", "R1\tmail\tbn\n")
    info = zipfile.ZipInfo("R1.MSG")
    info.compress_type = zipfile.ZIP_DEFLATED
    with z.open(info, "w", force_zip64=True) as f:
        f.write(struct.pack(">I", len(entry)) + entry)
        zero = bytes(1 << 20)
        for _ in range(100):
            f.write(zero)
# A member of 1 MiB whose sizes (local header and directory) say 40 bytes.
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("REPLIES", "R1\tmail\tbn\n")
    z.writestr("R1.MSG", struct.pack(">I", len(entry)) + entry + bytes(1 << 20))
data = bytearray(open(sys.argv[2], "rb").read())
real = struct.pack("<I", len(entry) + 4 + (1 << 20))
at = 0
while (at := data.find(real, at)) >= 0:
    data[at:at + 4] = struct.pack("<I", 40)
open(sys.argv[2], "wb").write(data)
PY
mkdir "$d/case" && printf 'R1\tmail\tbn\n' >"$d/case/REPLIES"
printf '\0\0\0\x1cTo: x@example.org\n\nlower\n' >"$d/case/r1.msg"
printf '\0\0\0\x1cTo: x@example.org\n\nUPPER\n' >"$d/case/R1.MSG"
(cd "$d/case" && zip -q -X "$up/CASE.REP" REPLIES r1.msg R1.MSG) || fail "zip failed"
size_before=$(du -sk "$up" | cut -f1)
# Memory held to a bound: a send that read any of them whole would fail under this limit (not
# in a sanitizer's build, which cannot start under it at all).
limit=400000
{ (ulimit -v "$limit" && exec "$sync" --version) >/dev/null; } 2>/dev/null || limit=unlimited
(ulimit -v "$limit" && exec "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" send) >"$d/out" 2>&1
status=$?
[ "$status" = 2 ] || fail "damaged archives: exit status $status"
for want in "BOMB.REP: damaged, nothing of it sent: R1.MSG unpacks to 104857639 bytes, more than any reply file (67108864)" \
    "LIAR.REP: damaged, nothing of it sent: R1.MSG unpacks to more than the 40 bytes the archive's directory states" \
    "CASE.REP: damaged, nothing of it sent: r1.msg and R1.MSG are named alike (letter case aside)"; do
    grep -qF "$want" "$d/out" || fail "not told: $want"
done
[ "$(stored)" = "$mails" ] || fail "a damaged archive was sent"
[ -z "$(find "$up" -name '.kelvara-send-*')" ] || fail "unpacking left files: $(ls -A "$up")"
[ "$(du -sk "$up" | cut -f1)" -lt $((size_before + 100)) ] || fail "the upload directory grew: $(du -sh "$up")"
rm -f "$up/BOMB.REP" "$up/LIAR.REP" "$up/CASE.REP"

# --- Kelvara packing: send says that it waits, and goes on once the lock is free ---
pack WAIT "$(mail w@example.org Waited)"
# -o: the lock is flock's own, gone with it.
flock -o "$up/.kelvara-upload.lock" sleep 1.5 &
lock_pid=$!
sleep 0.3
send 0
wait "$lock_pid" 2>/dev/null
lock_pid=
grep -qF "WAIT.REP: Kelvara is packing replies; waiting up to 5 s" "$d/out" || fail "no word of the wait"
grep -q "WAIT.REP: 1 sent; moved to" "$d/out" || fail "not sent after the wait"
# The same for another kelvara-sync on the state.
pack WAIT "$(mail w@example.org 'Waited again')"
flock -o "$d/cfg/sync.lock" sleep 1.5 &
lock_pid=$!
sleep 0.3
send 0
wait "$lock_pid" 2>/dev/null
lock_pid=
grep -qF "another kelvara-sync is busy with $d/cfg/; waiting up to 5 s" "$d/out" ||
    fail "no word of the wait for the state"
grep -q "WAIT.REP: 1 sent; moved to" "$d/out" || fail "not sent after the wait for the state"

# --- sendmail: I/O and system errors are for now, a refusal for good ---
printf '#!/bin/sh\ncat >/dev/null\nexit "$(cat %s/sendmail.exit)"\n' "$d" >"$d/sendmail"
chmod 755 "$d/sendmail"
printf '[send]\nfrom = Kay User <kuser@example.org>\n\n[smtp]\nsendmail = %s\n' "$d/sendmail" >"$d/cfg/sync.conf"
while IFS='|' read -r exit status fault; do
    echo "$exit" >"$d/sendmail.exit"
    fault=${fault/SENDMAIL/$d/sendmail}
    pack LOCAL "$(mail l@example.org "Exit $exit")"
    send "$status"
    grep -qF "LOCAL.REP: R1.MSG entry 1 (Exit $exit) $fault" "$d/out" || fail "sendmail exit $exit"
    rm -f "$up/LOCAL.REP" "$up"/sent/LOCAL.REP*
done <<'CASES'
74|2|not sent now: SENDMAIL failed (exit 74)
71|2|not sent now: SENDMAIL failed (exit 71)
75|2|not sent now: SENDMAIL failed (exit 75)
67|2|refused for good: SENDMAIL refused it (exit 67)
CASES
smtp_conf

echo "all kelvara-sync send checks against hostile servers passed"
