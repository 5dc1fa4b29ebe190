#!/usr/bin/env bash
# Reading the sample packet in a real terminal: the chooser, the list, messages with their header
# panel, Space, '-', a resize with the message open (the list's lines then take the width), Esc
# back out; the reading position and read marks are kept, and a second start resumes there.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sample=$3
start() {
    run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 30"
    wait_for "F4 Read Mail" || fail "no main screen"
}
# The byte at an offset of a file, as a decimal number.
byte() { od -A n -t u1 -j "$2" -N 1 "$1" | tr -d ' '; }

"$prepare" "$work" "$sample" || fail "the sample area could not be prepared"
cp "$prog" "$work/kelvara"
start

keys F4
wait_for "Newsgroups" || fail "F4 did not show the area chooser"
screen | grep -qF "27 comp.os.linux.misc" || fail "the chooser does not list the sample's areas"
keys Enter
wait_for "Newsgroup: comp.os.linux.misc" || fail "Enter did not open the message list"
screen | grep -qF "8 gcc: Internal compiler error: program cc1 got Hiroshi Tanaka         ▒" ||
    fail "the 80-column list line is not laid out in its columns"
keys Enter
wait_for "Message    1 of 27" || fail "Enter did not show the first message"
screen | grep -qF "From: tharlan@dialup.example.net (Tom Harlan)" || fail "no From in the header panel"
screen | grep -qF "Subject: 2.0.0 won't compile" || fail "no Subject in the header panel"
screen | grep -qF "I grabbed linux-2.0.0.tar.gz" || fail "no body text"

keys Space # the message ends: the list comes back, the first message marked read
wait_for "*   13 2.0.0 won't compile" || fail "Space did not bring the list back with a read mark"
keys Space
wait_for "Message    2 of 27" || fail "Space did not show the next message"
keys -
wait_for "Newsgroup: comp.os.linux.misc" || fail "'-' did not bring the list back"
keys Enter
wait_for "Message    1 of 27" || fail "'-' did not move to the previous message"

# A larger terminal with the message open: the window follows; back in the list nothing of the
# message stays, and the chooser, which waited meanwhile, has the new size too.
resize() { tmux -L "$sock" resize-window -t e2e -x "$1" -y "$2"; }
# Row n of the screen (1 is the top), and its length in characters.
row() { screen | sed -n "${1}p"; }
width() { local LC_ALL=C.UTF-8 r; r=$(row "$1"); echo "${#r}"; }
# Whether the desktop's last row is a dialog's bottom edge across the whole screen.
fills() { row "$1" | grep -q "^╚═*╝$" && [ "$(width "$1")" = "$2" ]; }
resize 132 43
for _ in $(seq 50); do [ "$(width 2)" = 132 ] && break; sleep 0.1; done
[ "$(width 2)" = 132 ] || fail "the message window did not grow with the terminal"
screen | grep -qF "Subject: 2.0.0 won't compile" || fail "the header panel is gone after the resize"
keys Escape
wait_for "*   18 2.0.0 won't compile" || fail "Esc did not bring the list back"
screen | grep -qF "cc1 got fatal signal 11                    Hiroshi Tanaka" ||
    fail "on the wider screen the subject and author columns do not take the width"
screen | grep -qF "◄" && fail "the message window's scroll bar stayed beside the list"
fills 42 132 || fail "the list does not fill the larger screen"
keys Escape
wait_for "Newsgroups" || fail "Esc did not go back to the chooser"
wait_gone "2.0.0 won't compile" || fail "rows of the list stayed below the chooser"
fills 42 132 || fail "the chooser does not fill the larger screen"
resize 80 25
for _ in $(seq 50); do [ "$(width 2)" = 80 ] && break; sleep 0.1; done
wait_for "27 comp.os.linux.misc" || fail "the chooser lost its areas at 80 by 25"
fills 24 80 || fail "the chooser does not fill the screen again"
keys Escape
wait_for "F3 New Packet" || fail "Esc did not leave the session"
keys Escape
wait_for "exit=0" || fail "Esc did not end the program"

dat="$work/work/KELVARA.DAT"
bkm="$work/work/SAMPLE.BKM"
[ "$(byte "$dat" 35)$(byte "$dat" 36)" = 00 ] || fail "KELVARA.DAT: area index is not 0"
msg=$(byte "$dat" 37)
[ "$msg" = 2 ] || fail "KELVARA.DAT: message index is $msg, not 2"
[ "$(byte "$bkm" 35)$(byte "$bkm" 36)$(byte "$bkm" 37)" = 110 ] ||
    fail "bookmark file: the read marks are not 1 1 0"

# A second start resumes at the same area and message.
start
keys F4
wait_for "Newsgroups" || fail "no chooser on the second start"
keys Enter
wait_for "Newsgroup: comp.os.linux.misc" || fail "the second start did not resume in the same area"
screen | grep -qF "*   13 2.0.0 won't compile" || fail "the read marks were not kept"
keys Enter
wait_for "Message    3 of 27" || fail "the second start did not resume at the same message"
keys Escape Escape Escape Escape
wait_for "exit=0" || fail "the program did not end"
echo PASS
