#!/usr/bin/env bash
# The menu bar (F10, Esc) and a child program between suspend and resume: it gets the terminal in its normal mode and prints
# there; afterwards the program's screen is whole again.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1

cat > "$work/child" <<'EOS'
#!/bin/sh
stty -a > "$(dirname "$0")/child-stty"
echo "hello from the child"
sleep 1
EOS
chmod +x "$work/child"

# A copy in a directory of its own; its setup is made in the test's XDG directories.
cp "$prog" "$work/kelvara"
run_in_tmux "cd '$work' && COMSPEC='$work/child' ./kelvara; echo exit=\$?; stty -a > '$work/stty-after'; sleep 30"
# The first start asks for the setup; leave that for later.
wait_for "No setup file found" || fail "no first-start message"
keys Enter
wait_for "Directories & Utilities" || fail "no setup dialog"
keys Escape
wait_for "F3 New Packet" || fail "no status line"

# F10 opens the first menu, Esc closes it.
keys F10
wait_for "New Packet..." || fail "F10 did not open the first menu"
keys Escape
for _ in $(seq 50); do screen | grep -qF "New Packet..." || break; sleep 0.1; done
screen | grep -qF "New Packet..." && fail "Esc did not close the menu"

keys M-f
wait_for "Dos Shell" || fail "no File menu"
keys d
wait_for "hello from the child" || fail "the child's output is not on the screen"
screen | grep -qF "F3 New Packet" && fail "the program's screen is still shown while the child runs"
grep -q -- ' icanon' "$work/child-stty" && grep -q -- ' echo ' "$work/child-stty" ||
    fail "the child did not get the terminal in its normal mode"
screen | grep -qF "Type EXIT to return..." || fail "no shell banner"

# After the child: the whole screen is back, the child's text gone.
for _ in $(seq 50); do screen | grep -qF "hello from the child" || break; sleep 0.1; done
screen | grep -qF "hello from the child" && fail "the screen was not redrawn after the child"
wait_for "F3 New Packet" || fail "status line missing after resume"
[ "$(screen | head -n 1 | grep -c File)" = 1 ] || fail "menu bar missing after resume"
[ "$(screen | sed -n 12p | grep -c '░░░░')" = 1 ] || fail "desktop not redrawn"

keys M-f
wait_for "Exit" || fail "no File menu"
keys x
wait_for "exit=0" || fail "the menu's Exit did not end the program"
for _ in $(seq 50); do [ -s "$work/stty-after" ] && break; sleep 0.1; done
grep -q -- ' icanon' "$work/stty-after" && grep -q -- ' echo ' "$work/stty-after" ||
    fail "terminal not restored after the program"
echo PASS
