// The mail data module's composing operations on the real store: sending accounts, the themes
// menu, the address-completion table, recipients with new contacts, and storing a composed
// message with its attachments.
#include "EmailObject.h"
#include "MailComponent.h"
#include "QtPrinters.h"
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "store/AddressCompleteRows.h"
#include "store/ContactRows.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uMailDM.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

qint64 addAccount(const TempRoot& env, const QString& name, bool isDefault, const QVariant& footer = {}) {
    return env.exec(QStringLiteral("insert into SMTP_Account (AccountName, EMail, Footer, \"Default\") values (?, ?, ?, ?)"),
                    {name, name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@example.org"), footer, int(isDefault)});
}

qint64 addContact(const TempRoot& env, const QVariant& first, const QVariant& last, const QVariant& email) {
    // The next RecordID is one above the highest in Contacts. coalesce makes it 1 on an empty
    // table.
    const qint64 id = env.scalar(QStringLiteral("select coalesce(max(RecordID), 0) + 1 from Contacts")).toLongLong();
    env.exec(QStringLiteral("insert into Contacts (RecordID, ResourceID, FirstName, LastName, EMail) values (?, 1, ?, ?, ?)"),
             {id, first, last, email});
    // Moves the RecordIDS counter to this contact, so routines that number new contacts from the
    // counter continue after it. On a RecordIDS table without a row, this update changes nothing.
    env.exec(QStringLiteral("update RecordIDS set ContactID=?"), {id});
    return id;
}

QStringList completionRows(const TempRoot& env) {
    QStringList rows;
    // Rows are read in rowid order, so the comparison also checks the order in which the table was
    // filled.
    QSqlQuery q = MailStore::run(env.db(), QStringLiteral("select AutoCompleteName, RealName, EMail from AddressComplete order by rowid"));
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
    return rows;
}

}  // namespace

TEST(MailDataModule, SendingAccounts) {
    TempRoot env;
    // An empty store has no default account (-1) and no account list.
    EXPECT_EQ(TMailDataModule::GetDefaultAccountId(), -1);
    EXPECT_TRUE(TMailDataModule::GetAccountList().isEmpty());

    // The apostrophe and the ampersand check that the name reaches the statements as a bound
    // value, not as SQL text.
    const qint64 other = addAccount(env, QStringLiteral("O'Brien & Co"), false);
    const qint64 first = addAccount(env, QStringLiteral("Work"), true, QStringLiteral("<p>Regards</p>"));
    // These footer bytes are not valid UTF-8, so they take the other decoding branch.
    const qint64 second = addAccount(env, QStringLiteral("Home"), true, QByteArray("<p>Gr\xfc\xdf" "e</p>"));
    const qint64 utf8 = addAccount(env, QStringLiteral("Club"), false, QByteArray("<p>\xc3\xa9t\xc3\xa9</p>"));
    // Entries have the form "ID-Name", and default accounts carry " (Default)". Both defaults come
    // ahead of the other accounts, and each group keeps its insertion order.
    EXPECT_EQ(TMailDataModule::GetAccountList(),
              QStringList({QStringLiteral("%1-Work (Default)").arg(first), QStringLiteral("%1-Home (Default)").arg(second),
                           QStringLiteral("%1-O'Brien & Co").arg(other), QStringLiteral("%1-Club").arg(utf8)}));
    EXPECT_EQ(TMailDataModule::GetDefaultAccountId(), second);  // the last default read
    EXPECT_EQ(TMailDataModule::GetAccountIdByName(QStringLiteral("O'Brien & Co")), other);
    // Names match case-sensitively. An unknown name gives 0, not the -1 that means no default
    // account.
    EXPECT_EQ(TMailDataModule::GetAccountIdByName(QStringLiteral("o'brien & co")), 0);

    TAccountInfo info;
    ASSERT_TRUE(TMailDataModule::GetAccountInfo(int(first), info));
    // fromText combines the account name with its address, in the form "Name <address>".
    EXPECT_EQ(info.fromText, QStringLiteral("Work <work@example.org>"));
    EXPECT_EQ(info.address, QStringLiteral("work@example.org"));
    EXPECT_EQ(info.accountName, QStringLiteral("Work"));
    EXPECT_EQ(info.footer, QStringLiteral("<p>Regards</p>"));
    // A signature kept as bytes: UTF-8 when it is that, else Windows-1252.
    ASSERT_TRUE(TMailDataModule::GetAccountInfo(int(second), info));
    EXPECT_EQ(info.footer, QString::fromUtf8("<p>Grüße</p>"));
    ASSERT_TRUE(TMailDataModule::GetAccountInfo(int(utf8), info));
    EXPECT_EQ(info.footer, QString::fromUtf8("<p>été</p>"));
    // A missing ID returns false and does not clear info, so the fields still hold the previous
    // call's values.
    EXPECT_FALSE(TMailDataModule::GetAccountInfo(9999, info));
    EXPECT_EQ(info.accountName, QStringLiteral("Club"));  // unchanged

    const int drafts = TMailDataModule::GetDraftFolderId();
    // A fresh store already has a drafts folder.
    EXPECT_GT(drafts, 0);
    // A second drafts folder changes nothing: every lookup names the first by ID.
    env.exec(QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'Draft2', 3)"));
    EXPECT_EQ(TMailDataModule::GetDraftFolderId(), drafts);
    env.exec(QStringLiteral("delete from Folder where FOLDER_TYPE=3"));
    // With no folder of type 3 left, the lookup gives 0.
    EXPECT_EQ(TMailDataModule::GetDraftFolderId(), 0);
}

TEST(MailDataModule, ThemesMenuGroupsThemesUnderTheirMood) {
    TempRoot env;
    // Inserts a theme and returns its ID for the checks below. The mood is a QVariant so any
    // stored value can be passed.
    const auto theme = [&](const QVariant& mood, const QString& name) {
        return env.exec(QStringLiteral("insert into Themes (Mood, Name) values (?, ?)"), {mood, name});
    };
    const qint64 sea = theme(QStringLiteral("Summer"), QStringLiteral("Sea"));
    const qint64 snow = theme(QStringLiteral("Winter"), QStringLiteral("Snow"));
    const qint64 sun = theme(QStringLiteral("summer"), QStringLiteral("Sun"));  // filed under the first match
    // The menu has one entry per mood text in insertion order, and distinct spellings stay
    // separate. A theme goes under the first mood that matches its own ignoring case, which is why
    // "summer" keeps an entry with no themes.
    const QList<TThemeMood> menu = TMailDataModule::BuildThemesMenu();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0].mood, QStringLiteral("Summer"));
    ASSERT_EQ(menu[0].themes.size(), 2);
    EXPECT_EQ(menu[0].themes[0].id, sea);
    EXPECT_EQ(menu[0].themes[1].id, sun);
    EXPECT_EQ(menu[1].mood, QStringLiteral("Winter"));
    EXPECT_EQ(menu[1].themes.value(0).id, snow);
    EXPECT_EQ(menu[2].mood, QStringLiteral("summer"));
    EXPECT_TRUE(menu[2].themes.isEmpty());
}

