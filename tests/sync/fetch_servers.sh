#!/usr/bin/env bash
# kelvara-sync fetch against a real dovecot and INN of this test's own: what a packet holds (the
# articles byte for byte as the server gives them), what the state remembers, the certificate
# and password rules, hostile input, and fetches that fail half way or are interrupted.
set -u
sync=$1
prepare=$2
here_servers=$3
. "$here_servers/lib.sh"
# The work lies a few levels down, so a name that climbs out of it lands in $base, where the
# hostile-input case below looks for it; other tests writing elsewhere at the time do not matter.
base=$(mktemp -d /tmp/kelvara-sync-test-XXXXXX)
d=$base/up1/up2/work
mkdir -p "$d"
proxy_pid=
trap '[ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null; servers_down; rm -rf "$base"' EXIT
fail() { echo "FAIL: $*"; [ -f "$d/out" ] && { echo "--- output ---"; cat "$d/out"; }; exit 1; }

# The command line: a fault is named on one line with the hint, status 2.
while IFS='|' read -r args status first; do
    # shellcheck disable=SC2086
    "$sync" $args >"$d/out" 2>"$d/err"
    got=$?
    [ "$got" = "$status" ] || fail "'$args': exit status $got, expected $status"
    if [ "$status" = 2 ]; then
        [ "$(sed -n 1p "$d/err")" = "$first" ] && [ "$(sed -n 2p "$d/err")" = "Try 'kelvara-sync --help'." ] &&
            [ "$(wc -l <"$d/err")" = 2 ] || fail "'$args': $(cat "$d/err")"
    else
        case "$(sed -n 1p "$d/out")" in "$first"*) ;; *) fail "'$args': $(cat "$d/out")" ;; esac
    fi
done <<'CASES'
--bogus fetch|2|kelvara-sync: unknown option '--bogus'
-q fetch|2|kelvara-sync: unknown option '-q'
fetch --config|2|kelvara-sync: option '--config' needs a value
|2|kelvara-sync: no command given (fetch, send, groups, subscribe or unsubscribe)
pull|2|kelvara-sync: unknown command 'pull'
--help|0|Usage: kelvara-sync [OPTION]... fetch
--version|0|kelvara-sync (Kelvara Offline Mail Reader) 
CASES

servers_up || fail "the servers did not start"
mail_extra= news_extra="first-fetch = 3" make_setups "$d" "$prepare"

fetch() { # expected exit status, then extra arguments
    local want=$1
    shift
    # Each packet is taken before the next fetch, as New Packet takes it, so that every fetch
    # here makes a packet of its own (adding to a waiting one is fetch_merge.sh's).
    rm -f "$d/download/.kelvara-waiting-packet"
    "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" "$@" fetch >"$d/out" 2>&1
    local got=$?
    [ "$got" = "$want" ] || fail "exit status $got, expected $want"
}
# The messages of a packet's area, one file each (DIR/N), and their number on stdout.
split_area() { # zip area-name dir
    mkdir -p "$3"
    local prefix kind
    prefix=$(unzip -p "$1" AREAS | awk -F'\t' -v n="$2" '$2 == n { print $1 }')
    kind=$(unzip -p "$1" AREAS | awk -F'\t' -v n="$2" '$2 == n { print $3 }')
    [ -n "$prefix" ] || { echo 0; return; }
    unzip -p "$1" "$prefix.MSG" | /usr/bin/python3 -c '
import sys, os
data, kind, out = sys.stdin.buffer.read(), sys.argv[1], sys.argv[2]
p, n = 0, 0
while p < len(data):
    if kind == "un":
        nl = data.index(b"\n", p)
        assert data[p:p + 9] == b"#! rnews ", "no rnews line"
        length = int(data[p + 9:nl]); p = nl + 1
    else:
        length = int.from_bytes(data[p:p + 4], "big"); p += 4
    n += 1
    open(os.path.join(out, str(n)), "wb").write(data[p:p + length]); p += length
print(n)' "$kind" "$3"
}
# What is in the download directory besides the lock and the record of the waiting packet, which
# stay there between fetches.
own_files() { ls -A "$d/download" | grep -vx '\.kelvara-download\.lock\|\.kelvara-waiting-packet'; }
no_leftovers() {
    ls -A "$d/download" | grep -q '^\.kelvara-sync' && fail "a private directory was left behind"
    return 0
}

# --- a first fetch: the newest 3 of 5 articles, all mail of two folders ---
add_group test.plain
for i in 1 2 3 4 5; do make_article test.plain "$i" "Plain $i" "Body $i." | post_article; done
doveadm -c "$SERVERS_DIR/dovecot/dovecot.conf" mailbox create -u "$IMAP_USER" Lists
printf 'From: A <a@example.org>\nSubject: first mail\n\nHello.\n' | add_mail
printf 'From: B <b@example.org>\nSubject: =?UTF-8?Q?gr=C3=BC=C3=9Fe?=\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\nGr\xc3\xbc\xc3\x9fe.\n' | add_mail
printf 'From: C <c@example.org>\nSubject: list mail\n\nOn the list.\n' | add_mail /dev/stdin Lists
printf 'test.plain:\n' >"$d/cfg/newsrc"
sed -i 's/^\[mail\]$/[mail]\nfolders = INBOX, Lists/' "$d/cfg/sync.conf"

