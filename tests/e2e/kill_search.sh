#!/usr/bin/env bash
# Kill and Find in a real terminal on the sample packet: K on a message adds its subject to the
# kill list, the next opening of the area shows the thread killed and Space passes over it, also
# after a restart; F lists the matches, which open, narrow with F again and close with Esc.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sample=$3
start() {
    run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 30"
    wait_for "F4 Read Mail" || fail "no main screen"
}
open_area() {
    keys F4
    wait_for "Newsgroups" || fail "F4 did not show the area chooser"
    keys Enter
    wait_for "Newsgroup: comp.os.linux.misc" || fail "Enter did not open the message list"
}
leave() {
    escape
    wait_for "Newsgroups" || fail "Esc did not go back to the chooser"
    escape
    wait_for "F3 New Packet" || fail "Esc did not leave the session"
    escape
    wait_for "exit=0" || fail "Esc did not end the program"
}
# A key sent within 50 ms of an Esc would make it an Alt combination.
escape() {
    keys Escape
    sleep 0.2
}
subject="2.0.0 won't compile: as86: Command not found"

"$prepare" "$work" "$sample" || fail "the sample area could not be prepared"
cp "$prog" "$work/kelvara"
start
open_area
keys Enter
wait_for "Message    1 of 27" || fail "Enter did not show the first message"
keys k
wait_for "Kill Message By:" || fail "K did not ask what to kill"
keys Enter
wait_for "Subject kill list" || fail "Subject did not open the subject kill list"
screen | grep -qF "$subject" || fail "the subject is not offered"
keys Enter
wait_gone "Subject kill list" || fail "OK did not close the kill list"
screen | grep -qF "Message    1 of 27" || fail "the message window did not come back"
grep -qF "$subject" "$work/work/KELVARA.PL4" || fail "the kill list was not saved at once"

# The list on the screen is not changed; the next opening of the area is.
escape
wait_for "Next Subject" || fail "Esc did not bring the list back"
screen | grep -qF "k   18 2.0.0" && fail "the open list changed"
escape
wait_for "Newsgroups" || fail "Esc did not go back to the chooser"
keys Up Enter
wait_for "k   18 2.0.0 won't compile" || fail "the reopened area does not show the thread killed"
# The focus is on the killed first message: Space moves to the next unread one that is not
# killed, the next Space opens it.
keys Space
sleep 0.3
keys Space
wait_for "Subject: gcc: Internal compiler error" || fail "Space did not pass over the killed messages"
escape
wait_for "Next Subject" || fail "Esc did not bring the list back"
leave

# Still killed after a restart.
start
open_area
wait_for "k   18 2.0.0 won't compile" || fail "the kill did not outlive the program"

# Find: a text key, the matches, a hit opened, the list narrowed, and back.
keys f
wait_for "Search Messages" || fail "F did not open the search dialog"
keys "ppp" Enter
wait_for "Matches in: comp.os.linux.misc" || fail "no list of matches"
screen | grep -qF "2.0.0 won't compile" && fail "a message without the key was listed"
screen | grep -qF "PPP link drops" || fail "the matching thread is not listed"
keys Enter
wait_for "Message    1 of" || fail "Enter did not open a match"
escape
wait_for "Next Subject" || fail "Esc did not go back to the matches"
screen | grep -qF "Matches in: comp.os.linux.misc" || fail "the list shown is not the matches"
keys f
wait_for "Search Messages" || fail "F in the matches did not open the search dialog"
keys "timeout pppd" Enter # two words within 50 characters: the question and its quotes
wait_gone "Search Messages" || fail "Start search did not close the dialog"
wait_for "Next Subject" || fail "no list after the second search"
[ "$(screen | grep -cF "PPP link drops")" = 3 ] || fail "F again did not narrow the 4 matches to 3"
keys Enter
wait_for "Message    1 of 3 " || fail "Enter did not open the first of the narrower list"
screen | grep -qF "Is there a timeout in pppd" || fail "the match is not the message with the words"
escape
wait_for "Next Subject" || fail "Esc did not go back to the narrower list"
escape
wait_for "      9 PPP link drops" || fail "no way back to the first list of matches"
[ "$(screen | grep -cF "PPP link drops")" = 4 ] || fail "the first list of matches did not come back"
escape
wait_for "Newsgroup: comp.os.linux.misc" || fail "Esc did not return to the area's list"
leave
echo PASS
