#pragma once
// The search's statement and the store commands of its result list. Criteria work like a rule's
// conditions (the same condition builder), every value is bound, and the result rows carry only
// the columns the list shows, never the message sources.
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

TSearchStatement BuildSearchStatement(const TSearchCriteria& criteria);

// Sets ReadDate to now (read) or NULL (unread) for every listed message that still exists, in one
// transaction; returns the IDs of the rows written (none without a store).
QList<qint32> SetMailsRead(const QList<qint32>& ids, bool read);
