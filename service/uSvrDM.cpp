#include "uSvrDM.h"

#include "uDataUtilities.h"
#include "uNotify.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace {

bool flag(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toInt() != 0; }
QString text(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toString(); }
int number(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toInt(); }

}  // namespace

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

TPOP3_AccountList TServerDataModule::LoadActivePop3Accounts() const {
    TPOP3_AccountList list;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select * from POP3_Account where Active=1 order by rowid"));
    if (!q)
        return list;
    while (q->next()) {
        TPOP3_Account a;
        a.Email = text(*q, "Email");
        a.Pop3 = text(*q, "POP3");
        a.UserName = text(*q, "UserName");
        a.PassWord = text(*q, "PassWord");
        a.SecurePassword = flag(*q, "SecurePassword");
        a.Pop3Port = number(*q, "Pop3Port");
        a.Pop3SSL = flag(*q, "Pop3SSL");
        a.LeaveCopyOnServer = flag(*q, "LeaveCopyOnServer");
        a.RemoveFromServerInDays = number(*q, "RemoveFromServerInDays");
        a.InBoxID = number(*q, "InBoxID");
        a.AccountName = text(*q, "AccountName");
        list.Add(std::move(a));
    }
    return list;
}

TSMTP_Account TServerDataModule::LoadDefaultSmtpAccount() const {
    TSMTP_Account a;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select * from SMTP_Account where \"Default\"=1 order by ID"));
    if (!q)
        return a;
    while (q->next()) {  // with several default rows the last one wins
        a.ID = q->value(q->record().indexOf(QStringLiteral("ID"))).toLongLong();
        a.Smtp = text(*q, "smtp");
        a.Email = text(*q, "email");
        a.UserName = text(*q, "username");
        a.PassWord = text(*q, "password");
        a.SecurePassword = flag(*q, "SecurePassword");
        a.SmtpPort = number(*q, "SmtpPort");
        a.SmtpSSL = flag(*q, "SmtpSSL");
    }
    return a;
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

int TServerDataModule::PriorityFromHeader(const QString& value) {
    if (value.isEmpty())
        return 3;
    const QChar c = value.at(0);
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 3;
}
