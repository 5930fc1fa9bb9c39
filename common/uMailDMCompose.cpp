// The mail data module's operations for composing: accounts, themes, address completion and
// storing a composed message, over the store layer's routines.
#include "uMailDM.h"

#include "EmailObject.h"
#include "StrMan.h"
#include "core/Clock.h"
#include "core/NuvixError.h"
#include "store/AddressCompleteRows.h"
#include "store/ContactRows.h"
#include "store/FolderRows.h"
#include "store/MailRecord.h"
#include "store/MailRowWriter.h"
#include "store/MailRows.h"
#include "store/SmtpAccountStore.h"
#include "store/ThemeRows.h"
#include "uDataUtilities.h"
#include "uNotify.h"
#include "uWorkDirs.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace {

// Composed mail keeps the whole From text ("Name" <address>), the moment it was written, and no
// address list it has no address for; its sender's name and address, priority, receipt request
// and text are not kept in columns of their own.
constexpr TMailRowChoices kComposedMail{.from = FromColumn::WholeFromText,
                                        .senderParts = false,
                                        .date = DateColumns::CreateDate,
                                        .receivedDetails = false,
                                        .emptyLists = EmptyAddressLists::StayNull};

}  // namespace

// A signature kept as a blob holds a whole document in some charset: UTF-8 when it is valid,
// else Windows-1252.
QString TMailDataModule::FooterText(const QVariant& value) {
    // A null value means there is no signature and gives the empty text.
    if (value.isNull())
        return QString();
    // Any value that is not a byte array is already text and converts directly.
    if (value.typeId() != QMetaType::QByteArray)
        return value.toString();
    const QByteArray bytes = value.toByteArray();
    // The whole array is decoded in one stateless call, so hasError covers every byte. For
    // example, a lone 0xE9 byte is invalid UTF-8 and falls through to the second decoder.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    // Latin-1 is used when this Qt build offers no Windows-1252 codec.
    return cp1252.isValid() ? QString(cp1252(bytes)) : QString::fromLatin1(bytes);
}

// The module counts as open only when the store is reachable; it keeps no other state.
TMailDataModule::TMailDataModule() { m_open = MailDatabase().has_value(); }

void TMailDataModule::SaveTextToFile(const QString& path, const QString& text) {
    // CR LF, a lone CR and a lone LF each end a line, so mixed endings all come out as CR LF. CR
    // LF is tried first so it is not split into two breaks.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A text ending in a break splits with a trailing empty item, and dropping it turns "a\n" into
    // one line "a\r\n", not two. An empty text splits to one empty item, which is dropped, so the
    // file is written empty.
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
    // If the accounts cannot be loaded, the loop runs over an empty list and the result is empty.
    for (const TSMTP_Account& a : SmtpAccountStore::LoadSmtpAccounts().value_or(QList<TSMTP_Account>())) {
        if (a.Default)
            defaults << QStringLiteral("%1-%2 (Default)").arg(a.ID).arg(a.AccountName);
        else
            others << QStringLiteral("%1-%2").arg(a.ID).arg(a.AccountName);
    }
    // Defaults come first and each group keeps the load order. For example, 1-Home and then 3-Work
    // (default) give "3-Work (Default)", "1-Home".
    return defaults + others;
}

int TMailDataModule::GetDefaultAccountId() {
    const std::optional<TSMTP_Account> a = SmtpAccountStore::LoadDefaultSmtpAccount();
    // -1, not 0, marks that there is no default account.
    return a ? int(a->ID) : -1;
}

bool TMailDataModule::GetAccountInfo(int accountId, TAccountInfo& info) {
    const std::optional<TSMTP_Account> a = SmtpAccountStore::LoadSmtpAccount(accountId);
    if (!a)
        return false;
    info.accountName = a->AccountName;
    info.address = a->EMail;
    // The name is put in as it stands, without quoting.
    info.fromText = info.accountName + QStringLiteral(" <") + info.address + QLatin1Char('>');
    // A missing footer becomes a null variant, which FooterText turns into the empty text.
    info.footer = FooterText(a->Footer ? QVariant(*a->Footer) : QVariant());
    return true;
}

