// The outbox as the tray sends it: each message rebuilt with its attachment rows, moved to the
// sent folder once the server took it.
#include "EmailBundle.h"
#include "EmailObject.h"
#include "MailComponent.h"
#include "QtPrinters.h"
#include "TempRoot.h"
#include "uReturnReceipt.h"
#include "uSvrDM.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A message with both bodies, as the editor writes it.
QByteArray composedMessage() {
    const std::unique_ptr<EmailObject> email = NewEmail();
    email->setSubject("both");
    email->addTo(QString(), "me@example.org");
    email->setPlainTextBody("Plain text");
    email->setHtmlBody("<p>Tom &amp; Jerry</p>");
    return email->toMime();
}

}  // namespace

TEST(Outbox, MessagesGetTheirAttachmentsBack) {
    MailComponentInit();
    TempRoot env;
    const int outbox = env.scalar("select ID from Folder where FOLDER_TYPE=2").toInt();
    // As the editor stores them: the message without its attachment, the attachment as a row.
    const qint64 composed = env.exec("insert into Mail (UID, Mail, ID_Folder) values ('{A}', ?, ?)", {composedMessage(), outbox});
    env.exec("insert into Attachements (UID, FileName, Size, Data) values ('{A}', ?, 5, ?)",
             {QString::fromUtf8("Bericht für dich.pdf"), QByteArray("%PDF-")});
    const qint64 empty = env.exec("insert into Mail (UID, Mail, ID_Folder) values ('{B}', x'', ?)", {outbox});
    const qint64 plain = env.exec("insert into Mail (UID, Mail, ID_Folder) values ('{C}', ?, ?)",
                                  {QByteArray("From: a@example.org\r\nTo: b@example.org\r\nSubject: hi\r\n\r\nhello\r\n"), outbox});

    const TOutboxBundle out = TServerDataModule().BuildOutboxBundle();
    ASSERT_EQ(out.bundle->messageCount(), 2);
    ASSERT_EQ(out.mailIds, (std::vector<int>{int(composed), int(plain)}));
    ASSERT_EQ(out.skipped.size(), 1u);
    EXPECT_EQ(out.skipped[0].first, empty);

    EmailObject& sent = out.bundle->getEmail(0);
    ASSERT_EQ(sent.numAttachments(), 1);
    EXPECT_EQ(sent.attachmentFileName(0), QString::fromUtf8("Bericht für dich.pdf"));
    EXPECT_EQ(sent.attachmentData(0), "%PDF-");
    EXPECT_EQ(sent.hasHtmlBody(), 1);
    EXPECT_EQ(sent.hasPlainTextBody(), 1);
    const QByteArray bytes = sent.toMime();
    EXPECT_TRUE(bytes.contains("multipart/mixed")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("application/pdf"));
    EXPECT_EQ(out.bundle->getEmail(1).subject(), "hi");

    // Nothing moved: a message reaches the sent folder only once the server accepted it.
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=?", {outbox}).toInt(), 3);
}

TEST(Outbox, AMessageMovesToTheSentFolder) {
    TempRoot env;
    const int outbox = env.scalar("select ID from Folder where FOLDER_TYPE=2").toInt();
    const qint64 first = env.exec("insert into Mail (UID, Mail, ID_Folder) values ('{A}', 'one', ?)", {outbox});
    const qint64 second = env.exec("insert into Mail (UID, Mail, ID_Folder) values ('{B}', 'two', ?)", {outbox});
    QFile::remove(env.shlBox() + "nuvix.not");
    TServerDataModule().MoveMailToSent(int(first));
    EXPECT_EQ(env.scalar("select ID_Folder from Mail where ID=?", {first}), env.scalar("select ID from Folder where FOLDER_TYPE=5"));
    EXPECT_TRUE(QFile::exists(env.shlBox() + "nuvix.not"));

    env.exec("delete from Folder where FOLDER_TYPE=5");
    TServerDataModule().MoveMailToSent(int(second));
    EXPECT_EQ(env.scalar("select ID_Folder from Mail where ID=?", {second}).toInt(), outbox);
}

// With two outbox folders a receipt is queued where the cycle sends from: the first by ID.
TEST(Outbox, AReceiptWaitsInTheOutboxTheCycleSends) {
    MailComponentInit();
    TempRoot env;
    env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'OutBox (old)', 2)");
    ASSERT_EQ(env.scalar("select count(*) from Folder where FOLDER_TYPE=2").toInt(), 2);
    ASSERT_TRUE(CreateReturnReceipt("a@example.org", "Quarterly", "me"));
    const TOutboxBundle out = TServerDataModule().BuildOutboxBundle();
    ASSERT_EQ(out.bundle->messageCount(), 1);
    EXPECT_EQ(out.bundle->getEmail(0).subject(), "Return Receipt (displayed) - Quarterly");
}
