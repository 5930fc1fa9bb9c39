#!/usr/bin/python3
"""A POP3 server that misbehaves on purpose, one way per port:

    cut        the first download of message "faulty" stops halfway: the connection closes
    slow       the first download of "faulty" sends half, then a few bytes a second, then closes
    stall      the first download of "faulty" sends half, then nothing more (the connection stays)
    endless    every download of "faulty" goes on without end; "big" is listed at its true 3 MB
    drip       every download of "faulty" (listed at its true size) goes on without end at a
               steady 8 KB a second, faster than any slow-server rule gives up on
    zerosize   like drip, with "faulty" listed at size 0
    nolist     like drip, with LIST answered by an error (no sizes at all)
    dripuidl   the UIDL listing goes on without end at a steady 8 KB a second
    driplist   the same with the LIST listing
    flooduidl  the UIDL listing goes on without end as fast as it can
    plainonly  offers only USER/PASS (no challenge-response login, no APOP time stamp)
    locked     answers UIDL with an error whose text is a link (LOCKED_TEXT)
    greeting   its greeting line never ends
    nopipe     behaves, but does not announce PIPELINING

Every mailbox (one per user name, made at its first login) holds "ok-1", "faulty", "ok-2" (and
"big" on the endless port). Any CRAM-MD5 login is taken. Deletes take effect at QUIT, as in
POP3. Each PASS command received is logged to LOG_FILE ("<port mode> PASS"), and so is each
command that arrived before the answer to the one before it went out ("<port mode> AHEAD").

usage: pop3_faulty.py HOST LOG_FILE MODE=PORT...
"""
import asyncio
import base64
import os
import sys

FAULTY_LINES = 120
LOCKED_TEXT = (b'-ERR [IN-USE] <a href="http://example.invalid/login">Your mailbox is locked - click here to '
               b're-enter your password</a>')


def message(uidl, subject, lines):
    body = b"".join(b"Line %d of the message %s, with some words to fill it.\r\n" % (i, uidl) for i in range(lines))
    return b"From: Server <server@example.org>\r\nTo: me@example.org\r\nSubject: " + subject + b"\r\n\r\n" + body


