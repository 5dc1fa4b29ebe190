#!/usr/bin/env bash
# The command line of both programs, run without a terminal: what each option prints, the exit
# status, and the setup file --help names for each place the setup can come from. Nothing may
# end in an uncaught exception, and a start without a terminal touches no setup.
set -u
kelvara=$(realpath "$1")
kelvaras=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Runs a program without a controlling terminal, its input from /dev/null, in a home of its own.
run() {
    env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$@" \
        setsid -w "${prog}" "${args[@]}" </dev/null >"$work/out" 2>"$work/err"
    status=$?
}

# program | arguments | exit status | stdout or stderr | a line it must hold (grep -E)
cases=(
    "kelvara|--help|0|out|^Usage: kelvara \[--setup FILE\]$"
    "kelvara|-h|0|out|^  --setup FILE "
    "kelvara|--version|0|out|^kelvara \(Kelvara Offline Mail Reader\) [0-9]+\.[0-9]+\.[0-9]+$"
    "kelvaras|-V|0|out|^kelvaras \(Kelvara Offline Mail Reader\) [0-9]"
    "kelvara|--bogus|2|err|^kelvara: unrecognized option '--bogus'$"
    "kelvara|-q|2|err|^kelvara: invalid option -- 'q'$"
    "kelvara|--version=2|2|err|^kelvara: option '--version' takes no argument$"
    "kelvara|--setup|2|err|^kelvara: option '--setup' needs a file name$"
    "kelvara|stray.zip|2|err|^kelvara: unexpected argument 'stray.zip'$"
    "kelvara|--help stray.zip|2|err|^Try 'kelvara --help'\.$"
    "kelvaras|--nothing|2|err|^Try 'kelvaras --help'\.$"
    "kelvara||1|err|^kelvara: standard input is not a terminal$"
    "kelvaras|--setup $work/given.cfg|1|err|^kelvaras: standard input is not a terminal$"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name argline want stream pattern <<<"$c"
    [ "$name" = kelvara ] && prog=$kelvara || prog=$kelvaras
    read -ra args <<<"$argline"
    run
    [ "$status" = "$want" ] || fail "$name $argline: exit $status, not $want"
    grep -qE -- "$pattern" "$work/$stream" || fail "$name $argline: no line '$pattern' in std$stream"
    other=$([ "$stream" = out ] && echo err || echo out)
    [ ! -s "$work/$other" ] || fail "$name $argline: std$other not empty: $(cat "$work/$other")"
    [ "$(wc -l <"$work/err")" -le 2 ] || fail "$name $argline: more than two lines on stderr"
done
[ ! -e "$work/config" ] && [ ! -e "$work/home" ] && [ ! -e "$work/given.cfg" ] ||
    fail "a start without a terminal left files behind"

# Where the setup is looked for, as --help names it: the option, KELVARA_SETUP, KELVARA.CFG
# beside the program when it exists, else the configuration directory (a relative or empty
# XDG_CONFIG_HOME does not count).
mkdir -p "$work/beside" "$work/cwd"
cp "$kelvara" "$work/beside/kelvara"
: >"$work/beside/KELVARA.CFG"
# program | environment | arguments | setup file named
places=(
    "$kelvara|||$work/config/kelvara/KELVARA.CFG"
    "$kelvara|XDG_CONFIG_HOME=||$work/home/.config/kelvara/KELVARA.CFG"
    "$kelvara|XDG_CONFIG_HOME=rel/conf||$work/home/.config/kelvara/KELVARA.CFG"
    "$kelvara|KELVARA_SETUP=/srv/k.cfg||/srv/k.cfg"
    "$kelvara|KELVARA_SETUP=/srv/k.cfg|--setup mine.cfg|$work/cwd/mine.cfg"
    "$work/beside/kelvara|||$work/beside/KELVARA.CFG"
    "$work/beside/kelvara|KELVARA_SETUP=/srv/k.cfg||/srv/k.cfg"
)
for p in "${places[@]}"; do
    IFS='|' read -r prog envs argline want <<<"$p"
    read -ra args <<<"--help $argline"
    read -ra extra <<<"$envs"
    (cd "$work/cwd" && run "${extra[@]}")
    grep -qxF "The one in use now: $want" "$work/out" ||
        fail "$prog ${envs:-} $argline: not $want: $(grep 'in use now' "$work/out")"
done

[ "$failed" = 0 ] && echo PASS
exit "$failed"
