/*
 * Fills a store for the storing benchmark with folders, contacts and ten active message rules,
 * then enlarges its Mail table by copying rows. AddBenchRules must run before any rule is stored
 * against a folder, since each rule looks up its folder's ID by name when it is inserted.
 * GrowStore works inside one transaction, then seals the text index's full blocks and checkpoints
 * the log, so a later timed run starts from a settled file.
 */
#include "BenchRules.h"

#include "store/MailTextIndex.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <algorithm>

namespace {

void exec(const QString& sql, const QVariantList& values = {}) { ExecSql(sql, values); }

void addFolder(const QString& name) {
    exec(QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, ?, 9)"), {name});
}

// Gives -1 when the query cannot be opened or no folder has this name.
int folderId(const QString& name) {
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select ID from Folder where NAME=?"), {name});
    return q && q->next() ? q->value(0).toInt() : -1;
}

// Every rule is stored active with SenderUnknown 0; an empty folder name stores 0 as its folder,
// any other name the ID folderId finds.
void addRule(int order, int action, const QString& folder, int color, const QString& subject, const QString& from,
             const QString& cc, const QString& to, const QString& body, bool known = false) {
    exec(QStringLiteral("insert into MessageRule (RuleName, Active, ExecuteOrder, Subject, \"To\", \"From\", CC, Body, "
                        "Action, Folder, SenderKnown, SenderUnknown, Color) values (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
         {QStringLiteral("rule %1").arg(order), order, subject, to, from, cc, body, action,
          folder.isEmpty() ? 0 : folderId(folder), known ? 1 : 0, color});
}

}  // namespace

void AddBenchRules() {
    for (const char* name : {"Rare", "News", "Boss", "Team", "Rare copies"})
        addFolder(QString::fromLatin1(name));
    // Contacts 1 to 200 with addresses contact0 to contact199, for the sender tests.
    for (int i = 0; i < 200; ++i)
        exec(QStringLiteral("insert into Contacts (RecordID, FirstName, EMail) values (?, 'Contact', ?)"),
             {i + 1, QStringLiteral("contact%1@example.net").arg(i)});
    // One contact with the address rule 4 names first, and one with no address at all.
    exec(QStringLiteral("insert into Contacts (RecordID, FirstName, EMail) values (1000, 'Bernd', "
                        "'bernd.smith@web.example'), (1001, 'No address', NULL)"));
    addRule(1, 0, "Rare", 0, "*zephyrine*", "", "", "", "");
    addRule(2, 3, "", 255, "", "", "", "", "invoice");
    addRule(3, 0, "News", 0, "", "news.example", "", "", "");
    addRule(4, 3, "", 65280, "", "bernd.smith@web.example;yusuf*", "", "", "");
    // The only rule with SenderKnown set.
    addRule(5, 3, "", 16711680, "", "", "", "", "", true);
    addRule(6, 0, "Boss", 0, "", "", "boss@", "", "");
    addRule(7, 1, "Team", 0, "", "", "", "team@;staff@", "");
    addRule(8, 2, "", 0, "*unsubscribe now*;*newsletter special*", "", "", "", "");
    addRule(9, 1, "Rare copies", 0, "", "", "", "", "zephyrine\r\nurgent reply needed");
    addRule(10, 3, "", 12345, "*Rechnung*;*Angebot*", "", "", "", "");
}

void GrowStore(int rows) {
    QSqlDatabase db = MailDatabase().value();
    MailStore::Transaction t(db);
    // Each pass copies min(have, rows - have) rows, so the table doubles until the last pass tops
    // it up. For 2,000 rows and a target of 100,000: 4,000, 8,000, …, 64,000, then 36,000 more.
    for (;;) {
        QSqlQuery n = MailStore::run(db, QStringLiteral("select count(*) from Mail"));
        n.next();
        const qint64 have = n.value(0).toLongLong();
        if (have >= rows)
            break;
        const qint64 take = std::min<qint64>(have, rows - have);
        // New UIDs; a temporary map keeps each copy's attachment rows with it.
        MailStore::run(db, QStringLiteral("create temp table if not exists grow (oldId INTEGER, new TEXT)"));
        // The temporary table outlives each pass, so it is emptied before it is refilled.
        MailStore::run(db, QStringLiteral("delete from grow"));
        // The lowest IDs are copied, which after the first pass include earlier copies.
        MailStore::run(db, QStringLiteral("insert into grow select ID, '{' || upper(hex(randomblob(16))) || '}' "
                                          "from Mail order by ID limit ?"), {take});
        // Copies get ReadDate 1 and their new UID; every other column comes from the source row.
        MailStore::run(db, QStringLiteral(
            "insert into Mail (UID, Subject, Sender, \"From\", FromName, FromAddress, MailTo, Date, Attachements, "
            "Recipients, CC, BCC, Priority, ReadDate, ReceiveDate, Mail, ID_Folder, HasHTML, ReturnReceipt, FilterMsg) "
            "select g.new, Subject, Sender, \"From\", FromName, FromAddress, MailTo, Date, Attachements, Recipients, "
            "CC, BCC, Priority, 1, ReceiveDate, Mail, ID_Folder, HasHTML, ReturnReceipt, FilterMsg "
            "from grow g join Mail m on m.ID = g.oldId"));
        // Attachment rows are matched through the source's old UID and stored under the new one.
        MailStore::run(db, QStringLiteral("insert into Attachements (UID, FileName, Size, Data) "
                                          "select g.new, FileName, Size, x'00' from grow g join Mail m on m.ID = g.oldId "
                                          "join Attachements a on a.UID = m.UID"));
    }
    // The full blocks turned, as storing them one by one would have left them: else the first
    // timed message to fill a block would turn every block of the copies at once.
    MailTextIndex::SealFullBlocks(db);
    t.commit();
    // Fold the grown rows into the database file now, so the timed run pays no checkpoint of them.
    MailStore::run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
