#!/usr/bin/env python3
"""Deterministic mail corpus for the benchmarks.

    gen_corpus.py --out DIR [--count 2000] [--seed 20240611] [--manifest FILE]

Writes COUNT messages as a Maildir (DIR/new holds the messages, DIR/cur and DIR/tmp are made
empty); the same seed and count give the same bytes on every machine and Python version (the
random numbers come from our own splitmix64, attachment bytes from SHAKE-256).

The mix, about 50 KB a message on average:
  65 %  text/plain, 2-12 KB: 7bit ASCII, 8bit UTF-8, quoted-printable or base64
  20 %  multipart/alternative, plain + HTML (quoted-printable), 10-60 KB; a quarter of them
        multipart/related with a picture the HTML shows through cid:
  15 %  multipart/mixed: a plain or HTML body and one or two attachments of 30-250 KB
        (pdf, jpeg, zip, docx; some with non-ASCII names, RFC 2231 or encoded words)
Headers: about a sixth of the subjects are RFC 2047 encoded (UTF-8 B and Q, ISO-8859-1 Q; long
ones as several adjacent encoded words), display names with umlauts are encoded, a quarter of
the messages answer an earlier one (In-Reply-To, References, "Re:").

Planted at fixed rates, for rules and searches (per 2,000 messages, scaled with COUNT):
  "zephyrine" in 10 subjects and 20 bodies; "invoice" in 100 subjects and 200 bodies;
  "Rechnung" / "Angebot" in 40 subjects; "unsubscribe now" / "newsletter special" in 30
  subjects; 80 senders at news.example; 40 from bernd.smith@web.example, 40 from yusuf.*;
  120 from contact<N>@example.net (N < 200); boss@ in 60 Cc lines; team@ / staff@ in 60 To lines;
  "urgent reply needed" in 30 bodies.
--manifest writes these counts and the sizes as JSON.
"""
import argparse
import base64
import hashlib
import json
import os
import quopri
import sys

MASK = (1 << 64) - 1


