#!/usr/bin/env bash
# A MIME message of the real packet in a real terminal: shown decoded (no quoted-printable
# escapes, the signature part as one line), V shows the stored lines and back; a block marked in
# the decoded view is printed as those decoded lines.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
packet=${KELVARA_REAL_PACKET:-}
for p in "$packet" "$(dirname "$0")/../../../shared/packets/real-uqwk.zip" \
    /work/shared/packets/real-uqwk.zip; do
    [ -n "$p" ] && [ -f "$p" ] && { packet=$p; break; }
done
if [ ! -f "$packet" ]; then
    echo "SKIP: the real packet is not at hand"
    exit 0
fi

"$prepare" "$work" "$packet" || fail "the real packet could not be prepared"
cp "$prog" "$work/kelvara"
# lpr records what it is given.
mkdir -p "$work/bin"
printf '#!/bin/sh\ncat >> "%s/printed"\n' "$work" > "$work/bin/lpr"
chmod +x "$work/bin/lpr"
run_in_tmux "cd '$work' && PATH='$work/bin':\$PATH ./kelvara; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"

keys F4
wait_for "apache.maven.dev" || fail "F4 did not show the area chooser"
keys Enter
wait_for "Newsgroup: apache.maven.dev" || fail "Enter did not open the message list"
keys Down Down Enter # the third message in subject order
wait_for "Message    3 of" || fail "Enter did not show the third message"
wait_for "View: decoded MIME message" || fail "the header panel does not say the view"
screen | grep -qF "From what I can see, only MJAVADOC-475" || fail "the text is not decoded"
screen | grep -qF "=20" && fail "a quoted-printable escape is on the screen"
screen | grep -qF -- "--Sig_/" && fail "a boundary line is on the screen"

keys v
wait_for "View: message as stored" || fail "V did not switch to the stored lines"
screen | grep -qF "=46rom what I can see" || fail "the stored lines are not shown"
screen | grep -qF -- "--Sig_/YTo75I" || fail "the boundary line is not shown as stored"
keys V
wait_for "View: decoded MIME message" || fail "V did not switch back"
screen | grep -qF "=46rom" && fail "the decoded view still shows stored lines"

# T on the first body line, ten lines down, T again, P: the printed block is the decoded text.
keys t Down Down Down Down Down Down Down Down Down Down t p
for _ in $(seq 50); do [ -s "$work/printed" ] && break; sleep 0.1; done
wait_gone "Printing Message" || fail "the printing window stayed"
[ "$(head -n 1 "$work/printed")" = "'Ello." ] || fail "the block does not start at the body: $(cat "$work/printed")"
grep -qF "From what I can see, only MJAVADOC-475" "$work/printed" || fail "the block is not decoded: $(cat "$work/printed")"
grep -qF "=" "$work/printed" && fail "the printed block holds stored escapes: $(cat "$work/printed")"
[ "$(wc -l < "$work/printed")" = 11 ] || fail "the block is not eleven lines: $(cat "$work/printed")"

keys Escape Escape Escape Escape
wait_for "exit=0" || fail "the program did not end"
echo PASS