fetch 0
p1=$d/download/NEWS0001.ZIP
[ -f "$p1" ] || fail "no NEWS0001.ZIP"
[ "$(own_files)" = NEWS0001.ZIP ] || fail "more than the packet in the download directory"
grep -q "NEWS0001.ZIP: 3 area(s), 6 message(s)" "$d/out" || fail "no summary line"
[ "$(split_area "$p1" test.plain "$d/p1news")" = 3 ] || fail "not the newest 3 articles"
for i in 1 2 3; do
    server_article test.plain $((i + 2)) >"$d/want"
    cmp -s "$d/want" "$d/p1news/$i" || fail "article $((i + 2)) differs from the server's"
done
[ "$(split_area "$p1" INBOX "$d/p1mail")" = 2 ] || fail "not 2 mails in the INBOX area"
[ "$(split_area "$p1" Lists "$d/p1list")" = 1 ] || fail "not 1 mail in the Lists area"
grep -q 'Subject: list mail' "$d/p1list/1" || fail "the Lists folder's mail is not in its area"
grep -q $'Gr\xc3\xbc\xc3\x9fe' "$d/p1mail/2" || fail "8-bit mail changed"
grep -q $'\r' "$d/p1mail/1" && fail "CR LF line ends in the packet"
[ "$(cat "$d/cfg/newsrc")" = "test.plain: 1-5" ] || fail "newsrc: $(cat "$d/cfg/newsrc")"
grep -qP '^\d+\t2\tINBOX$' "$d/cfg/mail.state" || fail "mail.state: $(cat "$d/cfg/mail.state")"
grep -qP '^\d+\t1\tLists$' "$d/cfg/mail.state" || fail "mail.state: $(cat "$d/cfg/mail.state")"
doveadm -c "$SERVERS_DIR/dovecot/dovecot.conf" fetch -u "$IMAP_USER" flags mailbox INBOX |
    grep -q Seen && fail "messages were marked seen without mark-seen"

# --- nothing new: no packet ---
fetch 0
grep -q "nothing new" "$d/out" || fail "no 'nothing new'"
[ "$(own_files)" = NEWS0001.ZIP ] || fail "a packet for nothing"

# --- hostile input: no empty line, a 1 MB line, a 50 MB mail, group names with / and .. ---
{ make_article test.plain 6 "Long line" ""; head -c 1048576 /dev/zero | tr '\0' 'x'; echo; } >"$d/long"
post_article "$d/long"
# INN takes no article without a body; a mail server keeps whatever it is given.
printf 'From: odd@example.org\nSubject: no empty line\nX-Note: header only' >"$d/noempty"
add_mail "$d/noempty"
{ printf 'From: big@example.org\nSubject: big\n\n'; head -c 52428800 /dev/urandom | base64; } >"$d/big"
add_mail "$d/big"
printf 'test.plain: 1-5\n../../evil:\ntest/../../x:\n' >"$d/cfg/newsrc"
cp "$d/cfg/newsrc" "$d/newsrc.before"
touch "$d/marker"
fetch 1
changed=$(find "$base" -newer "$d/marker" -type f | grep -v "^$d/out$\|^$d/download/\|^$d/cfg/" | head -5)
[ -z "$changed" ] || fail "files written outside: $changed"
grep -q "group ../../evil does not exist" "$d/out" || fail "the odd group is not reported"
p2=$d/download/NEWS0002.ZIP
[ "$(split_area "$p2" test.plain "$d/p2news")" = 1 ] || fail "not the long article"
server_article test.plain 6 | cmp -s - "$d/p2news/1" || fail "the article with a 1 MB line changed"
[ "$(split_area "$p2" INBOX "$d/p2mail")" = 2 ] || fail "not the odd mails"
cmp -s "$d/noempty" "$d/p2mail/1" || fail "the mail without an empty line changed"
cmp -s "$d/big" "$d/p2mail/2" || fail "the 50 MB mail changed"
[ "$(own_files)" = "$(printf 'NEWS0001.ZIP\nNEWS0002.ZIP')" ] || fail "stray files"
grep -q '^test.plain: 1-6$' "$d/cfg/newsrc" || fail "newsrc: $(cat "$d/cfg/newsrc")"
rm -f "$d"/big "$d"/p2mail/2

