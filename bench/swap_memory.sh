#!/usr/bin/env bash
# What the program holds in memory while a child runs, kelvara against kelvaras (not a test:
# it prints figures for a person to read). Each program runs in tmux on a scratch setup; its
# Dos Shell is a script that reads the program's /proc status and memory map while it runs.
# Then the launcher's test program swaps 200 MB of heap out and back.
# Usage: bench/swap_memory.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j2 --target kelvara kelvaras swap_probe >/dev/null

scratch=$(mktemp -d /tmp/kelvara-swapmem-XXXXXX)
sock=kelvara-swapmem-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/swap"
cat > "$scratch/shell" <<'EOS'
#!/bin/sh
dir=$(dirname "$0")
cp /proc/$PPID/status "$dir/status"
cp /proc/$PPID/smaps "$dir/smaps"
ls -A "$TMP" > "$dir/swapfiles"
echo measured
EOS
chmod +x "$scratch/shell"

wait_screen() {
    for _ in $(seq 100); do
        tmux -L "$sock" capture-pane -p -t m | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "timed out waiting for: $1" >&2
    exit 1
}

field() { awk -v k="$1:" '$1 == k {print $2}' "$scratch/status"; }
heap() { awk '/^[0-9a-f]+-[0-9a-f]+ / {h = ($6 == "[heap]")} h && /^Rss:/ {print $2}' "$scratch/smaps"; }

printf '%-9s %10s %12s %10s %10s  %s\n' program "VmRSS kB" "RssAnon kB" "heap kB" "VmHWM kB" "swap file"
for prog in kelvara kelvaras; do
    run=$scratch/$prog
    mkdir -p "$run"
    cp "$build/bin/$prog" "$build/bin/KELVARA.H16" "$run/"
    rm -f "$scratch/status"
    tmux -L "$sock" kill-server 2>/dev/null || true
    tmux -L "$sock" -f /dev/null new-session -d -s m -x 80 -y 25 \
        "cd '$run' && TMP='$scratch/swap' COMSPEC='$scratch/shell' ./$prog; sleep 5"
    wait_screen "No setup file found"
    tmux -L "$sock" send-keys -t m Enter
    wait_screen "Directories & Utilities"
    tmux -L "$sock" send-keys -t m Escape
    wait_screen "F3 New Packet"
    tmux -L "$sock" send-keys -t m M-f
    wait_screen "Dos Shell"
    tmux -L "$sock" send-keys -t m d
    for _ in $(seq 100); do [ -s "$scratch/status" ] && break; sleep 0.1; done
    wait_screen "F3 New Packet"
    printf '%-9s %10s %12s %10s %10s  %s\n' "$prog" "$(field VmRSS)" "$(field RssAnon)" "$(heap)" \
        "$(field VmHWM)" "$(cat "$scratch/swapfiles")"
    tmux -L "$sock" send-keys -t m M-f
    wait_screen "Exit"
    tmux -L "$sock" send-keys -t m x
    sleep 0.5
done

echo
echo "200 MB of heap swapped out while a child runs (the launcher's test program):"
out=$scratch/probe-child
TMP=$scratch/swap "$build/tests/launcher/swap_probe" measure "$out"
echo "child saw the program's $(cat "$out")"
