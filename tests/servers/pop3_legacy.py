#!/usr/bin/python3
"""POP3 servers of older kinds than dovecot, for what dovecot cannot show:

    no-uidl   has no UIDL command, so the tests can check that a client never falls back to
              message numbers; takes any CRAM-MD5 login
    apop      offers APOP as its only login (no SASL), checked against USER/PASSWORD

Each holds one message.

usage: pop3_legacy.py HOST NO_UIDL_PORT APOP_PORT USER PASSWORD
"""
import asyncio
import base64
import hashlib
import os
import sys

MESSAGE = b"Subject: from an old server\r\n\r\nHello.\r\n"


def make_handler(with_uidl, apop_user, apop_password):
    async def serve(reader, writer):
        def send(*lines):
            writer.write(b"".join(line + b"\r\n" for line in lines))

        stamp = b"<%d.%s@old.test>" % (os.getpid(), os.urandom(4).hex().encode())
        send(b"+OK old POP3 server ready " + stamp)
        while line := await reader.readline():
            cmd = line.strip().split(b" ")
            verb = cmd[0].upper()
            if verb == b"CAPA":
                send(b"+OK", *([b"UIDL"] if with_uidl else [b"SASL CRAM-MD5"]), b".")
            elif verb == b"AUTH" and not with_uidl:
                send(b"+ " + base64.b64encode(stamp))
                await reader.readline()
                send(b"+OK logged in")
            elif verb == b"APOP" and with_uidl and len(cmd) == 3:
                digest = hashlib.md5(stamp + apop_password).hexdigest().encode()
                ok = cmd[1] == apop_user and cmd[2] == digest
                send(b"+OK logged in" if ok else b"-ERR [AUTH] wrong")
            elif verb == b"UIDL" and with_uidl:
                send(b"+OK", b"1 legacy-1", b".") if len(cmd) == 1 else send(b"+OK 1 legacy-1")
            elif verb == b"LIST" and len(cmd) == 1:
                send(b"+OK 1 messages", b"1 %d" % len(MESSAGE), b".")
            elif verb == b"RETR":
                send(b"+OK", MESSAGE.rstrip(b"\r\n"), b".")
            elif verb in (b"NOOP", b"DELE", b"RSET", b"STAT"):
                send(b"+OK")
            elif verb == b"QUIT":
                send(b"+OK bye")
                break
            else:
                send(b"-ERR unknown command")
            await writer.drain()
        writer.close()

    return serve


async def main(host, no_uidl_port, apop_port, user, password):
    no_uidl = await asyncio.start_server(make_handler(False, b"", b""), host, no_uidl_port)
    apop = await asyncio.start_server(make_handler(True, user, password), host, apop_port)
    async with no_uidl, apop:
        await asyncio.gather(no_uidl.serve_forever(), apop.serve_forever())


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    a = sys.argv[1:]
    asyncio.run(main(a[0], int(a[1]), int(a[2]), a[3].encode(), a[4].encode()))
