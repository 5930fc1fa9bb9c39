#include "store/MailSchema.h"

#include "store/MailTextIndex.h"
#include "store/MailStore.h"

#include <QSqlQuery>

namespace MailSchema {

QStringList Scripts() {
    QStringList scripts{QStringLiteral(":/nuvix/store/schema.sql")};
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
    q.prepare(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}
}  // namespace

bool HasTextSignatures(const QSqlDatabase& db) { return HasTable(db, QStringLiteral("MailTextSig")); }

bool HasSearchText(const QSqlDatabase& db) {
    return HasTable(db, QStringLiteral("MailSearchBody")) && HasTable(db, QStringLiteral("MailSearchHeader")) &&
           HasTable(db, QStringLiteral("MailTextSlice")) && HasTable(db, QStringLiteral("ContactSearchAddress"));
}

bool HasTextWords(const QSqlDatabase& db) {
    return HasTable(db, QStringLiteral("MailTextWords")) && HasTable(db, QStringLiteral("MailTextWordIds"));
}

}  // namespace MailSchema
