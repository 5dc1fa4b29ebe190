#!/usr/bin/env bash
# The installed program as a new user meets it: installed into a prefix of its own, started in
# an empty home with no setup anywhere, it makes its setup in ~/.config/kelvara and its
# directories in ~/.local/share/kelvara, and finds its help file in the installed data
# directory. A KELVARA.CFG beside the installed program is used in place of the user's.
# Arguments: cmake, the build directory.
set -u
. "$(dirname "$0")/lib.sh"
cmake=$1
build=$2

prefix=$work/prefix
home=$work/home
mkdir -p "$home"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "the install failed: $(tail -5 "$work/install.log")"
for f in bin/kelvara bin/kelvaras share/kelvara/KELVARA.H16 share/man/man1/kelvara.1.gz \
    share/man/man1/kelvaras.1.gz share/doc/kelvara/README.md share/doc/kelvara/LICENSE \
    share/doc/kelvara/copyright share/doc/kelvara/changelog.gz; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ ! -e "$prefix/bin/KELVARA.H16" ] || fail "the help file lies beside the installed programs"
gzip -dc "$prefix/share/man/man1/kelvara.1.gz" | grep -qF "$prefix/share/kelvara/KELVARA.H16" ||
    fail "the manual does not name the help file under the install prefix"

start() {
    run_in_tmux "cd '$home' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='$home' \
        '$prefix/bin/kelvara'; echo exit=\$?; sleep 30"
}

# The first start: the message, the dialog with the new setup's directories, the main screen.
start
wait_for "No setup file found. Please enter" || fail "no first-start message"
keys Enter
wait_for "Directories & Utilities" || fail "no setup dialog"
wait_for "/kelvara/KELVARA.CFG" || fail "the dialog does not name the setup file"
keys Enter
wait_gone "Directories & Utilities" || fail "OK did not close the dialog"
wait_for "F3 New Packet" || fail "no main screen"
cfg=$home/.config/kelvara/KELVARA.CFG
[ "$(stat -c %s "$cfg" 2>/dev/null)" = 674 ] || fail "no setup file in ~/.config/kelvara"
for d in download upload work folders; do
    [ -d "$home/.local/share/kelvara/$d" ] || fail "no $d directory"
    grep -qF "$home/.local/share/kelvara/$d" "$cfg" || fail "$d directory not in the setup"
done
keys F1
wait_for "═ Help ═" || fail "F1 opened no help window"
keys Escape
wait_gone "═ Help ═" || fail "help did not close"
keys Escape
wait_for "exit=0" || fail "Esc did not end the program"

# A setup beside the program wins over the user's: the user's is neither read nor written.
mv "$cfg" "$prefix/bin/KELVARA.CFG"
start
keys M-s
wait_for "Directories & Utilities" || fail "no Setup menu"
screen | grep -qF "No setup file found" && fail "the setup beside the program was not read"
keys d
wait_for "prefix/bin/KELVARA.CFG" || fail "the dialog does not name the setup beside the program"
keys Escape
wait_gone "Setup file:" || fail "Esc did not close the dialog"
keys Escape
wait_for "exit=0" || fail "Esc did not end the program"
[ ! -e "$cfg" ] || fail "the user's setup was written although one lies beside the program"
echo PASS