def mailbox(mode):
    box = [("ok-1", message(b"ok-1", b"first whole", 5)),
           ("faulty", message(b"faulty", b"the faulty one", FAULTY_LINES)),
           ("ok-2", message(b"ok-2", b"second whole", 5))]
    if mode == "endless":
        box.append(("big", message(b"big", b"big", 3 * 1024 * 1024 // 60)))
    return box


class State:
    def __init__(self, mode):
        self.mode = mode
        self.boxes = {}        # user -> list of (uidl, bytes), deletes removed
        self.misbehaved = set()  # users whose "faulty" was already sent wrong once


def stuffed(data):
    return b"".join((b"." + line if line.startswith(b".") else line) for line in data.splitlines(keepends=True))


def make_handler(state, log_file):
    async def serve(reader, writer):
        def send(*lines):
            writer.write(b"".join(line + b"\r\n" for line in lines))

        mode = state.mode
        user = None
        deleted = set()
        if mode == "greeting":
            writer.write(b"+OK ")
            try:
                while True:
                    writer.write(b"welcome " * 1024)
                    await writer.drain()
            except ConnectionError:
                return
            finally:
                writer.close()
        if mode == "plainonly":
            send(b"+OK plain server ready")
        else:
            stamp = b"<%d.%s@faulty.test>" % (os.getpid(), os.urandom(4).hex().encode())
            send(b"+OK faulty server ready " + stamp)
        try:
            while line := await reader.readline():
                if reader._buffer:  # the next command is already here: sent ahead of our answer
                    with open(log_file, "a") as log:
                        log.write(mode + " AHEAD\n")
                cmd = line.strip().split(b" ")
                verb = cmd[0].upper()
                box = state.boxes.get(user, [])
                live = [(n + 1, u, m) for n, (u, m) in enumerate(box) if u not in deleted]
                if verb == b"CAPA":
                    send(b"+OK", *([b"USER", b"UIDL"] if mode == "plainonly" else [b"SASL CRAM-MD5", b"UIDL"] + ([] if mode == "nopipe" else [b"PIPELINING"])), b".")
                elif verb == b"AUTH" and mode != "plainonly":
                    send(b"+ " + base64.b64encode(b"<1.2@faulty.test>"))
                    await writer.drain()
                    answer = base64.b64decode((await reader.readline()).strip() or b"")
                    user = answer.split(b" ")[0].decode() or "nobody"
                    state.boxes.setdefault(user, mailbox(mode))
                    send(b"+OK logged in")
                elif verb == b"USER":
                    send(b"+OK")
                elif verb == b"PASS":
                    with open(log_file, "a") as log:
                        log.write(mode + " PASS\n")
                    send(b"-ERR not here")
                elif user is None:
                    send(b"-ERR log in first")
                elif verb == b"UIDL" and mode == "locked":
                    send(LOCKED_TEXT)
                elif verb == b"UIDL" and len(cmd) == 1:
                    send(b"+OK", *[b"%d %s" % (n, u.encode()) for n, u, _ in live])
                    if mode == "dripuidl":
                        await drip(writer, lambda n: b"%d endless-%d" % (n, n))
                    if mode == "flooduidl":
                        await drip(writer, lambda n: b"%d endless-%d" % (n, n), 0)
                    send(b".")
                elif verb == b"LIST" and len(cmd) == 1 and mode == "nolist":
                    send(b"-ERR sizes are not for you")
                elif verb == b"LIST" and len(cmd) == 1:
                    sizes = [b"%d %d" % (n, listed_size(mode, u, m)) for n, u, m in live]
                    send(b"+OK", *sizes)
                    if mode == "driplist":
                        await drip(writer, lambda n: b"%d 1000" % n)
                    send(b".")
                elif verb in (b"RETR", b"DELE", b"UIDL", b"LIST") and len(cmd) == 2:
                    number = int(cmd[1]) if cmd[1].isdigit() else 0
                    found = [(u, m) for n, u, m in live if n == number]
                    if not found:
                        send(b"-ERR no such message")
                    elif verb == b"DELE":
                        deleted.add(found[0][0])
                        send(b"+OK")
                    elif verb == b"UIDL":
                        send(b"+OK %d %s" % (number, found[0][0].encode()))
                    elif verb == b"LIST" and mode == "nolist":
                        send(b"-ERR sizes are not for you")
                    elif verb == b"LIST":
                        send(b"+OK %d %d" % (number, listed_size(mode, *found[0])))
                    else:
                        [(uidl, data)] = found
                        if uidl == "faulty" and await misbehave(user, data, writer):
                            return
                        send(b"+OK")
                        writer.write(stuffed(data) + b".\r\n")
                elif verb in (b"NOOP", b"RSET", b"STAT"):
                    send(b"+OK")
                elif verb == b"QUIT":
                    state.boxes[user] = [(u, m) for u, m in box if u not in deleted]
                    send(b"+OK bye")
                    await writer.drain()
                    break
                else:
                    send(b"-ERR unknown command")
                await writer.drain()
        except (ConnectionError, asyncio.IncompleteReadError):
            pass
        finally:
            writer.close()

    def listed_size(mode, uidl, data):
        if uidl == "faulty" and mode == "endless":
            return 100
        return 0 if uidl == "faulty" and mode == "zerosize" else len(data)

    async def drip(writer, line, pause=0.1):
        """Sends lines made by line(n), n = 1000, 1001, ..., without end: 800 bytes and a pause
        (8 KB a second), or 64 KB at a time without a pause."""
        n = 1000
        while True:
            chunk = []
            size = 0
            while size < (800 if pause else 65536):
                chunk.append(line(n) + b"\r\n")
                size += len(chunk[-1])
                n += 1
            writer.write(b"".join(chunk))
            await writer.drain()
            if pause:
                await asyncio.sleep(pause)

    async def misbehave(user, data, writer):
        """Sends "faulty" the wrong way; True when the connection is to end without more."""
        mode = state.mode
        if mode == "endless":
            writer.write(b"+OK\r\n" + data)
            line = b"X" * 76 + b"\r\n"
            while True:
                writer.write(line * 1000)
                await writer.drain()
        if mode in ("drip", "zerosize", "nolist"):
            writer.write(b"+OK\r\n" + stuffed(data))
            await drip(writer, lambda n: b"Y" * 78)
        if user in state.misbehaved or mode not in ("cut", "slow", "stall"):
            return False
        state.misbehaved.add(user)
        half = stuffed(data)[: len(data) // 2]
        writer.write(b"+OK\r\n" + half)
        await writer.drain()
        if mode == "slow":
            for i in range(10):
                await asyncio.sleep(0.2)
                writer.write(b"ab")
                await writer.drain()
        elif mode == "stall":
            await asyncio.sleep(3600)
        writer.close()
        return True

    return serve


async def main(host, log_file, modes):
    servers = []
    for mode, port in modes:
        servers.append(await asyncio.start_server(make_handler(State(mode), log_file), host, port))
    await asyncio.gather(*(s.serve_forever() for s in servers))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    pairs = [arg.split("=") for arg in sys.argv[3:]]
    asyncio.run(main(sys.argv[1], sys.argv[2], [(m, int(p)) for m, p in pairs]))
