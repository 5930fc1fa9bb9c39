#pragma once
// One e-mail message as the programs see it: header fields, recipients, the plain-text and HTML
// bodies, attachments, and the files it is written to (RFC 822 ".eml" and web archive ".mht").
// It stands where the original used the outside component's e-mail object. Indexes count from 0;
// every failed call raises MailError. Not thread-safe: one object belongs to one thread.
#include "MailError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

typedef struct _GMimeMessage GMimeMessage;
typedef struct _InternetAddressMailbox InternetAddressMailbox;
struct MimeLayout;
struct MimeLeaf;
struct AddressView;
struct AddressCache;
namespace HeaderGuard {
struct Layout;
}

// What an SMTP session needs to send a message.
struct OutgoingMail {
    QString from;            // the bare sender address (MAIL FROM)
    QStringList recipients;  // To, Cc and Bcc addresses, groups flattened, without duplicates
    QByteArray bytes;        // the message with CRLF line ends and without its Bcc header
};

class EmailObject {
public:
    // A new message of our own: it has a Date (now) and a Message-Id.
    EmailObject();
    ~EmailObject();
    EmailObject(const EmailObject&) = delete;
    EmailObject& operator=(const EmailObject&) = delete;

    // A message read from RFC 822 bytes. Empty bytes give an empty object; bytes that are no
    // message at all are kept as the plain-text body, so nothing readable is lost.
    static std::unique_ptr<EmailObject> fromBytes(const QByteArray& bytes);
    // The same from a file; raises when the file cannot be read (a 0-byte file is fine).
    static std::unique_ptr<EmailObject> fromFile(const QString& path);

    // Header fields
    QString subject() const;
    void setSubject(const QString& subject);
    QString from() const;  // the whole From value as display text: "Smith, John" <j@x.org>
    void setFrom(const QString& fromText);
    QString fromName() const;
    void setFromName(const QString& name);
    QString fromAddress() const;
    void setFromAddress(const QString& address);
    QDateTime date() const;  // local time; invalid when the message has no readable Date
    void setDate(const QDateTime& date);
    QString mailer() const;  // X-Mailer
    void setMailer(const QString& mailer);
    QString uid() const;  // the Message-Id, without angle brackets
    QString uidl() const;  // the POP3 UIDL: X-UIDL of a loaded file or the value given here
    void setUidl(const QString& uidl);
    QString header(const QString& name) const;  // unfolded and decoded; empty when missing
    void addHeader(const QString& name, const QString& value);

    // The return-receipt request (Disposition-Notification-To). Setting it asks receipts to go
    // to the sender address (as it is when the message is written).
    bool returnReceipt() const;
    void setReturnReceipt(bool wanted);
    // The bare address receipts go to: the first mailbox the request names (a group is never
    // opened); empty when it names none.
    QString returnReceiptAddress() const;
    QString returnPathAddress() const;  // the bare address of Return-Path; empty when none
    // The bare address of the first mailbox in an address text ("Ann <a@x>, b@y"); the members
    // of a group ("team: a@x, b@x;") are never taken. Empty when there is none.
    static QString firstMailbox(const QString& addressText);

    // Recipients
    void addTo(const QString& name, const QString& address);
    void addCc(const QString& name, const QString& address);
    void addBcc(const QString& name, const QString& address);
    void addMultipleTo(const QString& commaSeparated);
    // Recipients known by a display text, as other programs hand them over ("Ann; Bob",
    // "dev@x.org", "'ann@x.org'; Bob <bob@x.org>"): each piece between ";" that is an address
    // becomes that recipient; the names without one stay an empty group, so their text survives
    // writing and reading back, and being no mailbox the counts and the envelope leave them out.
    // An empty text adds nothing.
    void addToText(const QString& text);
    void addCcText(const QString& text);
    void addBccText(const QString& text);
    int numTo() const;
    int numCc() const;
    int numBcc() const;
    QString toAddr(int index) const;
    QString ccAddr(int index) const;
    QString bccAddr(int index) const;
    QString toName(int index) const;
    // Where replies go (RFC 5322 3.6.2): the Reply-To addresses, none when the header is absent.
    int numReplyTo() const;
    QString replyToAddr(int index) const;

