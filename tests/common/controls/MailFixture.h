/*
 * Builds test messages in a temporary store. TestMail holds one Mail row's column values with
 * defaults, Day turns a date and hour into the store's day number, and AddMail inserts the row and
 * returns exec's result, which the tests use as the message ID.
 */
#pragma once
// A temporary store with a few messages for the mail list tests.
#include "TempRoot.h"
#include "store/DayNumbers.h"

#include <QVariant>

struct TestMail {
    int folder = 2;  // the inbox of a fresh store
    QString from = {};
    QString subject = {};
    QVariant receiveDate = {};  // a QDateTime, or null
    QVariant createDate = {};
    QVariant deleteDate = {};
    QVariant attachments = 0;
    QVariant priority = 3;
    bool read = true;
    QVariant color = {};
    bool html = false;
};

inline QVariant Day(int y, int m, int d, int h = 12) { return DateTimeToDays(QDateTime(QDate(y, m, d), QTime(h, 0))); }

// The read flag is stored as a ReadDate, a fixed day when true and null when false, and every
// message gets the same source bytes.
inline qint64 AddMail(const TempRoot& env, const TestMail& m) {
    return env.exec(QStringLiteral("insert into Mail (ID_Folder, \"From\", Subject, ReceiveDate, CreateDate, DeleteDate, "
                                   "Attachements, Priority, ReadDate, Color, HasHTML, Mail) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {m.folder, m.from, m.subject, m.receiveDate, m.createDate, m.deleteDate, m.attachments, m.priority,
                     m.read ? QVariant(Day(2024, 1, 1)) : QVariant(), m.color, m.html ? 1 : 0,
                     QByteArray("message source")});
}
