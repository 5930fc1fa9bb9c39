/*
 * Lists the resource scripts that build the mail store and bring it up to Version, and creates or
 * upgrades the store with them. When the store was not newly created, the full blocks of text
 * signatures are sealed in one transaction. The remaining functions report which optional tables
 * the store holds, so callers can choose how to search.
 */
#include "store/MailSchema.h"

#include "store/EngineStatement.h"
#include "store/MailTextIndex.h"
#include "store/MailStore.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace MailSchema {

QStringList Scripts() {
    QStringList scripts{QStringLiteral(":/nuvix/store/schema.sql")};
    // Version 1 is the base schema, and each later version adds one upgrade script. For example,
    // Version 3 gives schema.sql, upgrade-2.sql and upgrade-3.sql, in that order.
    for (int version = 2; version <= Version; ++version)
        scripts << QStringLiteral(":/nuvix/store/upgrade-%1.sql").arg(version);
    return scripts;
}

bool CreateOrUpgrade(const QString& storeDir) {
    const bool created = MailStore::createOrUpgrade(storeDir, Scripts());
    if (!created) {
        // An upgraded store's signatures are all in rows of their own: turn the full blocks now,
        // not in the first store step that fills a block.
        QSqlDatabase db = MailStore::connection(storeDir);
        MailStore::Transaction transaction(db);
        MailTextIndex::SealFullBlocks(db);
        transaction.commit();
    }
    return created;
}

namespace {
bool HasTable(const QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    // True only when the query runs and finds a table of exactly that name; a query that fails
    // reads as no table.
    q.prepare(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}
}  // namespace

bool HasTextSignatures(const QSqlDatabase& db) { return HasTable(db, QStringLiteral("MailTextSig")); }

bool HasSearchText(const QSqlDatabase& db) { return SearchTablesOf(db).copies; }

SearchTables SearchTablesOf(const QSqlDatabase& db) {
    // One query returns whichever of the eight search tables exist. Each name is copied out of the
    // engine's text while its row is current.
    EngineStatement tables(db, "select name from sqlite_master where type = 'table' and name in ('MailSearchBody', "
                               "'MailSearchHeader', 'MailTextSlice', 'ContactSearchAddress', 'MailTextWords', "
                               "'MailTextWordIds', 'MailSubjectWords', 'MailSubjectWordIds')");
    QSet<QByteArray> kept;
    while (tables.step()) {
        const std::string_view name = tables.text(0);
        kept.insert(QByteArray(name.data(), qsizetype(name.size())));
    }
    // Each flag needs every table of its group, so a store with only part of a group counts as
    // lacking it.
    const auto has = [&](std::initializer_list<const char*> names) {
        return std::all_of(names.begin(), names.end(), [&](const char* name) { return kept.contains(name); });
    };
    SearchTables found;
    found.copies = has({"MailSearchBody", "MailSearchHeader", "MailTextSlice", "ContactSearchAddress"});
    found.textWords = has({"MailTextWords", "MailTextWordIds"});
    found.subjectWords = has({"MailSubjectWords", "MailSubjectWordIds"});
    return found;
}

}  // namespace MailSchema
