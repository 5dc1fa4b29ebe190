#!/usr/bin/env bash
# kelvaras, the swapping build: the Dos Shell runs the command interpreter with the program's
# memory image swapped out to a file in TMP (the file is there while the shell runs and its
# anonymous memory is nearly all gone), and the program comes back whole; a shell that ends with
# an error gives "Couldn't shell to Dos.".
set -u
. "$(dirname "$0")/lib.sh"
prog=${4:?the swapping build}

mkdir -p "$work/swap"
cat > "$work/shell" <<'EOS'
#!/bin/sh
dir=$(dirname "$0")
grep -E '^(VmRSS|RssAnon):' /proc/$PPID/status > "$dir/during"
ls -A "$TMP" > "$dir/swapfiles"
cp /proc/$PPID/smaps "$dir/smaps"
echo "shell of the swapping build, args $#"
sleep 1
exit "$(cat "$dir/exitcode")"
EOS
chmod +x "$work/shell"
echo 0 > "$work/exitcode"

cp "$prog" "$work/kelvaras"
run_in_tmux "cd '$work' && TMP='$work/swap' COMSPEC='$work/shell' sh -c 'echo \$\$ > pid; exec ./kelvaras'; echo exit=\$?; sleep 30"
wait_for "No setup file found" || fail "no first-start message"
keys Enter
wait_for "Directories & Utilities" || fail "no setup dialog"
keys Escape
wait_for "F3 New Packet" || fail "no status line"
pid=$(cat "$work/pid")
anon_before=$(awk '/^RssAnon:/ {print $2}' /proc/$pid/status)

keys M-f
wait_for "Dos Shell" || fail "no File menu"
keys d
wait_for "shell of the swapping build, args 0" || fail "the shell did not run"
screen | grep -qF "Type EXIT to return..." && fail "the swapping build wrote the shell banner"
grep -q '^\$\$AAAAAA\.AAA$' "$work/swapfiles" || fail "no swap file while the shell ran: $(cat "$work/swapfiles")"
anon_during=$(awk '/^RssAnon:/ {print $2}' "$work/during")
heap_during=$(awk '/^[0-9a-f]+-[0-9a-f]+ / {inheap = ($6 == "[heap]")} inheap && /^Rss:/ {print $2}' "$work/smaps")
echo "kelvaras anonymous resident memory: $anon_before kB before, $anon_during kB while the shell ran (heap $heap_during kB)"
# (Under AddressSanitizer its allocator has no [heap]; its shadow memory stays resident.)
[ -z "$heap_during" ] || [ "$heap_during" = 0 ] || fail "the heap was not swapped out: $heap_during kB resident"
[ "$anon_during" -lt "$anon_before" ] || fail "no memory was given back ($anon_during kB of $anon_before kB)"

wait_for "F3 New Packet" || fail "the program's screen did not come back"
[ "$(screen | head -n 1 | grep -c File)" = 1 ] || fail "menu bar missing after the shell"
[ -z "$(ls -A "$work/swap")" ] || fail "swap file left behind"

# A shell ending with an error is reported.
echo 3 > "$work/exitcode"
keys M-f
wait_for "Dos Shell" || fail "no File menu"
keys d
wait_for "Couldn't shell to Dos." || fail "no error box for the failed shell"
screen | grep -qF "Exit code 3" || fail "the box does not say why"
keys Enter
wait_gone "Couldn't shell to Dos." || fail "the box did not close"

keys M-f
wait_for "Exit" || fail "no File menu"
keys x
wait_for "exit=0" || fail "the program did not end normally"
[ -z "$(ls -A "$work/swap")" ] || fail "swap file left behind"
echo PASS
