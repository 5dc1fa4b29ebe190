#!/usr/bin/env bash
# Two programs on one work directory: while kelvaras runs a Dos Shell (its memory swapped out),
# a second program on the same setup names the process that holds the work directory and ends
# without changing a file; once the first has ended, the next start runs.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sample=$3
swapping=${4:?the swapping build}

"$prepare" "$work" "$sample" || fail "the sample area could not be prepared"
cp "$prog" "$work/kelvara"
cp "$swapping" "$work/kelvaras"
mkdir -p "$work/swap"
cat > "$work/shell" <<'EOS'
#!/bin/sh
echo "shell is running"
while [ ! -e "$(dirname "$0")/leave" ]; do sleep 0.1; done
EOS
chmod +x "$work/shell"

second() { tmux -L "$sock" capture-pane -p -t two; }
wait_second() {
    for _ in $(seq 100); do
        second | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
start_second() {
    tmux -L "$sock" kill-session -t two 2>/dev/null
    tmux -L "$sock" new-session -d -s two -x 80 -y 25 \
        "cd '$work' && ./kelvara; echo exit=\$?; sleep 30" || fail "no second terminal"
}
# Every file of the setup and the work directory with its contents.
snapshot() { (cd "$work" && find . -path ./swap -prune -o -type f ! -name pid -print | sort | xargs md5sum); }

run_in_tmux "cd '$work' && TMP='$work/swap' COMSPEC='$work/shell' sh -c 'echo \$\$ > pid; exec ./kelvaras'; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"
first=$(cat "$work/pid")
keys M-f
wait_for "Dos Shell" || fail "no File menu"
keys d
wait_for "shell is running" || fail "the shell did not run"

before=$(snapshot)
start_second
wait_second "is in use by Kelvara process $first" || { second; fail "the second program did not name the holder"; }
tmux -L "$sock" send-keys -t two Enter
wait_second "exit=1" || { second; fail "the second program did not end"; }
[ "$(snapshot)" = "$before" ] || fail "the second program changed files: $(diff <(echo "$before") <(snapshot))"

touch "$work/leave"
wait_for "F4 Read Mail" || fail "the first program did not come back"
keys M-f
wait_for "Exit" || fail "no File menu"
keys x
wait_for "exit=0" || fail "the first program did not end normally"

# The system released the lock with the first program: the next start runs.
start_second
wait_second "F4 Read Mail" || { second; fail "the next start did not run"; }
echo PASS
