#!/usr/bin/python3
"""A POP3 server of the old kind that has no UIDL command (dovecot always has one), so the tests
can check that a client never falls back to message numbers. It takes any CRAM-MD5 login and
holds one message.

usage: pop3_no_uidl.py HOST PORT
"""
import asyncio
import base64
import sys

MESSAGE = b"Subject: numbered only\r\n\r\nNo unique id.\r\n"


async def serve(reader, writer):
    def send(*lines):
        writer.write(b"".join(line + b"\r\n" for line in lines))

    send(b"+OK old POP3 server ready")
    while line := await reader.readline():
        cmd = line.strip().split(b" ")
        verb = cmd[0].upper()
        if verb == b"CAPA":
            send(b"+OK", b"SASL CRAM-MD5", b"USER", b".")
        elif verb == b"AUTH":
            send(b"+ " + base64.b64encode(b"<1.1@old.test>"))
            await reader.readline()
            send(b"+OK logged in")
        elif verb == b"UIDL":
            send(b"-ERR unknown command")
        elif verb == b"LIST" and len(cmd) == 1:
            send(b"+OK 1 messages", b"1 %d" % len(MESSAGE), b".")
        elif verb == b"RETR":
            send(b"+OK", MESSAGE.rstrip(b"\r\n"), b".")
        elif verb == b"QUIT":
            send(b"+OK bye")
            break
        else:
            send(b"+OK")
        await writer.drain()
    writer.close()


async def main(host, port):
    server = await asyncio.start_server(serve, host, port)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    asyncio.run(main(sys.argv[1], int(sys.argv[2])))
