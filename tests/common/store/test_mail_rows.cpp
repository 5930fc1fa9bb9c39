// The Mail rows of one message as each writer stores it: received and imported mail, composed
// mail and a stored e-mail object (receipts) read back alike, but for the address lists each
// keeps.
#include "EmailObject.h"
#include "core/Clock.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "QtPrinters.h"
#include "TempRoot.h"
#include "store/ReceivedMailStore.h"
#include "uMailDM.h"
#include "uReturnReceipt.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// A column as the readers meet it: NULL, or its text in quotes.
QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : u'\'' + v.toString() + u'\''; }

// A message stored as the mail import stores it: straight into the folder, without a UIDL.
qint64 storeReceived(int folderId, const QByteArray& message) {
    const TMailRecord record = ReadReceivedMail(message);
    return TReceivedMailStore()
        .StoreReceivedBatch({{&record, QString()}}, {nullptr, folderId, TUidlScope::AnyUser, QString()})
        .front()
        .mailId;
}

}  // namespace

TEST(MailRows, EveryWriterStoresAMessageAlike) {
    TempRoot env;
    const int inbox = env.scalar("select ID from Folder where FOLDER_TYPE=1").toInt();
    const int outbox = env.scalar("select ID from Folder where FOLDER_TYPE=2").toInt();
    // Subject, Sender, Recipients, CC, BCC as each writer stores them. Received mail keeps every
    // address list it read, an empty one as ''; composed mail leaves an empty list NULL; a stored
    // e-mail object (a receipt) keeps its To addresses only.
    const struct {
        const char* what;
        QByteArray message;
        QStringList received, composed, storedObject;
    } cases[] = {
        {"To only", "From: Ann <ann@example.org>\r\nTo: Bob <bob@example.org>, cy@example.org\r\nSubject: Hi\r\n\r\nx\r\n",
         {"'Hi'", "'ann@example.org'", "'bob@example.org;cy@example.org;'", "''", "''"},
         {"'Hi'", "'ann@example.org'", "'bob@example.org;cy@example.org;'", "NULL", "NULL"},
         {"'Hi'", "'ann@example.org'", "'bob@example.org;cy@example.org;'", "NULL", "NULL"}},
        {"Cc and Bcc",
         "From: ann@example.org\r\nTo: bob@example.org\r\nCc: Cy <cy@example.org>\r\nBcc: dee@example.org\r\n\r\nx\r\n",
         {"''", "'ann@example.org'", "'bob@example.org;'", "'cy@example.org;'", "'dee@example.org;'"},
         {"''", "'ann@example.org'", "'bob@example.org;'", "'cy@example.org;'", "'dee@example.org;'"},
         {"''", "'ann@example.org'", "'bob@example.org;'", "NULL", "NULL"}},
        {"no subject, no recipients", "From: Ann <ann@example.org>\r\n\r\nx\r\n",
         {"''", "'ann@example.org'", "''", "''", "''"},
         {"''", "'ann@example.org'", "NULL", "NULL", "NULL"},
         {"''", "'ann@example.org'", "NULL", "NULL", "NULL"}},
        {"no sender", "To: bob@example.org\r\nSubject: \r\n\r\nx\r\n",
         {"''", "''", "'bob@example.org;'", "''", "''"},
         {"''", "''", "'bob@example.org;'", "NULL", "NULL"},
         {"''", "''", "'bob@example.org;'", "NULL", "NULL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const struct {
            const char* writer;
            qint64 id;
            QStringList expected;
        } rows[] = {
            {"received", storeReceived(inbox, c.message), c.received},
            {"composed", TMailDataModule::SaveComposedMail(*EmailObject::fromBytes(c.message), {}, 1, 0), c.composed},
            {"stored object", StoreEmailInFolder(QString(), outbox, *EmailObject::fromBytes(c.message)), c.storedObject},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.writer);
            QStringList columns;
            for (const char* column : {"Subject", "Sender", "Recipients", "CC", "BCC"})
                columns << shown(env.scalar(QStringLiteral("select %1 from Mail where ID=?").arg(QLatin1String(column)),
                                            {row.id}));
            EXPECT_EQ(columns, row.expected);
        }
    }
}

