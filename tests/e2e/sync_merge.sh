#!/usr/bin/env bash
# kelvara-sync fetch adding to the packet that waits unread, with Kelvara's New Packet taking
# packets at the same time: two fetches give one packet holding both; a fetch whose adding fails
# changes neither the packet nor the state; a packet New Packet took is never added to; a fetch
# while New Packet holds the download directory (its dialog open) leaves every packet as it was
# and makes one of its own; New Packet does not take the download directory while a fetch holds
# it. The lock is held by the test or by the real program, so every race is decided the same way
# each run.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sync=$(dirname "$prog")/kelvara-sync
here_servers=$(cd "$(dirname "$0")/../servers" && pwd)
. "$here_servers/lib.sh"
holder_pid=
trap '[ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null; servers_down; tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

servers_up || fail "the servers did not start"
make_setups "$work" "$prepare"
[ -f "$work/KELVARA.CFG" ] || fail "the scratch area could not be prepared"
cp "$prog" "$work/kelvara"
dl=$work/download
printf 'kelvara.merge.one:\nkelvara.merge.two:\n' >"$work/cfg/newsrc"
add_group kelvara.merge.one
add_group kelvara.merge.two
article() { make_article "kelvara.merge.$1" "$2" "${1^} $2" "Body $2." | post_article; }
mail() { printf 'From: a@example.org\nSubject: Mail %s\n\nText.\n' "$1" | add_mail; }

sync_fetch() { # expected status
    "$sync" --setup "$work/KELVARA.CFG" --config "$work/cfg/sync.conf" fetch >"$work/out" 2>&1
    local got=$?
    [ "$got" = "$1" ] || fail "kelvara-sync exit status $got, expected $1: $(cat "$work/out")"
}
# The subjects of an area's messages, one a line; the mail area is the one of binary kind,
# whatever it is named.
subjects() { # packet area|mail
    local prefix
    prefix=$(unzip -p "$dl/$1" AREAS | awk -F'\t' -v n="$2" '$2 == n || (n == "mail" && $3 == "bn") { print $1 }')
    [ -n "$prefix" ] || return 0
    unzip -p "$dl/$1" "$prefix.MSG" | grep -a '^Subject: ' | sed 's/^Subject: //' | paste -sd,
}
packets() { ls "$dl" | paste -sd' '; }
# Holds the download directory's lock in a process of the test's own, as the other program would.
hold_lock() {
    rm -f "$work/held"
    /usr/bin/python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o644)
fcntl.flock(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(300)' "$dl/.kelvara-download.lock" "$work/held" </dev/null >/dev/null 2>&1 &
    holder_pid=$!
    for _ in $(seq 100); do [ -f "$work/held" ] && break; sleep 0.1; done
    [ -f "$work/held" ] || fail "the lock was not taken"
}
release_lock() {
    kill "$holder_pid"
    wait "$holder_pid" 2>/dev/null
    holder_pid=
}

# --- two fetches: one packet holding both, the same group one area, its articles in order ---
article one 1
article one 2
mail 1
sync_fetch 0
[ "$(packets)" = NEWS0001.ZIP ] || fail "first fetch: $(packets)"
article one 3
article two 1
mail 2
sync_fetch 0
grep -q "NEWS0001.ZIP: 3 area(s), 3 message(s), [0-9]* bytes, added to $dl/NEWS0001.ZIP" "$work/out" ||
    fail "no summary of the adding: $(cat "$work/out")"
[ "$(packets)" = NEWS0001.ZIP ] || fail "second fetch: $(packets)"
[ "$(subjects NEWS0001.ZIP kelvara.merge.one)" = "One 1,One 2,One 3" ] ||
    fail "kelvara.merge.one: $(subjects NEWS0001.ZIP kelvara.merge.one)"
[ "$(subjects NEWS0001.ZIP kelvara.merge.two)" = "Two 1" ] || fail "kelvara.merge.two"
[ "$(subjects NEWS0001.ZIP mail)" = "Mail 1,Mail 2" ] || fail "mail: $(subjects NEWS0001.ZIP mail)"
[ "$(unzip -p "$dl/NEWS0001.ZIP" AREAS | wc -l)" = 3 ] || fail "AREAS: $(unzip -p "$dl/NEWS0001.ZIP" AREAS)"
grep -qx 'kelvara.merge.one: 1-3' "$work/cfg/newsrc" || fail "newsrc: $(cat "$work/cfg/newsrc")"
ls -A "$dl" | grep -q '^\.kelvara-sync' && fail "a private directory was left behind"

