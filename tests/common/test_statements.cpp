// The statements the shared store routines really run. Each routine runs on fixture rows under
// the engine's trace: it must reach the store and give the answer the rows call for, so a typo or
// an unknown name in its own statement fails here, not in a user's session. Routines other than
// the message rules (whose stored values are part of their statements) bind every value they are
// given: none of those values may show up in a statement's text.
#include "StatementTrace.h"
#include "TempRoot.h"
#include "store/AddressCompleteRows.h"
#include "store/AttachmentRows.h"
#include "store/ContactRows.h"
#include "store/DayNumbers.h"
#include "store/FolderRows.h"
#include "store/MailRows.h"
#include "store/MailStore.h"
#include "store/StatementCache.h"
#include "store/uContacts.h"
#include "uDataUtilities.h"
#include "store/uFilterUser.h"
#include "uMailDM.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every value a routine is handed carries this mark, so a value pasted into a statement shows.
const QString kMark = QStringLiteral("Zq7");

// Builds the rows every routine runs against and keeps their IDs. The folders are the store's own,
// found by FOLDER_TYPE from 1 to 5, and the other IDs are rows inserted here. Routines later
// change these rows, so each check depends on the routines before it.
struct Fixture {
    const TempRoot& env;
    int inbox = 0, outbox = 0, draft = 0, deleted = 0, sent = 0;
    qint64 unread = 0, read = 0, attachment = 0, account = 0, rule = 0;

    explicit Fixture(const TempRoot& e) : env(e) {
        // Returns the ID of the folder with the given FOLDER_TYPE. An invalid result, such as no
        // row, becomes 0.
        auto folder = [&](int type) { return e.scalar("select ID from Folder where FOLDER_TYPE=?", {type}).toInt(); };
        inbox = folder(1), outbox = folder(2), draft = folder(3), deleted = folder(4), sent = folder(5);
        // The unread message has no ReadDate and carries raw message bytes, which the export
        // routine writes out.
        unread = e.exec("insert into Mail (UID, Subject, ID_Folder, Mail) values (?, 'offer', ?, ?)",
                        {"{A}", inbox, QByteArray("Subject: offer\r\n\r\nbody\r\n")});
        // This message has a ReadDate, so only the other one counts as unread.
        read = e.exec("insert into Mail (UID, Subject, ID_Folder, ReadDate) values (?, 'news', ?, 45000)", {"{B}", inbox});
        attachment = e.exec("insert into Attachements (UID, FileName, Size, Data) values (?, 'a.txt', 5, ?)",
                            {"{A}", QByteArray("bytes")});
        // An attachment whose UID has no message and carries the mark. The orphan routine must
        // remove it with a bound value.
        e.exec("insert into Attachements (UID, FileName, Size, Data) values (?, 'o.txt', 1, 'o')", {"{" + kMark + "}"});
        // The account name carries the mark, so a name pasted into a statement would show in the
        // trace.
        account = e.exec("insert into SMTP_Account (AccountName, EMail, Footer, \"Default\") values (?, ?, '<p>x</p>', 1)",
                         {"Work " + kMark, "work@example.org"});
        e.exec("insert into Themes (Mood, Name) values ('Calm', 'Sea')");
        // The contact takes RecordID 1, and the counter is set to match so new contacts are
        // numbered from 2.
        e.exec("insert into Contacts (RecordID, ResourceID, FirstName, LastName, EMail) values (1, 1, 'Ann', 'Lee', "
               "'ann@example.org')");
        e.exec("update RecordIDS set ContactID=1");
        // The rule's Subject "offer" matches the unread message, and its Folder is the sent
        // folder. Applying the rules must therefore move that message there.
        rule = e.exec("insert into MessageRule (RuleName, Active, ExecuteOrder, Subject, Action, Folder, SenderKnown, "
                      "SenderUnknown) values ('r', 1, 1, 'offer', 0, ?, 0, 0)",
                      {sent});
    }
    // A shortcut for a single value read from the fixture's store.
    QVariant value(const QString& sql, const QVariantList& values = {}) const { return env.scalar(sql, values); }
};

