// Storing must not slow down as the store grows: no statement of the storing path reads all of
// Mail (or of UID or Attachements); each goes through an index.
#include "QtPrinters.h"
#include "TempRoot.h"
#include "store/MailStore.h"
#include "store/uFilterUser.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Runs EXPLAIN QUERY PLAN on the statement with 1 bound to each of its placeholders, and joins the
// detail text of each plan row (column 3), one per line.
QString plan(const TempRoot& env, const QString& sql, int binds) {
    QSqlQuery q = MailStore::prepare(env.db(), "explain query plan " + sql);
    for (int i = 0; i < binds; ++i)
        q.addBindValue(1);
    MailStore::exec(q);
    QString text;
    while (q.next())
        text += q.value(3).toString() + "\n";
    return text;
}
}  // namespace

TEST(StorePlans, StoringPathUsesIndexes) {
    TempRoot env;
    TMailFilter rule;
    rule.Body = "a\nb";
    rule.CC = "c";
    rule.From = "f";
    rule.Subject = "s";
    rule.To = "t";
    rule.Folder = 9;
    std::vector<std::pair<QString, int>> statements;
    // Each action builds its own statement for the staging folder -1, and each one is checked.
    for (int action : {0, 1, 2, 3}) {
        rule.Action = action;
        statements.push_back({rule.BuildStatement(-1), 0});
    }
    // The sender-known and sender-unknown conditions change the statement, so each of them gets a
    // plan too.
    rule.SenderKnown = true;
    statements.push_back({rule.BuildStatement(-1), 0});
    rule.SenderKnown = false;
    rule.SenderUnknown = true;
    statements.push_back({rule.BuildStatement(-1), 0});
    // Hand-written statements of the storing path, each with its number of placeholders.
    statements.push_back({"update mail set ID_FOLDER=? where ID_FOLDER=?", 2});
    statements.push_back({"delete from Attachements where UID=? and not exists (select 1 from Mail where UID=?)", 2});
    statements.push_back({"update mail set ID_FOLDER=? where ID=?", 2});
    statements.push_back({"select 1 from UID where UserName=? and UIDL=? limit 1", 2});
    statements.push_back({"select UIDL from UID where UserName=?", 1});
    statements.push_back({"select ID, Mail, UID from mail where ID_FOLDER=? order by ID", 1});
    statements.push_back({"select FileName, Data from Attachements where UID=? order by ID", 1});
    // SQLite describes a read of a whole table as "SCAN <table>", while a read through an index
    // shows up as "SEARCH".
    const QRegularExpression fullScan("SCAN (Mail|UID|Attachements)\\b", QRegularExpression::CaseInsensitiveOption);
    for (const auto& [sql, binds] : statements) {
        const QString p = plan(env, sql, binds);
        EXPECT_FALSE(fullScan.match(p).hasMatch()) << sql.toStdString() << "\n" << p.toStdString();
    }
}

TEST(StorePlans, UnreadCountReadsOnlyTheUnreadIndex) {
    TempRoot env;
    // Counting the unread mail must be answered by the Mail_Unread index alone, not by reading
    // Mail.
    const QString p = plan(env, "select count(*) n from mail where ReadDate is NULL", 0);
    EXPECT_TRUE(p.contains("Mail_Unread")) << p.toStdString();
}
