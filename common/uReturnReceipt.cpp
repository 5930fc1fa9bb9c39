#include "uReturnReceipt.h"

#include "MailComponent.h"
#include "StrMan.h"
#include "core/NuvixError.h"
#include "store/DayNumbers.h"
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

// Where the receipt goes: the stored message's Disposition-Notification-To, else its sender's
// bare address (the From column may hold only a display name); else the caller's text.
QString receiptAddresses(const QString& senderAddresses, int mailId) {
    if (mailId > 0) {
        std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select Mail from Mail where ID=?"), {mailId});
        if (q && q->next() && !q->value(0).isNull()) {
            const QByteArray bytes = q->value(0).toByteArray();
            q.reset();
            const std::unique_ptr<EmailObject> stored = EmailObject::fromBytes(bytes);
            if (!stored->returnReceiptAddress().isEmpty())
                return stored->returnReceiptAddress();
            if (!stored->fromAddress().isEmpty())
                return stored->fromAddress();
        }
    }
    return StringManager.ReplaceChar(QLatin1Char(';'), QLatin1Char(','), false, senderAddresses);
}

// The receipt comes from the default sending account.
void setDefaultSender(EmailObject& email) {
    std::optional<QSqlQuery> q =
        OpenSql(QStringLiteral("select AccountName, EMail from SMTP_Account where \"Default\"=? order by ID"), {1});
    if (q && q->next()) {
        email.setFromName(q->value(0).toString());
        email.setFromAddress(q->value(1).toString());
    }
}

}  // namespace

qint64 StoreEmailInFolder(const QString& workDirectory, int folderId, EmailObject& email) {
    Q_UNUSED(workDirectory);  // serialized in memory; kept for the callers' sake
    std::optional<TMailTable> table = NewNamedMailTable(QStringLiteral("Mail"));
    if (!table)
        throw StoreError(QStringLiteral("There is no mail store to store the message in"));
    QString recipients;
    for (int i = 0; i < email.numTo(); ++i)
        recipients += email.toAddr(i) + QLatin1Char(';');
    const QByteArray bytes = email.toMime();
    table->Append();
    table->SetField(QStringLiteral("UID"), NewGuidString());
    table->SetField(QStringLiteral("Subject"), email.subject());
    table->SetField(QStringLiteral("Sender"), email.fromAddress());
    table->SetField(QStringLiteral("From"), email.from());
    table->SetField(QStringLiteral("FromName"), email.fromName());
    table->SetField(QStringLiteral("FromAddress"), email.fromAddress());
    table->SetField(QStringLiteral("Date"), email.date().isValid() ? QVariant(DateTimeToDays(email.date())) : QVariant());
    table->SetField(QStringLiteral("Attachements"), 0);
    table->SetField(QStringLiteral("ID_FOLDER"), folderId);
    table->SetField(QStringLiteral("HasHTML"), email.hasHtmlBody() == 1 ? 1 : 0);
    table->SetField(QStringLiteral("ReturnReceipt"), 0);
    table->SetField(QStringLiteral("Recipients"), recipients);
    table->SetField(QStringLiteral("Mail"), bytes);
    return table->Post();
}

bool CreateReturnReceipt(const QString& senderAddresses, const QString& subject, const QString& recipientsText,
                         int mailId) {
    const int outbox = TMailDataModule::GetOutboxFolderId();
    if (outbox <= 0)
        return false;
    const QString to = receiptAddresses(senderAddresses, mailId);
    if (to.trimmed().isEmpty())
        return false;
    const std::unique_ptr<EmailObject> receipt = NewEmail();
    try {
        receipt->addMultipleTo(to);
    } catch (const MailError&) {
        return false;  // no address in the text: nobody to confirm to
    }
    bool deliverable = false;
    for (int i = 0; i < receipt->numTo(); ++i)
        deliverable = deliverable || receipt->toAddr(i).contains(QLatin1Char('@'));
    if (!deliverable)
        return false;  // a display name alone cannot be delivered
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
