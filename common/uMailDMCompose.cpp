// The mail data module's operations for composing: accounts, themes, address completion and
// storing a composed message. Every value is bound; each operation makes its own query.
#include "uMailDM.h"

#include "ContactRecordIds.h"
#include "EmailObject.h"
#include "StrMan.h"
#include "core/Clock.h"
#include "core/NuvixError.h"
#include "store/MailRecord.h"
#include "store/MailRowWriter.h"
#include "store/MailStore.h"
#include "store/SmtpAccountStore.h"
#include "store/FolderRows.h"
#include "uDataUtilities.h"
#include "uNotify.h"
#include "uWorkDirs.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <utility>

namespace {

// Removes a message row, and its attachment rows unless another message shares them (a copy made
// by a rule keeps the original's UID). The caller holds the transaction.
void deleteMailRow(const QSqlDatabase& db, int mailId) {
    QSqlQuery old = MailStore::run(db, QStringLiteral("select UID from Mail where ID=?"), {mailId});
    const QString uid = old.next() ? old.value(0).toString() : QString();
    old.finish();
    MailStore::run(db, QStringLiteral("delete from Mail where ID=?"), {mailId});
    RemoveOrphanAttachments(uid);
}

QSqlDatabase storeOrThrow() {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        throw StoreError(QStringLiteral("There is no mail store to store the message in"));
    return *db;
}

}  // namespace

// A signature kept as a blob holds a whole document in some charset: UTF-8 when it is valid,
// else Windows-1252.
QString TMailDataModule::FooterText(const QVariant& value) {
    if (value.isNull())
        return QString();
    if (value.typeId() != QMetaType::QByteArray)
        return value.toString();
    const QByteArray bytes = value.toByteArray();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? QString(cp1252(bytes)) : QString::fromLatin1(bytes);
}

TMailDataModule::TMailDataModule() { m_open = MailDatabase().has_value(); }

void TMailDataModule::SaveTextToFile(const QString& path, const QString& text) {
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    StringManager.WriteTextFile(path, out.toUtf8());
}

int TMailDataModule::GetDraftFolderId() { return FolderRows::FolderOfType(folDraft, 0); }

int TMailDataModule::GetAccountIdByName(const QString& name) {
    return int(SmtpAccountStore::SmtpAccountIdByName(name));
}

QStringList TMailDataModule::GetAccountList() {
    QStringList defaults;
    QStringList others;
    for (const TSMTP_Account& a : SmtpAccountStore::LoadSmtpAccounts().value_or(QList<TSMTP_Account>())) {
        if (a.Default)
            defaults << QStringLiteral("%1-%2 (Default)").arg(a.ID).arg(a.AccountName);
        else
            others << QStringLiteral("%1-%2").arg(a.ID).arg(a.AccountName);
    }
    return defaults + others;
}

int TMailDataModule::GetDefaultAccountId() {
    const std::optional<TSMTP_Account> a = SmtpAccountStore::LoadDefaultSmtpAccount();
    return a ? int(a->ID) : -1;
}

bool TMailDataModule::GetAccountInfo(int accountId, TAccountInfo& info) {
    const std::optional<TSMTP_Account> a = SmtpAccountStore::LoadSmtpAccount(accountId);
    if (!a)
        return false;
    info.accountName = a->AccountName;
    info.address = a->EMail;
    info.fromText = info.accountName + QStringLiteral(" <") + info.address + QLatin1Char('>');
    info.footer = FooterText(a->Footer ? QVariant(*a->Footer) : QVariant());
    return true;
}

QList<TThemeMood> TMailDataModule::BuildThemesMenu() {
    QList<TThemeMood> moods;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select distinct Mood from Themes order by Mood"));
    while (q && q->next())
        moods.append({q->value(0).toString(), {}});
    q = OpenSql(QStringLiteral("select ID, Mood, Name from Themes order by ID"));
    while (q && q->next()) {
        const QString mood = q->value(1).toString();
        for (TThemeMood& m : moods) {
            if (m.mood.compare(mood, Qt::CaseInsensitive) == 0) {
                m.themes.append({q->value(0).toInt(), q->value(2).toString()});
                break;
            }
        }
    }
    return moods;
}

void TMailDataModule::RebuildAddressComplete() {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    // Two editors starting together must not see the table empty or doubled.
    MailStore::Transaction t(*db);
    const QString name = QStringLiteral("trim(coalesce(FirstName,'') || ' ' || coalesce(LastName,''))");
    MailStore::run(*db, QStringLiteral("delete from AddressComplete"));
    MailStore::run(*db, QStringLiteral("insert into AddressComplete (AutoCompleteName, RealName, EMail) "
                                       "select %1, %1, EMail from Contacts where EMail is not null and %1<>'' "
                                       "order by RecordID")
                            .arg(name));
    MailStore::run(*db, QStringLiteral("insert into AddressComplete (AutoCompleteName, RealName, EMail) "
                                       "select EMail, %1, EMail from Contacts where EMail is not null "
                                       "order by RecordID")
                            .arg(name));
    t.commit();
}

