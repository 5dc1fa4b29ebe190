#!/usr/bin/env bash
# kelvara-sync fetch against a private INN holding 10,000 articles, beside a plain NNTP client
# (a socket loop of ARTICLE commands, no library) fetching the same articles in the same run.
# Prints articles per second for both. Usage: sync_fetch.sh KELVARA_SYNC PREPARE_SAMPLE [COUNT]
set -euo pipefail
sync=$1
prepare=$2
count=${3:-10000}
here_servers=$(cd "$(dirname "$0")/../tests/servers" && pwd)
. "$here_servers/lib.sh"
d=$(mktemp -d /tmp/kelvara-bench-sync-XXXXXX)
trap 'servers_down; rm -rf "$d"' EXIT

servers_up
add_group bench.articles
echo "injecting $count articles ..."
/usr/bin/python3 - "$count" >"$SERVERS_DIR/inn/tmp/batch" <<'PY'
import sys
out = sys.stdout.buffer
for i in range(1, int(sys.argv[1]) + 1):
    body = "".join("Line %d of article %d, text enough to look like a real posting.\n" % (j, i)
                   for j in range(1, 31))
    art = ("Path: origin\nFrom: Bench <bench@example.org>\nNewsgroups: bench.articles\n"
           "Subject: Article %d\nMessage-ID: <b%d@example.org>\n"
           "Date: Sun, 13 Dec 2026 10:00:00 +0000\n\n%s" % (i, i, body)).encode()
    out.write(b"#! rnews %d\n" % len(art) + art)
PY
chmod 644 "$SERVERS_DIR/inn/tmp/batch"
as_news /usr/bin/rnews -N "<'$SERVERS_DIR/inn/tmp/batch'"
have=$(/usr/bin/python3 -c "
import socket; s=socket.create_connection(('127.0.0.1',$NNTP_PORT)); f=s.makefile('rwb'); f.readline()
f.write(b'GROUP bench.articles\r\n'); f.flush(); print(f.readline().split()[1].decode())")
echo "the server holds $have articles"

mkdir -p "$d/cfg"
printf 'x' >"$d/none.zip"
"$prepare" --download-only "$d" "$d/none.zip" >/dev/null 2>&1
rm -f "$d"/download/*
cat >"$d/cfg/sync.conf" <<CONF
[news]
server = 127.0.0.1
port = $NNTP_PORT
security = none
first-fetch = $count
max-per-fetch = $count
CONF
printf 'bench.articles:\n' >"$d/cfg/newsrc"

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { print a - b }'; }
start=$(now)
"$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out"
sync_secs=$(minus "$(now)" "$start")
tail -n 1 "$d/out"

start=$(now)
/usr/bin/python3 - "$NNTP_PORT" "$count" >"$d/plain" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
buf = b""
def line():
    # Acknowledged at once after every read, as kelvara-sync does: INN's answers otherwise wait
    # for the delayed acknowledgement, 40 ms an article.
    global buf
    while b"\r\n" not in buf:
        data = s.recv(65536)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        if not data:
            sys.exit("connection closed")
        buf += data
    l, buf = buf.split(b"\r\n", 1)
    return l
line()
s.sendall(b"GROUP bench.articles\r\n"); line()
total = 0
for n in range(1, int(sys.argv[2]) + 1):
    s.sendall(b"ARTICLE %d\r\n" % n)
    if not line().startswith(b"220"):
        continue
    while True:
        l = line()
        if l == b".":
            break
        total += len(l) + 1
print(total)
PY
plain_secs=$(minus "$(now)" "$start")

row() { awk -v n="$1" -v c="$count" -v t="$2" 'BEGIN { printf "%-34s %8.2f %10.0f\n", n, t, c / t }'; }
printf '%-34s %8s %10s\n' "client" "seconds" "articles/s"
row "kelvara-sync fetch (libetpan)" "$sync_secs"
row "plain NNTP socket loop (python)" "$plain_secs"
