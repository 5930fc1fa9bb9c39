// Making, reading and writing e-mail objects, and their single-valued header fields.
#include "EmailObject.h"

#include "GPtr.h"
#include "HeaderDate.h"
#include "HeaderGuard.h"
#include "HeaderText.h"
#include "HeaderWords.h"
#include "MailComponent.h"
#include "MimeText.h"
#include "MimeTree.h"
#include "PartSpans.h"
#include "files/AtomicFile.h"

#include <QFile>
#include <QSet>
#include <QSysInfo>
#include <gmime/gmime.h>

#include "core/Clock.h"

namespace {
QString utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }
// Goes through MimeText::headerBytes, not QString::toUtf8.
QByteArray toUtf8(const QString& s) { return MimeText::headerBytes(s); }
// Matches only at the start of a line. "x\n--b" matches "--b"; "x --b" does not.
bool hasLine(const QByteArray& text, const QByteArray& start) {
    return text.startsWith(start) || text.contains("\n" + start);
}

// A multipart whose boundary never appears (or that names none, or that lies deeper than the
// parser goes) parses to no parts, its whole content left in the prologue, where no body or
// attachment would show it: make that text a part. A multipart whose boundary stands after its
// prologue only (it lost its parts: they were taken out as attachments) keeps the text before
// it as what it is, the preamble, which is never the body.
void keepStrayMultipartText(GMimeMessage* message, const QByteArray& parsed) {
    // Only multiparts that parsed to no children are looked at; one with children already shows
    // its content.
    for (const MimeLeaf& n : MimeTree::nodes(g_mime_message_get_mime_part(message))) {
        if (!GMIME_IS_MULTIPART(n.object) || g_mime_multipart_get_count(GMIME_MULTIPART(n.object)) > 0)
            continue;
        GMimeMultipart* mp = GMIME_MULTIPART(n.object);
        const QByteArray prologue(g_mime_multipart_get_prologue(mp));
        // The epilogue is joined in too, so text after a boundary the parser never split on is
        // kept as well.
        const QByteArray text = prologue + QByteArray(g_mime_multipart_get_epilogue(mp));
        if (text.trimmed().isEmpty())
            continue;
        const char* boundary = g_mime_object_get_content_type_parameter(n.object, "boundary");
        const QByteArray delimiter = "--" + QByteArray(boundary ? boundary : "");
        // The text stays preamble only when the named boundary stands on a line of the parsed
        // input but not within the prologue. If the delimiter line sits inside the prologue, the
        // parser did not split on it, and the text becomes a part.
        if (boundary && *boundary && hasLine(parsed, delimiter) && !hasLine(prologue, delimiter))
            continue;
        GObjPtr<GMimePart> part(GMIME_PART(g_mime_text_part_new_with_subtype("plain")));
        MimeText::setPartContent(part.get(), text, false);
        g_mime_multipart_add(mp, GMIME_OBJECT(part.get()));
        // Clearing both keeps the text from being written twice: once as preamble and once as the
        // new plain part.
        g_mime_multipart_set_prologue(mp, nullptr);
        g_mime_multipart_set_epilogue(mp, nullptr);
    }
}

}  // namespace

// Programs set GMime up in main (MailComponentInit); the calls here only make sure a program
// that forgot does not crash. They cost one flag test.
EmailObject::EmailObject() : m_message((MailComponentInit(), g_mime_message_new(TRUE))), m_built(true) {
    // A new message is dated now and gets a Message-ID whose domain is the host name. A host
    // without a dot gets ".localdomain" appended ("laptop" becomes "laptop.localdomain"), and no
    // host name gives "localhost.localdomain".
    setDate(Clock::now());
    QByteArray host = QSysInfo::machineHostName().toUtf8();
    if (host.isEmpty() || !host.contains('.'))
        host = host.isEmpty() ? QByteArray("localhost.localdomain") : host + ".localdomain";
    GCharPtr id(g_mime_utils_generate_message_id(host.constData()));
    g_mime_message_set_message_id(m_message, id.get());
}

// Takes over the caller's reference, which the destructor releases. Unlike the default
// constructor, it does not set m_built, the switch for 7-bit encoding in prepareForWriting.
EmailObject::EmailObject(GMimeMessage* adopted) : m_message(adopted) {}

