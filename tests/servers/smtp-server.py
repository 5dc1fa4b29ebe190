#!/usr/bin/python3
# The SMTP server of the tests (aiosmtpd): STARTTLS with the test certificate, AUTH with the test
# user required before MAIL. Each message it takes is kept as STORE/<n>.eml (the data as
# received) and STORE/<n>.rcpt (the envelope recipients, one a line). A recipient whose address
# starts with "refuse" is refused for good (550); while the file STORE.tempfail exists every
# recipient gets a temporary refusal (451).
# Usage: smtp-server.py PORT STORE CERT KEY USER PASSWORD PIDFILE
import asyncio, os, ssl, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

port, store, cert, key, user, password, pidfile = sys.argv[1:8]
os.makedirs(store, exist_ok=True)


class Keeper:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if os.path.exists(store + ".tempfail"):
            return "451 4.3.0 Try again later (test server)"
        if address.startswith("refuse"):
            return "550 5.1.1 <%s>: no such user (test server)" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(store) if f.endswith(".eml")]) + 1
        base = os.path.join(store, str(n))
        with open(base + ".rcpt.new", "w") as f:
            f.write("".join(r + "\n" for r in envelope.rcpt_tos))
        with open(base + ".eml.new", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".rcpt.new", base + ".rcpt")
        os.rename(base + ".eml.new", base + ".eml")
        return "250 Message accepted for delivery"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user and
          auth_data.password.decode() == password)
    return AuthResult(success=ok)


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
controller = Controller(Keeper(), hostname="127.0.0.1", port=int(port), tls_context=context,
                        authenticator=authenticate, auth_required=True, auth_require_tls=True)
controller.start()
with open(pidfile, "w") as f:
    f.write("%d\n" % os.getpid())
try:
    asyncio.run(asyncio.Event().wait())
finally:
    controller.stop()
