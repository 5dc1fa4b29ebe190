#!/usr/bin/env bash
# kelvara-sync groups, subscribe and unsubscribe against a real INN of this test's own: the list
# with its descriptions and wildmat patterns, escape bytes in a description made visible, the
# .newsrc changed as fetch then reads it, a group the server lacks, the state lock, a server
# that cannot be reached and a write that fails half way.
set -u
sync=$1
prepare=$2
here_servers=$3
. "$here_servers/lib.sh"
d=$(mktemp -d /tmp/kelvara-groups-test-XXXXXX)
lock_pid=
trap '[ -n "$lock_pid" ] && kill "$lock_pid" 2>/dev/null; servers_down; rm -rf "$d"' EXIT
fail() { echo "FAIL: $*"; [ -f "$d/out" ] && { echo "--- output ---"; cat "$d/out" "$d/err"; }; exit 1; }

run() { # expected exit status, then the command and its arguments
    local want=$1
    shift
    "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" "$@" >"$d/out" 2>"$d/err"
    local got=$?
    [ "$got" = "$want" ] || fail "'$*': exit status $got, expected $want"
}
newsrc_is() { [ "$(cat "$d/cfg/newsrc")" = "$1" ] || fail "newsrc: $(cat "$d/cfg/newsrc")"; }

# The command line, before any server: a fault on one line with the hint, status 2.
mkdir -p "$d/cfg"
while IFS='|' read -r args first; do
    # shellcheck disable=SC2086
    "$sync" --config "$d/cfg/none.conf" $args >"$d/out" 2>"$d/err"
    got=$?
    [ "$got" = 2 ] && [ "$(sed -n 1p "$d/err")" = "$first" ] || fail "'$args': status $got"
done <<'CASES'
subscribe|kelvara-sync: 'subscribe' needs the name of a group
unsubscribe|kelvara-sync: 'unsubscribe' needs the name of a group
groups kel.* more|kelvara-sync: unexpected 'more'
fetch kel.one|kelvara-sync: unexpected 'kel.one'
subscribe kel.one bad:name|kelvara-sync: 'bad:name' is no newsgroup name: nothing changed
subscribe kel.*|kelvara-sync: 'kel.*' is no newsgroup name: nothing changed
CASES
"$sync" --help | grep -q 'groups \[PATTERN\]' || fail "--help does not name groups"

servers_up || fail "the servers did not start"
make_setups "$d" "$prepare"
for g in kel.one kel.two kel.three other.group; do add_group "$g"; done
# Descriptions as INN keeps them; one with escape bytes that would clear and retitle a terminal.
printf 'kel.one\tThe first group\nkel.two\tClears \033[2J\033]0;owned\007 the screen\nother.group\tElsewhere\n' \
    >>"$SERVERS_DIR/inn/db/newsgroups"

# --- the list: every group, by a pattern, with and without descriptions ---
run 0 groups
for line in 'kel\.one +The first group' 'other\.group +Elsewhere' 'kel\.three' \
    'kel\.two +Clears \?\[2J\?\]0;owned\? the screen'; do
    grep -qxE "$line" "$d/out" || fail "groups: no line '$line'"
done
grep -q $'\033' "$d/out" && fail "an escape byte of the server reached the output"
run 0 groups 'kel.*,!kel.two'
[ "$(cat "$d/out")" = $'kel.one    The first group\nkel.three' ] || fail "groups 'kel.*,!kel.two'"
run 0 groups 'nothing.*'
[ "$(cat "$d/out")" = "no group of 127.0.0.1 matches nothing.*" ] || fail "no match"
run 2 groups 'two words'
grep -q "is no pattern" "$d/err" || fail "a pattern with a blank was sent"

# --- subscribe: into the .newsrc fetch reads, lines of another reader kept ---
printf 'options -n all\nkel.three! 1-7\n' >"$d/cfg/newsrc"
run 0 subscribe kel.one kel.three
[ "$(cat "$d/out")" = $'subscribed to kel.one\nsubscribed to kel.three' ] || fail "subscribe report"
newsrc_is $'options -n all\nkel.three: 1-7\nkel.one:'
run 1 subscribe no.such.group kel.two kel.one
grep -qxF "kelvara-sync: no.such.group: no such group on 127.0.0.1" "$d/err" || fail "unknown group"
newsrc_is $'options -n all\nkel.three: 1-7\nkel.one:\nkel.two:'
grep -qxF "kel.one: subscribed already" "$d/out" || fail "no 'subscribed already'"
run 2 subscribe no.such.group
newsrc_is $'options -n all\nkel.three: 1-7\nkel.one:\nkel.two:'