TEST(MailDataModule, CompletionTableAndResolvedAddresses) {
    TempRoot env;
    // The four contacts cover a full name, no name at all, a first name only, and no address.
    addContact(env, QStringLiteral("John"), QStringLiteral("Smith"), QStringLiteral("john@example.org"));
    addContact(env, QVariant(), QVariant(), QStringLiteral("nameless@example.org"));
    addContact(env, QStringLiteral("Mary"), QVariant(), QStringLiteral("mary@example.org"));
    addContact(env, QStringLiteral("No"), QStringLiteral("Mail"), QVariant());
    // A leftover row, which the refill must remove.
    env.exec(QStringLiteral("insert into AddressComplete values ('stale', 'stale', 'stale')"));

    // The name-keyed rows come first, only for contacts with a name: "First Last", or just
    // "First". Then come the address-keyed rows for every contact with an address. The contact
    // without an address gives no row, and the stale row is gone.
    const QStringList expected = {
        QStringLiteral("John Smith|John Smith|john@example.org"), QStringLiteral("Mary|Mary|mary@example.org"),
        QStringLiteral("john@example.org|John Smith|john@example.org"),
        QStringLiteral("nameless@example.org||nameless@example.org"), QStringLiteral("mary@example.org|Mary|mary@example.org")};
    AddressCompleteRows::RefillFromContacts();
    EXPECT_EQ(completionRows(env), expected);
    AddressCompleteRows::RefillFromContacts();  // refilled, never doubled
    EXPECT_EQ(completionRows(env), expected);
    // The first completion name matches the first name-keyed row.
    EXPECT_EQ(AddressCompleteRows::CompletionNames().value(0), QStringLiteral("John Smith"));

    // "name|address|known" of each resolved entry.
    auto resolved = [](const QList<TResolvedAddress>& list) {
        QStringList out;
        for (const TResolvedAddress& r : list)
            out << r.name + QLatin1Char('|') + r.address + QLatin1Char('|') + (r.known ? "known" : "new");
        return out;
    };
    // A typed name resolves to its contact's address, and a typed address gets its contact's name
    // filled in. An entry is trimmed whether or not a space follows the semicolon. A contact
    // without a name is still known, with an empty name.
    EXPECT_EQ(resolved(TMailDataModule::ResolveAddressList(
                  QStringLiteral("John Smith; john@example.org;nameless@example.org"))),
              QStringList({"John Smith|john@example.org|known", "John Smith|john@example.org|known",
                           "|nameless@example.org|known"}));
    // Resolving writes nothing; the addresses nobody knows become contacts when the message goes.
    const int contacts = env.scalar(QStringLiteral("select count(*) from Contacts")).toInt();
    const int lastId = env.scalar(QStringLiteral("select ContactID from RecordIDS")).toInt();
    // Wildcards are no wildcards: "J%" names nobody and becomes a contact of its own.
    const TComposedRecipients wild = TMailDataModule::ResolveRecipients(QStringLiteral("J%"), QString(), QString());
    EXPECT_EQ(resolved(wild.to), QStringList({"|J%|new"}));
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Contacts")).toInt(), contacts);
    TMailDataModule::AddUnknownContacts(wild);
    // Only AddUnknownContacts writes. It adds exactly the one contact for "J%".
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Contacts")).toInt(), contacts + 1);

    // An unknown address becomes a contact with the next record number, once, whatever its case.
    const TComposedRecipients fresh =
        TMailDataModule::ResolveRecipients(QStringLiteral("o'new@example.org"), QStringLiteral("O'NEW@example.org"), QString());
    // Resolving does not merge addresses that differ only in case: the To and Cc entries are each
    // reported as new.
    EXPECT_EQ(resolved(fresh.to), QStringList({"|o'new@example.org|new"}));
    EXPECT_EQ(resolved(fresh.cc), QStringList({"|O'NEW@example.org|new"}));
    TMailDataModule::AddUnknownContacts(fresh);
    // Only one contact exists for both spellings, because the second is recognised ignoring case.
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Contacts where upper(EMail)=upper('o''new@example.org')")).toInt(), 1);
    // lastId + 1 went to "J%", so this contact gets lastId + 2. The counter row follows it.
    EXPECT_EQ(env.scalar(QStringLiteral("select RecordID from Contacts where EMail='o''new@example.org'")).toInt(), lastId + 2);
    EXPECT_EQ(env.scalar(QStringLiteral("select ContactID from RecordIDS")).toInt(), lastId + 2);
    EXPECT_EQ(env.scalar(QStringLiteral("select ResourceID from Contacts where EMail='o''new@example.org'")).toInt(), 1);

    // Without a RecordIDS row the counter is started, not lost.
    env.exec(QStringLiteral("delete from RecordIDS"));
    // With the counter row gone, the next number is still lastId + 3, one above the highest stored
    // contact, and exactly one counter row exists afterwards.
    ContactRows::AddAddressOnly(QStringLiteral("fresh@example.org"));
    EXPECT_EQ(env.scalar(QStringLiteral("select ContactID from RecordIDS")).toInt(), lastId + 3);
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from RecordIDS")).toInt(), 1);
    // A counter row without a value is counted on, never joined by a second row.
    env.exec(QStringLiteral("update RecordIDS set ContactID=null"));
    // A NULL counter also continues from the stored contacts, giving lastId + 4, and the table
    // still has a single row.
    ContactRows::AddAddressOnly(QStringLiteral("fresher@example.org"));
    EXPECT_EQ(env.scalar(QStringLiteral("select ContactID from RecordIDS")).toInt(), lastId + 4);
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from RecordIDS")).toInt(), 1);

    // Called before the EmailObject is built, as in the storing test.
    MailComponentInit();
    EmailObject email;
    // Empty entries from ";;" and a trailing "; " are dropped, so a Cc made only of separators
    // adds no Cc at all. The name "John Smith" is sent as his address, with the name kept.
    TMailDataModule::AddRecipients(email, TMailDataModule::ResolveRecipients(
                                              QStringLiteral("John Smith; mary@example.org;; ann@example.org; "),
                                              QStringLiteral(";;"), QStringLiteral("nameless@example.org")));
    ASSERT_EQ(email.numTo(), 3);
    EXPECT_EQ(email.toAddr(0), QStringLiteral("john@example.org"));
    EXPECT_EQ(email.toName(0), QStringLiteral("John Smith"));
    EXPECT_EQ(email.toAddr(1), QStringLiteral("mary@example.org"));
    EXPECT_EQ(email.toAddr(2), QStringLiteral("ann@example.org"));
    EXPECT_EQ(email.numCc(), 0);
    ASSERT_EQ(email.numBcc(), 1);
    EXPECT_EQ(email.bccAddr(0), QStringLiteral("nameless@example.org"));
}

