#pragma once
// The search's statement and the store commands of its result list. Criteria work like a rule's
// conditions (the same condition builder), every value is bound, and the result rows carry only
// the columns the list shows, never the message sources.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

struct TSearchCriteria {
    QString Subject;
    QString From;
    QString To;
    QString CC;
    QString Body;  // one condition per line
    std::optional<int> FolderId;  // none: every folder
};

struct TSearchStatement {
    QString sql;
    QVariantList values;
    // The same columns for the messages of a JSON array of IDs (its one parameter): the list reads
    // the IDs with `sql` and each row's values as it is shown.
    QString rowsSql;
};

// Without a connection the conditions are tested on the Mail rows themselves. With the store's
// connection, on a store that keeps the search's upper-cased copies of the texts, they are tested
// on those copies, and a body condition is answered now, on that connection, from the words of the
// full blocks (for a line without spaces, signs or wildcards) and the text signatures (for a line
// with three characters in a row without wildcards), testing the condition on each message they
// let through; the statement then names the messages found. The result is the same.
TSearchStatement BuildSearchStatement(const TSearchCriteria& criteria,
                                      const std::optional<QSqlDatabase>& db = std::nullopt);

