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

// With `textSignatures` (the store keeps the signatures of the message texts) a body condition
// whose every line holds three characters in a row without wildcards first narrows the rows by
// the signatures; the condition itself is still tested on each of them, so the result is the same.
TSearchStatement BuildSearchStatement(const TSearchCriteria& criteria, bool textSignatures = false);

// Sets ReadDate to now (read) or NULL (unread) for every listed message that still exists, in one
// transaction; returns the IDs of the rows written (none without a store).
QList<qint32> SetMailsRead(const QList<qint32>& ids, bool read);
