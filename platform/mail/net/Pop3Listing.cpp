/*
 * Parses POP3 UIDL and LIST listings, and single UIDL replies, into message numbers, UIDLs and
 * sizes. UIDL parsing is strict and throws on any bad line. LIST parsing skips what it cannot
 * read, and a reply that does not match yields an empty string.
 */
#include "Pop3Listing.h"

#include "ProtocolError.h"

namespace Pop3Listing {

namespace {
// A UIDL is 1 to 70 printable characters (0x21 to 0x7E).
bool validUidl(const QByteArray& u) {
    if (u.isEmpty() || u.size() > 70)
        return false;
    // Bytes above 0x7E are rejected whether char is signed (they fall below 0x21) or unsigned.
    for (char ch : u)
        if (ch < 0x21 || ch > 0x7e)
            return false;
    return true;
}

bool parseNumber(const QByteArray& text, int& out) {
    bool ok = false;
    out = text.toInt(&ok);
    // Zero, negatives and non-numbers are all refused, since POP3 message numbers start at 1.
    return ok && out > 0;
}
}  // namespace

QList<Pop3Message> parseUidl(const QByteArray& body) {
    QList<Pop3Message> list;
    for (const QByteArray& raw : body.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        Pop3Message m;
        // Example: "1 abc" gives number 1 with UIDL abc, while "1" or "0 abc" throws.
        if (parts.size() != 2 || !parseNumber(parts[0], m.number) || !validUidl(parts[1]))
            throw ProtocolError(ProtocolError::ServerRefused,
                                QStringLiteral("The POP3 server sent a malformed UIDL line: %1")
                                    .arg(QString::fromLatin1(line.left(100))));
        m.uidl = QString::fromLatin1(parts[1]);
        list.append(m);
    }
    return list;
}

QHash<int, qint64> parseSizes(const QByteArray& body) {
    QHash<int, qint64> sizes;
    for (const QByteArray& raw : body.split('\n')) {
        const QList<QByteArray> parts = raw.simplified().split(' ');
        int number = 0;
        bool ok = false;
        const qint64 size = parts.size() >= 2 ? parts[1].toLongLong(&ok) : 0;
        if (ok && size >= 0 && parseNumber(parts[0], number))
            sizes.insert(number, size);
    }
    return sizes;
}

QString uidlFromReply(const QString& reply, int number) {
    const QStringList parts = reply.simplified().split(u' ');
    // "+OK 2 abc" for number 2 gives abc; a different number or a missing UIDL gives an empty
    // string, and extra words are ignored.
    if (parts.size() < 3 || parts[0] != QLatin1String("+OK") || parts[1] != QString::number(number))
        return {};
    return validUidl(parts[2].toLatin1()) ? parts[2] : QString();
}

}  // namespace Pop3Listing
