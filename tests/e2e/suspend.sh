#!/usr/bin/env bash
# A child program between suspend and resume: it gets the terminal in its normal mode and prints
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

tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "COMSPEC='$work/child' '$prog'; echo exit=\$?; sleep 30" || fail "tmux did not start"
wait_for "File" || fail "no menu bar"

tmux -L "$sock" send-keys -t e2e M-f
wait_for "Dos Shell" || fail "no File menu"
tmux -L "$sock" send-keys -t e2e d
wait_for "hello from the child" || fail "the child's output is not on the screen"
screen | grep -qF "File" && fail "the program's screen is still shown while the child runs"
grep -q -- ' icanon' "$work/child-stty" && grep -q -- ' echo ' "$work/child-stty" ||
    fail "the child did not get the terminal in its normal mode"

# After the child: the whole screen is back, the child's text gone.
for _ in $(seq 50); do screen | grep -qF "hello from the child" || break; sleep 0.1; done
screen | grep -qF "hello from the child" && fail "the screen was not redrawn after the child"
wait_for "Alt-X Exit" || fail "status line missing after resume"
[ "$(screen | head -n 1 | grep -c File)" = 1 ] || fail "menu bar missing after resume"
[ "$(screen | sed -n 12p | grep -c '░░░░')" = 1 ] || fail "desktop not redrawn"

tmux -L "$sock" send-keys -t e2e M-x
wait_for "exit=0" || fail "Alt-X did not end the program"
echo PASS
