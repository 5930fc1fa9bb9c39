/*
 * Turns a parsed EmailObject into a TMailRecord: it copies the headers, recipients and flags,
 * moves every attachment with data out of the message into the record's rows, and only then
 * serialises what is left as the source. Because TakeMailRecord changes the object it is given,
 * the source never holds the bytes of the attachments that became rows. ReadReceivedMail parses
 * raw bytes and hands the result to TakeMailRecord.
 */
#include "MailRecord.h"

#include "EmailObject.h"
#include "uGeneralUtils.h"

#include <functional>

namespace {

// Calls `address` for each index from 0 to count-1. A count of 0 or less gives an empty list.
QStringList addresses(int count, const std::function<QString(int)>& address) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << address(i);
    return list;
}

}  // namespace

TMailRecord TakeMailRecord(EmailObject& email) {
    TMailRecord r;
    r.subject = email.subject();
    r.fromName = email.fromName();
    r.fromAddress = email.fromAddress();
    r.fromText = email.from();
    r.xPriority = email.header(QStringLiteral("X-Priority"));
    const QDateTime date = email.date();
    // An invalid date leaves r.date at its default.
    if (date.isValid())
        r.date = date;
    r.to = addresses(email.numTo(), [&](int i) { return email.toAddr(i); });
    r.cc = addresses(email.numCc(), [&](int i) { return email.ccAddr(i); });
    r.bcc = addresses(email.numBcc(), [&](int i) { return email.bccAddr(i); });
    r.hasHtml = email.hasHtmlBody() == 1;
    r.returnReceipt = email.returnReceipt();

    // Attachments of 0 bytes stay in the message; the others become rows, last one first.
    r.attachmentCount = email.numAttachments();
    // The count is read before any removal, so it includes attachments of 0 bytes. For example, 3
    // attachments with the middle one empty give a count of 3 and two rows, for index 2 and then
    // index 0.
    for (int i = r.attachmentCount - 1; i >= 0; --i) {
        QByteArray data = email.attachmentData(i);
        if (data.isEmpty())
            continue;
        r.attachments.append({email.attachmentFileName(i), std::move(data)});
        email.removeAttachment(i);
    }
    // Runs after the removals, so the source keeps only the empty attachments.
    r.source = email.toMime();

    // The filter text is the HTML converted to text, followed directly by the plain body, with no
    // separator between them.
    if (r.hasHtml)
        r.filterMsg = HtmlToText(email.htmlBody());
    if (email.hasPlainTextBody() == 1)
        r.filterMsg += email.plainTextBody();
    return r;
}

TMailRecord ReadReceivedMail(const QByteArray& source) {
    std::unique_ptr<EmailObject> email = EmailObject::fromBytes(source);
    return TakeMailRecord(*email);
}
