#!/usr/bin/env bash
# The program's frame in a real terminal: the first start with a setup file named on the command
# line that does not exist yet, the Directories & Utilities dialog writing it, help on F1, the
# About box, and Esc ending the program.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1

# The help file lies beside the program: run a copy in a directory of its own.
cp "$prog" "$work/kelvara"
cp "$(dirname "$prog")/KELVARA.H16" "$work/"
mkdir -p "$work/down" "$work/work"

run_in_tmux "cd '$work' && ./kelvara --setup KELVARA.CFG; echo exit=\$?; sleep 30"

wait_for "No setup file found. Please enter" || fail "no first-start message"
keys Enter
wait_for "Directories & Utilities" || fail "the Directories & Utilities dialog did not follow"
wait_for "Setup file: $work/KELVARA.CFG" || fail "the dialog does not name the setup file"
wait_for "Enter directory where incoming packets are stored" || fail "no hint for Download"

# F1 shows help on the focused field's topic; Esc closes it.
keys F1
wait_for "═ Help ═" || fail "F1 opened no help window"
screen | grep -qiF "download" || fail "the help is not about the Download field"
keys Escape
wait_gone "═ Help ═" || fail "help did not close"

keys "$work/down"
keys Tab Tab "$work/work"
keys Enter
wait_gone "Directories & Utilities" || fail "OK did not close the dialog"
[ -s "$work/KELVARA.CFG" ] || fail "KELVARA.CFG not written"
[ "$(stat -c %s "$work/KELVARA.CFG")" = 674 ] || fail "KELVARA.CFG is not 674 bytes"
grep -qF "$work/down" "$work/KELVARA.CFG" || fail "download directory not in the setup file"
grep -qF "$work/work" "$work/KELVARA.CFG" || fail "work directory not in the setup file"

# The About box.
keys M-h
wait_for "About..." || fail "no Help menu"
keys a
wait_for "Kelvara Offline Reader Version 1.00" || fail "About box without the version"
screen | grep -qF "Kelvara Offline Mail Reader" || fail "About box without the title"
keys Enter
wait_gone "Kelvara Offline Reader Version 1.00" || fail "About box did not close"

# The mouse, as the terminal reports it (SGR): a click on "File" opens its menu.
keys -l $'\e[<0;4;1M\e[<0;4;1m'
wait_for "New Packet..." || fail "a click on the menu bar did not open the menu"
keys Escape
wait_gone "New Packet..." || fail "Esc did not close the menu"

# Esc on the empty desktop ends the program and leaves the setup file written.
rm -f "$work/KELVARA.CFG"
keys Escape
wait_for "exit=0" || fail "Esc did not end the program"
[ "$(stat -c %s "$work/KELVARA.CFG" 2>/dev/null)" = 674 ] || fail "setup file not written at exit"
echo PASS