EmailObject::~EmailObject() {
    if (m_message)
        g_object_unref(m_message);
}

std::unique_ptr<EmailObject> EmailObject::fromBytes(const QByteArray& bytes) {
    MailComponentInit();
    // Empty input gives an empty message rather than an error, with no Date or Message-ID.
    if (bytes.isEmpty())
        return std::unique_ptr<EmailObject>(new EmailObject(g_mime_message_new(TRUE)));
    bool defused = false;
    // defuse reports whether it changed the input. The layout keeps the bytes actually parsed, and
    // its toMessage maps their offsets back into the received text.
    auto layout = std::make_shared<const HeaderGuard::Layout>(HeaderGuard::mendLayout(HeaderGuard::defuse(bytes, &defused)));
    const QByteArray& parsed = layout->bytes;
    GObjPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(parsed.constData(), size_t(parsed.size())));
    GObjPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GMimeMessage* message = g_mime_parser_construct_message(parser.get(), nullptr);
    if (message) {
        keepStrayMultipartText(message, parsed);
        MimeTree::readBareTextAsPlain(g_mime_message_get_mime_part(message));
        std::unique_ptr<EmailObject> email(new EmailObject(message));
        // Defused input is kept only as m_original. With m_received left empty,
        // receivedBytesWithout has nothing to cut and returns empty. Otherwise the raw bytes and
        // layout are kept together.
        if (defused) {
            email->m_original = bytes;
        } else {
            email->m_received = bytes;
            email->m_parsed = std::move(layout);
        }
        return email;
    }
    // No header block GMime accepts: keep the text readable as the body.
    std::unique_ptr<EmailObject> email(new EmailObject(g_mime_message_new(TRUE)));
    email->setPlainTextBody(MimeText::decode(bytes, QByteArray(), false));
    return email;
}

// Only read errors raise; fromBytes turns any content into some message.
std::unique_ptr<EmailObject> EmailObject::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MailError(QStringLiteral("Error reading file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw MailError(QStringLiteral("Error reading file %1: %2").arg(path, file.errorString()));
    return fromBytes(bytes);
}

// Picks the first charset that holds all of the text: the preferred one if given, then us-ascii,
// iso-8859-1, and utf-8 last. With no preference, "café" gives iso-8859-1 and "€5" gives utf-8.
QByteArray EmailObject::charsetFor(const QString& text, const QString& preferred) const {
    const QByteArray cs = preferred.trimmed().toLatin1().toLower();
    if (!cs.isEmpty() && MimeText::fits(text, cs))
        return cs;
    if (MimeText::fits(text, "us-ascii"))
        return "us-ascii";
    if (MimeText::fits(text, "iso-8859-1"))
        return "iso-8859-1";
    return "utf-8";
}

QString EmailObject::subject() const { return HeaderText::subject(m_message); }

void EmailObject::setSubject(const QString& subject) {
    edited();
    const QByteArray cs = charsetFor(subject, m_headerCharset);
    // A us-ascii choice is passed as no charset.
    g_mime_message_set_subject(m_message, toUtf8(subject).constData(), cs == "us-ascii" ? nullptr : cs.constData());
}

QDateTime EmailObject::date() const {
    // Our reading first: GMime's gives midnight where it cannot read the time.
    if (const std::optional<QDateTime> d = HeaderDate::parse(HeaderText::raw(GMIME_OBJECT(m_message), "Date")))
        return d->toLocalTime();
    GDateTime* d = g_mime_message_get_date(m_message);
    // The fallback's Unix seconds come back in local time.
    return d ? QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(d)) : QDateTime();
}

void EmailObject::setDate(const QDateTime& date) {
    edited();
    // An invalid date removes the Date header rather than writing one.
    if (!date.isValid()) {
        g_mime_object_remove_header(GMIME_OBJECT(m_message), "Date");
        return;
    }
    // Only whole seconds are kept.
    GDateTime* d = g_date_time_new_from_unix_local(date.toSecsSinceEpoch());
    g_mime_message_set_date(m_message, d);
    g_date_time_unref(d);
}

QString EmailObject::mailer() const { return header(QStringLiteral("X-Mailer")); }