# --- zip fails while adding: the waiting packet and the state stay as they were ---
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "zip I/O error: No space left on device"\nexit 14\n' >"$work/bin/zip"
chmod +x "$work/bin/zip"
cp "$dl/NEWS0001.ZIP" "$work/before.zip"
cp "$work/cfg/newsrc" "$work/newsrc.before"
article two 2
PATH="$work/bin:$PATH" sync_fetch 2
cmp -s "$dl/NEWS0001.ZIP" "$work/before.zip" || fail "a failed adding changed the waiting packet"
cmp -s "$work/cfg/newsrc" "$work/newsrc.before" || fail "the newsrc moved on without the packet"
[ "$(packets)" = NEWS0001.ZIP ] || fail "after a failed adding: $(packets)"
grep -q "no packet made, nothing marked as fetched" "$work/out" || fail "the failure is not told"

# --- New Packet holds the download directory: the waiting packet stays as it is ---
cp "$dl/NEWS0001.ZIP" "$work/before.zip"
hold_lock
article one 4
sync_fetch 0
release_lock
cmp -s "$dl/NEWS0001.ZIP" "$work/before.zip" || fail "the packet New Packet was taking changed"
grep -q "Kelvara is taking a packet from $dl: the new messages go into a packet of their own" "$work/out" ||
    fail "the busy download directory is not told: $(cat "$work/out")"
[ "$(packets)" = "NEWS0001.ZIP NEWS0002.ZIP" ] || fail "with the lock held: $(packets)"
[ "$(subjects NEWS0002.ZIP kelvara.merge.one)" = "One 4" ] || fail "NEWS0002.ZIP"
[ "$(subjects NEWS0002.ZIP kelvara.merge.two)" = "Two 2" ] || fail "NEWS0002.ZIP: not what the failed fetch left"
grep -qx 'kelvara.merge.one: 1-4' "$work/cfg/newsrc" || fail "newsrc: $(cat "$work/cfg/newsrc")"

# --- Kelvara takes the waiting packet and keeps its file: the next fetch starts a new one ---
# The waiting packet is still NEWS0001.ZIP: the fetch that found the lock held recorded nothing.
run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"
choose_packet NEWS0001.ZIP
wait_for "Mail successfully unpacked. Delete" || fail "NEWS0001.ZIP was not indexed"
keys n
wait_for "Read mail now?" || fail "no Read mail now? question"
keys n
settle
cp "$dl/NEWS0001.ZIP" "$work/before.zip"
cp "$dl/NEWS0002.ZIP" "$work/before2.zip"
article one 5
sync_fetch 0
cmp -s "$dl/NEWS0001.ZIP" "$work/before.zip" || fail "a packet New Packet took was added to"
cmp -s "$dl/NEWS0002.ZIP" "$work/before2.zip" || fail "a packet no fetch recorded was added to"
[ "$(packets)" = "NEWS0001.ZIP NEWS0002.ZIP NEWS0003.ZIP" ] ||
    fail "after New Packet: $(packets): $(cat "$work/out")"
[ "$(subjects NEWS0003.ZIP kelvara.merge.one)" = "One 5" ] || fail "NEWS0003.ZIP"

# --- a fetch while the New Packet dialog is open: a packet of its own ---
settle
keys F3
wait_for "═ New Packet ═" || fail "F3 did not open the New Packet dialog"
cp "$dl/NEWS0003.ZIP" "$work/before.zip"
article one 6
sync_fetch 0
grep -q "Kelvara is taking a packet" "$work/out" || fail "the open dialog did not hold the lock"
cmp -s "$dl/NEWS0003.ZIP" "$work/before.zip" || fail "the packet changed under the dialog"
[ "$(subjects NEWS0004.ZIP kelvara.merge.one)" = "One 6" ] || fail "NEWS0004.ZIP: $(packets)"
keys Escape
wait_gone "═ New Packet ═" || fail "the dialog did not close"

# --- a fetch holds the download directory: New Packet does not take it ---
settle
hold_lock
keys F3
wait_for "Try again in a moment" || fail "New Packet did not wait for the fetch"
screen | grep -qF "kelvara-sync is adding to the" || fail "the busy fetch is not named"
release_lock
keys Enter
settle
keys F3
wait_for "═ New Packet ═" || fail "New Packet did not open once the fetch was done"
keys Escape
settle
keys Escape
wait_for "exit=0" || fail "Esc did not end the program"
echo "all fetch merge checks passed"
