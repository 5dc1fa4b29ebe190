#!/usr/bin/env bash
# A MIME message of the real packet in a real terminal: shown decoded (no quoted-printable
# escapes, the signature part as one line), V shows the stored lines and back.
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
run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 30"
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

keys Escape Escape Escape Escape
wait_for "exit=0" || fail "the program did not end"
echo PASS
