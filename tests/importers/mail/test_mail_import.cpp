// The mail import's store operations on the real store: folder lookup, UIDL test, message files
// and Outlook items.
#include "EmailObject.h"
#include "FakeOutlook.h"
#include "MailComponent.h"
#include "TempRoot.h"
#include "uMailImport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Writes the bytes to a fresh file under the temporary root and returns its path. The static
// counter gives each call its own name (m1.eml, m2.eml, ...), so a message imported twice comes
// from two different files, and only its UIDL can tie the two copies together. The QFile is closed
// when it goes out of scope at return, before the caller reads the path.
QString writeEml(const TempRoot& env, const QByteArray& bytes) {
    static int n = 0;
    const QString path = env.dir() + QStringLiteral("/m%1.eml").arg(++n);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A multipart message with an X-UIDL header, a plain-text part and one base64 attachment named
// data.bin. It is the only message whose UIDL can land in the UID table.
const QByteArray WithUidl = "From: Ann <ann@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: with uidl\r\n"
                            "Date: Tue, 04 Jun 2024 10:00:00 +0000\r\nX-UIDL: 0815-abc\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                            "hello\r\n--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
                            "filename=\"data.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\nAAECAw==\r\n--b--\r\n";
// A minimal message with neither a UIDL nor a To header. Nothing can mark it as seen before, so
// every import stores it again.
const QByteArray WithoutUidl = "From: Carl <carl@example.org>\r\nSubject: no uidl\r\n\r\nbody\r\n";

}  // namespace

TEST(MailImport, FolderLookupIgnoresCaseBeyondAsciiAndMakesMissingFolders) {
    TempRoot env;
    MailComponentInit();
    TReceivedMailStore store;
    TMailImporter importer(store);
    // A top-level folder (parent 1, type 9) whose name starts with a non-ASCII capital. The lookup
    // only matches the lowercase and uppercase spellings below if it folds case beyond ASCII.
    const qint64 umlaut = env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, ?, 9)", {QStringLiteral(u"Überweisungen")});
    // The inbox is found by FOLDER_TYPE 1 rather than by name. Its stored name is 'InBox' (see the
    // Outlook test), so both spellings below must match a name written in neither.
    const int inbox = env.scalar("select ID from Folder where FOLDER_TYPE=1").toInt();
    struct Case {
        QString name;
        qint64 expected;
    };
    // Each case pairs a spelling with the folder ID it must resolve to. The streamed name labels a
    // failing case.
    for (const Case& c : {Case{QStringLiteral("Inbox"), inbox}, Case{QStringLiteral("INBOX"), inbox},
                          Case{QStringLiteral(u"überweisungen"), umlaut}, Case{QStringLiteral(u"ÜBERWEISUNGEN"), umlaut}})
        EXPECT_EQ(importer.GetFolderIdByName(c.name), c.expected) << c.name.toStdString();
    // A name no folder bears makes one top-level user folder, found again afterwards.
    const int made = importer.GetFolderIdByName(QStringLiteral("O'Brien's"));
    // Parent and type are joined into one string, so a single comparison checks both.
    EXPECT_EQ(env.scalar("select ID_PARENT || '/' || FOLDER_TYPE from Folder where ID=?", {made}).toString(), "1/9");
    // The lowercase spelling must return the same ID. The count below confirms that no second
    // folder was made.
    EXPECT_EQ(importer.GetFolderIdByName(QStringLiteral("o'brien's")), made);
    EXPECT_EQ(env.scalar("select count(*) from Folder where upper(NAME)=upper(?)", {QStringLiteral("O'Brien's")}).toInt(), 1);
}

