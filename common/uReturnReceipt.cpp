#include "uReturnReceipt.h"

#include "MailComponent.h"
#include "StrMan.h"
#include "store/MailRecord.h"
#include "store/MailRowWriter.h"
#include "store/MailRows.h"
#include "store/SmtpAccountStore.h"
#include "uDataUtilities.h"
#include "uMailDM.h"
#include "uWorkDirs.h"

namespace {

// A stored e-mail object is kept as it is, attachments inside, unread: the whole From text, its
// date, and no address list it has no address for; its priority, receipt request and text are
// not kept in columns of their own.
constexpr TMailRowChoices kStoredEmail{.from = FromColumn::WholeFromText,
                                       .senderParts = true,
                                       .date = DateColumns::Date,
                                       .receivedDetails = false,
                                       .emptyLists = EmptyAddressLists::StayNull};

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
        if (const std::optional<QByteArray> bytes = MailRows::MailSource(mailId)) {
            const std::unique_ptr<EmailObject> stored = EmailObject::fromBytes(*bytes);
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
    TMailRecord message = ReadMailHeader(email);
    message.source = email.toMime();
    // Its To addresses only.
    message.cc.clear();
    message.bcc.clear();
    return MailRows::StoreMessage(MailRowOf(message, NewGuidString(), folderId, kStoredEmail), {});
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
