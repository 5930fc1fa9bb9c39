#include "uSearchSql.h"

#include "core/Clock.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "MailSchema.h"
#include "MailTextIndex.h"
#include "uDataUtilities.h"
#include "uFilterUser.h"


namespace {

const QString SearchSelect = QStringLiteral(
    "select ma.ID, ma.\"From\", ma.Subject, ma.ReceiveDate, ma.CreateDate, ma.DeleteDate, ma.HasHTML, "
    "ma.Attachements, ma.ReadDate, ma.ReturnReceipt, ma.Priority, ma.ID_Folder, ma.Color, fo.NAME FolderName "
    "from Mail ma, Folder fo where ma.ID_Folder=fo.ID ");
// The same on a store with the search's copies: the columns that lie behind a message's source in
// its Mail row come from the header copy.
const QString CopySelect = QStringLiteral(
    "select ma.ID, ma.\"From\", ma.Subject, ma.ReceiveDate, ma.CreateDate, ma.DeleteDate, h.HasHTML, "
    "ma.Attachements, ma.ReadDate, h.ReturnReceipt, ma.Priority, h.ID_Folder, h.Color, fo.NAME FolderName "
    "from Mail ma, MailSearchHeader h, Folder fo where h.ID=ma.ID and h.ID_Folder=fo.ID ");

// A list of IDs as the JSON array json_each() reads.
QString JsonIds(const std::vector<qint64>& ids) {
    QString json = QStringLiteral("[");
    json.reserve(qsizetype(ids.size()) * 8 + 2);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            json += u',';
        json += QString::number(ids[i]);
    }
    return json + u']';
}

// The conditions tested on the search's upper-cased copies: the header columns on the header copy
// joined to each message, the text in a table of its own, read only for the messages the text
// signatures let through.
void AddCopyConditions(const QSqlDatabase& db, TMailFilter& filter, TSearchStatement& statement) {
    filter.ColumnsUpperCased = true;
    filter.ColumnQualifier = QStringLiteral("h.");
    QVariantList headerValues;
    QString header;
    for (const QString& condition : {filter.CCCondition(&headerValues), filter.FromCondition(&headerValues),
                                     filter.SubjectCondition(&headerValues), filter.ToCondition(&headerValues)})
        if (!condition.isEmpty())
            header += condition + QStringLiteral(" and ");
    if (!header.isEmpty()) {
        statement.sql += QStringLiteral(" and ") + TMailFilter::StripTrailingAnd(header);
        statement.values += headerValues;
    }
    filter.ColumnQualifier.clear();
    QVariantList bodyValues;
    const QString body = filter.BodyCondition(&bodyValues);
    if (body.isEmpty())
        return;
    statement.sql += QStringLiteral(" and ma.ID in (select ID from MailSearchBody where ");
    const std::optional<std::vector<qint64>> candidates =
        MailTextIndex::Candidates(db, TMailFilter::LikePatterns(filter.Body, QStringLiteral("\n"), true));
    if (candidates) {
        statement.sql += QStringLiteral("ID in (select value from json_each(?)) and ");
        statement.values.append(JsonIds(*candidates));
    }
    statement.sql += body + u')';
    statement.values += bodyValues;
}

}  // namespace

TSearchStatement BuildSearchStatement(const TSearchCriteria& criteria, const std::optional<QSqlDatabase>& db) {
    const bool copies = db && MailSchema::HasSearchText(*db);
    TSearchStatement statement{copies ? CopySelect : SearchSelect, {}};
    if (criteria.FolderId) {
        statement.sql += QStringLiteral(" and fo.ID=? ");
        statement.values.append(*criteria.FolderId);
    }
    TMailFilter filter;
    filter.Subject = criteria.Subject;
    filter.To = criteria.To;
    filter.CC = criteria.CC;
    filter.From = criteria.From;
    filter.Body = criteria.Body;
    if (copies) {
        AddCopyConditions(*db, filter, statement);
        return statement;
    }
    const QString where = filter.BuildWhere(&statement.values);
    if (!where.isEmpty())
        statement.sql += QStringLiteral(" and ") + where;
    return statement;
}
