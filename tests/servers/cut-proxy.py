#!/usr/bin/python3
# A loopback relay in front of a server that acts as a server going away half way: after the
# server has sent CUT bytes it closes both sides ("cut"), or stops passing anything on and
# writes the file STALLED ("stall"). Writes its port to PORTFILE when it listens.
# Usage: cut-proxy.py PORTFILE TARGET_PORT CUT cut|stall [STALLED]
import os, select, socket, sys

portfile, target, cut, mode = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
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
