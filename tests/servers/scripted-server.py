#!/usr/bin/python3
# A small NNTP or IMAP server that gives the answers real servers never send: terminal escape
# bytes, refusals for now, NUL bytes, a trickle, silence, a body that never ends, a cut inside an
# article. Each connection is served on its own thread; it listens on a free loopback port and
# writes that port to PORTFILE.
# With CERT and KEY it speaks TLS. Every command line it reads is appended to PORTFILE.log; it
# touches PORTFILE.waiting when it leaves an ARTICLE unanswered.
# Usage: scripted-server.py PORTFILE SCENARIO [CERT KEY]
#   NNTP: escape (GROUP answers 502 with escapes), refuse (ARTICLE answers 503), gone (article 2
#   answers 430), nul (article 1 holds a line of 4096 NULs), trickle (the greeting comes a byte
#   a second), silent (ARTICLE is never answered), cut (article 2 stops half way), endless
#   (article 1 never ends), longname (any group exists, its articles are plain)
#   IMAP: imap-escape (LOGIN answers NO with escapes), imap-refuse (message 2 answers NO),
#   imap-large (message 2 is larger than it may be)
import os, socket, ssl, sys, threading, time

portfile, scenario = sys.argv[1], sys.argv[2]
tls = None
if len(sys.argv) > 4:
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(sys.argv[3], sys.argv[4])
log_lock = threading.Lock()


def lines(f):
    for line in f:
        with log_lock, open(portfile + ".log", "ab") as log:
            log.write(line)
        yield line

ESCAPES = b"\x1b]0;PWNED-TITLE\x07\x1b[2J\x1b[41mred"


def article(n, extra=b""):
    return (b"From: s@example.org\r\nNewsgroups: test.g\r\nSubject: article %d\r\n"
            b"Message-ID: <a%d@example.org>\r\n\r\nBody %d.\r\n" % (n, n, n)) + extra


def nntp(conn, f):
    if scenario == "trickle":
        conn.sendall(b"2")
        for c in b"00 slow server\r\n" * 100:
            time.sleep(1)
            conn.sendall(bytes([c]))
        return
    conn.sendall(b"200 scripted server ready\r\n")
    for line in lines(f):
        words = line.decode("latin-1").split()
        cmd = words[0].upper() if words else ""
        if cmd == "QUIT":
            conn.sendall(b"205 bye\r\n")
            return
        if cmd == "MODE":
            conn.sendall(b"200 reader\r\n")
        elif cmd == "AUTHINFO":
            conn.sendall(b"381 more\r\n" if words[1].upper() == "USER" else b"281 welcome\r\n")
        elif cmd == "GROUP":
            if scenario == "escape":
                conn.sendall(b"502 " + ESCAPES + b"\r\n")
            else:
                conn.sendall(b"211 3 1 3 %s\r\n" % words[1].encode("latin-1"))
        elif cmd == "ARTICLE":
            n = int(words[1])
            if scenario == "refuse":
                conn.sendall(b"503 temporary failure\r\n")
            elif scenario == "gone" and n == 2:
                conn.sendall(b"430 no such article\r\n")
            elif scenario == "silent":
                open(portfile + ".waiting", "w").close()
                time.sleep(3600)
            elif scenario == "cut" and n == 2:
                conn.sendall(b"220 2 <a2@example.org>\r\n" + article(2)[:40])
                return
            elif scenario == "endless" and n == 1:
                conn.sendall(b"220 1 <a1@example.org>\r\n" + article(1))
                try:
                    while True:
                        conn.sendall(b"endless line of the body\r\n" * 1000)
                except OSError:
                    return
            else:
                extra = b"\0" * 4096 + b"\r\n" if scenario == "nul" and n == 1 else b""
                conn.sendall(b"220 %d <a%d@example.org>\r\n" % (n, n) + article(n, extra) +
                             b".\r\n")
        else:
            conn.sendall(b"500 what?\r\n")


def mail(uid, size=0):
    text = b"From: m@example.org\r\nSubject: mail %d\r\n\r\nMail %d.\r\n" % (uid, uid)
    return text + b"x" * size


def imap(conn, f):
    conn.sendall(b"* OK scripted server ready\r\n")
    for line in lines(f):
        words = line.decode("latin-1").split()
        if len(words) < 2:
            continue
        tag, cmd = words[0].encode(), words[1].upper()
        if cmd == "LOGIN":
            if scenario == "imap-escape":
                conn.sendall(tag + b" NO " + ESCAPES + b"\r\n")
            else:
                conn.sendall(tag + b" OK logged in\r\n")
        elif cmd == "EXAMINE":
            conn.sendall(b"* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n" + tag +
                         b" OK [READ-ONLY] done\r\n")
        elif cmd == "UID" and words[2].upper() == "FETCH":
            if "BODY" not in line.decode("latin-1").upper():
                out = b""
                for uid in (1, 2, 3):
                    size = 5000000 if scenario == "imap-large" and uid == 2 else len(mail(uid))
                    out += b"* %d FETCH (UID %d RFC822.SIZE %d)\r\n" % (uid, uid, size)
                conn.sendall(out + tag + b" OK done\r\n")
                continue
            uid = int(words[3])
            if scenario == "imap-refuse" and uid == 2:
                conn.sendall(tag + b" NO temporary failure\r\n")
                continue
            text = mail(uid)
            conn.sendall(b"* %d FETCH (UID %d BODY[] {%d}\r\n" % (uid, uid, len(text)) + text +
                         b")\r\n" + tag + b" OK done\r\n")
        elif cmd == "LOGOUT":
            conn.sendall(b"* BYE bye\r\n" + tag + b" OK done\r\n")
            return
        else:
            conn.sendall(tag + b" BAD what?\r\n")


def serve(conn):
    try:
        if tls:
            conn = tls.wrap_socket(conn, server_side=True)
        with conn, conn.makefile("rb") as f:
            (imap if scenario.startswith("imap") else nntp)(conn, f)
    except OSError:
        pass


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(8)
with open(portfile + ".tmp", "w") as p:
    p.write(str(listener.getsockname()[1]))
os.rename(portfile + ".tmp", portfile)
while True:
    c, _ = listener.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
