#!/usr/bin/env bash
# The menu bar (F10, Esc) and a child program between suspend and resume: it gets the terminal in its normal mode and prints
# there; afterwards the program's screen is whole again.
set -u
prog=$1
sock=kelvara-e2e-$$
work=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; echo "--- screen ---"; tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; exit 1; }
screen() { tmux -L "$sock" capture-pane -p -t e2e; }
wait_for() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

cat > "$work/child" <<'EOS'
#!/bin/sh
stty -a > "$(dirname "$0")/child-stty"
echo "hello from the child"
sleep 1
EOS
chmod +x "$work/child"

# The setup file lies beside the program: run a copy in a directory of its own.
cp "$prog" "$work/kelvara"
tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "cd '$work' && COMSPEC='$work/child' ./kelvara; echo exit=\$?; stty -a > '$work/stty-after'; sleep 30" || fail "tmux did not start"
# The first start asks for the setup; leave that for later.
wait_for "No setup file found" || fail "no first-start message"
tmux -L "$sock" send-keys -t e2e Enter
wait_for "Directories & Utilities" || fail "no setup dialog"
tmux -L "$sock" send-keys -t e2e Escape
wait_for "F3 New Packet" || fail "no status line"

# F10 opens the first menu, Esc closes it.
tmux -L "$sock" send-keys -t e2e F10
wait_for "New Packet..." || fail "F10 did not open the first menu"
tmux -L "$sock" send-keys -t e2e Escape
for _ in $(seq 50); do screen | grep -qF "New Packet..." || break; sleep 0.1; done
screen | grep -qF "New Packet..." && fail "Esc did not close the menu"

tmux -L "$sock" send-keys -t e2e M-f
wait_for "Dos Shell" || fail "no File menu"
tmux -L "$sock" send-keys -t e2e d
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

tmux -L "$sock" send-keys -t e2e M-f
wait_for "Exit" || fail "no File menu"
tmux -L "$sock" send-keys -t e2e x
wait_for "exit=0" || fail "the menu's Exit did not end the program"
for _ in $(seq 50); do [ -s "$work/stty-after" ] && break; sleep 0.1; done
grep -q -- ' icanon' "$work/stty-after" && grep -q -- ' echo ' "$work/stty-after" ||
    fail "terminal not restored after the program"
echo PASS