void EmailObject::setMailer(const QString& mailer) {
    edited();
    g_mime_object_set_header(GMIME_OBJECT(m_message), "X-Mailer", toUtf8(mailer).constData(), nullptr);
}

QString EmailObject::uid() const { return utf8(g_mime_message_get_message_id(m_message)); }

QString EmailObject::uidl() const { return header(QStringLiteral("X-UIDL")).trimmed(); }

void EmailObject::setUidl(const QString& uidl) {
    edited();
    // An empty UIDL removes the header rather than writing an empty value.
    if (uidl.isEmpty())
        g_mime_object_remove_header(GMIME_OBJECT(m_message), "X-UIDL");
    else
        g_mime_object_set_header(GMIME_OBJECT(m_message), "X-UIDL", toUtf8(uidl).constData(), nullptr);
}

QString EmailObject::header(const QString& name) const {
    return HeaderText::value(GMIME_OBJECT(m_message), toUtf8(name).constData());
}

void EmailObject::addHeader(const QString& name, const QString& value) {
    const QByteArray n = toUtf8(name.trimmed());
    // The check runs on the trimmed name. A colon, space or line break cannot stand in a header
    // name, so any of them raises MailError.
    if (n.isEmpty() || n.contains(':') || n.contains(' ') || n.contains('\n') || n.contains('\r'))
        throw MailError(QStringLiteral("Invalid header name \"%1\"").arg(name));
    const QByteArray cs = charsetFor(value, m_headerCharset);
    addressesChanged();  // the header may be one of the address lists
    // The header is appended, so an existing one of the same name stays beside it.
    g_mime_object_append_header(GMIME_OBJECT(m_message), n.constData(), toUtf8(value).constData(),
                                cs == "us-ascii" ? nullptr : cs.constData());
}

bool EmailObject::returnReceipt() const {
    // A receipt asked for before a From address existed also counts as wanted.
    return m_receiptPending || !header(QStringLiteral("Disposition-Notification-To")).trimmed().isEmpty();
}

void EmailObject::setReturnReceipt(bool wanted) {
    edited();
    g_mime_object_remove_header(GMIME_OBJECT(m_message), "Disposition-Notification-To");
    m_receiptPending = wanted;
    // Without a From address, the request is only remembered, and prepareForWriting writes the
    // header once From is set. Passing false removes both the header and the pending flag.
    if (wanted && !fromAddress().isEmpty()) {
        g_mime_object_set_header(GMIME_OBJECT(m_message), "Disposition-Notification-To",
                                 toUtf8(fromAddress()).constData(), nullptr);
        m_receiptPending = false;
    }
}

QString EmailObject::returnReceiptAddress() const {
    const QString value = header(QStringLiteral("Disposition-Notification-To")).trimmed();
    if (value.isEmpty())
        return m_receiptPending ? fromAddress() : QString();
    return firstMailbox(value);
}

QString EmailObject::returnPathAddress() const { return firstMailbox(header(QStringLiteral("Return-Path"))); }

// Groups are skipped, and only the first plain mailbox counts. Blank or unparsable text gives an
// empty string.
QString EmailObject::firstMailbox(const QString& addressText) {
    if (addressText.trimmed().isEmpty())
        return QString();
    GObjPtr<InternetAddressList> list(internet_address_list_parse(nullptr, toUtf8(addressText).constData()));
    for (int i = 0; list && i < internet_address_list_length(list.get()); ++i) {
        InternetAddress* ia = internet_address_list_get_address(list.get(), i);
        if (INTERNET_ADDRESS_IS_MAILBOX(ia))
            return utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia))).trimmed();
    }
    return QString();
}

QString EmailObject::headerCharset() const {
    // An explicit setting wins. Otherwise the charset of the first encoded word in the raw Subject
    // is used: "=?ISO-8859-1?Q?Caf=E9?=" gives "iso-8859-1". A Subject without "=?" gives empty.
    if (!m_headerCharset.isEmpty())
        return m_headerCharset;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(m_message));
    GMimeHeader* h = headers ? g_mime_header_list_get_header(headers, "Subject") : nullptr;
    const QString raw = h ? utf8(g_mime_header_get_raw_value(h)) : QString();
    const qsizetype start = raw.indexOf(QLatin1String("=?"));
    const qsizetype end = start < 0 ? -1 : raw.indexOf(QLatin1Char('?'), start + 2);
    return end > start ? raw.mid(start + 2, end - start - 2).toLower() : QString();
}