QList<TThemeMood> TMailDataModule::BuildThemesMenu() {
    QList<TThemeMood> moods;
    for (const QString& mood : LoadThemeMoods())
        moods.append({mood, {}});
    std::vector<TThemeRow> themes = LoadThemeRows(false);
    // The stable sort by ID lists each mood's themes in ascending ID order, whatever order the
    // rows were loaded in.
    std::stable_sort(themes.begin(), themes.end(), [](const TThemeRow& a, const TThemeRow& b) { return a.ID < b.ID; });
    for (const TThemeRow& theme : themes) {
        for (TThemeMood& m : moods) {
            // The first mood that matches ignoring case takes the theme. A later mood that differs
            // from it only in case gets none of these themes.
            if (m.mood.compare(theme.Mood, Qt::CaseInsensitive) == 0) {
                m.themes.append({theme.ID, theme.Name});
                break;
            }
        }
    }
    return moods;
}

TResolvedAddress TMailDataModule::ResolveAddress(const QString& typed) {
    TResolvedAddress resolved{QString(), typed, false};
    // Each usable row overwrites the result, so the last row with an address wins. With no such
    // row, the typed text stays the address and known stays false.
    for (const TCompletionRow& row : AddressCompleteRows::RowsNamed(typed))
        if (!row.EMail.isEmpty())  // never resolve to an empty address
            resolved = {row.RealName, row.EMail, true};
    return resolved;
}

QList<TResolvedAddress> TMailDataModule::ResolveAddressList(const QString& addresses) {
    QStringList items;
    StringManager.Parse(QStringLiteral(";"), addresses, true, true, &items);
    QList<TResolvedAddress> resolved;
    // Any empty entry the parse yields is skipped, so it never becomes a recipient.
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
    // The three lists are walked in turn. An unknown address typed twice is passed to
    // AddAddressOnly once for each time it appears.
    for (const QList<TResolvedAddress>* list : {&recipients.to, &recipients.cc, &recipients.bcc})
        for (const TResolvedAddress& r : *list)
            if (!r.known)
                ContactRows::AddAddressOnly(r.address);
}

qint64 TMailDataModule::SaveComposedMail(const EmailObject& email, const QList<TOutgoingAttachment>& attachments,
                                         int target, int senderAccountId, int replacedDraftId) {
    // This call is made only for its effect, before anything is looked up or stored.
    MailDatabaseToStoreIn();  // without a store, nothing is looked up (its message shows once)
    TMailRecord message = ReadMailHeader(email);
    message.source = email.toMime();
    // The attachments are rows of their own, keyed by the message's UID, the last one first.
    message.attachmentCount = int(attachments.size());
    // The loop runs backwards. For example, attachments a, b, c are appended as c, b, a.
    for (qsizetype i = attachments.size() - 1; i >= 0; --i)
        message.attachments.append({attachments[i].FileName, attachments[i].Data});
    // Any target other than 1 goes to the drafts folder. A missing folder gives 0.
    const int folder = target == 1 ? GetOutboxFolderId() : GetDraftFolderId();
    TMailRow row = MailRowOf(message, NewGuidString(), folder, kComposedMail);
    row.FromSMTPID = senderAccountId;
    row.ReadDate = Clock::now();  // stored read
    // If the store raises, the notification below is skipped, so watchers are told only about a
    // stored message.
    const qint64 id = MailRows::StoreMessage(row, message.attachments, replacedDraftId);
    // A failed notification is logged and ignored; the message is already stored.
    WriteShellNotifyFile();
    return id;
}

QString TMailDataModule::ExportMailToFile(int mailId, const QString& directory) {
    return ::ExportMailToFile(mailId, directory);
}
