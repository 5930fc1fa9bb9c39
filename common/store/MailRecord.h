#pragma once
// What the store keeps of one received message, taken from the e-mail object before any store
// work starts: the columns of its Mail row, the attachments that leave it, and its source.
#include "store/PreparedSearchText.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TStoredAttachment {
    QString fileName;
    QByteArray data;
};

struct TMailRecord {
    QString subject;
    QString fromName;     // the sender's display name
    QString fromAddress;  // the sender's address
    QString fromText;     // the whole From value, "Name" <address>
    QString xPriority;    // the "X-Priority" header's value; empty when absent
    std::optional<QDateTime> date;  // none when the message has no date that can be read
    QStringList to;
    QStringList cc;
    QStringList bcc;
    bool hasHtml = false;
    bool returnReceipt = false;
    int attachmentCount = 0;                // counted before any attachment is taken out
    QList<TStoredAttachment> attachments;   // the ones taken out, last attachment first
    // The message without them: a received one as it came, but for the attachments cut out;
    // one built here as written (RFC 822, CRLF).
    QByteArray source;
    QString filterMsg;                      // plain text of the HTML body, then the plain body
    // The signature of filterMsg's search copy, worked out by the reader that made the record;
    // the storing code then need not work it out again while it holds the store's write lock.
    std::optional<PreparedSearchText> searchText;
};

class EmailObject;

// What the e-mail object's header gives the store (and whether it has an HTML body and asks for
// a receipt); its source, attachments and text are left for the caller.
TMailRecord ReadMailHeader(const EmailObject& email);
// Takes what the store keeps from the e-mail object: the attachments of more than 0 bytes leave
// its source (last first; a message built here loses them as an object too); FilterMsg is the
// plain text of the HTML body followed directly by the plain body. Mail errors raise MailError.
TMailRecord TakeMailRecord(EmailObject& email);
// The same for a message's bytes. A message that cannot be read as one is kept as it came, with
// the subject and sender its header gives as plain text, so it still arrives.
TMailRecord ReadReceivedMail(const QByteArray& source);