TEST(MailDataModule, StoringAComposedMessage) {
    TempRoot env;
    MailComponentInit();
    const int outbox = TMailDataModule::GetOutboxFolderId();
    const int drafts = TMailDataModule::GetDraftFolderId();
    // The notification file is removed first, so finding it afterwards shows that the save created
    // it.
    QFile::remove(env.shlBox() + QStringLiteral("nuvix.not"));

    auto email = NewEmail();
    email->setSubject(QStringLiteral("Report"));
    email->setFromName(QStringLiteral("Work"));
    email->setFromAddress(QStringLiteral("work@example.org"));
    email->addTo(QString(), QStringLiteral("ann@example.org"));
    email->addTo(QString(), QStringLiteral("bob@example.org"));
    email->setHtmlBody(QStringLiteral("<p>See attached.</p>"));
    // Attachments are passed as name and bytes pairs, one of them empty. From the checks below: 1
    // files the message in the outbox, 0 in drafts, and 7 is stored as FromSMTPID.
    const qint64 id = TMailDataModule::SaveComposedMail(*email, {{"first.txt", "one"}, {"empty.txt", QByteArray()}}, 1, 7);

    QSqlQuery row = MailStore::run(env.db(), QStringLiteral(
        "select UID, Subject, Sender, \"From\", Attachements, Recipients, CC, BCC, ID_Folder, FromSMTPID, HasHTML, "
        "ReadDate, Mail, CreateDate from Mail where ID=?"), {id});
    ASSERT_TRUE(row.next());
    const QString uid = row.value(0).toString();
    // The save gives the message a UID. The attachment rows are tied to the message through it.
    EXPECT_FALSE(uid.isEmpty());
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("Report"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("work@example.org"));
    EXPECT_TRUE(row.value(3).toString().contains(QStringLiteral("work@example.org")));
    // The column counts both attachments, the empty one included.
    EXPECT_EQ(row.value(4).toInt(), 2);
    // Each recipient's address is followed by ';', including the last one.
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("ann@example.org;bob@example.org;"));
    EXPECT_TRUE(row.value(6).isNull());  // no Cc: NULL, not ''
    EXPECT_TRUE(row.value(7).isNull());
    EXPECT_EQ(row.value(8).toInt(), outbox);
    EXPECT_EQ(row.value(9).toInt(), 7);
    // HasHTML is 1 because the body was set as HTML.
    EXPECT_EQ(row.value(10).toInt(), 1);
    EXPECT_FALSE(row.value(11).isNull());  // counts as read
    EXPECT_FALSE(row.value(13).isNull());
    // The stored message bytes parse back, and the attachments have been taken out of them.
    const std::unique_ptr<EmailObject> stored = EmailObject::fromBytes(row.value(12).toByteArray());
    EXPECT_EQ(stored->numAttachments(), 0);  // the attachments live in rows of their own
    // Releases the query before the statements that follow write to the store.
    row.finish();

    // Every attachment moved, the empty one too, the last one first.
    QSqlQuery rows = MailStore::run(env.db(), QStringLiteral("select FileName, Size, Data from Attachements where UID=? order by ID"), {uid});
    QStringList names;
    while (rows.next())
        names << rows.value(0).toString() + QLatin1Char(':') + QString::number(rows.value(1).toInt()) +
                     QLatin1Char(':') + QString::fromLatin1(rows.value(2).toByteArray());
    EXPECT_EQ(names, QStringList({QStringLiteral("empty.txt:0:"), QStringLiteral("first.txt:3:one")}));
    EXPECT_TRUE(QFile::exists(env.shlBox() + QStringLiteral("nuvix.not")));

    // A draft saved again replaces the old one and its rows, in one go; a copy sharing the old
    // UID keeps the rows.
    auto draft = NewEmail();
    // Mode 0 files the message in the drafts folder. The attachment row lets the replacement below
    // show that it is removed.
    const qint64 oldDraft = TMailDataModule::SaveComposedMail(*draft, {{"d.txt", "draft"}}, 0, 7);
    EXPECT_EQ(env.scalar(QStringLiteral("select ID_Folder from Mail where ID=?"), {oldDraft}).toInt(), drafts);
    const QString oldUid = env.scalar(QStringLiteral("select UID from Mail where ID=?"), {oldDraft}).toString();
    auto again = NewEmail();
    // The fifth argument is the ID of the message being replaced. Its row and its attachment rows
    // go, and the new message gets a new ID.
    const qint64 newDraft = TMailDataModule::SaveComposedMail(*again, {}, 0, 7, int(oldDraft));
    // scalar gives an invalid QVariant when the query returns no row.
    EXPECT_FALSE(env.scalar(QStringLiteral("select ID from Mail where ID=?"), {oldDraft}).isValid());
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Attachements where UID=?"), {oldUid}).toInt(), 0);
    EXPECT_TRUE(env.scalar(QStringLiteral("select ID from Mail where ID=?"), {newDraft}).isValid());

    // A failing message row leaves no attachment rows behind.
    const int before = env.scalar(QStringLiteral("select count(*) from Attachements")).toInt();
    // The trigger makes every insert into Mail fail, the way a full disk would.
    env.exec(QStringLiteral("create trigger refuse before insert on Mail begin select raise(abort, 'disk full'); end"));
    auto failing = NewEmail();
    // The failure reaches the caller as StoreError. The unchanged attachment count shows that no
    // attachment row survives the failed save.
    EXPECT_THROW(TMailDataModule::SaveComposedMail(*failing, {{"x.txt", "x"}}, 1, 7), StoreError);
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Attachements")).toInt(), before);
    // The trigger is dropped so the saves below can store rows again.
    env.exec(QStringLiteral("drop trigger refuse"));

    // A draft replaced keeps attachment rows another message (a rule's copy) still shares.
    const qint64 copy = env.exec(QStringLiteral("insert into Mail (UID, ID_Folder) values (?, ?)"), {uid, outbox});
    const qint64 replacing = TMailDataModule::SaveComposedMail(*NewEmail(), {}, 0, 7, int(id));
    // Replacing the first message keeps both rows, because the copy still uses the UID.
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Attachements where UID=?"), {uid}).toInt(), 2);
    // Replacing the copy removes the last message with that UID, and its attachment rows go with
    // it.
    TMailDataModule::SaveComposedMail(*NewEmail(), {}, 0, 7, int(copy));
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Attachements where UID=?"), {uid}).toInt(), 0);
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Mail where ID in (?, ?)"), {id, copy}).toInt(), 0);

    // Marks the message that took over from the replaced one as replied.
    MarkMailReplied(int(replacing));
    EXPECT_EQ(env.scalar(QStringLiteral("select Replyed from Mail where ID=?"), {replacing}).toInt(), 1);
}
