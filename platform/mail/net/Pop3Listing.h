#pragma once
// The POP3 server's lists: UIDL ("n uidl" lines) and LIST ("n size" lines), merged by number.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct Pop3Message {
    int number = 0;    // the message number in the current session
    QString uidl;      // the server's unique id of the message
    qint64 size = 0;   // octets, from LIST (0 when the server gave none)
};

namespace Pop3Listing {
// Parses a UIDL listing; throws ProtocolError(ServerRefused) for a malformed line (a wrong
// number-to-UIDL pairing could delete the wrong message).
QList<Pop3Message> parseUidl(const QByteArray& body);
// Parses a LIST listing into number -> size; lines that do not parse are skipped (the sizes
// only drive the percent).
QHash<int, qint64> parseSizes(const QByteArray& body);
// Parses a single "+OK n uidl" answer; returns an empty string when it does not fit.
QString uidlFromReply(const QString& reply, int number);
}  // namespace Pop3Listing