namespace {

const QByteArray kFullMessage =
    "From: Ann Example <ann@example.org>\r\n"
    "To: Bob <bob@example.org>\r\n"
    "Cc: cy@example.org\r\n"
    "Subject: Hello\r\n"
    "Date: Tue, 11 Jun 2024 10:00:00 +0000\r\n"
    "X-Priority: 2\r\n"
    "Disposition-Notification-To: ann@example.org\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<p>Hi there</p>\r\n"
    "--b1\r\n"
    "Content-Type: text/plain; name=\"notes.txt\"\r\n"
    "Content-Disposition: attachment; filename=\"notes.txt\"\r\n"
    "\r\n"
    "Bring the notes.\r\n"
    "--b1--\r\n";

class FixedNow : public IClock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 6, 12), QTime(8, 30)); }
};

// Every column of a Mail row but its ID as the readers meet it: NULL, a number, a text in
// quotes; the UID as "guid", the message date and the writer's moment by name, the source and
// the text by what they hold.
QStringList rowShown(const TempRoot& env, qint64 id, const QDateTime& messageDate) {
    QSqlQuery q = MailStore::run(env.db(), QStringLiteral("select * from Mail where ID=?"), {id});
    EXPECT_TRUE(q.next());
    QStringList shown;
    const QSqlRecord r = q.record();
    for (int c = 0; c < r.count(); ++c) {
        const QString name = r.fieldName(c);
        const QVariant v = q.value(c);
        QString text;
        if (name == QLatin1String("ID"))
            continue;
        if (v.isNull())
            text = QStringLiteral("NULL");
        else if (name == QLatin1String("UID"))
            text = QRegularExpression(QStringLiteral("^\\{[-0-9A-Fa-f]{36}\\}$")).match(v.toString()).hasMatch()
                       ? QStringLiteral("guid") : v.toString();
        else if (name.endsWith(QLatin1String("Date")))
            text = qAbs(v.toDouble() - DateTimeToDays(messageDate)) < 1e-6      ? QStringLiteral("message date")
                   : qAbs(v.toDouble() - DateTimeToDays(FixedNow().now())) < 1e-6 ? QStringLiteral("now")
                                                                                  : v.toString();
        else if (name == QLatin1String("Mail"))
            text = QStringLiteral("source with %1 attachments")
                       .arg(EmailObject::fromBytes(v.toByteArray())->numAttachments());
        else if (v.typeId() == QMetaType::QString)
            text = u'\'' + v.toString().trimmed() + u'\'';
        else
            text = v.toString();
        shown << name + u'=' + text;
    }
    QSqlQuery a = MailStore::run(env.db(), QStringLiteral("select FileName, Size, length(Data) from Attachements "
                                                          "where UID=? order by ID"), {q.value(QStringLiteral("UID"))});
    while (a.next())
        shown << QStringLiteral("attachment %1, %2 bytes of %3")
                     .arg(a.value(0).toString(), a.value(2).isNull() ? QStringLiteral("NULL") : a.value(2).toString(),
                          a.value(1).toString());
    return shown;
}

}  // namespace