TEST(MailImport, MessageFilesAreStoredOnceByTheirUidl) {
    TempRoot env;
    MailComponentInit();
    TReceivedMailStore store;
    TMailImporter importer(store);
    // Both messages are imported in each of two rounds. The second round shows that a known UIDL
    // stops a repeat, while a message without one is stored again.
    for (int run = 0; run < 2; ++run) {
        // The folder is given in lowercase, yet the rows must land in the type-1 folder, as the
        // join below checks.
        const TImportedMail a = importer.ImportEmlFile(writeEml(env, WithUidl), QStringLiteral("inbox"));
        EXPECT_EQ(a.Subject, "with uidl");
        // To holds just the address. From is only checked to contain the address, which leaves
        // room for a display name.
        EXPECT_EQ(a.To, "bob@example.org");
        EXPECT_TRUE(a.From.contains("ann@example.org"));
        EXPECT_FALSE(a.Date.isEmpty());
        importer.ImportEmlFile(writeEml(env, WithoutUidl), QStringLiteral("inbox"));
    }
    // The message with a UIDL once, the one without twice; each row has its own UID.
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='with uidl'").toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='no uidl'").toInt(), 2);
    // Three rows and three distinct UIDs: a message without a UIDL still gets a UID of its own.
    EXPECT_EQ(env.scalar("select count(distinct UID) from Mail").toInt(), 3);
    EXPECT_EQ(env.scalar("select count(*) from Mail m join Folder f on f.ID=m.ID_FOLDER where f.FOLDER_TYPE=1").toInt(), 3);
    // The import records the UIDL with an empty UserName, unlike the account entry staged further
    // down.
    EXPECT_EQ(env.scalar("select UserName || '|' || UIDL from UID").toString(), "|0815-abc");
    EXPECT_EQ(env.scalar("select count(*) from UID").toInt(), 1);
    // The join on UID ties the attachment to its mail. The size is 4, not the eight characters of
    // the base64 text.
    EXPECT_EQ(env.scalar("select a.FileName || '|' || a.Size from Attachements a join Mail m on m.UID=a.UID").toString(),
              "data.bin|4");

    // A UIDL the cycle recorded for an account counts as well: the message came from that server.
    env.exec("delete from Mail where Subject='with uidl'");
    // The message is now gone from Mail and its UIDL belongs to an account. A fresh import must
    // still find the UIDL and store nothing, so the UID table alone decides, not the Mail rows.
    env.exec("update UID set UserName='jo'");
    importer.ImportEmlFile(writeEml(env, WithUidl), QStringLiteral("inbox"));
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='with uidl'").toInt(), 0);
}

