# Shared by the end-to-end tests: a tmux server of the test's own, the screen, keys and waits.
sock=kelvara-e2e-$$
work=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
# A program that finds no setup beside it makes one in the user's directories: those of the test.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset KELVARA_SETUP

fail() { echo "FAIL: $*"; echo "--- screen ---"; tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; exit 1; }
screen() { tmux -L "$sock" capture-pane -p -t e2e; }
keys() { tmux -L "$sock" send-keys -t e2e "$@"; }
# Waits until the screen shows the text (a fixed string), at most 10 s.
wait_for() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
# Waits until the screen no longer shows the text, at most 10 s.
wait_gone() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" || return 0
        sleep 0.1
    done
    return 1
}
# Starts a command in an 80x25 terminal (or as many columns as a second argument says), each
# time on a server of its own: a new server on the socket of one just killed may lose the race
# for it.
starts=0
run_in_tmux() {
    tmux -L "$sock" kill-server 2>/dev/null
    starts=$((starts + 1))
    sock=kelvara-e2e-$$-$starts
    tmux -L "$sock" -f /dev/null new-session -d -s e2e -x "${2:-80}" -y 25 "$1" || fail "tmux did not start"
}
# Waits until the screen has stopped changing (at most 10 s): a key sent the moment a window
# has gone is sometimes lost under load.
settle() {
    local last now
    last=$(screen)
    for _ in $(seq 50); do
        sleep 0.2
        now=$(screen)
        [ "$now" = "$last" ] && return 0
        last=$now
    done
}
# Chooses a packet of the download directory in the New Packet dialog.
choose_packet() {
    settle
    keys F3
    # The dialog's own lines: its title and the directory it lists.
    wait_for "═ New Packet ═" || fail "F3 did not open the New Packet dialog for $1"
    wait_for "$work/download/*.zip" || fail "the dialog does not list the download directory"
    wait_for "║   $1 " || fail "$1 is not listed"
    keys "$1" Enter
}
# Chooses a packet, keeps its file and reads it at once.
read_packet() {
    choose_packet "$1"
    # A packet not read to its end makes way when asked.
    for _ in $(seq 100); do
        screen | grep -qF "not read yet. Replace" && { keys y; break; }
        screen | grep -qF "Mail successfully unpacked. Delete" && break
        sleep 0.1
    done
    wait_for "Mail successfully unpacked. Delete" || fail "$1 was not indexed"
    keys n
    wait_for "Read mail now?" || fail "no Read mail now? question"
    keys y
}
# Names the editor in Setup, Directories & Utilities, as a user does.
set_editor() {
    keys M-s
    wait_for "Directories & Utilities" || fail "no Setup menu"
    keys Enter
    wait_for "Utilities:" || fail "no Directories & Utilities dialog"
    keys Tab Tab Tab Tab "$1" Enter
    wait_gone "Utilities:" || fail "the dialog did not close"
}
