#!/usr/bin/env bash
# Keys typed quickly while the machine is busy all arrive as typed: the first key after a
# reading session entered through "Read mail now?" (and after any view closes), an Esc followed
# by a letter a moment later, and a burst of text in an input line.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sample=$3

"$prepare" --download-only "$work" "$sample" || fail "the scratch area could not be prepared"
cp "$prog" "$work/kelvara"

# Busy loops on every processor, so that the program is slow to read what it is sent.
busy=()
for _ in $(seq "$(($(nproc) + 1))"); do
    sh -c 'while :; do :; done' &
    busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null; tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

# Keys as a person sends them: one at a time, 'gap' seconds apart. A person's Esc and the key
# after it are two keys even 20 ms apart; a terminal sends Alt and its key in one piece.
type_keys() {
    local gap=$1 args=()
    shift
    # One tmux command, so that the gaps are not stretched by starting tmux under the load.
    for k in "$@"; do
        args+=(send-keys -t e2e "$k" \; run-shell "sleep $gap" \;)
    done
    tmux -L "$sock" "${args[@]}"
}

run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"
keys F3
wait_for "║   SAMPLE.ZIP " || fail "F3 did not open the New Packet dialog"
keys SAMPLE.ZIP Enter
wait_for "Mail successfully unpacked. Delete" || fail "the sample was not indexed"
keys n
wait_for "Read mail now?" || fail "no Read mail now? question"
keys y
wait_for "27 comp.os.linux.misc" || fail "Yes did not lead to the area chooser"

# Leaving the session and F3 at once: F3 is the main screen's key by then.
type_keys 0.02 Escape F3
wait_for "═ New Packet ═" || fail "F3 right after the session was lost"
keys Escape
wait_gone "═ New Packet ═" || fail "Esc did not close New Packet"

# Esc out of a message, then F (Find) 20 ms later: the search dialog, not Alt+F.
type_keys 0.06 F4 Enter Enter
wait_for "Message    1 of 27" || fail "the first message did not open"
type_keys 0.02 Escape f
wait_for "Search Messages" || fail "f after Esc did not open the search dialog"

# A burst of text, 20 ms a key, into the focused input line.
text="kernel panic: 2.0.0 won't boot"
for ((i = 0; i < ${#text}; i++)); do
    keys -l "${text:i:1}"
    sleep 0.02
done
wait_for "$text" || fail "the typed text did not arrive whole: $(screen | grep -F 'kernel' || true)"
echo PASS