void TMailDataModule::AddContactAddress(const QString& address) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    MailStore::Transaction t(*db);
    // The completion table is refilled only when a message is composed, so the same new address
    // typed into To and Cc, or sent twice, must not make two contacts.
    QSqlQuery known = MailStore::run(*db, QStringLiteral("select 1 from Contacts where upper(EMail)=upper(?)"), {address});
    if (known.next())
        return;
    known.finish();
    const qint64 id = DrawContactRecordId(*db);
    MailStore::run(*db, QStringLiteral("insert into Contacts (RecordID, ResourceID, EMail) values (?, 1, ?)"), {id, address});
    t.commit();
}

TResolvedAddress TMailDataModule::ResolveAddress(const QString& typed) {
    TResolvedAddress resolved{QString(), typed, false};
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select coalesce(RealName,''), EMail from AddressComplete "
                                                        "where AutoCompleteName=? order by rowid"),
                                         {typed});
    while (q && q->next()) {
        const QString address = q->value(1).toString();
        if (address.isEmpty())
            continue;  // never resolve to an empty address
        resolved = {q->value(0).toString(), address, true};
    }
    return resolved;
}

QList<TResolvedAddress> TMailDataModule::ResolveAddressList(const QString& addresses) {
    QStringList items;
    StringManager.Parse(QStringLiteral(";"), addresses, true, true, &items);
    QList<TResolvedAddress> resolved;
    for (const QString& item : items)
        if (!item.isEmpty())
            resolved << ResolveAddress(item);
    return resolved;
}

TComposedRecipients TMailDataModule::ResolveRecipients(const QString& to, const QString& cc, const QString& bcc) {
    return {ResolveAddressList(to), ResolveAddressList(cc), ResolveAddressList(bcc)};
}

void TMailDataModule::AddRecipients(EmailObject& email, const TComposedRecipients& recipients) {
    for (const TResolvedAddress& r : recipients.to)
        email.addTo(r.name, r.address);
    for (const TResolvedAddress& r : recipients.cc)
        email.addCc(r.name, r.address);
    for (const TResolvedAddress& r : recipients.bcc)
        email.addBcc(r.name, r.address);
}

void TMailDataModule::AddUnknownContacts(const TComposedRecipients& recipients) {
    for (const QList<TResolvedAddress>* list : {&recipients.to, &recipients.cc, &recipients.bcc})
        for (const TResolvedAddress& r : *list)
            if (!r.known)
                AddContactAddress(r.address);
}

QStringList TMailDataModule::AutoCompleteNames() {
    QStringList names;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select AutoCompleteName from AddressComplete order by rowid"));
    while (q && q->next())
        names << q->value(0).toString();
    return names;
}

qint64 TMailDataModule::SaveComposedMail(const EmailObject& email, const QList<TOutgoingAttachment>& attachments,
                                         int target, int senderAccountId, int replacedDraftId) {
    QSqlDatabase db = storeOrThrow();
    const QString uid = NewGuidString();
    const int folder = target == 1 ? GetOutboxFolderId() : GetDraftFolderId();

    MailStore::Transaction t(db);
    const int attachmentCount = int(attachments.size());
    // The attachments are rows of their own, keyed by the message's UID, the last one first.
    for (int i = attachmentCount - 1; i >= 0; --i) {
        const TOutgoingAttachment& a = attachments[i];
        MailStore::run(db, QStringLiteral("insert into Attachements (UID, FileName, Size, Data) values (?, ?, ?, ?)"),
                       {uid, a.FileName, qint64(a.Data.size()), a.Data});
    }
    TMailRow mail;
    mail.UID = uid;
    mail.ID_Folder = folder;
    mail.Subject = email.subject();
    mail.Sender = email.fromAddress();
    mail.From = email.from();
    mail.CreateDate = email.date();
    mail.Attachements = attachmentCount;
    TMailAddresses addresses = AddressesOf(email);
    mail.Recipients = std::move(addresses.to);
    mail.CC = std::move(addresses.cc);
    mail.BCC = std::move(addresses.bcc);
    mail.FromSMTPID = senderAccountId;
    mail.HasHTML = email.hasHtmlBody() == 1;
    mail.ReadDate = Clock::now();  // stored read
    mail.Mail = email.toMime();
    const qint64 id = WriteMailRow(db, mail, EmptyAddressLists::StayNull);
    if (replacedDraftId != 0)
        deleteMailRow(db, replacedDraftId);
    t.commit();
    WriteShellNotifyFile();
    return id;
}

QString TMailDataModule::ExportMailToFile(int mailId, const QString& directory) {
    return ::ExportMailToFile(mailId, directory);
}

void TMailDataModule::DeleteAttachmentRows(int mailId) {
    std::optional<QVariant> uid = SelectFirstValue(QStringLiteral("select UID from Mail where ID=?"), {mailId});
    if (uid && !uid->toString().isEmpty())
        ExecSql(QStringLiteral("delete from Attachements where UID=?"), {uid->toString()});
}

void TMailDataModule::DeleteMailWithAttachments(int mailId) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    MailStore::Transaction t(*db);
    deleteMailRow(*db, mailId);
    t.commit();
}

void TMailDataModule::MarkMailReplied(int mailId) {
    ExecSql(QStringLiteral("update Mail set Replyed=1 where ID=?"), {mailId});
}