struct Routine {
    const char* name;
    std::function<bool(const Fixture&)> run;  // true when the answer is the one the rows call for
    bool pastesStoredValues = false;          // message rules
};

// In this order: later routines see what earlier ones changed.
const Routine kRoutines[] = {
    {"FolderRows::FolderOfType", [](const Fixture& f) { return FolderRows::FolderOfType(folSent, -7) == f.sent; }},
    {"GetInboxFolderId", [](const Fixture& f) { return GetInboxFolderId() == f.inbox; }},
    {"GetDeletedFolderId", [](const Fixture& f) { return GetDeletedFolderId() == f.deleted; }},
    {"GetMailFolderId",
     [](const Fixture& f) { return GetMailFolderId(int(f.unread)) == f.inbox && GetMailFolderId(4711) == -100; }},
    {"CountUnreadMails", [](const Fixture& f) { return CountUnreadMails(f.inbox) == 1; }},
    {"CountMails", [](const Fixture& f) { return CountMails(f.inbox) == 2; }},
    {"ExportMailToFile",
     [](const Fixture& f) {
         // ExportMailToFile returns the path of the written file. Its content must start with the
         // stored message bytes.
         QFile file(ExportMailToFile(int(f.unread), f.env.dir() + "/"));
         return file.open(QIODevice::ReadOnly) && file.readAll().startsWith("Subject: offer");
     }},
    {"AttachmentRows::Data", [](const Fixture& f) { return AttachmentRows::Data(int(f.attachment)) == "bytes"; }},
    {"AttachmentRows::RemoveOrphans",
     [](const Fixture& f) {
         AttachmentRows::RemoveOrphans(f.env.db(), {"{" + kMark + "}", "{A}"});  // {A} still has its message
         // Only the attachment whose message exists remains.
         return f.value("select group_concat(FileName) from Attachements").toString() == "a.txt";
     }},
    {"SetMailDeleteDate",
     [](const Fixture& f) {
         // A fixed moment makes the stored day number comparable with DateTimeToDays of the same
         // value.
         const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8));
         SetMailDeleteDate(int(f.read), moment);
         return f.value("select DeleteDate from Mail where ID=?", {f.read}).toDouble() == DateTimeToDays(moment);
     }},
    {"MoveMailToFolder",
     [](const Fixture& f) { return MoveMailToFolder(int(f.read), f.draft) && GetMailFolderId(int(f.read)) == f.draft; }},
    {"DeleteMail", [](const Fixture& f) { return DeleteMail(int(f.read)) && GetMailFolderId(int(f.read)) == f.deleted; }},
    {"GetOutboxFolderId", [](const Fixture& f) { return TMailDataModule::GetOutboxFolderId() == f.outbox; }},
    {"GetDraftFolderId", [](const Fixture& f) { return TMailDataModule::GetDraftFolderId() == f.draft; }},
    {"GetAccountIdByName",
     [](const Fixture& f) { return TMailDataModule::GetAccountIdByName("Work " + kMark) == f.account; }},
    {"GetAccountList",
     [](const Fixture& f) {
         // The marked name must come back inside the list entry, read from the row, not written
         // into the statement.
         return TMailDataModule::GetAccountList() == QStringList{QString("%1-Work %2 (Default)").arg(f.account).arg(kMark)};
     }},
    {"GetDefaultAccountId", [](const Fixture& f) { return TMailDataModule::GetDefaultAccountId() == f.account; }},
    {"GetAccountInfo",
     [](const Fixture& f) {
         TAccountInfo info;
         // The footer comes back unchanged because the fixture stored it as text.
         return TMailDataModule::GetAccountInfo(int(f.account), info) && info.address == "work@example.org" &&
                info.footer == "<p>x</p>";
     }},
    {"BuildThemesMenu",
     [](const Fixture&) {
         const QList<TThemeMood> menu = TMailDataModule::BuildThemesMenu();
         // The fixture holds one theme, so the menu has one mood with one theme.
         return menu.size() == 1 && menu[0].mood == "Calm" && menu[0].themes.size() == 1 && menu[0].themes[0].name == "Sea";
     }},
    {"AddressCompleteRows::RefillFromContacts",
     [](const Fixture& f) {
         AddressCompleteRows::RefillFromContacts();
         // The contact inserted by the fixture must appear in the refilled table.
         return f.value("select count(*) from AddressComplete where EMail='ann@example.org'").toInt() > 0;
     }},
    {"AddressCompleteRows::CompletionNames",
     [](const Fixture&) { return !AddressCompleteRows::CompletionNames().isEmpty(); }},
    {"ResolveAddress",
     [](const Fixture& f) {
         // An address nobody knows, which carries the mark.
         const QString typed = kMark + "@example.org";
         const TComposedRecipients recipients = TMailDataModule::ResolveRecipients(typed, QString(), QString());
         // Resolving reports the address as new, and AddUnknownContacts stores exactly one contact
         // for it.
         TMailDataModule::AddUnknownContacts(recipients);
         return recipients.to.size() == 1 && recipients.to[0].address == typed && !recipients.to[0].known &&
                f.value("select count(*) from Contacts where EMail=?", {typed}).toInt() == 1;
     }},
    {"ContactRows::AddAddressOnly",
     [](const Fixture& f) {
         const QString address = "new." + kMark + "@example.org";
         ContactRows::AddAddressOnly(address);
         // The upper-case form is recognised as known, so the count stays at one.
         ContactRows::AddAddressOnly(address.toUpper());  // known, ignoring case
         return f.value("select count(*) from Contacts where upper(EMail)=upper(?)", {address}).toInt() == 1;
     }},
    {"MarkMailReplied",
     [](const Fixture& f) {
         MarkMailReplied(int(f.unread));
         return f.value("select Replyed from Mail where ID=?", {f.unread}).toInt() == 1;
     }},
    {"TContactWriter",
     [](const Fixture& f) {
         // The writer hands out the record number and checks for a duplicate before the post.
         // After the commit, the same name and address are no longer new, and the row exists under
         // the number handed out.
         TContactWriter writer;
         TContactRecord c;
         c.RecordID = writer.NextRecordId();
         c.FirstName = kMark;
         c.EMail = "c." + kMark + "@example.org";
         const bool isNew = writer.IsNewContact(c.FirstName, c.LastName, c.EMail);
         writer.Post(c);
         writer.Commit();
         return isNew && !writer.IsNewContact(c.FirstName, c.LastName, c.EMail) &&
                f.value("select count(*) from Contacts where RecordID=?", {c.RecordID}).toInt() == 1;
     }},
    {"TMailFilter::LoadById",
     [](const Fixture& f) {
         TMailFilter rule;
         // The rule's values are read back from its row.
         return rule.LoadById(int(f.rule)) && rule.Subject == "offer" && rule.Folder == f.sent;
     },
     true},
    {"TMailFilterList::LoadActiveRules and ApplyAll",
     [](const Fixture& f) {
         TMailFilterList rules;
         // By now the read message has been moved to the deleted folder, so only the unread
         // message is left in the inbox to match the single active rule.
         rules.LoadActiveRules();
         rules.ApplyAll(f.inbox);
         return rules.Count() == 1 && GetMailFolderId(int(f.unread)) == f.sent;
     },
     true},
    {"SetReturnReceiptFlag",
     [](const Fixture& f) {
         SetReturnReceiptFlag(int(f.unread), true);
         // The flag is stored as 1.
         return f.value("select ReturnReceipt from Mail where ID=?", {f.unread}).toInt() == 1;
     }},
    {"MailRows::DeleteMailRow",
     [](const Fixture& f) {
         // A fresh statement cache for this call.
         StatementCache statements;
         MailRows::DeleteMailRow(statements, f.env.db(), int(f.unread));
         // The attachment rows under the message's UID {A} go together with its row.
         return f.value("select count(*) from Mail where ID=?", {f.unread}).toInt() == 0 &&
                f.value("select count(*) from Attachements where UID='{A}'").toInt() == 0;
     }},
};

}  // namespace

