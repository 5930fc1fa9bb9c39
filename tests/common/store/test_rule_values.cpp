// Rule values that look like SQL: the rule's text goes into its statement as quoted literals (the
// search extends that text), so each hostile value must match exactly what the condition says and
// never run a statement of its own. Each case runs a real rule row on the real store.
#include "QtPrinters.h"
#include "TempRoot.h"
#include "uDataUtilities.h"
#include "store/uFilterUser.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QString kLong = QString(9990, QLatin1Char('x')) + QStringLiteral("0123456789");  // 10,000 characters

// Staged messages: the subject, the recipients and the plain text all hold the same string.
const QStringList kStaged = {
    "'", "''", "'--", "it's here", "'); delete from Mail; --", "' or '1'='1", "back\\slash", "50% off", "50 percent off",
    "a_b", "axb", "star*", "starlet", "a b", "line break", "plain", "Grüße", kLong,
};

struct ValueCase {
    const char* label;
    const char* field;  // the MessageRule column
    QString value;
    QStringList matches;  // the staged subjects the rule colours
};

std::vector<ValueCase> cases() {
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    return {
        {"lone quote", "Subject", "'", {"'"}},
        {"two quotes", "Subject", "''", {"''"}},
        {"quote and comment", "Subject", "'--", {"'--"}},
        // ";" separates alternatives: "')", "delete from Mail" and "--", none of them a whole subject.
        {"statement", "Subject", "'); delete from Mail; --", {}},
        {"always true", "Subject", "' or '1'='1", {"' or '1'='1"}},
        {"backslash", "Subject", "BACK\\SLASH", {"back\\slash"}},
        // "%" and "_" keep their meaning in a pattern; "*" is any run of characters.
        {"percent", "Subject", "50% off", {"50% off", "50 percent off"}},
        {"underscore", "Subject", "a_b", {"a_b", "axb", "a b"}},
        {"star", "Subject", "star*", {"star*", "starlet"}},
        // Control characters count as blanks between the words of a value.
        {"NUL", "Subject", nul, {"a b"}},
        {"CR LF", "Subject", "line\r\nbreak", {"line break"}},
        {"10,000 characters", "Subject", kLong, {kLong}},
        {"umlauts ignore case", "Subject", QString::fromUtf8("gRÜßE"), {QString::fromUtf8("Grüße")}},
        // Contains-conditions: the value anywhere in the column.
        {"quote in To", "To", "'", {"'", "''", "'--", "it's here", "'); delete from Mail; --", "' or '1'='1"}},
        {"statement in From", "From", "'); delete from Mail; --", {"'--", "'); delete from Mail; --"}},
        {"two body lines", "Body", "delete from\r\nslash", {"'); delete from Mail; --", "back\\slash"}},
        {"backslash in CC", "CC", "\\", {"back\\slash"}},
    };
}

class RuleValues : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& s : kStaged)
            env.exec("insert into Mail (UID, Subject, Recipients, CC, FromAddress, FilterMsg, ID_Folder, Color) "
                     "values ('{U}', ?, ?, ?, ?, ?, -1, 0)",
                     {s, s, s, s, s});
        // The same subjects outside the staging folder: no rule may touch them.
        env.exec("insert into Mail (UID, Subject, Recipients, CC, FromAddress, FilterMsg, ID_Folder, Color) "
                 "select UID, Subject, Recipients, CC, FromAddress, FilterMsg, ?, 0 from Mail where ID_Folder=-1",
                 {GetInboxFolderId()});
    }
    int Count(const QString& table) const { return env.scalar("select count(*) from " + table).toInt(); }
    QStringList Coloured() const {
        QStringList out;
        QSqlQuery q(env.db());
        q.exec("select Subject from Mail where Color=255 and ID_Folder=-1 order by ID");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    TempRoot env;
};

TEST_F(RuleValues, EachValueMatchesWhatItsConditionSaysAndRunsNothingElse) {
    const int mails = Count("Mail"), folders = Count("Folder");
    for (const ValueCase& c : cases()) {
        SCOPED_TRACE(c.label);
        env.exec("update Mail set Color=0");
        env.exec("delete from MessageRule");
        env.exec(QStringLiteral("insert into MessageRule (RuleName, Active, ExecuteOrder, \"%1\", Body, Action, Folder, "
                                "Color) values ('hostile', 1, 1, ?, ?, 3, 0, 255)")
                     .arg(QLatin1String(c.field)),
                 {c.value, QLatin1String(c.field) == QLatin1String("Body") ? c.value : QString()});
        TMailFilterList list;
        list.LoadActiveRules();
        ASSERT_EQ(list.Count(), 1);
        ASSERT_NO_THROW(list.ApplyAll(StagingFolderId));
        EXPECT_EQ(Coloured(), c.matches);
        EXPECT_EQ(env.scalar("select count(*) from Mail where Color<>0 and ID_Folder<>-1").toInt(), 0);
        EXPECT_EQ(Count("Mail"), mails);
        EXPECT_EQ(Count("Folder"), folders);
    }
}

TEST_F(RuleValues, ADeleteRuleWithAnAlwaysTrueValueDeletesOnlyItsMatch) {
    const int mails = Count("Mail");
    const qint64 id = env.exec("insert into MessageRule (RuleName, Active, ExecuteOrder, Subject, Body, Action, Folder) "
                               "values ('hostile', 1, 1, ?, '', 2, 0)",
                               {"x' or 1=1 or 'x'='"});
    TMailFilter rule;
    ASSERT_TRUE(rule.LoadById(int(id)));
    ASSERT_NO_THROW(rule.Apply(StagingFolderId));
    EXPECT_EQ(Count("Mail"), mails);  // no subject is exactly that text

    env.exec("update MessageRule set Subject=? where ID=?", {"' or '1'='1", id});
    ASSERT_TRUE(rule.LoadById(int(id)));
    rule.Apply(StagingFolderId);
    EXPECT_EQ(Count("Mail"), mails - 1);
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject=?", {"' or '1'='1"}).toInt(), 1);  // the inbox copy
}

}  // namespace
