#!/usr/bin/env bash
# New Packet in a real terminal with the real unzip: a first packet, then the sample packet over
# it (the first one's files removed, the sample indexed, "Read mail now?" Yes leading to the
# chooser); unzip's warning exit answered Yes indexes, a failing unzip shows only the key prompt.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sample=$3

"$prepare" --download-only "$work" "$sample" || fail "the scratch area could not be prepared"
cp "$prog" "$work/kelvara"
[ -f "$work/download/SAMPLE.ZIP" ] && [ -z "$(ls "$work/work")" ] ||
    fail "the sample packet was not only laid into the download directory"

# A small first packet, zipped by the real zip.
mkdir "$work/old"
printf '0000009\told.group\tun\n' > "$work/old/AREAS"
printf '#! rnews 46\nFrom: a@example.com\nSubject: old news\n\nOld.\n' > "$work/old/0000009.MSG"
(cd "$work/old" && zip -q ../download/OLD.ZIP AREAS 0000009.MSG) || fail "zip failed"

# unzip as found on PATH, made to end with the code in unzip-exit when that file exists.
real_unzip=$(command -v unzip) || fail "no unzip"
mkdir "$work/bin"
cat > "$work/bin/unzip" <<EOS
#!/bin/sh
"$real_unzip" "\$@"
[ -f "$work/unzip-exit" ] && exit \$(cat "$work/unzip-exit")
exit 0
EOS
chmod +x "$work/bin/unzip"

run_in_tmux "cd '$work' && PATH='$work/bin':\$PATH ./kelvara; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"

choose_packet OLD.ZIP
wait_for "Mail successfully unpacked. Delete" || fail "the first packet was not indexed"
keys n
wait_for "Read mail now?" || fail "no Read mail now? question"
keys n
wait_gone "Read mail now?" || fail "No did not close the question"
for f in 0000009.MSG 0000009.idx OLD.BKM KELVARA.DAT; do
    [ -f "$work/work/$f" ] || fail "$f is missing after the first packet"
done
[ -f "$work/download/OLD.ZIP" ] || fail "No deleted the packet file"

# The sample over it: the first packet's files go, the sample's come.
choose_packet SAMPLE.ZIP
# The first packet was not read: New Packet asks before it makes way.
wait_for "1 message not read yet. Replace" || fail "no question about the unread packet"
keys y
wait_for "Mail successfully unpacked. Delete" || fail "the sample was not indexed"
keys y
wait_for "Read mail now?" || fail "no Read mail now? question after the sample"
keys y
wait_for "Newsgroups" || fail "Yes did not lead to the area chooser"
wait_for "27 comp.os.linux.misc" || fail "the chooser does not list the sample's areas"
keys Escape
wait_for "F4 Read Mail" || fail "Esc did not leave the chooser"
for f in 0000009.MSG 0000009.idx OLD.BKM; do
    [ ! -e "$work/work/$f" ] || fail "$f of the previous packet was not removed"
done
for f in AREAS 0000000.MSG 0000000.idx 0000005.MSG SAMPLE.BKM; do
    [ -f "$work/work/$f" ] || fail "$f of the sample is missing"
done
[ ! -e "$work/download/SAMPLE.ZIP" ] || fail "Yes did not delete the packet file"
[ -z "$(find "$work/work" -name '.kelvara*')" ] || fail "the private unpacking directory was left"

# unzip's warning exit: the key prompt, then the question; Yes indexes as after a clean run.
echo 1 > "$work/unzip-exit"
choose_packet OLD.ZIP
wait_for "Hit any key to continue" || fail "no key prompt after unzip's warning exit"
keys Space
wait_for "uncompressed correctly" || fail "no warning question"
screen | grep -qF "Continue?" || fail "the warning question does not show Continue?"
keys y
wait_for "messages not read yet. Replace" || fail "no question about the unread sample"
keys y
wait_for "Mail successfully unpacked. Delete" || fail "Yes to the warning did not index"
keys n
wait_for "Read mail now?" || fail "no Read mail now? after the warning"
keys y
wait_for "old.group" || fail "the packet indexed after the warning is not read"
keys Escape
wait_for "F4 Read Mail" || fail "Esc did not leave the chooser"

# A failing unzip: the key prompt, then one box that says why; the previous packet stays.
echo 2 > "$work/unzip-exit"
choose_packet OLD.ZIP
wait_for "Hit any key to continue" || fail "no key prompt after unzip failed"
keys Space
wait_for "the previous packet is kept" || fail "no box after unzip failed"
screen | grep -qF "exit code 2" || fail "the box does not give unzip's exit code"
keys Enter
wait_for "F4 Read Mail" || fail "the main screen did not come back"
sleep 0.5
screen | grep -qF -e "Read mail now?" -e "Warning" -e "successfully" && fail "a question followed the failure"
keys F4
wait_for "old.group" || fail "the previous packet cannot be read after the failure"
keys Escape
wait_for "F4 Read Mail" || fail "Esc did not leave the chooser"

keys Escape
wait_for "exit=0" || fail "Esc did not end the program"
echo PASS
