#pragma once
// Shared bits of the mail component's tests: fixture messages and GMime set up once per binary.
#include "MailComponent.h"

#include <QByteArray>
#include <QFile>
#include <QString>

inline QString mailFixture(const QString& name) { return QStringLiteral(MAIL_FIXTURES_DIR "/") + name; }

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
