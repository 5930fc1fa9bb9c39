#!/usr/bin/python3
"""A real SMTP server for the tests (aiosmtpd), on three loopback ports:

    plain      no STARTTLS offered, AUTH offered without TLS (PLAIN, LOGIN, CRAM-MD5)
    starttls   STARTTLS offered, AUTH offered before and after it
    smtps      TLS from the first byte

Each accepted message becomes <id>.eml (the bytes as received) and <id>.json (envelope sender,
recipients, the authenticated user) in the spool directory; the JSON is renamed into place last,
so a reader that sees it sees a complete message. Recipients in the domain "reject.test" are
refused, and a message holding the line "X-Test-Reject: yes" is refused at the end of DATA. A
message holding "X-Test-Answer: never" or "X-Test-Answer: endless" is taken (spooled) but never
confirmed: after its end the server says nothing more, or a reply whose lines never end, at a
steady 8 KB a second.

usage: smtp_server.py HOST PLAIN_PORT STARTTLS_PORT SMTPS_PORT CERT_DIR SPOOL_DIR USER PASSWORD
"""
import asyncio
import hashlib
import hmac
import json
import os
import ssl
import sys
import uuid

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, spool, user, password):
        self.spool, self.user, self.password = spool, user.encode(), password.encode()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith("@reject.test"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        data = envelope.original_content or envelope.content
        if b"\nX-Test-Reject: yes" in data or data.startswith(b"X-Test-Reject: yes"):
            return "554 5.6.0 Message refused"
        name = uuid.uuid4().hex
        with open(os.path.join(self.spool, name + ".eml"), "wb") as f:
            f.write(data)
        auth = session.auth_data
        login = auth.login if isinstance(auth, LoginPassword) else None
        meta = {"from": envelope.mail_from, "rcpt": envelope.rcpt_tos,
                "auth": login.decode() if isinstance(login, bytes) else None,
                "mechanism": getattr(session, "nuvix_mechanism", None),
                "tls": session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None}
        tmp = os.path.join(self.spool, name + ".tmp")
        with open(tmp, "w") as f:
            json.dump(meta, f)
        os.rename(tmp, os.path.join(self.spool, name + ".json"))
        if b"\nX-Test-Answer: never" in b"\n" + data:
            await asyncio.sleep(3600)
        if b"\nX-Test-Answer: endless" in b"\n" + data:
            while True:
                await server.push("250-still looking at the message " + "." * 44)
                await asyncio.sleep(0.01)
        return "250 OK delivered as " + name

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        session.nuvix_mechanism = mechanism
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == self.user \
            and auth_data.password == self.password
        # handled=False: aiosmtpd answers the refusal itself and keeps listening.
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    async def auth_CRAM__MD5(self, server, args):
        challenge = f"<{uuid.uuid4().hex}@nuvix.test>".encode()
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes) or b" " not in answer:
            return AuthResult(success=False, handled=False)
        server.session.nuvix_mechanism = "CRAM-MD5"
        login, digest = answer.rsplit(b" ", 1)
        expected = hmac.new(self.password, challenge, hashlib.md5).hexdigest().encode()
        ok = login == self.user and hmac.compare_digest(digest, expected)
        return AuthResult(success=ok, handled=False,
                          auth_data=LoginPassword(login, b"") if ok else None)


async def main(host, plain, starttls, smtps, certs, spool, user, password):
    handler = Handler(spool, user, password)
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(os.path.join(certs, "server.pem"), os.path.join(certs, "server.key"))
    common = dict(authenticator=handler.authenticate, auth_require_tls=False, hostname="nuvix.test")
    loop = asyncio.get_running_loop()
    await loop.create_server(lambda: SMTP(handler, **common), host, plain)
    await loop.create_server(lambda: SMTP(handler, tls_context=tls, **common), host, starttls)
    await loop.create_server(lambda: SMTP(handler, **common), host, smtps, ssl=tls)
    await asyncio.Event().wait()


if __name__ == "__main__":
    if len(sys.argv) != 9:
        sys.exit(__doc__)
    a = sys.argv[1:]
    asyncio.run(main(a[0], int(a[1]), int(a[2]), int(a[3]), a[4], a[5], a[6], a[7]))
