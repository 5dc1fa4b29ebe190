#!/usr/bin/env bash
# kelvara-sync fetch against servers that misbehave as real ones never do, played by the scripted
# server of tests/servers on a free loopback port: escape bytes in answers, refusals for now,
# articles gone, NUL bytes, a greeting that trickles, silence, a cut inside an article, a body
# that never ends, a client-only certificate; and what a fetch leaves behind: a killed fetch's
# private directory, an interrupted zip, a .newsrc that is a symbolic link or shared by two
# setups, a group name too long for an AREAS line.
set -u
sync=$1
prepare=$2
here_servers=$3
base=$(mktemp -d /tmp/kelvara-hostile-XXXXXX)
d=$base/work
mkdir -p "$d/cfg" "$d/sample" "$d/dotfiles"
server_pid=
holder_pid=
stop_server() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    server_pid=
}
trap 'stop_server; [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null; rm -rf "$base"' EXIT
fail() {
    echo "FAIL: $*"
    for f in out err; do [ -f "$d/$f" ] && { echo "--- $f ---"; cat -v "$d/$f"; }; done
    exit 1
}

printf 'x' >"$d/sample/empty.zip"
"$prepare" --download-only "$d" "$d/sample/empty.zip" >/dev/null 2>&1
rm -f "$d"/download/*

start_server() { # scenario [cert key]
    stop_server
    rm -f "$d/port" "$d/port.log" "$d/port.waiting"
    /usr/bin/python3 "$here_servers/scripted-server.py" "$d/port" "$@" </dev/null >/dev/null 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do [ -f "$d/port" ] && break; sleep 0.1; done
    port=$(cat "$d/port") || fail "the scripted server did not start"
}
news_setup() { # extra lines
    printf '[news]\nserver = 127.0.0.1\nport = %s\nsecurity = none\ntimeout = 2\nnewsrc = %s\n%s\n' \
        "$port" "$d/cfg/newsrc" "${1:-}" >"$d/cfg/sync.conf"
    printf 'test.g:\n' >"$d/cfg/newsrc"
}
mail_setup() { # extra lines
    printf '[mail]\nserver = 127.0.0.1\nport = %s\nsecurity = none\nuser = u\npassword = p\n%s\n' \
        "$port" "${1:-}" >"$d/cfg/sync.conf"
    rm -f "$d/cfg/mail.state"
}
chmod 700 "$d/cfg"
# Holds an exclusive flock on PATH (a file or a directory) in one background process, its id in
# $holder_pid, as another kelvara-sync would.
hold_lock() {
    rm -f "$d/held"
    /usr/bin/python3 -c 'import fcntl, os, sys, time
path = sys.argv[1]
fd = os.open(path, os.O_RDONLY | (0 if os.path.isdir(path) else os.O_CREAT), 0o644)
fcntl.flock(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(300)' "$1" "$d/held" </dev/null >/dev/null 2>&1 &
    holder_pid=$!
    for _ in $(seq 100); do [ -f "$d/held" ] && break; sleep 0.1; done
}
release_lock() {
    kill "$holder_pid"
    wait "$holder_pid" 2>/dev/null
    holder_pid=
}
fetch() { # expected exit status; the output in $d/out and $d/err
    rm -rf "$d"/download/NEWS*
    chmod 600 "$d/cfg/sync.conf"
    # The outer limit only guards against a hang: every case ends by itself far sooner.
    timeout 120 "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out" 2>"$d/err"
    local got=$?
    [ "$got" = "$1" ] || fail "exit status $got, expected $1"
    LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$d/out" "$d/err" && fail "control bytes reach the terminal"
    return 0
}
# What is in the download directory besides the lock and the record of the waiting packet, which
# stay there between fetches.
own_files() { ls -A "$d/download" | grep -vx '\.kelvara-download\.lock\|\.kelvara-waiting-packet'; }
# The messages of the packet's first area.
area_text() { unzip -p "$d/download/NEWS0001.ZIP" "$(unzip -p "$d/download/NEWS0001.ZIP" AREAS | head -1 | cut -f1).MSG"; }

# --- server text with escape bytes is shown harmless ---
start_server escape
news_setup
fetch 1
grep -q 'group test.g refused (?\]0;PWNED-TITLE?' "$d/err" || fail "the GROUP answer is not shown made visible"
start_server imap-escape
mail_setup
fetch 2
grep -q 'login as u refused (?\]0;PWNED-TITLE?' "$d/err" || fail "the LOGIN answer is not shown made visible"

# --- refusals for now: not marked, status 1; gone articles passed over and counted ---
start_server refuse
news_setup
fetch 1
[ "$(grep -c 'refused (temporary failure); left for the next fetch' "$d/err")" = 3 ] || fail "not 3 refusals"
[ "$(cat "$d/cfg/newsrc")" = "test.g:" ] || fail "refused articles marked: $(cat "$d/cfg/newsrc")"
start_server gone
news_setup
fetch 0
grep -q 'test.g: 2 new article(s), 1 gone from the server' "$d/out" || fail "the gone article is not counted"
[ "$(cat "$d/cfg/newsrc")" = "test.g: 1-3" ] || fail "newsrc: $(cat "$d/cfg/newsrc")"
start_server imap-refuse
mail_setup
fetch 1
grep -q 'message 2 of INBOX refused (temporary failure); left for the next fetch' "$d/err" || fail "no refusal line"
grep -qP '^7\t1\tINBOX$' "$d/cfg/mail.state" || fail "mail.state passed the refused message: $(cat "$d/cfg/mail.state")"
[ "$(area_text | grep -c '^Subject: mail')" = 1 ] || fail "not only the mail before the refused one"

# --- a message larger than max-message-size is passed over, memory stays bounded ---
start_server endless
news_setup "max-message-size = 1M"
rm -f "$d/rss"
/usr/bin/time -f %M -o "$d/rss" true 2>/dev/null && timer=(/usr/bin/time -f %M -o "$d/rss") || timer=()
rm -rf "$d"/download/NEWS*
timeout 120 "${timer[@]}" "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out" 2>"$d/err"
[ $? = 0 ] || fail "an endless article: exit status not 0"
grep -q 'article 1 of test.g is larger than max-message-size (1048576 bytes): passed over, left on the server' "$d/out" ||
    fail "no line for the endless article"
[ "$(area_text | grep -c '^Subject: article')" = 2 ] || fail "the articles after the endless one are not there"
[ "$(cat "$d/cfg/newsrc")" = "test.g: 1-3" ] || fail "newsrc: $(cat "$d/cfg/newsrc")"
if [ -s "$d/rss" ]; then
    [ "$(cat "$d/rss")" -lt 65536 ] || fail "an endless article took $(cat "$d/rss") KiB"
fi
start_server imap-large
mail_setup "max-message-size = 1M"
fetch 0
grep -q 'message 2 of INBOX is larger than max-message-size (1048576 bytes): passed over, left on the server' "$d/out" ||
    fail "no line for the large mail"
grep -qP '^7\t3\tINBOX$' "$d/cfg/mail.state" || fail "mail.state: $(cat "$d/cfg/mail.state")"
grep -q 'UID FETCH 2 ' "$d/port.log" && fail "the large mail was fetched"

# --- a trickle, silence and a cut say what happened and end ---
start_server trickle
news_setup
fetch 2
grep -q "connected to port $port, but no answer in 2 s to the greeting" "$d/err" || fail "the trickle is not given up"
start_server silent
news_setup
fetch 2
grep -q 'no answer in 2 s to article 1 of test.g; nothing of this server is kept' "$d/err" || fail "silence not said"
start_server cut
news_setup
fetch 2
grep -q 'the connection broke off in article 2 of test.g; nothing of this server is kept' "$d/err" || fail "the cut not said"
[ "$(cat "$d/cfg/newsrc")" = "test.g:" ] || fail "a cut fetch marked articles"

# --- Ctrl-C while the server is silent: one line, nothing kept, nothing left ---
start_server silent
news_setup
sed -i 's/^timeout = 2$/timeout = 600/' "$d/cfg/sync.conf"
chmod 600 "$d/cfg/sync.conf"
"$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out" 2>"$d/err" &
fetch_pid=$!
# Only a guard against a hang: the fetch ends at once on the interrupt.
/usr/bin/python3 -c 'import os, sys, time
time.sleep(60)
os.kill(int(sys.argv[1]), 9)' "$fetch_pid" </dev/null >/dev/null 2>&1 &
guard_pid=$!
for _ in $(seq 300); do [ -f "$d/port.waiting" ] && break; sleep 0.1; done
kill -INT "$fetch_pid"
wait "$fetch_pid"
status=$?
kill "$guard_pid" 2>/dev/null
wait "$guard_pid" 2>/dev/null
[ "$status" = 2 ] || fail "an interrupted fetch: exit status $status, not 2"
[ "$(cat "$d/err")" = "kelvara-sync: interrupted: no packet made, nothing marked as fetched" ] ||
    fail "not one line for the interrupt"
grep -q QUIT "$d/port.log" && fail "QUIT was said after the interrupt"
[ -z "$(own_files)" ] || fail "the interrupted fetch left $(own_files)"

# --- NUL bytes: what the protocol library leaves out is said ---
start_server nul
news_setup
fetch 0
grep -q 'article 1 of test.g: 4096 NUL byte(s) left out' "$d/out" || fail "the NUL bytes are not said"

# --- a group name too long for an AREAS line: shortened, still taken ---
long=$(printf 'g%.0s' $(seq 300))
start_server longname
news_setup
printf '%s:\n' "$long" >"$d/cfg/newsrc"
fetch 0
line=$(unzip -p "$d/download/NEWS0001.ZIP" AREAS)
[ "${#line}" -le 254 ] || fail "an AREAS line of ${#line} bytes"
case "$line" in *$'\t'ggg*'~1'$'\t'un) ;; *) fail "AREAS: $line" ;; esac
[ "$(cat "$d/cfg/newsrc")" = "$long: 1-3" ] || fail "the long group's articles are not marked"

# --- leftovers of a killed fetch are removed; those of a running one are not ---
start_server gone
news_setup
mkdir -p "$d/download/.kelvara-sync-DEADAA" "$d/download/.kelvara-sync-LIVEBB"
: >"$d/download/.kelvara-sync-DEADAA/0000001.MSG"
hold_lock "$d/download/.kelvara-sync-LIVEBB"
fetch 0
[ -e "$d/download/.kelvara-sync-DEADAA" ] && fail "a killed fetch's directory is left"
[ -d "$d/download/.kelvara-sync-LIVEBB" ] || fail "a running fetch's directory was removed"
release_lock
rmdir "$d/download/.kelvara-sync-LIVEBB"

# --- a stop during zip is a stop: SIGTERM to the fetch, and zip interrupted from the terminal ---
mkdir -p "$d/bin"
printf '#!/bin/sh\nkill -TERM $PPID\nexec /usr/bin/zip "$@"\n' >"$d/bin/zip-term"
printf '#!/bin/sh\necho "zip error: Interrupted (aborting)"\nexit 9\n' >"$d/bin/zip-int"
chmod +x "$d/bin/zip-term" "$d/bin/zip-int"
for kind in term int; do
    ln -sf "$d/bin/zip-$kind" "$d/bin/zip"
    news_setup
    PATH="$d/bin:$PATH" fetch 2
    [ "$(cat "$d/err")" = "kelvara-sync: interrupted: no packet made, nothing marked as fetched" ] ||
        fail "zip stopped ($kind): not one line"
    grep -q 'zip error' "$d/out" && fail "zip's own message on standard output"
    [ -z "$(own_files)" ] || fail "zip stopped ($kind): $(own_files) left"
    [ "$(cat "$d/cfg/newsrc")" = "test.g:" ] || fail "zip stopped ($kind): the state moved on"
done
rm -rf "$d/bin"

# --- a .newsrc that is a symbolic link stays one; its target is rewritten ---
news_setup
printf 'test.g:\n' >"$d/dotfiles/newsrc"
ln -sf "$d/dotfiles/newsrc" "$d/cfg/newsrc"
fetch 0
[ -L "$d/cfg/newsrc" ] || fail "the .newsrc link was replaced by a file"
[ "$(cat "$d/dotfiles/newsrc")" = "test.g: 1-3" ] || fail "the link's target: $(cat "$d/dotfiles/newsrc")"

# --- two setups naming one .newsrc: the second waits for the first, then says it is busy ---
printf 'test.g:\n' >"$d/dotfiles/newsrc"
hold_lock "$d/dotfiles/newsrc.kelvara-sync.lock"
fetch 2
grep -q "is busy with $d/dotfiles/newsrc; try again" "$d/err" || fail "a shared .newsrc is not locked"
release_lock

# --- a certificate made for clients only is refused before any login ---
pki=$d/pki
mkdir -p "$pki"
(
    cd "$pki" || exit 1
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=Hostile-CA \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign
    for use in clientAuth serverAuth; do
        openssl req -newkey rsa:2048 -nodes -keyout "$use.key" -out "$use.csr" -subj /CN=127.0.0.1
        printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=%s\n' "$use" >"$use.ext"
        openssl x509 -req -in "$use.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
            -extfile "$use.ext" -out "$use.pem"
    done
) >/dev/null 2>&1 || fail "no test certificates"
for use in clientAuth serverAuth; do
    start_server gone "$pki/$use.pem" "$pki/$use.key"
    news_setup "user = u
password = secret-word"
    sed -i "s/^security = none$/security = tls\nca-file = ${pki//\//\\/}\/ca.pem/" "$d/cfg/sync.conf"
    if [ "$use" = clientAuth ]; then
        fetch 2
        grep -q 'refused: certificate check failed: unsuitable certificate purpose' "$d/err" ||
            fail "a client-only certificate is not refused"
        grep -q secret-word "$d/port.log" 2>/dev/null && fail "the password went to a client-only certificate"
    else
        fetch 0
    fi
done
echo "fetch_hostile: all cases passed"
