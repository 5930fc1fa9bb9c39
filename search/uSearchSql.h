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
};

// Without a connection the conditions are tested on the Mail rows themselves. With the store's
// connection, on a store that keeps the search's upper-cased copies of the texts, they are tested
// on those copies, and a body condition whose every line holds three characters in a row without
// wildcards is first narrowed by the text signatures (read now, on that connection); the
// condition is still tested on each message let through, so the result is the same.
TSearchStatement BuildSearchStatement(const TSearchCriteria& criteria,
                                      const std::optional<QSqlDatabase>& db = std::nullopt);

