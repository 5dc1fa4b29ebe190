#!/usr/bin/python3
# A small SMTP server whose answers a test chooses, for what real servers are not made to do on
# demand: a refusal at a given command, or no answer at all to the end of a given message. It
# reads SCRIPT ("name = value" lines) at every connection, so a test changes it between runs:
#   mail = 550 5.1.0 no      the answer to MAIL FROM (default 250)
#   rcpt = 452 4.2.1 full    the answer to RCPT TO (default 250; an address starting with
#                            "refuse" always gets 550)
#   data = 554 5.3.0 no      the answer to DATA (default 354)
#   end = 554 5.7.1 spam     the answer to the message's end (default 250); a 2xx answer keeps
#                            the message as STORE/N.eml (as received) and STORE/N.rcpt
#   stall-at = N             the end of the N-th message of a connection is never answered:
#                            the server writes STORE/stalled and waits
# Every command received is appended to STORE/commands. Writes its port to PORTFILE.
# Usage: scripted-smtp.py PORTFILE SCRIPT STORE
import os, socketserver, sys, threading, time

portfile, script, store = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(store, exist_ok=True)
lock = threading.Lock()


def settings():
    out = {}
    try:
        for line in open(script):
            if "=" in line:
                k, v = line.split("=", 1)
                out[k.strip()] = v.strip()
    except FileNotFoundError:
        pass
    return out


def log(line):
    with lock, open(os.path.join(store, "commands"), "ab") as f:
        f.write(line + b"\n")


class Session(socketserver.StreamRequestHandler):
    def say(self, text):
        self.wfile.write(text.encode() + b"\r\n")
        self.wfile.flush()

    def handle(self):
        s = settings()
        ends = 0  # message ends of this connection
        self.say("220 scripted ESMTP")
        recipients = []
        while True:
            line = self.rfile.readline()
            if not line:
                return
            line = line.rstrip(b"\r\n")
            log(line)
            verb = line.split(b" ", 1)[0].split(b":", 1)[0].upper()
            if verb in (b"EHLO", b"HELO"):
                self.say("250 scripted")
            elif verb == b"MAIL":
                recipients = []
                self.say(s.get("mail", "250 2.1.0 ok"))
            elif verb == b"RCPT":
                address = line.split(b":", 1)[1].strip().strip(b"<>").decode()
                if address.startswith("refuse"):
                    self.say("550 5.1.1 no such user")
                    continue
                answer = s.get("rcpt", "250 2.1.5 ok")
                if answer.startswith("2"):
                    recipients.append(address)
                self.say(answer)
            elif verb == b"DATA":
                answer = s.get("data", "354 go ahead")
                self.say(answer)
                if not answer.startswith("3"):
                    continue
                message = b""
                while True:
                    l = self.rfile.readline()
                    if not l:
                        return
                    if l == b".\r\n":
                        break
                    message += l[1:] if l.startswith(b".") else l
                ends += 1
                if s.get("stall-at") == str(ends):
                    open(os.path.join(store, "stalled"), "w").close()
                    while True:
                        time.sleep(60)
                answer = s.get("end", "250 2.0.0 stored")
                if answer.startswith("2"):
                    with lock:
                        kept = len([f for f in os.listdir(store) if f.endswith(".eml")]) + 1
                        open(os.path.join(store, "%d.eml" % kept), "wb").write(message)
                        open(os.path.join(store, "%d.rcpt" % kept), "w").write(
                            "".join(r + "\n" for r in recipients))
                self.say(answer)
            elif verb == b"RSET":
                self.say("250 2.0.0 reset")
            elif verb == b"QUIT":
                self.say("221 2.0.0 bye")
                return
            else:
                self.say("250 ok")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Session)
with open(portfile + ".new", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(portfile + ".new", portfile)
server.serve_forever()
