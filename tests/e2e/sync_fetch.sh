#!/usr/bin/env bash
# kelvara-sync fetch and Kelvara together: a fetch from a private dovecot and INN, then New
# Packet shows the areas and messages as they are on the servers; a second fetch brings only what
# was added; a news server that goes away half way, or is down, leaves the newsrc as it was.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sync=$(dirname "$prog")/kelvara-sync
here_servers=$(cd "$(dirname "$0")/../servers" && pwd)
. "$here_servers/lib.sh"
proxy_pid=
trap '[ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null; servers_down; tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

servers_up || fail "the servers did not start"
make_setups "$work" "$prepare"
[ -f "$work/KELVARA.CFG" ] || fail "the scratch area could not be prepared"
cp "$prog" "$work/kelvara"
printf 'kelvara.test.plain:\nkelvara.test.mime:\n' >"$work/cfg/newsrc"

add_group kelvara.test.plain
add_group kelvara.test.mime
for i in 1 2 3; do
    make_article kelvara.test.plain "$i" "Plain number $i" "Plain body $i." | post_article
done
printf 'Path: origin\nFrom: =?ISO-8859-1?Q?Herv=E9?= <h@example.org>\nNewsgroups: kelvara.test.mime\nSubject: =?UTF-8?Q?Caf=C3=A9_talk?=\nMessage-ID: <m1@example.org>\nDate: Sun, 13 Dec 2026 09:00:00 +0000\nMIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: 8bit\n\nCaf\xe9 au lait.\n' | post_article
printf 'From: Ann <ann@example.org>\nTo: kuser@localhost\nSubject: Lunch on Friday\nDate: Sun, 13 Dec 2026 08:00:00 +0000\n\nSee you there.\n' | add_mail

sync_fetch() { # expected status
    "$sync" --setup "$work/KELVARA.CFG" --config "$work/cfg/sync.conf" fetch >"$work/out" 2>&1
    local got=$?
    [ "$got" = "$1" ] || fail "kelvara-sync exit status $got, expected $1: $(cat "$work/out")"
}
sync_fetch 0
[ -f "$work/download/NEWS0001.ZIP" ] || fail "no NEWS0001.ZIP"

run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"

read_packet NEWS0001.ZIP
wait_for "    1 INBOX" || fail "the mail area is not listed with its message"
wait_for "    3 kelvara.test.plain" || fail "the plain group is not listed with 3 articles"
wait_for "    1 kelvara.test.mime" || fail "the MIME group is not listed"
keys Enter
wait_for "Lunch on Friday" || fail "the mail is not in the INBOX area"
keys Escape
settle
keys Down Down Enter
wait_for "Café talk" || fail "the 8-bit article's subject is not shown decoded"
keys Enter
wait_for "Café au lait." || fail "the 8-bit article's text is not shown"
keys Escape
wait_for "start over?" || fail "the last message of the packet did not ask to start over"
keys Escape
wait_for "F4 Read Mail" || fail "the reading did not end"

# Only what was added comes with the next fetch.
make_article kelvara.test.plain 4 "Plain number 4" "Plain body 4." | post_article
printf 'From: Bob <bob@example.org>\nSubject: Second mail\n\nLater.\n' | add_mail
sync_fetch 0
[ "$(unzip -Z1 "$work/download/NEWS0002.ZIP" | sort | tr '\n' ' ')" = "0000001.MSG 0000002.MSG AREAS " ] ||
    fail "the second packet holds more than the new mail and article"
read_packet NEWS0002.ZIP
wait_for "    1 INBOX" || fail "the second packet's mail area"
wait_for "    1 kelvara.test.plain" || fail "the second packet holds not just the new article"
screen | grep -q "kelvara.test.mime" && fail "an area without news in the second packet"
keys Down Enter
wait_for "Plain number 4" || fail "the new article is not there"
keys Escape
settle
keys Escape
wait_for "F4 Read Mail" || fail "Esc did not leave the chooser"
grep -qx "kelvara.test.plain: 1-4" "$work/cfg/newsrc" || fail "newsrc: $(cat "$work/cfg/newsrc")"

# The news server goes away half way through a group: nothing of it kept, the newsrc as it was.
for i in $(seq 5 30); do make_article kelvara.test.plain "$i" "More $i" "$(seq 1 30)" | post_article; done
cp "$work/cfg/newsrc" "$work/newsrc.before"
start_proxy "$work/proxy-port" "$NNTP_PORT" 4000 cut
sed -i "s/^port = $NNTP_PORT$/port = $(cat "$work/proxy-port")/" "$work/cfg/sync.conf"
sync_fetch 1
grep -q "connection broke off in article [0-9]* of kelvara.test.plain" "$work/out" || fail "the break is not named"
cmp -s "$work/cfg/newsrc" "$work/newsrc.before" || fail "the newsrc changed after the break"
[ -e "$work/download/NEWS0003.ZIP" ] && fail "a packet from a fetch with nothing kept"
kill "$proxy_pid"
proxy_pid=
sed -i "s/^port = $(cat "$work/proxy-port")$/port = $NNTP_PORT/" "$work/cfg/sync.conf"

# The news server stopped: the mail still comes, the newsrc stays.
inn_pid=$(cat "$SERVERS_DIR/inn/run/innd.pid")
as_news /usr/lib/news/bin/ctlinnd -s shutdown e2e
for _ in $(seq 100); do kill -0 "$inn_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$inn_pid" 2>/dev/null && fail "INN did not stop"
printf 'From: Cy <cy@example.org>\nSubject: Third mail\n\nWith the news server down.\n' | add_mail
sync_fetch 1
[ "$(unzip -p "$work/download/NEWS0003.ZIP" AREAS | cut -f2)" = INBOX ] ||
    fail "the mail of a fetch with the news server down is not in a packet of its own: $(cat "$work/out")"
cmp -s "$work/cfg/newsrc" "$work/newsrc.before" || fail "the newsrc changed with the server down"

keys Escape
wait_for "exit=0" || fail "Esc did not end the program"
echo PASS
