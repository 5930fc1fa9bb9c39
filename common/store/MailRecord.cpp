#include "store/MailRecord.h"

#include "EmailObject.h"
#include "HeaderText.h"
#include "uGeneralUtils.h"

#include <utility>

TMailRecord ReadMailHeader(const EmailObject& email) {
    TMailRecord r;
    r.subject = email.subject();
    r.fromName = email.fromName();
    r.fromAddress = email.fromAddress();
    r.fromText = email.from();
    r.xPriority = email.header(QStringLiteral("X-Priority"));
    const QDateTime date = email.date();
    if (date.isValid())
        r.date = date;
    for (int i = 0; i < email.numTo(); ++i)
        r.to << email.toAddr(i);
    for (int i = 0; i < email.numCc(); ++i)
        r.cc << email.ccAddr(i);
    for (int i = 0; i < email.numBcc(); ++i)
        r.bcc << email.bccAddr(i);
    r.hasHtml = email.hasHtmlBody() == 1;
    r.returnReceipt = email.returnReceipt();
    return r;
}

TMailRecord TakeMailRecord(EmailObject& email) {
    TMailRecord r = ReadMailHeader(email);

    // Attachments of 0 bytes stay in the message; the others become rows, last one first.
    r.attachmentCount = email.numAttachments();
    if (!email.unparsedOriginal().isEmpty()) {
        // Read from a defused copy: the message is kept byte for byte, attachments inside.
        r.source = email.unparsedOriginal();
    } else {
        QList<int> taken;  // last first
        for (int i = r.attachmentCount - 1; i >= 0; --i) {
            QByteArray data = email.attachmentData(i);
            if (data.isEmpty())
                continue;
            r.attachments.append({email.attachmentFileName(i), std::move(data)});
            taken << i;
        }
        if (!email.receivedBytes().isEmpty()) {
            // Received mail is kept as it came, but for the attachments cut out of it. One that
            // cannot be cut out exactly stays in it and gets no row: it is stored once.
            QList<int> cut;  // in the order of `taken`
            r.source = email.receivedBytesWithout(taken, cut);
            if (cut.size() != taken.size()) {
                QList<TStoredAttachment> rows;
                for (qsizetype k = 0, c = 0; k < taken.size() && c < cut.size(); ++k)
                    if (taken[k] == cut[c]) {
                        rows.append(std::move(r.attachments[k]));
                        ++c;
                    }
                r.attachments = std::move(rows);
            }
        } else {
            for (int i : std::as_const(taken))
                email.removeAttachment(i);
            r.source = email.toMime();
        }
    }

    if (r.hasHtml)
        r.filterMsg = HtmlToText(email.htmlBody());
    if (email.hasPlainTextBody() == 1)
        r.filterMsg += email.plainTextBody();
    return r;
}

TMailRecord ReadReceivedMail(const QByteArray& source) {
    try {
        std::unique_ptr<EmailObject> email = EmailObject::fromBytes(source);
        return TakeMailRecord(*email);
    } catch (const MailError&) {
        // Kept as it came, with the subject and sender its header gives as plain text.
        TMailRecord r;
        const qsizetype headerEnd = source.indexOf("\n\r\n") >= 0 ? source.indexOf("\n\r\n") : source.indexOf("\n\n");
        const QByteArray header = "\n" + (headerEnd < 0 ? source : source.left(headerEnd + 1));
        auto field = [&](const char* name) {
            const QByteArray key = "\n" + QByteArray(name).toLower() + ':';
            const qsizetype at = header.toLower().indexOf(key);
            if (at < 0)
                return QString();
            qsizetype end = header.indexOf('\n', at + 1);
            while (end >= 0 && end + 1 < header.size() && (header.at(end + 1) == ' ' || header.at(end + 1) == '\t'))
                end = header.indexOf('\n', end + 1);
            return HeaderText::decode(header.mid(at + key.size(), end < 0 ? -1 : end - at - key.size()));
        };
        r.subject = field("Subject");
        r.fromText = field("From");
        r.source = source;
        return r;
    }
}
