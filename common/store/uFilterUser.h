#pragma once
// Message rules. A rule (one MessageRule row) becomes one SQL statement that performs its action
// on every message of one folder meeting all of its conditions: the engine does the matching.
// The rule list runs the active rules one after another, so each sees the effect of the last.
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

class TMailFilter {
public:
    enum : int { ActionMove = 0, ActionCopy = 1, ActionDelete = 2, ActionColor = 3 };

    TMailFilter();

    // Conditions: ";"-separated alternatives ("*" is any run of characters), Body one per line.
    QString CC;
    QString To;
    QString Subject;
    QString Body;
    QString From;
    int ExecuteOrder = 0;
    QString RuleName;
    int Action = ActionMove;
    int Folder = 0;
    bool SenderUnknown = false;
    bool SenderKnown = false;
    int Color = 0;
    int ID = 0;
    // The conditions test columns that hold upper-cased text already (the search's copies): the
    // values are compared without upper(), the text's packed copy through copy_text().
    bool ColumnsUpperCased = false;
    // Put before every column name of the conditions (a table alias and its dot); none by default.
    QString ColumnQualifier;
    // The conditions read the search's upper-cased copies of a Mail row's texts (kept with the row
    // by the store's triggers) through the row's ID, never upper-casing the row's own columns again
    // nor reading the text behind its message source. The statement's table is Mail.
    bool ReadsCopies = false;

    // The description's lines, made on first use.
    QStringList& GetDescription();

    // Copies the query's current row into the fields; nothing happens without a query or a
    // current row. A NULL or missing ID, ExecuteOrder, Action, Folder or sender flag raises
    // StoreError; Color may be NULL or absent (then 0).
    void LoadFromQuery(const QSqlQuery* query);
    // Loads the rule with that ID. False when no rule has it (or there is no store); such an
    // object then builds no statement, so running it changes nothing.
    bool LoadById(int ruleId);

    // The whole statement for the folder; empty when the rule has no condition, names no rule or
    // has an action outside 0 to 3.
    QString BuildStatement(int folderId) const;
    QString BuildWhereForFolder(int folderId) const;
    // The conjunction of the conditions without folder restriction (the search extends it). With
    // `bound`, each value is a "?" placeholder and its text is appended to `bound` in order.
    QString BuildWhere(QVariantList* bound = nullptr) const;
    QString ActionPrefix() const;
    static QString StripTrailingAnd(const QString& text);
    // One condition from one condition text: each non-empty value becomes an alternative
    // "Upper(column) like '<VALUE>'" ("column like" for a column upper-cased already), the
    // alternatives joined by the joiner.
    static QString LikeCondition(const QString& value, const QString& delimiter, const QString& column,
                                 const QString& joiner, bool wildcards, QVariantList* bound = nullptr,
                                 bool columnUpperCased = false);
    // The patterns a condition text gives ("%VALUE%" for wildcard conditions), in order.
    static QStringList LikePatterns(const QString& value, const QString& delimiter, bool wildcards);
    // The piece of a "%piece%" pattern without other wildcards, NULs left out: on upper-cased text
    // a byte search for it finds exactly what the pattern's LIKE finds. None for any other pattern.
    static std::optional<QString> PlainPiece(const QString& pattern);
    QString BodyCondition(QVariantList* bound = nullptr) const;
    QString CCCondition(QVariantList* bound = nullptr) const;
    QString FromCondition(QVariantList* bound = nullptr) const;
    QString SubjectCondition(QVariantList* bound = nullptr) const;
    QString ToCondition(QVariantList* bound = nullptr) const;
    // What a condition on the column tests: the column (after the qualifier), or its upper-cased
    // copy when the conditions read copies.
    QString ConditionColumn(const QString& column) const;

    // Runs the rule's statement on the folder (on this thread's store connection, so inside a
    // store transaction it takes part in it). Engine errors raise StoreError.
    void Apply(int folderId) const;
    void Apply(const QSqlDatabase& db, int folderId) const;

private:
    std::optional<QStringList> m_description;
    bool m_namesNoRule = false;
};

// The active rules in execution order; owns its rules.
class TMailFilterList {
public:
    int Count() const { return int(m_items.size()); }
    TMailFilter* Items(int index) const { return m_items.at(size_t(index)).get(); }
    TMailFilter* FindById(int ruleId) const;
    // Adds the rule of the query's current row unless one with its ID is listed.
    void AddFromQuery(const QSqlQuery& query);
    // Adds every active rule by ExecuteOrder, equal orders by ID; listed IDs are skipped.
    void LoadActiveRules();
    // Applies every listed rule in list order; stops at the first rule that raises.
    void ApplyAll(int folderId) const;
    // The same on the given connection. The statements are prepared once per folder and kept
    // (reset, so they hold no lock) while the list lives: the tray runs the same rules on the
    // staging folder after every message it receives. Where the store keeps the search's copies,
    // the conditions read them (the same messages match).
    void ApplyAll(const QSqlDatabase& db, int folderId) const;

private:
    std::vector<std::unique_ptr<TMailFilter>> m_items;
    struct Prepared {
        QString connection;
        int folderId = 0;
        struct Rule {
            // Whether any message of the folder meets the rule's conditions: a read costs the
            // engine far less than a change that finds nothing to change.
            QSqlQuery check;
            QSqlQuery action;
        };
        std::vector<std::optional<Rule>> statements;  // none for a rule that builds nothing
    };
    mutable Prepared m_prepared;
};

// Runs the rules on the folder one after another in one transaction on this thread's connection
// (the rule manager's run): the attachment rows of the messages a delete rule removes for good go
// with them, unless a copy still shares them. A failing rule stops the run and raises StoreError;
// what the rules before it did stays. False when there is no store.
bool ApplyRulesInOneTransaction(const std::vector<const TMailFilter*>& rules, int folderId);
