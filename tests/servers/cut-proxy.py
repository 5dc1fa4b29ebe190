#!/usr/bin/python3
# A loopback relay in front of a server that acts as a server going away half way: after the
# server has sent CUT bytes it closes both sides ("cut"), or stops passing anything on and
# writes the file STALLED ("stall"). CUT may also name an answer: "after:240:1" cuts right after
# the server's first line starting with "240", "before:240:1" right before it (the client never
# sees it). Writes its port to PORTFILE when it listens.
# Usage: cut-proxy.py PORTFILE TARGET_PORT CUT cut|stall [STALLED]
import os, select, socket, sys

portfile, target, mode = sys.argv[1], int(sys.argv[2]), sys.argv[4]
cut, answer = sys.argv[3], None
if ":" in cut:
    where, prefix, count = cut.split(":")
    answer = (where, prefix.encode(), int(count))
    cut = 1 << 62
else:
    cut = int(cut)
seen = 0  # lines of the answer passed so far
line_start = True


def answer_cut(data):
    """Where in 'data' the named answer makes the cut, or None."""
    global seen, line_start
    at = 0
    while at < len(data):
        end = data.find(b"\n", at)
        end = len(data) if end < 0 else end + 1
        if line_start and data[at:end].startswith(answer[1]):
            seen += 1
            if seen == answer[2]:
                return end if answer[0] == "after" else at
        line_start = data[end - 1:end] == b"\n"
        at = end
    return None

stalled = sys.argv[5] if len(sys.argv) > 5 else None
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(portfile + ".new", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(portfile + ".new", portfile)
passed = 0
while True:
    client, _ = listener.accept()
    server = socket.create_connection(("127.0.0.1", target))
    ends = {client: server, server: client}
    done = False
    while not done:
        readable, _, _ = select.select(list(ends), [], [])
        for s in readable:
            data = s.recv(65536)
            if not data:
                done = True
                break
            if s is server:
                if answer and (at := answer_cut(data)) is not None:
                    cut = passed + at
                if passed + len(data) >= cut:
                    data = data[: cut - passed]
                    ends[s].sendall(data)
                    passed = cut
                    if mode == "stall":
                        open(stalled, "w").close()
                        select.select([client], [], [])  # until the client goes
                    done = True
                    break
                passed += len(data)
            ends[s].sendall(data)
    client.close()
    server.close()