class Rng:
    """splitmix64: the same numbers everywhere for one seed."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def between(self, a, b):
        return a + self.below(b - a + 1)

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]

    def shuffle(self, items):
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]


WORDS = """the of and to in is that for it as was with be by on not he this are or his from at which
but have an they you were her she there been one all we their has would when what more if no out so
said up its about into them than can only other time new some could these two may first then do any
like my now over such our man me even most made after also did many before must through back years
where much your way well down should because each just those people how too little state good very
make world still own see men work long get here between both life being under never day same another
know while last might great old year off come since against go came right used take three meeting
report project budget quarter schedule review draft proposal client contract delivery order payment
account service support update release version server network backup storage printer office travel
hotel flight agenda minutes summary figures results numbers chart team lunch coffee weekend holiday
garden weather football concert ticket family birthday party photo camera bicycle train station
market price offer discount shipment warehouse supplier invoiceless receipt statement balance""".split()
WORDS = [w for w in WORDS if w != "invoiceless"]
GERMAN = "Grüße Straße Bücher München Köln Zürich Übersicht Größe fröhlich schön Käse Ärger Öl Glück über".split()
FIRST = "Anna Ben Clara David Emma Felix Greta Hannah Ivan Julia Karl Lena Marco Nina Oskar Paula Quentin Rosa Sven Tara Ulf Vera Willi Yara Zoe".split()
LAST = "Meyer Schmidt Müller Becker Fischer Weber Wagner Schäfer Koch Bauer Richter Klein Wolf Schröder Neumann Schwarz Jäger Braun Hofmann Krüger".split()
DOMAINS = "example.com example.org example.net mail.example firma.example uni.example shop.example".split()
ATTACH = [("pdf", "application/pdf", b"%PDF-1.4\n"), ("jpg", "image/jpeg", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00"),
          ("zip", "application/zip", b"PK\x03\x04"),
          ("docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", b"PK\x03\x04")]
ATTACH_NAMES = ["Report", "Scan", "Photos", "Contract", "Minutes", "Angebot Übersicht", "Größenliste", "Q3 figures"]


def planted_rates(count):
    """Marker -> how many messages carry it."""
    base = {"subject:zephyrine": 10, "body:zephyrine": 20, "subject:invoice": 100, "body:invoice": 200,
            "subject:Rechnung": 20, "subject:Angebot": 20, "subject:unsubscribe now": 15,
            "subject:newsletter special": 15, "from:news.example": 80, "from:bernd.smith": 40,
            "from:yusuf": 40, "from:contact": 120, "cc:boss": 60, "to:team": 30, "to:staff": 30,
            "body:urgent reply needed": 30}
    return {k: max(1, round(v * count / 2000)) for k, v in base.items()} if count else {}


class Corpus:
    def __init__(self, seed, count):
        self.rng = Rng(seed)
        self.seed = seed
        self.count = count
        self.sentences = [self.sentence() for _ in range(1500)]
        self.german = [self.sentence(german=True) for _ in range(200)]
        # Which message carries which marker: fixed sets drawn once.
        self.marks = [set() for _ in range(count)]
        self.rates = planted_rates(count)
        for marker, n in sorted(self.rates.items()):
            order = list(range(count))
            self.rng.shuffle(order)
            for i in order[:n]:
                self.marks[i].add(marker)
        self.ids = []

    # --- text ------------------------------------------------------------------------------
    def sentence(self, german=False):
        words = [self.rng.pick(WORDS) for _ in range(self.rng.between(6, 16))]
        if german:
            for _ in range(self.rng.between(1, 3)):
                words.insert(self.rng.below(len(words)), self.rng.pick(GERMAN))
        text = " ".join(words)
        return text[0].upper() + text[1:] + self.rng.pick([".", ".", ".", "?", "!"])

    def paragraphs(self, size, german, extra):
        """Plain text of about `size` characters, lines wrapped at 72."""
        out, length = [], 0
        while length < size:
            para = []
            for _ in range(self.rng.between(2, 7)):
                pool = self.german if german and self.rng.chance(30) else self.sentences
                para.append(self.rng.pick(pool))
            text = wrap(" ".join(para))
            out.append(text)
            length += len(text) + 1
        # Planted phrases stand on lines of their own, so no line break splits them.
        for phrase in extra:
            out.insert(self.rng.below(len(out) + 1), phrase)
        return "\n\n".join(out) + "\n"

    def html(self, text):
        parts = ["<!DOCTYPE html>", "<html><head><meta charset=\"utf-8\"><style>p{margin:0 0 1em}"
                 " td{padding:2px 6px}</style></head><body>"]
        for i, para in enumerate(text.split("\n\n")):
            para = para.replace("&", "&amp;").replace("<", "&lt;").replace("\n", " ")
            if i % 4 == 1:
                parts.append("<p><b>%s</b> <a href=\"https://www.example.com/%d\">more</a></p>" % (para, i))
            elif i % 4 == 3:
                cells = para.split(" ")
                rows = "".join("<tr><td>%s</td><td>%d</td></tr>" % (w, len(w) * 37) for w in cells[:12])
                parts.append("<table>%s</table><p>%s</p>" % (rows, para))
            else:
                parts.append("<p style=\"font-family:Arial\">%s</p>" % para)
        parts.append("</body></html>")
        return "\n".join(parts) + "\n"

    # --- headers ---------------------------------------------------------------------------
    def person(self, marks):
        first, last = self.rng.pick(FIRST), self.rng.pick(LAST)
        address = "%s.%s@%s" % (ascii_only(first).lower(), ascii_only(last).lower(), self.rng.pick(DOMAINS))
        if "from:news.example" in marks:
            first, last, address = "News", "Desk", "letter%d@news.example" % self.rng.below(5)
        elif "from:bernd.smith" in marks:
            first, last, address = "Bernd", "Smith", "bernd.smith@web.example"
        elif "from:yusuf" in marks:
            first, last, address = "Yusuf", "Demir", "yusuf.demir%d@example.org" % self.rng.below(9)
        elif "from:contact" in marks:
            address = "contact%d@example.net" % self.rng.below(200)
        return display(first + " " + last) + " <" + address + ">"

    def recipients(self, n, marker_local=None):
        people = []
        for k in range(n):
            first, last = self.rng.pick(FIRST), self.rng.pick(LAST)
            local = "%s.%s" % (ascii_only(first).lower(), ascii_only(last).lower())
            if k == 0 and marker_local:
                local = marker_local
            people.append(display(first + " " + last) + " <%s@%s>" % (local, self.rng.pick(DOMAINS)))
        return ",\r\n ".join(people).replace("\r\n", "\n")

    def subject(self, marks):
        words = [self.rng.pick(WORDS) for _ in range(self.rng.between(3, 9))]
        for marker in ("subject:zephyrine", "subject:invoice", "subject:Rechnung", "subject:Angebot",
                       "subject:unsubscribe now", "subject:newsletter special"):
            if marker in marks:
                word = marker.split(":", 1)[1]
                word = word.upper() if self.rng.chance(30) else word.capitalize() if self.rng.chance(50) else word
                words.insert(self.rng.below(len(words) + 1), word)
        if self.rng.chance(20):
            words.insert(self.rng.below(len(words) + 1), self.rng.pick(GERMAN))
        if self.rng.chance(10):  # long subjects: several encoded words when encoded
            words += [self.rng.pick(GERMAN + WORDS) for _ in range(self.rng.between(8, 16))]
        text = " ".join(words)
        return text[0].upper() + text[1:]

    # --- one message -----------------------------------------------------------------------
    def message(self, i):
        rng, marks = self.rng, self.marks[i]
        kind = rng.below(100)
        german = rng.chance(35)
        subject = self.subject(marks)
        reply_to = self.ids[rng.below(len(self.ids))] if self.ids and rng.chance(25) else None
        if reply_to:
            subject = "Re: " + subject
        msgid = "<%d.%x.%d@bench.example>" % (i, self.seed & 0xFFFF, rng.below(1 << 30))
        self.ids.append(msgid)
        to_marker = "team" if "to:team" in marks else "staff" if "to:staff" in marks else None
        headers = [
            ("Return-Path", "<bounce-%d@bench.example>" % i),
            ("From", self.person(marks)),
            ("To", self.recipients(rng.between(1, 3), to_marker)),
        ]
        if "cc:boss" in marks or rng.chance(20):
            headers.append(("Cc", self.recipients(rng.between(1, 4), "boss" if "cc:boss" in marks else None)))
        headers += [
            ("Subject", encode_subject(subject, rng)),
            ("Date", date_text(i)),
            ("Message-ID", msgid),
        ]
        if reply_to:
            headers += [("In-Reply-To", reply_to), ("References", reply_to)]
        if rng.chance(15):
            headers.append(("X-Priority", rng.pick(["1 (Highest)", "2", "4", "5 (Lowest)"])))
        headers += [("X-Mailer", rng.pick(["Bench Mailer 1.0", "Thunderbird 115", "Outlook 16.0"])),
                    ("MIME-Version", "1.0")]

        extra = []
        for marker, phrase in (("body:zephyrine", "Zephyrine"), ("body:invoice", "invoice"),
                               ("body:urgent reply needed", "Urgent reply needed")):
            if marker in marks:
                extra.append("%s %s." % (self.rng.pick(self.sentences)[:-1], phrase))

        if kind < 65:
            text = self.paragraphs(rng.between(1500, 11000), german, extra)
            body = plain_part(text, rng, top=True)
        elif kind < 85:
            text = self.paragraphs(rng.between(4000, 24000), german, extra)
            body = alternative(text, self.html(text), rng)
            if rng.chance(25):
                body = self.related(text, rng)
        else:
            text = self.paragraphs(rng.between(800, 4000), german, extra)
            inner = plain_part(text, rng) if rng.chance(60) else alternative(text, self.html(text), rng)
            parts = [inner] + [self.attachment(i, k) for k in range(1 if rng.chance(75) else 2)]
            body = multipart("mixed", parts, "mix%d" % i)
        return ("\n".join("%s: %s" % h for h in headers) + "\n" + body).encode("utf-8")

    def related(self, text, rng):
        cid = "pic%d@bench.example" % rng.below(1 << 30)
        html = self.html(text).replace("<body>", "<body><img src=\"cid:%s\" alt=\"logo\">" % cid, 1)
        picture = ("Content-Type: image/png\nContent-Transfer-Encoding: base64\nContent-ID: <%s>\n"
                   "Content-Disposition: inline\n\n%s" % (cid, b64(png_bytes(rng))))
        html_part = "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n" + qp(html)
        return multipart("alternative", [plain_part(text, rng),
                                         multipart("related", [html_part, picture], "rel%d" % rng.below(1 << 20))],
                         "alt%d" % rng.below(1 << 20))

    def attachment(self, i, k):
        rng = self.rng
        ext, mime, magic = rng.pick(ATTACH)
        size = rng.between(30_000, 250_000)
        data = magic + hashlib.shake_256(b"%d:%d:%d" % (self.seed, i, k)).digest(size - len(magic))
        name = "%s %d.%s" % (rng.pick(ATTACH_NAMES), i, ext)
        if name.isascii():
            disposition = 'attachment; filename="%s"' % name
            ctype = '%s; name="%s"' % (mime, name)
        elif rng.chance(50):
            quoted = "".join(c if c.isalnum() and c.isascii() or c in ".-_" else "%%%02X" % b
                             for c in name for b in c.encode("utf-8"))
            disposition = "attachment;\n filename*=UTF-8''%s" % quoted
            ctype = mime
        else:
            word = "=?UTF-8?B?%s?=" % base64.b64encode(name.encode("utf-8")).decode("ascii")
            disposition = 'attachment; filename="%s"' % word
            ctype = '%s; name="%s"' % (mime, word)
        return ("Content-Type: %s\nContent-Transfer-Encoding: base64\nContent-Disposition: %s\n\n%s"
                % (ctype, disposition, b64(data)))


# --- encoding helpers ----------------------------------------------------------------------------
def wrap(text, width=72):
    lines, line = [], ""
    for word in text.split(" "):
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = line + " " + word if line else word
    lines.append(line)
    return "\n".join(lines)


def ascii_only(text):
    return text.replace("ä", "ae").replace("ö", "oe").replace("ü", "ue").replace("ß", "ss") \
        .replace("Ä", "Ae").replace("Ö", "Oe").replace("Ü", "Ue")


def display(name):
    if name.isascii():
        return '"%s"' % name if "," in name else name
    return "=?UTF-8?Q?%s?=" % q_word(name.encode("utf-8"))


def q_word(data):
    return "".join(chr(b) if (48 <= b <= 57 or 65 <= b <= 90 or 97 <= b <= 122) else "_" if b == 32 else "=%02X" % b
                   for b in data)


def encode_subject(text, rng):
    if text.isascii() and not rng.chance(5):
        return text
    style = rng.below(3)
    if style == 2 and not all(ord(c) < 256 for c in text):
        style = 1
    charset = "ISO-8859-1" if style == 2 else "UTF-8"
    data = text.encode("latin-1" if style == 2 else "utf-8")
    # Words of at most 45 bytes each, split between characters, as mailers write long subjects.
    chunks, current = [], b""
    for ch in text:
        b = ch.encode("latin-1" if style == 2 else "utf-8")
        if len(current) + len(b) > 45:
            chunks.append(current)
            current = b""
        current += b
    chunks.append(current)
    assert b"".join(chunks) == data
    if style == 0:
        words = ["=?%s?B?%s?=" % (charset, base64.b64encode(c).decode("ascii")) for c in chunks]
    else:
        words = ["=?%s?Q?%s?=" % (charset, q_word(c)) for c in chunks]
    return "\n ".join(words)


def qp(text):
    return quopri.encodestring(text.encode("utf-8")).decode("ascii")


def b64(data):
    encoded = base64.b64encode(data).decode("ascii")
    return "\n".join(encoded[i:i + 76] for i in range(0, len(encoded), 76)) + "\n"


def plain_part(text, rng, top=False):
    if text.isascii():
        encoding, body = "7bit", text
    else:
        choice = rng.below(100)
        if choice < 60:
            encoding, body = "8bit", text
        elif choice < 88:
            encoding, body = "quoted-printable", qp(text)
        else:
            encoding, body = "base64", b64(text.encode("utf-8"))
    return "Content-Type: text/plain; charset=utf-8; format=flowed\nContent-Transfer-Encoding: %s\n\n%s" % (
        encoding, body)


def alternative(text, html, rng):
    html_part = "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n" + qp(html)
    return multipart("alternative", [plain_part(text, rng), html_part], "alt%d" % rng.below(1 << 20))


def multipart(subtype, parts, boundary):
    boundary = "=_bench_" + boundary
    inner = "".join("--%s\n%s\n" % (boundary, p) for p in parts)
    return 'Content-Type: multipart/%s; boundary="%s"\n\nThis is a multi-part message.\n\n%s--%s--\n' % (
        subtype, boundary, inner, boundary)


def png_bytes(rng):
    return b"\x89PNG\r\n\x1a\n" + hashlib.shake_256(b"png%d" % rng.next()).digest(rng.between(800, 6000))


def date_text(i):
    # One message every 17 minutes from 2023-01-02 08:00 +0100, the zone alternating.
    minutes = i * 17
    days, rest = divmod(minutes + 8 * 60, 24 * 60)
    hour, minute = divmod(rest, 60)
    year, month, day = civil_from_days(19359 + days)  # 2023-01-02
    weekday = ["Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"][(19359 + days) % 7]
    months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
    zone = ["+0100", "+0200", "-0500", "+0000"][i % 4]
    return "%s, %02d %s %d %02d:%02d:%02d %s" % (weekday, day, months[month - 1], year, hour, minute, i % 60, zone)


def civil_from_days(z):
    z += 719468
    era = z // 146097
    doe = z - era * 146097
    yoe = (doe - doe // 1460 + doe // 36524 - doe // 146096) // 365
    doy = doe - (365 * yoe + yoe // 4 - yoe // 100)
    mp = (5 * doy + 2) // 153
    day = doy - (153 * mp + 2) // 5 + 1
    month = mp + 3 if mp < 10 else mp - 9
    return yoe + era * 400 + (1 if month <= 2 else 0), month, day


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, help="the Maildir to write (made when missing)")
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=20240611)
    parser.add_argument("--manifest", help="write the planted counts and sizes here (JSON)")
    args = parser.parse_args()
    if args.count < 0:
        parser.error("--count must not be negative")
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(args.out, sub), exist_ok=True)
    corpus = Corpus(args.seed, args.count)
    total = 0
    for i in range(args.count):
        data = corpus.message(i)
        total += len(data)
        name = "%010d.bench%d,S=%d,W=%d" % (i, args.seed, len(data), len(data) + data.count(b"\n"))
        with open(os.path.join(args.out, "new", name), "wb") as f:
            f.write(data)
    summary = {"count": args.count, "seed": args.seed, "bytes": total,
               "average_bytes": total // args.count if args.count else 0, "planted": corpus.rates}
    if args.manifest:
        with open(args.manifest, "w") as f:
            json.dump(summary, f, indent=1, sort_keys=True)
    print("%d messages, %d bytes (%.1f KB on average) in %s" % (
        args.count, total, total / max(1, args.count) / 1024, os.path.join(args.out, "new")))


if __name__ == "__main__":
    sys.exit(main())
