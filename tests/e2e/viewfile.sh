#!/usr/bin/env bash
# View File and the Dos Shell in a real terminal: a 600-character line in pieces of 256, 256 and
# 88, CR LF shown without the CR, an empty file, a binary file that leaves the screen whole, Alt-F3
# closing a viewer; a shell that changes its directory leaves the program where it was.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sample=$3

"$prepare" --download-only "$work" "$sample" || fail "the scratch area could not be prepared"
cp "$prog" "$work/kelvara"
{
    printf '%0256d' 0 | tr 0 a
    printf '%0256d' 0 | tr 0 b
    printf '%088d' 0 | tr 0 c
    printf '\ncrlf line\r\nlast line\n'
} > "$work/lines.txt"
: > "$work/empty.txt"
head -c 4000 "$prog" > "$work/binary.bin"
cat > "$work/shell" <<EOS
#!/bin/sh
cd / && echo "shell in \$(pwd)"
sleep 1
EOS
chmod +x "$work/shell"

run_in_tmux "cd '$work' && COMSPEC='$work/shell' ./kelvara; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"

# Opens a file with View File; waits for its window.
view() {
    keys F5
    wait_for "═ View a File ═" || fail "F5 did not open the View a File dialog"
    wait_for "$work/*.*" || fail "the dialog does not list the program's directory"
    keys "$1" Enter
    wait_for "$work/$1" || fail "no window titled $1"
    wait_for "Alt-F3 Close Viewer" || fail "no viewer status line"
}
# Row n of the screen (1 = the top line).
row() { screen | sed -n "${1}p"; }

view lines.txt
[ "$(row 3 | tr -cd a | wc -c)" = 78 ] || fail "the first piece does not fill the row with a"
[ "$(row 4 | tr -cd b | wc -c)" = 78 ] || fail "the second piece is not on its own row"
[ "$(row 5 | tr -cd c | wc -c)" = 78 ] || fail "the third piece is not on its own row"
row 6 | grep -q '^║crlf line *.$' || fail "the CR LF line shows more than its text: $(row 6)"
row 7 | grep -q '^║last line' || fail "the line after the CR LF line is not next"
# The third piece is 88 long: 11 columns to the right, 77 of it remain.
for _ in $(seq 11); do keys Right; done
for _ in $(seq 50); do [ "$(row 5 | tr -cd c | wc -c)" = 77 ] && break; sleep 0.1; done
[ "$(row 5 | tr -cd c | wc -c)" = 77 ] || fail "the third piece is not 88 long: $(row 5)"
[ "$(row 3 | tr -cd a | wc -c)" = 78 ] || fail "the first piece is shorter than 256"
keys M-F3
wait_gone "$work/lines.txt" || fail "Alt-F3 did not close the viewer"

view empty.txt
for r in $(seq 3 23); do
    row "$r" | grep -q '^║ *.$' || fail "the empty file's view is not empty on row $r"
done
keys M-F3
wait_gone "$work/empty.txt" || fail "Alt-F3 did not close the empty viewer"

view binary.bin
row 1 | grep -qF "File  News Incoming" || fail "the menu bar is broken by the binary file"
row 25 | grep -qF "Alt-F3 Close Viewer" || fail "the status line is broken by the binary file"
for r in $(seq 3 23); do
    row "$r" | grep -q '^║' && [ "$(row "$r" | wc -m)" = 81 ] || fail "the frame is broken on row $r"
done
keys M-F3
wait_gone "$work/binary.bin" || fail "Alt-F3 did not close the binary viewer"

# The Dos Shell changes its own directory, not the program's.
keys M-f
wait_for "Dos Shell" || fail "no File menu"
keys d
wait_for "shell in /" || fail "the shell did not run"
wait_for "F4 Read Mail" || fail "no main screen after the shell"
keys F5
wait_for "═ View a File ═" || fail "F5 did not open the dialog after the shell"
wait_for "$work/*.*" || fail "the program's directory changed with the shell's"
keys Escape
wait_gone "View a File" || fail "Esc did not close the dialog"

keys Escape
wait_for "exit=0" || fail "Esc did not end the program"
echo PASS
