/*
 * Each test gets a fresh temporary store from TempRoot, and helpers write rows into it directly in
 * SQL through exec. The tests use each helper's result as the new row's ID and read single values
 * back through scalar. TRule describes one MessageRule row with defaults, so a test names only the
 * fields it cares about with designated initialisers. Writing rows directly lets tests set up
 * Active and ExecuteOrder values, such as NULL or gaps like 0, 5, 9, that the rule manager would
 * not write itself.
 */
#pragma once
// A temporary store with message rules and a few messages for the rule manager's tests.
#include "QtPrinters.h"
#include "TempRoot.h"
#include "store/MailStore.h"

#include <QSqlQuery>

#include <QVariant>
#include <gtest/gtest.h>

struct TRule {
    QString name = QStringLiteral("rule");
    int active = 1;
    // Held as a QVariant so a test can store NULL as the execute order; the frame lists such a
    // rule before every numbered one.
    QVariant order = 0;
    QString subject = {};
    // The action indexes the editor's choices: 0 move, 1 copy, 2 delete, 3 colour.
    int action = 0;  // move
    int folder = 2;  // the inbox of a fresh store
    QString description = {};
    int color = 0;
    QString from = {};
    QString to = {};
    QString cc = {};
    QString body = {};
    // known and unknown go to SenderKnown and SenderUnknown as 0 or 1.
    int known = 0;
    int unknown = 0;
};

// Folder IDs of a fresh store.
inline constexpr int InboxId = 2;
inline constexpr int DeletedId = 5;

struct RulesFixture : ::testing::Test {
    TempRoot env;

    int AddRule(const TRule& r) const {
        // From and To are quoted because they are SQL keywords. The value list follows the column
        // list one for one.
        return int(env.exec(QStringLiteral("insert into MessageRule (RuleName, Active, ExecuteOrder, Subject, Action, Folder, "
                                           "Description, Color, \"From\", \"To\", CC, Body, SenderKnown, SenderUnknown) "
                                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {r.name, r.active, r.order, r.subject, r.action, r.folder, r.description, r.color, r.from,
                             r.to, r.cc, r.body, r.known, r.unknown}));
    }
    int AddFolder(const QString& name, int type = 9) const {
        return int(env.exec(QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, ?, ?)"), {name, type}));
    }
    // Without a given UID the mail gets "{subject}", e.g. "{invoice 7}". Two mails with the same
    // subject therefore share a UID unless one is passed.
    int AddMail(const QString& subject, int folder, const QString& uid = {}) const {
        return int(env.exec(QStringLiteral("insert into Mail (UID, Subject, ID_Folder, FilterMsg) values (?, ?, ?, '')"),
                            {uid.isEmpty() ? QStringLiteral("{%1}").arg(subject) : uid, subject, folder}));
    }
    QVariant MailColumn(int mailId, const char* column) const {
        return env.scalar(QStringLiteral("select %1 from Mail where ID=?").arg(QLatin1String(column)), {mailId});
    }
    QVariant RuleColumn(int ruleId, const char* column) const {
        // Unlike MailColumn, the column is quoted here, so RuleColumn also accepts From and To.
        // The name is pasted into the SQL text, so only fixed names belong here.
        return env.scalar(QStringLiteral("select \"%1\" from MessageRule where ID=?").arg(QLatin1String(column)), {ruleId});
    }
    // "ID:ExecuteOrder:Active" of every rule, by ID.
    QStringList RuleStates() const {
        QStringList states;
        // Sorted by ID, so the result does not depend on execute order; each entry looks like
        // "3:0:1".
        QSqlQuery q = MailStore::run(env.db(), QStringLiteral("select ID, ExecuteOrder, Active from MessageRule order by ID"));
        while (q.next())
            states << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return states;
    }
    // A NULL result counts as 0.
    int Count(const QString& sql, const QVariantList& values = {}) const { return env.scalar(sql, values).toInt(); }
};
