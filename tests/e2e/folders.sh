#!/usr/bin/env bash
# Folders, printing, deleting and editing in a real terminal: S saves a message into a new folder
# ("SAVED" shows), P prints a marked block through a stand-in lpr, Read Stored lists the folder,
# D deletes a stored message; E edits a reply under Review Replies with a stand-in editor, and the
# review's end packs the reply packet.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sample=$3

"$prepare" "$work" "$sample" || fail "the sample area could not be prepared"
cp "$prog" "$work/kelvara"
# lpr records what it is given; the editor of the setup (vi) changes one word of the text.
mkdir -p "$work/bin"
printf '#!/bin/sh\ncat >> "%s/printed"\n' "$work" > "$work/bin/lpr"
printf '#!/bin/sh\nsed -i "s/Thursday/Friday/" "$1"\n' > "$work/bin/vi"
chmod +x "$work/bin/lpr" "$work/bin/vi"
start() {
    run_in_tmux "cd '$work' && PATH='$work/bin':\$PATH ./kelvara; echo exit=\$?; sleep 30"
    wait_for "F4 Read Mail" || fail "no main screen"
}
# The 4-byte big-endian length at an offset of a file.
length_at() { od -A n -t u1 -j "$2" -N 4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
folders="$work/folders"
start

keys F4
wait_for "Newsgroups" || fail "F4 did not show the area chooser"
keys Enter
wait_for "Newsgroup: comp.os.linux.misc" || fail "Enter did not open the message list"
keys Enter
wait_for "Message    1 of 27" || fail "Enter did not show the first message"

# T on the first body line, two lines down, T again: a block of three lines; P prints it.
keys t Down Down t p
for _ in $(seq 50); do [ -s "$work/printed" ] && break; sleep 0.1; done
expected='I grabbed linux-2.0.0.tar.gz from sunsite this morning, unpacked it in
/usr/src, ran make config (took the defaults except for the NE2000
driver), make dep, make clean, then make zImage.  It gets a long way and'
[ "$(cat "$work/printed")" = "$expected" ] || fail "lpr got: $(cat "$work/printed")"
wait_gone "Printing Message" || fail "the printing window stayed"

keys s
wait_for "Save to Folder" || fail "S did not open the Save dialog"
keys "Kept" Enter
wait_for "SAVED" || fail "the header does not show SAVED"
keys Enter
wait_for "*   13 2.0.0 won't compile" || fail "Enter did not bring the list back"
keys Enter
wait_for "Message    2 of 27" || fail "Enter did not show the second message"
keys s
wait_for "Save to Folder" || fail "S did not open the Save dialog again"
screen | grep -qF "Kept" || fail "the Save dialog does not offer the folder used last"
keys Enter
wait_for "SAVED" || fail "the second message is not SAVED"
[ "$(cat "$folders/AREAS")" = "$(printf '0000000\tKept\tBn')" ] || fail "AREAS: $(cat "$folders/AREAS")"
first=$(length_at "$folders/0000000.MSG" 0)
size=$(stat -c %s "$folders/0000000.MSG")
second=$((size - 8 - first))
keys Escape Escape Escape
wait_for "News Incoming" || fail "Esc did not leave the session"

keys F6
wait_for "    2 Kept" || fail "Read Stored does not list the folder with two messages"
keys Enter
wait_for "Newsgroup: Kept" || fail "Enter did not open the folder"
screen | grep -qF "2.0.0 won't compile" || fail "the folder does not list the saved message"
keys d
wait_for "Are you sure you want to delete the" || fail "D did not ask"
keys y
wait_for "start over?" || fail "the session did not leave the folder after the delete"
keys n
wait_for "News Incoming" || fail "No did not end the session"
[ "$(stat -c %s "$folders/0000000.MSG")" = $((second + 4)) ] ||
    fail "the folder is not one message shorter"
[ "$(length_at "$folders/0000000.MSG" 0)" = "$second" ] || fail "the message left lost its length"
[ "$(cat "$folders/AREAS")" = "$(printf '0000000\tKept\tBn')" ] || fail "AREAS changed: $(cat "$folders/AREAS")"
keys F6
wait_for "    1 Kept" || fail "Read Stored does not count one message left"
keys Escape
wait_for "News Incoming" || fail "Esc did not leave Read Stored"

# A reply in the reply packet, edited while replies are reviewed.
reply='To: ann@example.com
Subject: Meeting

See you on Thursday.
'
printf 'R1\tmail\tbn\n' > "$work/work/REPLIES"
{ printf '\0\0\0'; printf "\\$(printf '%03o' ${#reply})"; printf '%s' "$reply"; } > "$work/work/R1.MSG"
keys F8
wait_for "Newsgroups" || fail "F8 did not show the replies"
keys Enter
wait_for "Meeting" || fail "the reply is not listed"
keys e
wait_for "Are you sure you want to edit the" || fail "E did not ask"
keys y
wait_for "start over?" || fail "the session did not leave the replies after the edit"
keys n
wait_for "Replies zipped into" || fail "the edited replies were not packed"
keys Enter
wait_for "News Incoming" || fail "No did not end the review"
edited=${reply/Thursday/Friday}
[ "$(length_at "$work/work/R1.MSG" 0)" = "${#edited}" ] || fail "R1.MSG: the length was not rewritten"
[ "$(tail -c +5 "$work/work/R1.MSG")" = "$(printf '%s' "$edited")" ] || fail "R1.MSG: $(cat "$work/work/R1.MSG")"
[ "$(cat "$work/work/REPLIES")" = "$(printf 'R1\tmail\tbn')" ] || fail "REPLIES changed"
unzip -p "$work/upload/SAMPLE.REP" R1.MSG | cmp -s - "$work/work/R1.MSG" || fail "the archive does not hold the edited reply"
keys Escape
wait_for "exit=0" || fail "the program did not end"
echo PASS