TEST(MailRows, EachWriterFillsTheColumnsOfItsOwn) {
    TempRoot env;
    Clock::install(std::make_shared<FixedNow>());
    const int inbox = env.scalar("select ID from Folder where FOLDER_TYPE=1").toInt();
    const int outbox = env.scalar("select ID from Folder where FOLDER_TYPE=2").toInt();
    const QDateTime date = EmailObject::fromBytes(kFullMessage)->date();

    TReceivedMailStore store;
    const TMailRecord record = ReadReceivedMail(kFullMessage);
    const qint64 received = store.StoreReceivedBatch({{&record, QStringLiteral("u1")}},
                                                     {nullptr, inbox, TUidlScope::AnyUser, QString()})
                                .front().mailId;
    // The editor's message carries no attachment: they are listed beside it.
    const std::unique_ptr<EmailObject> written = EmailObject::fromBytes(kFullMessage);
    written->removeAttachment(0);
    const qint64 composed = TMailDataModule::SaveComposedMail(*written, {{"a.txt", "abc"}, {"empty.txt", QByteArray()}}, 1, 7);
    const qint64 receipt = StoreEmailInFolder(QString(), outbox, *EmailObject::fromBytes(kFullMessage));
    Clock::install(nullptr);

    // Received and imported mail keeps what the message says, its sender as the lists show it
    // and an empty address list as ''; composed mail the whole From text, when it was written
    // and that it is read, an empty list NULL; a stored e-mail object (a receipt) as it is,
    // attachments inside, unread, with its To addresses only.
    EXPECT_EQ(rowShown(env, received, date).join(u'\n') + u'\n', QStringLiteral(
              "UID=guid\n"
              "Subject='Hello'\n"
              "Sender='ann@example.org'\n"
              "From='Ann Example'\n"
              "FromName='Ann Example'\n"
              "FromAddress='ann@example.org'\n"
              "MailTo=NULL\n"
              "Date=message date\n"
              "Attachements=1\n"
              "Recipients='bob@example.org;'\n"
              "CC='cy@example.org;'\n"
              "BCC=''\n"
              "Priority=2\n"
              "ReadDate=NULL\n"
              "ReceiveDate=message date\n"
              "CreateDate=NULL\n"
              "DeleteDate=NULL\n"
              "Mail=source with 0 attachments\n"
              "ID_Folder=%1\n"
              "HasHTML=1\n"
              "FromSMTPID=NULL\n"
              "ReturnReceipt=1\n"
              "Replyed=0\n"
              "Color=NULL\n"
              "FilterMsg='Hi there'\n"
              "attachment notes.txt, 16 bytes of 16\n").arg(inbox));
    EXPECT_EQ(rowShown(env, composed, date).join(u'\n') + u'\n', QStringLiteral(
              "UID=guid\n"
              "Subject='Hello'\n"
              "Sender='ann@example.org'\n"
              "From='Ann Example <ann@example.org>'\n"
              "FromName=NULL\n"
              "FromAddress=NULL\n"
              "MailTo=NULL\n"
              "Date=NULL\n"
              "Attachements=2\n"
              "Recipients='bob@example.org;'\n"
              "CC='cy@example.org;'\n"
              "BCC=NULL\n"
              "Priority=NULL\n"
              "ReadDate=now\n"
              "ReceiveDate=NULL\n"
              "CreateDate=message date\n"
              "DeleteDate=NULL\n"
              "Mail=source with 0 attachments\n"
              "ID_Folder=%1\n"
              "HasHTML=1\n"
              "FromSMTPID=7\n"
              "ReturnReceipt=0\n"
              "Replyed=0\n"
              "Color=NULL\n"
              "FilterMsg=NULL\n"
              "attachment empty.txt, NULL bytes of 0\n"
              "attachment a.txt, 3 bytes of 3\n").arg(outbox));
    EXPECT_EQ(rowShown(env, receipt, date).join(u'\n') + u'\n', QStringLiteral(
              "UID=guid\n"
              "Subject='Hello'\n"
              "Sender='ann@example.org'\n"
              "From='Ann Example <ann@example.org>'\n"
              "FromName='Ann Example'\n"
              "FromAddress='ann@example.org'\n"
              "MailTo=NULL\n"
              "Date=message date\n"
              "Attachements=0\n"
              "Recipients='bob@example.org;'\n"
              "CC=NULL\n"
              "BCC=NULL\n"
              "Priority=NULL\n"
              "ReadDate=NULL\n"
              "ReceiveDate=NULL\n"
              "CreateDate=NULL\n"
              "DeleteDate=NULL\n"
              "Mail=source with 1 attachments\n"
              "ID_Folder=%1\n"
              "HasHTML=1\n"
              "FromSMTPID=NULL\n"
              "ReturnReceipt=0\n"
              "Replyed=0\n"
              "Color=NULL\n"
              "FilterMsg=NULL\n").arg(outbox));
}
