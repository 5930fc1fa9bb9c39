#include "uReturnReceipt.h"

#include "MailComponent.h"
#include "StrMan.h"
#include "core/NuvixError.h"
#include "store/MailRecord.h"
#include "store/MailRowWriter.h"
#include "store/SmtpAccountStore.h"
#include "uDataUtilities.h"
#include "uMailDM.h"
#include "uWorkDirs.h"

namespace {

const QString kReceiptLine = QStringLiteral("This is a Return Receipt for the mail that you sent to #ToAddress#.");
const QString kReceiptNote = QStringLiteral(
    "Note: This Return Receipt only acknowledges that the message was displayed on the recipient''s computer. "
    "There is no guarantee that the recipient has read or understood the message contents.");

QString withRecipients(const QString& text, const QString& recipients) {
    return StringManager.Replace(QStringLiteral("#ToAddress#"), recipients, TStringManager::StandardDelimiters(),
                                 false, false, true, text);
}

// Mailboxes compare by their address alone: the local part as written, the domain in any case.
bool sameMailbox(const QString& a, const QString& b) {
    const qsizetype at = a.lastIndexOf(QLatin1Char('@'));
    return at >= 0 && b.lastIndexOf(QLatin1Char('@')) == at && a.left(at) == b.left(at) &&
           a.mid(at).compare(b.mid(at), Qt::CaseInsensitive) == 0;
}

// The receipt comes from the default sending account.
void setDefaultSender(EmailObject& email) {
    if (const std::optional<TSMTP_Account> a = SmtpAccountStore::LoadDefaultSmtpAccount()) {
        email.setFromName(a->AccountName);
        email.setFromAddress(a->EMail);
    }
}

}  // namespace

TReceiptAddress ReturnReceiptAddress(const QString& senderAddresses, int mailId) {
    if (mailId > 0) {
        std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select Mail from Mail where ID=?"), {mailId});
        if (q && q->next() && !q->value(0).isNull()) {
            const QByteArray bytes = q->value(0).toByteArray();
            q.reset();
            const std::unique_ptr<EmailObject> stored = EmailObject::fromBytes(bytes);
            const QString asked = stored->returnReceiptAddress();
            const QString from = stored->fromAddress();
            if (!asked.isEmpty()) {
                const QString returnPath = stored->returnPathAddress();
                return {asked, sameMailbox(asked, from) && (returnPath.isEmpty() || sameMailbox(asked, returnPath))};
            }
            if (!from.isEmpty())
                return {from, true};
        }
    }
    return {EmailObject::firstMailbox(StringManager.ReplaceChar(QLatin1Char(';'), QLatin1Char(','), false, senderAddresses)),
            true};
}

qint64 StoreEmailInFolder(const QString& workDirectory, int folderId, EmailObject& email) {
    Q_UNUSED(workDirectory);  // serialized in memory; kept for the callers' sake
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        throw StoreError(QStringLiteral("There is no mail store to store the message in"));
    // Stored whole, attachments inside, unread; its Cc and Bcc and its text are not kept.
    TMailRow row;
    row.UID = NewGuidString();
    row.ID_Folder = folderId;
    row.Subject = email.subject();
    row.Sender = email.fromAddress();
    row.From = email.from();
    row.FromName = email.fromName();
    row.FromAddress = email.fromAddress();
    row.Recipients = AddressesOf(email).to;
    row.Date = email.date();
    row.HasHTML = email.hasHtmlBody() == 1;
    row.Mail = email.toMime();
    return WriteMailRow(*db, row, EmptyAddressLists::StayNull);
}

bool CreateReturnReceipt(const QString& senderAddresses, const QString& subject, const QString& recipientsText,
                         int mailId) {
    const int outbox = TMailDataModule::GetOutboxFolderId();
    if (outbox <= 0)
        return false;
    const QString to = ReturnReceiptAddress(senderAddresses, mailId).address;
    if (!to.contains(QLatin1Char('@')))
        return false;  // a display name alone cannot be delivered
    const std::unique_ptr<EmailObject> receipt = NewEmail();
    receipt->addTo(QString(), to);
    setDefaultSender(*receipt);
    receipt->setSubject(QStringLiteral("Return Receipt (displayed) - ") + subject);
    receipt->setBodyCharset(QStringLiteral("iso-8859-1"));
    // The <meta> is rewritten to the charset the part really uses (UTF-8 when the text needs it).
    const QString html = QStringLiteral(
                             "<html>\r\n<head>\r\n<title>Untitled Document</title>\r\n"
                             "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
                             "</head>\r\n<body bgcolor=\"#FFFFFF\" text=\"#000000\">\r\n<p>%1</p>\r\n<p>%2</p>\r\n"
                             "</body>\r\n</html>\r\n")
                             .arg(kReceiptLine, kReceiptNote);
    receipt->setHtmlBody(withRecipients(html, recipientsText.toHtmlEscaped()));
    receipt->setPlainTextBody(withRecipients(kReceiptLine + QStringLiteral("\r\n\r\n") + kReceiptNote, recipientsText));
    StoreEmailInFolder(QString(), outbox, *receipt);
    return true;
}

void SetReturnReceiptFlag(int mailId, bool value) {
    ExecSql(QStringLiteral("update Mail set ReturnReceipt=? where ID=?"), {value ? 1 : 0, mailId});
}