# --- unsubscribe; fetch then takes the subscribed groups only ---
run 0 unsubscribe kel.two not.listed
[ "$(cat "$d/out")" = $'unsubscribed from kel.two\nnot.listed: not subscribed' ] ||
    fail "unsubscribe report"
newsrc_is $'options -n all\nkel.three: 1-7\nkel.one:\nkel.two!'
make_article kel.one 1 "One" "In one." | post_article
make_article kel.two 2 "Two" "In two." | post_article
run 0 fetch
unzip -p "$d/download/NEWS0001.ZIP" AREAS | cut -f2 | grep -qx kel.one || fail "kel.one not fetched"
unzip -p "$d/download/NEWS0001.ZIP" AREAS | cut -f2 | grep -qx kel.two && fail "kel.two fetched"
grep -qx 'kel.one: 1' "$d/cfg/newsrc" || fail "fetch did not move kel.one on: $(cat "$d/cfg/newsrc")"

# --- the state lock: a fetch or send running keeps the .newsrc from changing ---
cp "$d/cfg/newsrc" "$d/newsrc.before"
flock -o "$d/cfg/sync.lock" sleep 60 &
lock_pid=$!
run 2 unsubscribe kel.one
grep -q "is busy with" "$d/err" || fail "no word of the lock"
cmp -s "$d/newsrc.before" "$d/cfg/newsrc" || fail "the newsrc changed under the lock"
kill $(pgrep -P "$lock_pid") "$lock_pid" 2>/dev/null
wait "$lock_pid" 2>/dev/null
lock_pid=

# --- a write that fails half way leaves the .newsrc as it was ---
# A line of another reader makes the file longer than the limit; output goes through a pipe.
printf '#%03000d\n' 0 >>"$d/cfg/newsrc"
cp "$d/cfg/newsrc" "$d/newsrc.before"
out=$(bash -c 'trap "" XFSZ; ulimit -f 1; "$@" 2>&1; echo "status $?"' sh \
    "$sync" --config "$d/cfg/sync.conf" unsubscribe kel.one)
[ "${out##*status }" = 2 ] || fail "a failed write: $out"
grep -q "cannot write .*nothing changed" <<<"$out" || fail "a failed write not reported: $out"
cmp -s "$d/newsrc.before" "$d/cfg/newsrc" || fail "a failed write changed the newsrc"
shopt -s dotglob nullglob
for f in "$d"/cfg/*; do
    case ${f##*/} in newsrc | newsrc.kelvara-sync.lock | sync.conf | sync.lock | mail.state) ;; *) fail "left behind: $f" ;; esac
done
shopt -u dotglob nullglob

# --- no server: subscribing changes nothing, unsubscribing needs none ---
servers_down
run 2 subscribe kel.three.more
cmp -s "$d/newsrc.before" "$d/cfg/newsrc" || fail "the newsrc changed without a server"
grep -q "nothing changed" "$d/err" || fail "no 'nothing changed'"
run 2 groups
run 0 unsubscribe kel.one
grep -qx 'kel.one! 1' "$d/cfg/newsrc" || fail "unsubscribe without a server: $(cat "$d/cfg/newsrc")"

# --- a .newsrc that is a link (a dotfile manager's) is rewritten where it lies, and stays a link ---
mkdir "$d/dotfiles"
mv "$d/cfg/newsrc" "$d/dotfiles/newsrc"
echo 'kel.link: 1-2' >>"$d/dotfiles/newsrc"
ln -s "$d/dotfiles/newsrc" "$d/cfg/newsrc"
run 0 unsubscribe kel.link
[ -L "$d/cfg/newsrc" ] || fail "the linked newsrc was replaced by a file"
grep -qx 'kel.link! 1-2' "$d/dotfiles/newsrc" || fail "the link's target: $(cat "$d/dotfiles/newsrc")"
[ -e "$d/dotfiles/newsrc.kelvara-sync.lock" ] || fail "the lock is not beside the file linked to"
echo PASS
