#!/usr/bin/env bash
# The real program in a real terminal (tmux): the desktop, F10 opens the first menu, Esc closes
# it, Alt-X ends the program and the terminal is back in its normal mode.
set -u
prog=$1
sock=kelvara-e2e-$$
work=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; echo "--- screen ---"; tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; exit 1; }
screen() { tmux -L "$sock" capture-pane -p -t e2e; }
# Waits until the screen shows the text (a fixed string), at most 10 s.
wait_for() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "bash -c '\"$prog\"; echo exit=\$?; stty -a > \"$work/stty\"; sleep 30'" || fail "tmux did not start"

wait_for "File" || fail "no menu bar"
[ "$(screen | tail -n 1 | grep -c 'Alt-X')" = 1 ] || fail "no status line"

tmux -L "$sock" send-keys -t e2e F10
wait_for "About..." || fail "F10 did not open the first menu"
tmux -L "$sock" send-keys -t e2e Escape
for _ in $(seq 50); do screen | grep -qF "About..." || break; sleep 0.1; done
screen | grep -qF "About..." && fail "Esc did not close the menu"

tmux -L "$sock" send-keys -t e2e M-x
wait_for "exit=0" || fail "Alt-X did not end the program"
for _ in $(seq 50); do [ -s "$work/stty" ] && break; sleep 0.1; done
grep -q -- ' icanon' "$work/stty" && grep -q -- ' echo ' "$work/stty" || fail "terminal not restored: $(cat "$work/stty")"
echo "PASS"