void EmailObject::setHeaderCharset(const QString& charset) { m_headerCharset = charset.trimmed().toLower(); }

// Every write runs this first, and it changes m_message although the method is const. toMime and
// forSending therefore send out the same adjusted tree.
void EmailObject::prepareForWriting() const {
    if (m_receiptPending && !fromAddress().isEmpty()) {
        g_mime_object_set_header(GMIME_OBJECT(m_message), "Disposition-Notification-To",
                                 toUtf8(fromAddress()).constData(), nullptr);
        m_receiptPending = false;
    }
    // SMTP servers may refuse 8-bit data (libcurl announces no 8BITMIME): our own messages go
    // out 7-bit clean. Received ones are written as they came.
    if (m_built) {
        if (GMimeObject* root = g_mime_message_get_mime_part(m_message))
            g_mime_object_encode(root, GMIME_ENCODING_CONSTRAINT_7BIT);
    }
    bool split = HeaderWords::splitLongWords(GMIME_OBJECT(m_message));
    for (const MimeLeaf& n : MimeTree::nodes(g_mime_message_get_mime_part(m_message)))
        split = HeaderWords::splitLongWords(n.object) || split;
    if (split)
        m_addresses.reset();  // the address headers were read again
}

// Any edit drops the received bytes together with their layout. m_parsed is non-null exactly when
// m_received is kept, which receivedBytesWithout relies on.
void EmailObject::edited() {
    m_received.clear();
    m_parsed.reset();
}

// Returns the received bytes with the chosen attachments' spans cut out and fills cut with the
// indexes actually removed. Without received bytes it gives empty; with no indexes it gives the
// bytes unchanged.
QByteArray EmailObject::receivedBytesWithout(const QList<int>& attachmentIndexes, QList<int>& cut) const {
    cut.clear();
    if (m_received.isEmpty() || attachmentIndexes.isEmpty())
        return m_received;
    const HeaderGuard::Layout& layout = *m_parsed;
    GMimeObject* root = g_mime_message_get_mime_part(m_message);
    std::vector<PartSpans::Span> spans;
    for (int index : attachmentIndexes) {
        const MimeLeaf leaf = attachmentAt(index);
        // An attachment with no parent is the whole body. Only the body is dropped, cut holds just
        // that index, and the other requested indexes are ignored.
        if (!leaf.parent) {  // the attachment was the whole body
            cut = {index};
            return PartSpans::withoutBody(m_received, layout.toMessage(PartSpans::bodyStart(layout.bytes)));
        }
        // Spans found in the parsed bytes are mapped to offsets in m_received. An attachment whose
        // span is not found stays in and is left out of cut.
        if (const std::optional<PartSpans::Span> span = PartSpans::inMultipart(layout.bytes, root, leaf)) {
            spans.push_back({layout.toMessage(span->start), layout.toMessage(span->end)});
            cut << index;
        }
    }
    return PartSpans::cut(m_received, std::move(spans));
}

QByteArray EmailObject::toMime() const {
    prepareForWriting();
    return MimeText::writeMessage(m_message);
}

void EmailObject::saveEml(const QString& path) const { AtomicFile::write(path, toMime()); }

OutgoingMail EmailObject::forSending() const {
    prepareForWriting();
    OutgoingMail out;
    out.from = fromAddress();
    QSet<QString> seen;  // case-folded, so a long list is not searched once per address
    for (int type : {GMIME_ADDRESS_TYPE_TO, GMIME_ADDRESS_TYPE_CC, GMIME_ADDRESS_TYPE_BCC})
        for (int i = 0, n = count(type); i < n; ++i) {
            const QString a = address(type, i).trimmed();
            const QString key = a.toCaseFolded();
            if (!a.isEmpty() && !seen.contains(key)) {
                seen.insert(key);
                out.recipients.append(a);
            }
        }
    out.bytes = MimeText::writeMessage(m_message, true);
    return out;
}