TEST(Statements, EveryRoutineRunsItsOwnStatementsOnRealRows) {
    TempRoot env;
    const Fixture fixture(env);
    for (const Routine& r : kRoutines) {
        SCOPED_TRACE(r.name);
        // A new trace for each routine, so the statements it records belong to that routine alone.
        StatementTrace trace(env.db());
        bool answered = false;
        // An exception is reported as a failure for this routine, and the loop goes on to the next
        // one.
        try {
            answered = r.run(fixture);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "raised: " << e.what();
        }
        EXPECT_TRUE(answered) << "the answer does not match the fixture rows";
        // A routine that answers without running any statement has not shown that its statements
        // work.
        EXPECT_FALSE(trace.statements().isEmpty()) << "ran no statement on the store";
        // The rules routines put stored values into their statements, so the mark may appear
        // there.
        if (r.pastesStoredValues)
            continue;
        for (const QString& sql : trace.statements())
            EXPECT_FALSE(sql.contains(kMark, Qt::CaseInsensitive)) << "a value pasted into: " << sql.toStdString();
    }
}

TEST(Statements, TablesAndColumnsAnswerToTheirNamesInAnyLetterCase) {
    // Every table and column is named in unusual letter case. A name that does not resolve makes
    // prepare fail and prints the store's error.
    const char* const names[] = {
        "select id, uid, SUBJECT, sender, \"FROM\", fromname, FROMADDRESS, mailto, date, ATTACHEMENTS, recipients, cc, "
        "bcc, priority, readdate, receivedate, createdate, deletedate, MAIL, id_folder, hasHTML, fromsmtpid, "
        "returnreceipt, REPLYED, color, filtermsg from MAIL",
        "select Id, Uid, Filename, size, DATA from ATTACHEMENTS",
        "select id, id_parent, name, folder_type from FOLDER",
        "select EMAIL, active, POP3, username, password, securepassword, pop3port, pop3ssl, leavecopyonserver, "
        "removefromserverindays, inboxid, accountname from pop3_account",
        "select id, accountname, SMTP, username, password, email, smtpport, securepassword, smtpssl, footer, \"DEFAULT\" "
        "from smtp_account",
        "select uidl, username from uid",
        "select id, sendandreceive, sendandreceivetime, startonwinstart from global",
        "select id, rulename, active, description, executeorder, subject, \"TO\", \"from\", cc, body, action, folder, "
        "senderknown, senderunknown, color from messagerule",
        "select id, mood, name, info, css, image from themes",
        "select autocompletename, realname, email from addresscomplete",
        "select recordid, resourceid, firstname, lastname, email from contacts",
        "select contactid from recordids",
    };
    // A fresh store, so only its own tables and columns are checked.
    TempRoot env;
    for (const char* sql : names) {
        QSqlQuery q(env.db());
        EXPECT_TRUE(q.prepare(QString::fromUtf8(sql))) << sql << "\n  " << q.lastError().text().toStdString();
    }
}

TEST(Statements, SilentFaultsShowOnRows) {
    TempRoot env;
    // One row with a NULL Cc and one with an empty Cc.
    env.exec("insert into Mail (ID_Folder, CC, Subject) values (1, NULL, 'a'), (1, '', 'b')");
    // upper() keeps NULL: a like over a NULL column never matches, an empty text does.
    EXPECT_EQ(env.scalar("select count(*) from mail where Upper(CC) like '%%'").toInt(), 1);
    // booleans compare with the words true and false
    env.exec("update mail set HasHTML=true where Subject='a'");
    // The updated row compares equal to true, and the row not updated is the one that compares
    // equal to false.
    EXPECT_EQ(env.scalar("select count(*) from mail where HasHTML=true").toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from mail where hashtml=false").toInt(), 1);
    // a statement ending with ";" is accepted
    EXPECT_EQ(env.scalar("select count(*) nr from mail;").toInt(), 2);
}
