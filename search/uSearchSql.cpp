#include "uSearchSql.h"

#include "core/Clock.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "store/TextSignature.h"
#include "uDataUtilities.h"
#include "uFilterUser.h"


namespace {

const QString SearchSelect = QStringLiteral(
    "select ma.ID, ma.\"From\", ma.Subject, ma.ReceiveDate, ma.CreateDate, ma.DeleteDate, ma.HasHTML, "
    "ma.Attachements, ma.ReadDate, ma.ReturnReceipt, ma.Priority, ma.ID_Folder, ma.Color, fo.NAME FolderName "
    "from Mail ma, Folder fo where ma.ID_Folder=fo.ID ");

// The messages whose text signature allows one of the body lines (each line an alternative);
// empty when some line has nothing the signatures can narrow by.
QString TextSignatureCondition(const QString& body, QVariantList& values) {
    const QStringList patterns = TMailFilter::LikePatterns(body, QStringLiteral("\n"), true);
    QStringList tests;
    QVariantList signatures;
    for (const QString& pattern : patterns) {
        const std::optional<QByteArray> signature = TextSignature::ofLikePattern(pattern);
        if (!signature)
            return {};
        tests << QStringLiteral("text_signature_covers(Sig, ?)");
        signatures << *signature;
    }
    if (tests.isEmpty())
        return {};
    values += signatures;
    return QStringLiteral(" and ma.ID in (select ID from MailTextSig where ") + tests.join(QStringLiteral(" or ")) + u')';
}

}  // namespace

TSearchStatement BuildSearchStatement(const TSearchCriteria& criteria, bool textSignatures) {
    TSearchStatement statement{SearchSelect, {}};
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
    const QString where = filter.BuildWhere(&statement.values);
    if (!where.isEmpty())
        statement.sql += QStringLiteral(" and ") + where;
    if (textSignatures)
        statement.sql += TextSignatureCondition(filter.Body, statement.values);
    return statement;
}

QList<qint32> SetMailsRead(const QList<qint32>& ids, bool read) {
    QList<qint32> written;
    if (ids.isEmpty())
        return written;
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return written;
    const QVariant readDate = read ? QVariant(DateTimeToDays(Clock::now())) : QVariant();
    MailStore::Transaction transaction(*db);
    QSqlQuery update = MailStore::prepare(*db, QStringLiteral("update Mail set ReadDate=? where ID=?"));
    for (const qint32 id : ids) {
        update.bindValue(0, readDate);
        update.bindValue(1, id);
        MailStore::exec(update);
        if (update.numRowsAffected() > 0)
            written.append(id);
    }
    transaction.commit();
    return written;
}
