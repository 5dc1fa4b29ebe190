# Shared by the tests of kelvara-sync: private servers for this test (started on free ports,
# stopped on exit) and helpers that fill them. Needs $here_servers: this directory.
servers_dir=$(mktemp -d /tmp/kelvara-servers-XXXXXX)
servers_up() {
    "$here_servers/start-servers.sh" "$servers_dir" >/dev/null || return 1
    . "$servers_dir/servers.env"
}
servers_down() { "$here_servers/stop-servers.sh" "$servers_dir"; }

as_news() { su news -s /bin/sh -c "INNCONF='$INNCONF' $*"; }
add_group() { as_news /usr/lib/news/bin/ctlinnd -s newgroup "'$1'" y; }
# Feeds one article (a file, or standard input) to INN; it needs Path and Message-ID lines.
post_article() {
    local f
    f=$(mktemp "$SERVERS_DIR/inn/tmp/article-XXXXXX")
    cat "${1:-/dev/stdin}" >"$f"
    chmod 644 "$f"
    as_news /usr/bin/rnews -N "<'$f'"
    rm -f "$f"
}
# A plain article: group, number for its Message-ID, subject, body.
make_article() {
    printf 'Path: origin\nFrom: Poster %s <p%s@example.org>\nNewsgroups: %s\nSubject: %s\nMessage-ID: <a%s.%s@example.org>\nDate: Sun, 13 Dec 2026 10:%02d:00 +0000\n\n%s\n' \
        "$2" "$2" "$1" "$3" "$2" "$1" "$(($2 % 60))" "$4"
}
# Puts a message (a file, or standard input) into the test user's folder (default INBOX).
add_mail() {
    doveadm -c "$SERVERS_DIR/dovecot/dovecot.conf" save -u "$IMAP_USER" -m "${2:-INBOX}" \
        <"${1:-/dev/stdin}"
}
# The article as the server gives it to a reader, with LF line ends: by group and number, or by
# its Message-ID alone.
server_article() { # group number | <message-id>
    /usr/bin/python3 - "$NNTP_PORT" "$@" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
f = s.makefile("rwb")
f.readline()
commands = ["ARTICLE " + sys.argv[2]] if len(sys.argv) == 3 else ["GROUP " + sys.argv[2], "ARTICLE " + sys.argv[3]]
for cmd in commands:
    f.write(cmd.encode() + b"\r\n"); f.flush()
    answer = f.readline()
    if not answer[:3] in (b"211", b"220"):
        sys.exit("server said " + answer.decode(errors="replace"))
out = sys.stdout.buffer
while True:
    line = f.readline()
    if line == b".\r\n": break
    if line.startswith(b".."): line = line[1:]
    out.write(line[:-2] + b"\n" if line.endswith(b"\r\n") else line)
PY
}
# The number of messages the SMTP server took, and one of them (as received, CR LF kept).
smtp_count() { find "$SMTP_STORE" -name '*.eml' 2>/dev/null | wc -l; }
smtp_message() { cat "$SMTP_STORE/$1.eml"; }
smtp_recipients() { cat "$SMTP_STORE/$1.rcpt"; }
# Starts cut-proxy.py (its arguments: port file, server port, cut, mode...) in the background,
# its process in $proxy_pid, and waits until it has written the port it listens on.
start_proxy() {
    rm -f "$1"
    "$here_servers/cut-proxy.py" "$@" &
    proxy_pid=$!
    for _ in $(seq 100); do [ -f "$1" ] && break; sleep 0.1; done
}
# Writes a Kelvara setup naming DIR/download and DIR/upload and a sync setup for the servers in
# DIR/cfg. Extra sync.conf lines for [mail], [news] and [smtp] come from $mail_extra,
# $news_extra and $smtp_extra.
make_setups() { # dir prepare-sample
    local d=$1
    mkdir -p "$d/cfg" "$d/sample"
    printf 'x' >"$d/sample/empty.zip"
    "$2" --download-only "$d" "$d/sample/empty.zip" >/dev/null 2>&1
    rm -f "$d"/download/*
    cat >"$d/cfg/sync.conf" <<CONF
[mail]
server = localhost
port = $IMAP_PORT
security = starttls
ca-file = $CA_CERT
user = $IMAP_USER
password = $IMAP_PASSWORD
${mail_extra:-}

[news]
server = 127.0.0.1
port = $NNTP_PORT
security = none
${news_extra:-}

[send]
from = Kay User <kuser@example.org>

[smtp]
server = localhost
port = $SMTP_PORT
security = starttls
ca-file = $CA_CERT
user = $SMTP_USER
password = $SMTP_PASSWORD
${smtp_extra:-}
CONF
    chmod 600 "$d/cfg/sync.conf"
}
# Packs a reply archive as Kelvara does: DIR/NAME.REP of entries given as KIND:TEXT (n news,
# m mail, o orders; TEXT with \n escapes), built in DIR/.pack. R0 is news, R1 mail, R2 orders.
pack_replies() { # dir name entry...
    local dir=$1 name=$2
    shift 2
    rm -rf "$dir/.pack" && mkdir "$dir/.pack" || return 1
    /usr/bin/python3 - "$dir/.pack" "$@" <<'PY' || return 1
import os, struct, sys
d, files, order = sys.argv[1], {}, []
for arg in sys.argv[2:]:
    kind, text = arg[0], arg[2:].encode().decode("unicode_escape").encode("latin-1")
    prefix = {"n": "R0", "m": "R1", "o": "R2"}[kind]
    if prefix not in files:
        files[prefix] = b""
        order.append(prefix)
    files[prefix] += struct.pack(">I", len(text)) + text
with open(os.path.join(d, "REPLIES"), "w") as f:
    for p in order:
        f.write("%s\t%s\t%s\n" % (p, "news" if p == "R0" else "mail", "Bn" if p == "R0" else "bn"))
for p, b in files.items():
    open(os.path.join(d, p + ".MSG"), "wb").write(b)
PY
    (cd "$dir/.pack" && zip -q -X "$dir/$name.REP" ./*) && rm -rf "$dir/.pack"
}
# The number of articles the news server has in a group.
group_articles() {
    /usr/bin/python3 - "$NNTP_PORT" "$1" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
f = s.makefile("rwb")
f.readline()
f.write(b"GROUP " + sys.argv[2].encode() + b"\r\n"); f.flush()
print(f.readline().split()[1].decode())
PY
}
