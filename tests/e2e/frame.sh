#!/usr/bin/env bash
# The program's frame in a real terminal: the first start without a setup file, the Directories
# & Utilities dialog writing KELVARA.CFG, help on F1, the About box, and Esc ending the program.
set -u
prog=$1
sock=kelvara-e2e-$$
work=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; echo "--- screen ---"; tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; exit 1; }
screen() { tmux -L "$sock" capture-pane -p -t e2e; }
keys() { tmux -L "$sock" send-keys -t e2e "$@"; }
wait_for() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
wait_gone() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" || return 0
        sleep 0.1
    done
    return 1
}

# The setup file lies beside the program: run a copy in a directory of its own.
cp "$prog" "$work/kelvara"
cp "$(dirname "$prog")/KELVARA.H16" "$work/"
mkdir -p "$work/down" "$work/work"

tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "cd '$work' && ./kelvara; echo exit=\$?; sleep 30" || fail "tmux did not start"

wait_for "No setup file found. Please enter" || fail "no first-start message"
keys Enter
wait_for "Directories & Utilities" || fail "the Directories & Utilities dialog did not follow"
wait_for "Enter directory where incoming packets are stored" || fail "no hint for Download"

# F1 shows help on the focused field's topic; Esc closes it.
keys F1
wait_for "Help" || fail "F1 opened no help window"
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

# Esc on the empty desktop ends the program and leaves the setup file written.
rm -f "$work/KELVARA.CFG"
keys Escape
wait_for "exit=0" || fail "Esc did not end the program"
[ "$(stat -c %s "$work/KELVARA.CFG" 2>/dev/null)" = 674 ] || fail "setup file not written at exit"
echo PASS
