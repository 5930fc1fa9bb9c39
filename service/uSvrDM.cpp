#include "uSvrDM.h"

#include "uDataUtilities.h"
#include "uNotify.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

bool TServerDataModule::GetAutoSendReceive() const {
    const std::optional<QVariant> v = SelectFirstValue(QStringLiteral("select SendAndReceive from Global order by ID"));
    return v && v->toInt() != 0;
}

int TServerDataModule::GetSendReceiveInterval() const {
    constexpr int oneHour = 3600000;
    const std::optional<QVariant> v = SelectFirstValue(QStringLiteral("select SendAndReceiveTime from Global order by ID"));
    if (!v)
        return oneHour;
    // A NULL interval means no automatic cycle (0, which the tray program never runs as a timer).
    if (v->isNull())
        return 0;
    const qint64 ms = v->toLongLong() * 60000;
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

int TServerDataModule::GetInboxFolderId() const { return GetFolderIdOfType(folInBox, -1); }
int TServerDataModule::GetOutboxFolderId() const { return GetFolderIdOfType(folOutBox, -1); }
int TServerDataModule::GetSentFolderId() const { return GetFolderIdOfType(folSent, -1); }

int TServerDataModule::GetUnreadCount() const {
    const std::optional<QVariant> n = SelectFirstValue(QStringLiteral("select count(*) n from mail where ReadDate is NULL"));
    return n ? n->toInt() : 0;
}

int TServerDataModule::CountPop3AccountsOfUser(const QString& userName) const {
    const std::optional<QVariant> n = SelectFirstValue(QStringLiteral("select count(*) from POP3_Account where UserName=?"), {userName});
    return n ? n->toInt() : 0;
}

bool TServerDataModule::IsUidlKnown(const QString& userName, const QString& uidl) const {
    // Exact match: UIDLs may hold "%", "_" and quotes.
    return SelectFirstValue(QStringLiteral("select 1 from UID where UserName=? and UIDL=? limit 1"), {userName, uidl})
        .has_value();
}

void TServerDataModule::DropKnownUidls(const QString& userName, QStringList& uidls) const {
    if (uidls.isEmpty())
        return;
    QSet<QString> known;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select UIDL from UID where UserName=?"), {userName});
    if (!q)
        return;
    while (q->next())
        known.insert(q->value(0).toString());
    for (qsizetype i = uidls.size() - 1; i >= 0; --i)
        if (known.contains(uidls.at(i)))
            uidls.removeAt(i);
}

void TServerDataModule::MoveMailToSent(int mailId) const {
    const int sent = GetSentFolderId();
    if (sent != -1)
        ExecSql(QStringLiteral("update mail set ID_FOLDER=? where ID=?"), {sent, mailId});
    WriteShellNotifyFile();
}