    // Bodies (1 = yes, as callers compare them)
    int hasPlainTextBody() const;
    int hasHtmlBody() const;
    QString plainTextBody() const;
    QString htmlBody() const;
    void setPlainTextBody(const QString& text);
    void setHtmlBody(const QString& html);

    // Character sets: the ones used when writing headers and bodies where the text fits them
    // (UTF-8 otherwise); reading gives the charset actually in use when known.
    QString headerCharset() const;
    void setHeaderCharset(const QString& charset);
    QString bodyCharset() const;
    void setBodyCharset(const QString& charset);

    // Attachments
    int numAttachments() const;
    QString attachmentFileName(int index) const;
    qint64 attachmentSize(int index) const;  // decoded bytes
    QByteArray attachmentData(int index) const;
    // Writes attachment `index` as a new file in `directory` under its own name, by the rule of
    // MailFileNames::saveNewFile (never replacing a file, never hidden); returns the path written.
    QString saveAttachedFile(int index, const QString& directory) const;
    void removeAttachment(int index);
    void addFileAttachment(const QString& path);
    void addDataAttachment(const QString& fileName, const QByteArray& data);

    // A received message whose headers the parser was not given whole (see HeaderGuard): what
    // it shows was read from a defused copy; its own bytes are kept here, to be stored as they
    // came. Empty for every other message.
    const QByteArray& unparsedOriginal() const { return m_original; }
    // The bytes a message read from bytes came as, while nothing has changed it; empty for a
    // message we build, once it is changed, and for one read from a defused copy.
    const QByteArray& receivedBytes() const { return m_received; }
    // Those bytes with the given attachments cut out and nothing else changed. One that cannot be
    // told apart exactly in the bytes stays in them; `cut` gets the indexes of those cut out, in
    // the order given. Empty when there are no received bytes.
    QByteArray receivedBytesWithout(const QList<int>& attachmentIndexes, QList<int>& cut) const;

    // Output
    QByteArray toMime() const;  // RFC 822 with CRLF
    void saveEml(const QString& path) const;
    QByteArray toMht() const;  // web archive
    void saveMht(const QString& path) const;
    OutgoingMail forSending() const;

    // The GMime message underneath, for the converters of this component. Whoever changes its
    // MIME tree calls treeChanged() afterwards.
    GMimeMessage* gmimeMessage() const { return m_message; }
    void treeChanged();

private:
    explicit EmailObject(GMimeMessage* adopted);
    // Which parts are bodies and attachments, worked out once per state of the tree.
    const MimeLayout& layout() const;
    // The attachment at `index`; raises MailError when there is none.
    MimeLeaf attachmentAt(int index) const;
    void prepareForWriting() const;
    void addRecipient(int type, const QString& name, const QString& address);
    void addRecipientText(int type, const QString& text);
    // The decoded addresses of one kind, worked out once per change of them.
    const AddressView& addressView(int type) const;
    void addressesChanged();
    int count(int type) const;
    InternetAddressMailbox* mailboxAt(int type, int index) const;
    QString address(int type, int index) const;
    void setBody(const char* subtype, const QString& text);
    void addAttachmentPart(void* part);
    QByteArray charsetFor(const QString& text, const QString& preferred) const;

    GMimeMessage* m_message = nullptr;
    QString m_headerCharset;
    QString m_bodyCharset;
    bool m_built = false;  // a message we build is encoded 7-bit before it is written
    mutable bool m_receiptPending = false;
    mutable std::shared_ptr<const MimeLayout> m_layout;
    mutable std::shared_ptr<AddressCache> m_addresses;
    QByteArray m_original;
    QByteArray m_received;
    // What the parser read and where it differs from m_received, while that is kept.
    std::shared_ptr<const HeaderGuard::Layout> m_parsed;
    void edited();
};
