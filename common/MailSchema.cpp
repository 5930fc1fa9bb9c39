/*
 * Hands MailStore the store's SQL scripts in order, the base schema and then upgrades 2 to Version
 * (Version 3: schema, upgrade-2, upgrade-3), and tells from sqlite_master whether the MailTextSig
 * table exists.
 */
#include "MailSchema.h"

#include "store/MailStore.h"

#include <QSqlQuery>

namespace MailSchema {

QStringList Scripts() {
    QStringList scripts{QStringLiteral(":/nuvix/store/schema.sql")};
    for (int version = 2; version <= Version; ++version)
        scripts << QStringLiteral(":/nuvix/store/upgrade-%1.sql").arg(version);
    return scripts;
}

bool CreateOrUpgrade(const QString& storeDir) { return MailStore::createOrUpgrade(storeDir, Scripts()); }

bool HasTextSignatures(const QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select 1 from sqlite_master where type='table' and name='MailTextSig'")) && q.next();
}

}  // namespace MailSchema
