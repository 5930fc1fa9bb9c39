/*
 * Reads and writes the Themes table. The list and the single-row read map columns by position
 * through RowOf, and StoreThemeRow updates or inserts inside one transaction. The moods are read
 * with a distinct select.
 */
#include "store/ThemeRows.h"

#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace {

// Columns are taken by position, in the order the selects list them. Image is column 5, and it is
// read only when it was selected.
TThemeRow RowOf(const QSqlQuery& q, bool withImage) {
    TThemeRow row;
    row.ID = q.value(0).toInt();
    row.Mood = q.value(1).toString();
    row.Name = q.value(2).toString();
    row.Info = q.value(3).toString();
    row.CSS = q.value(4).toString();
    if (withImage)
        row.Image = q.value(5).toByteArray();
    return row;
}

}  // namespace

std::vector<TThemeRow> LoadThemeRows(bool withImages) {
    std::vector<TThemeRow> rows;
    const QString columns = withImages ? QStringLiteral("ID, Mood, Name, Info, CSS, Image") : QStringLiteral("ID, Mood, Name, Info, CSS");
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select %1 from Themes order by Mood, ID").arg(columns));
    // Without a store there is no query, and the list stays empty.
    while (q && q->next())
        rows.push_back(RowOf(*q, withImages));
    return rows;
}

std::optional<TThemeRow> LoadThemeRow(int themeId) {
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select ID, Mood, Name, Info, CSS, Image from Themes where ID=?"), {themeId});
    if (!q || !q->next())
        return std::nullopt;
    return RowOf(*q, true);
}

qint32 StoreThemeRow(const TThemeRow& theme, const std::optional<QByteArray>& picture) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return 0;
    MailStore::Transaction transaction(*db);
    // ID 0 goes straight to the insert.
    if (theme.ID != 0) {
        QSqlQuery update = MailStore::run(*db, QStringLiteral("update Themes set Mood=?, Name=?, Info=?, CSS=? where ID=?"),
                                          {theme.Mood, theme.Name, theme.Info, theme.CSS, theme.ID});
        // When no row changed, the row is gone, and the theme is inserted below as a new one.
        if (update.numRowsAffected() > 0) {
            // Without a picture, the stored Image is left as it is.
            if (picture)
                MailStore::run(*db, QStringLiteral("update Themes set Image=? where ID=?"), {*picture, theme.ID});
            transaction.commit();
            return theme.ID;
        }
    }
    QSqlQuery insert = MailStore::run(
        *db, QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?, ?, ?, ?, ?)"),
        {theme.Mood, theme.Name, theme.Info, theme.CSS, picture ? QVariant(*picture) : QVariant(QByteArray())});
    const qint32 id = insert.lastInsertId().toInt();
    transaction.commit();
    return id;
}

// Deleting an ID that does not exist changes nothing.
void DeleteThemeRow(qint32 themeId) { ExecSql(QStringLiteral("delete from Themes where ID=?"), {themeId}); }

QStringList LoadThemeMoods() {
    QStringList moods;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select distinct Mood from Themes order by Mood"));
    // A NULL Mood reads as an empty text here.
    while (q && q->next())
        moods.append(q->value(0).toString());
    return moods;
}
