#pragma once
// The received-message fixtures (tests/platform/mail/fixtures/received) and what is checked of a
// message stored from them. Tests that use them define MAIL_FIXTURES_DIR.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

inline QString receivedFixture(const QString& name) { return QStringLiteral(MAIL_FIXTURES_DIR "/received/") + name; }

inline QStringList receivedFixtureNames() {
    return QDir(receivedFixture(QString())).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
}

inline QByteArray receivedFixtureBytes(const QString& name) {
    QFile f(receivedFixture(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether `part`'s lines all stand in `whole`, in the same order: nothing was rewritten or added.
inline bool linesKeptInOrder(const QByteArray& part, const QByteArray& whole) {
    const QList<QByteArray> wholeLines = whole.split('\n');
    qsizetype at = 0;
    for (const QByteArray& line : part.split('\n')) {
        while (at < wholeLines.size() && wholeLines[at] != line)
            ++at;
        if (at++ == wholeLines.size())
            return false;
    }
    return true;
}
