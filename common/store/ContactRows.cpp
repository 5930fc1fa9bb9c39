#include "store/ContactRows.h"

#include "StrMan.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace ContactRows {

std::optional<QList<TContactRow>> FindContacts(const TContactFilter& filter) {
    const std::pair<const QString*, const char*> typedTexts[] = {
        {&filter.EMail, "EMail"}, {&filter.FirstName, "FirstName"}, {&filter.LastName, "LastName"}};
    QString where;
    QVariantList values;
    for (const auto& [text, column] : typedTexts) {
        if (text->trimmed().isEmpty())
            continue;
        QString typed = *text;
        StringManager.UpperCaseText(typed);
        const QString c = QString::fromLatin1(column);
        where += (where.isEmpty() ? QStringLiteral(" where (") : QStringLiteral(" and (")) + QStringLiteral("upper(") + c +
                 QStringLiteral(") like ? || '%' or ") + c + QStringLiteral(" is null)");
        values.append(typed);
    }
    std::optional<QSqlQuery> q =
        OpenSql(QStringLiteral("select FirstName, LastName, EMail from Contacts") + where + QStringLiteral(" order by RecordID"),
                values);
    if (!q)
        return std::nullopt;
    QList<TContactRow> rows;
    while (q->next())
        rows.append({q->value(0).toString(), q->value(1).toString(), q->value(2).toString()});
    return rows;
}

}  // namespace ContactRows
