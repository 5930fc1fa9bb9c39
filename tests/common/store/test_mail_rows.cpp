// The Mail rows of one message as each writer stores it: received and imported mail, composed
// mail and a stored e-mail object (receipts) read back alike, but for the address lists each
// keeps.
#include "EmailObject.h"
#include "QtPrinters.h"
#include "TempRoot.h"
#include "store/ReceivedMailStore.h"
#include "uMailDM.h"
#include "uReturnReceipt.h"

#include <gtest/gtest.h>

namespace {

// A column as the readers meet it: NULL, or its text in quotes.
QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : u'\'' + v.toString() + u'\''; }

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
            {"received", TReceivedMailStore().StoreMail(inbox, *EmailObject::fromBytes(c.message)), c.received},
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