TEST(MailImport, OutlookItemsKeepTextsBodiesDatesAndAttachments) {
    TempRoot env;
    MailComponentInit();
    TReceivedMailStore store;
    TMailImporter importer(store);
    FakeOutlook outlook;
    OutlookMailItem item;
    item.subject = QStringLiteral("Quarterly report");
    item.senderName = QStringLiteral("Ann Smith");
    item.senderAddress = QStringLiteral("ann@example.org");
    item.to = QStringLiteral("Bob; Carl");
    item.cc = QStringLiteral("Dora");
    item.bcc = QStringLiteral("");
    item.body = QStringLiteral("See attached.");
    item.htmlBody = QStringLiteral("<p>See <b>attached</b>.</p>");
    item.sentDate = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    // The first attachment's name climbs out of its directory. The last check requires that no
    // stored file name holds a slash.
    item.attachments = {{QStringLiteral("../../report.pdf"), QByteArray("%PDF-1.4"), QString()},
                        {QStringLiteral("notes.txt"), "n", QString()}};
    OutlookMailItem bare;  // nothing but a subject
    bare.subject = QStringLiteral("bare");
    // The full item appears twice around the bare one, so identical content is imported twice with
    // nothing to mark it as a duplicate.
    outlook.folders[olFolderInbox] = {item, bare, item};

    std::vector<int> indexes;
    // The callback gets each imported mail and a running index. The folder name and the Outlook
    // folder constant are passed separately.
    importer.ImportOutlookFolder(outlook, QStringLiteral("Inbox"),
                                 [&](const TImportedMail& m, int i) {
                                     indexes.push_back(i);
                                     // Index 1 is the first item, the full one, so its subject and
                                     // sender are checked as the callback received them.
                                     if (i == 1) {
                                         EXPECT_EQ(m.Subject, "Quarterly report");
                                         EXPECT_TRUE(m.From.contains("Ann Smith"));
                                     }
                                 },
                                 olFolderInbox);
    // Indexes 1, 2 and 3 in order show that counting starts at 1 and that the bare item is
    // reported like the others.
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
    // Outlook items carry no UIDL: each is stored, also again.
    EXPECT_EQ(env.scalar("select count(*) from Mail m join Folder f on f.ID=m.ID_FOLDER where f.NAME='InBox'").toInt(), 3);
    EXPECT_EQ(env.scalar("select count(*) from UID").toInt(), 0);

    // The first report row, the lowest ID, is parsed back from its stored MIME bytes to see what
    // the import wrote.
    const QByteArray stored = env.scalar("select Mail from Mail where Subject='Quarterly report' order by ID").toByteArray();
    std::unique_ptr<EmailObject> back = EmailObject::fromBytes(stored);
    EXPECT_EQ(back->fromName(), "Ann Smith");
    EXPECT_EQ(back->fromAddress(), "ann@example.org");
    // The To text is kept whole, semicolon included, rather than split into addresses. The
    // streamed header shows it on failure.
    EXPECT_TRUE(back->header(QStringLiteral("To")).contains("Bob; Carl")) << back->header("To").toStdString();
    EXPECT_TRUE(back->header(QStringLiteral("Cc")).contains("Dora"));
    EXPECT_TRUE(back->plainTextBody().contains("See attached."));
    EXPECT_TRUE(back->htmlBody().contains("<b>attached</b>"));
    // The date read back from the stored message must equal the item's sent date to the second.
    EXPECT_EQ(back->date(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
    // The first mail's attachments are joined as name:size with commas, and splitting the result
    // counts them. Both must be stored, the path-named one included. An empty result would split
    // into one part, not zero.
    EXPECT_EQ(env.scalar("select group_concat(a.FileName || ':' || a.Size, ',') from Attachements a join Mail m on "
                         "m.UID=a.UID where m.ID=(select min(ID) from Mail)")
                  .toString()
                  .split(',')
                  .size(),
              2);
    // No stored file name keeps a slash, so the '../../' prefix must have been stripped.
    EXPECT_EQ(env.scalar("select count(*) from Attachements where FileName like '%/%'").toInt(), 0);
}

// Attached files without a name or without bytes, as data files hold them: the import goes on.
TEST(MailImport, OutlookAttachmentsWithoutNameOrBytes) {
    TempRoot env;
    MailComponentInit();
    TReceivedMailStore store;
    TMailImporter importer(store);
    FakeOutlook outlook;
    struct Case {
        OutlookAttachment attachment;
        const char* storedAs;  // nullptr: left out
    };
    // Each case pairs an attachment with the name it is stored under. Attachments without bytes
    // get no row. A missing or blank name becomes 'attachment', plus the extension of a known
    // content type. A usable name wins over the content type.
    const std::vector<Case> cases = {
        {{QString(), QByteArray(), QString()}, nullptr},
        {{QStringLiteral("empty.txt"), QByteArray(), QStringLiteral("text/plain")}, nullptr},
        {{QString(), QByteArray("\x89PNG", 4), QStringLiteral("image/png")}, "attachment.png"},
        {{QStringLiteral("C:\\Temp\\ "), QByteArray("data"), QString()}, "attachment"},
        {{QString(), QByteArray("data"), QStringLiteral("no/such-type")}, "attachment"},
        {{QStringLiteral("named.txt"), QByteArray("text"), QStringLiteral("image/png")}, "named.txt"},
    };
    for (const Case& c : cases) {
        OutlookMailItem item;
        // The subject carries the attachment's name, empty for the unnamed cases, only to tell the
        // mails apart.
        item.subject = QStringLiteral("with %1").arg(c.attachment.fileName);
        item.attachments = {c.attachment};
        outlook.folders[olFolderInbox].push_back(item);
    }
    // Every mail must reach the callback and be stored, even when its attachment is dropped. A bad
    // attachment must not stop the import.
    int handled = 0;
    importer.ImportOutlookFolder(outlook, QStringLiteral("Inbox"), [&](const TImportedMail&, int) { ++handled; },
                                 olFolderInbox);
    EXPECT_EQ(handled, int(cases.size()));
    EXPECT_EQ(env.scalar("select count(*) from Mail").toInt(), int(cases.size()));
    // The stored names are gathered ordered by mail ID, which follows the case order, so they can
    // be compared as a sequence.
    const QStringList stored = env.scalar("select group_concat(FileName, '|') from (select a.FileName from Attachements a "
                                          "join Mail m on m.UID=a.UID order by m.ID)")
                                   .toString()
                                   .split(u'|');
    QStringList expected;
    // The expected names in case order, skipping the cases that store nothing.
    for (const Case& c : cases)
        if (c.storedAs)
            expected << QString::fromLatin1(c.storedAs);
    EXPECT_EQ(stored, expected);
}