# --- certificates: one for another name is refused, so is one the system store does not know ---
cp "$d/cfg/sync.conf" "$d/sync.conf.good"
only_mail() { sed -n '/^\[news\]/q;p' "$d/sync.conf.good" | sed -e '' "$@" >"$d/cfg/sync.conf"; }
cp "$d/cfg/mail.state" "$d/state.before"
only_mail -e "s/^port = .*/port = $IMAPS_WRONG_PORT/" -e 's/^security = .*/security = tls/'
fetch 2
grep -q "refused: certificate check failed: hostname mismatch" "$d/out" || fail "wrong name not refused"
only_mail -e "s/^port = .*/port = $IMAPS_PORT/" -e 's/^security = .*/security = tls/' \
    -e 's/^server = .*/server = 127.0.0.2/' -e '/^ca-file/d'
fetch 2
grep -q "refused: certificate check failed" "$d/out" || fail "an unknown authority not refused"
cmp -s "$d/cfg/mail.state" "$d/state.before" || fail "a refused fetch changed the state"
only_mail -e "s/^port = .*/port = $IMAPS_PORT/" -e 's/^security = .*/security = tls/' \
    -e 's/^server = .*/server = 127.0.0.2/'
fetch 0
grep -q "nothing new" "$d/out" || fail "implicit TLS with the right certificate failed"
no_leftovers

# --- passwords: refused from a file others can read, never shown; a command's is used ---
only_mail
chmod 644 "$d/cfg/sync.conf"
fetch 2
grep -q "others may read it" "$d/out" || fail "a readable password file was used"
grep -qF "$IMAP_PASSWORD" "$d/out" && fail "the password was shown"
printf '%s\nnot this line\n' "$IMAP_PASSWORD" >"$d/pw"
only_mail -e '/^password = /d' -e "s|^user = .*|&\npassword-command = cat '$d/pw'|"
chmod 644 "$d/cfg/sync.conf"
printf 'From: D <d@example.org>\nSubject: seen later\n\nMark me.\n' | add_mail
echo "mark-seen = yes" >>"$d/cfg/sync.conf"
fetch 0
grep -q "NEWS0003.ZIP: 1 area(s), 1 message(s)" "$d/out" || fail "the password command did not log in"
doveadm -c "$SERVERS_DIR/dovecot/dovecot.conf" search -u "$IMAP_USER" mailbox INBOX SEEN |
    wc -l | grep -qx 1 || fail "mark-seen did not mark just the fetched message"
only_mail -e 's/^password = .*/password = wrong/'
chmod 600 "$d/cfg/sync.conf"
fetch 2
grep -q "login as $IMAP_USER refused" "$d/out" || fail "a wrong password is not reported"

# --- the news server goes away half way: nothing of it kept, the state as it was ---
cp "$d/sync.conf.good" "$d/cfg/sync.conf"
for i in $(seq 7 26); do make_article test.plain "$i" "More $i" "$(seq 1 40)" | post_article; done
cp "$d/cfg/newsrc" "$d/newsrc.before"
cp "$d/cfg/mail.state" "$d/state.before"
printf 'From: E <e@example.org>\nSubject: with a broken news server\n\nStill here.\n' | add_mail
start_proxy "$d/proxy-port" "$NNTP_PORT" 6000 cut
sed -i "s/^port = $NNTP_PORT$/port = $(cat "$d/proxy-port")/" "$d/cfg/sync.conf"
fetch 1
grep -q "the connection broke off in article [0-9]* of test.plain" "$d/out" || fail "the break is not reported"
cmp -s "$d/cfg/newsrc" "$d/newsrc.before" || fail "the newsrc changed after a break"
p4=$d/download/NEWS0004.ZIP
[ "$(unzip -p "$p4" AREAS | cut -f2)" = INBOX ] || fail "the mail is not in a packet of its own"
kill "$proxy_pid"
wait "$proxy_pid" 2>/dev/null
proxy_pid=

# --- interrupted while a server hangs: no packet, no private directory, the state as it was ---
cp "$d/cfg/mail.state" "$d/state.before"
printf 'From: F <f@example.org>\nSubject: not yet\n\nInterrupted.\n' | add_mail
start_proxy "$d/proxy-port" "$NNTP_PORT" 6000 stall "$d/stalled"
sed -i "s/^port = [0-9]*$/port = $IMAP_PORT/; /^\[news\]/,\$s/^port = .*/port = $(cat "$d/proxy-port")/" "$d/cfg/sync.conf"
"$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out" 2>&1 &
pid=$!
for _ in $(seq 300); do [ -f "$d/stalled" ] && break; sleep 0.1; done
[ -f "$d/stalled" ] || fail "the fetch never reached the news server"
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" = 2 ] || fail "exit status $status after an interrupt, expected 2"
grep -q "interrupted" "$d/out" || fail "the interrupt is not reported"
[ -f "$d/download/NEWS0005.ZIP" ] && fail "a packet after an interrupt"
cmp -s "$d/cfg/mail.state" "$d/state.before" || fail "the mail state changed after an interrupt"
cmp -s "$d/cfg/newsrc" "$d/newsrc.before" || fail "the newsrc changed after an interrupt"
no_leftovers
echo "all kelvara-sync fetch checks passed"
