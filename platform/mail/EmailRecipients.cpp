// The sender and the recipients of an e-mail object. Groups ("team: a@x, b@x;") count as their
// members, so counts, "address of recipient i" and the SMTP envelope agree.
#include "EmailObject.h"

#include "GPtr.h"
#include "HeaderText.h"
#include "MimeText.h"

#include <algorithm>
#include <gmime/gmime.h>
#include <optional>

namespace {

QString utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

void flatten(InternetAddressList* list, std::vector<InternetAddressMailbox*>& out, int depth = 0) {
    for (int i = 0; list && i < internet_address_list_length(list); ++i) {
        InternetAddress* ia = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(ia))
            out.push_back(INTERNET_ADDRESS_MAILBOX(ia));
        else if (INTERNET_ADDRESS_IS_GROUP(ia) && depth < 8)
            flatten(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), out, depth + 1);
    }
}

const char* headerName(int type) {
    switch (type) {
    case GMIME_ADDRESS_TYPE_SENDER: return "Sender";
    case GMIME_ADDRESS_TYPE_FROM: return "From";
    case GMIME_ADDRESS_TYPE_REPLY_TO: return "Reply-To";
    case GMIME_ADDRESS_TYPE_TO: return "To";
    case GMIME_ADDRESS_TYPE_CC: return "Cc";
    default: return "Bcc";
    }
}

// The raw values of every header of that name (a message may repeat To or Cc).
QList<QByteArray> rawValues(GMimeMessage* m, const char* name) {
    QList<QByteArray> values;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(m));
    const int n = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < n; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(headers, i);
        const char* raw = g_mime_header_get_raw_value(h);
        if (raw && g_ascii_strcasecmp(g_mime_header_get_name(h), name) == 0)
            values.append(QByteArray(raw));
    }
    return values;
}

// GMime's own mailboxes of one kind, for changing them.
std::vector<InternetAddressMailbox*> gmimeMailboxes(GMimeMessage* m, int type) {
    std::vector<InternetAddressMailbox*> out;
    flatten(g_mime_message_get_addresses(m, GMimeAddressType(type)), out);
    return out;
}

// The first mailbox of From, made when there is none.
InternetAddressMailbox* firstFromMailbox(GMimeMessage* m) {
    auto boxes = gmimeMailboxes(m, GMIME_ADDRESS_TYPE_FROM);
    if (!boxes.empty())
        return boxes.front();
    GObjPtr<InternetAddress> ia(internet_address_mailbox_new("", ""));
    internet_address_list_add(g_mime_message_get_from(m), ia.get());
    return INTERNET_ADDRESS_MAILBOX(ia.get());
}

// A From value no address parser takes ("MAILER DAEMON <>", "Big Bug bb@bug.com") read the
// way a person would: what stands in angle brackets, else a word holding "@", is the address,
// the rest the name. Null when the value holds nothing at all.
InternetAddress* readableSender(const QList<QByteArray>& raws) {
    QString text;
    for (const QByteArray& raw : raws)
        text += HeaderText::decode(raw) + u' ';
    text = text.simplified();
    if (text.isEmpty())
        return nullptr;
    QString name = text, address;
    const qsizetype open = text.lastIndexOf(u'<');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open);
    if (close > open) {
        address = text.mid(open + 1, close - open - 1).trimmed();
        name = text.left(open) + u' ' + text.mid(close + 1);
    } else {
        QStringList words = text.split(u' ');
        for (qsizetype i = words.size() - 1; i >= 0; --i) {
            if (words[i].contains(u'@')) {
                address = words.takeAt(i);
                break;
            }
        }
        name = words.join(u' ');
    }
    static const QString punctuation = QStringLiteral("<>()[],;:\"'");
    auto strip = [](QString s) {
        while (!s.isEmpty() && punctuation.contains(s.front()))
            s.remove(0, 1);
        while (!s.isEmpty() && punctuation.contains(s.back()))
            s.chop(1);
        return s.trimmed();
    };
    name = strip(name.simplified());
    address = strip(address);
    if (name.isEmpty() && address.isEmpty())
        return nullptr;
    return internet_address_mailbox_new(name.toUtf8().constData(), address.toUtf8().constData());
}

// The pieces of a recipient text as Outlook and Simple MAPI callers join them ("Ann; Bob"):
// split at each ";" outside quotes and angle brackets, trimmed, empty ones left out.
QStringList recipientPieces(const QString& text) {
    QStringList pieces;
    QString piece;
    bool quoted = false;
    int angle = 0;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'<')
            ++angle;
        else if (!quoted && c == u'>' && angle > 0)
            --angle;
        if (c == u';' && !quoted && angle == 0) {
            pieces << piece.trimmed();
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece.trimmed();
    pieces.removeAll(QString());
    return pieces;
}

struct TextMailbox {
    QString name, address;
};

// The one mailbox a piece of a recipient text names ("ann@x", "Ann <ann@x>", and an address in
// quotes, as Outlook shows an address used as a name: "'ann@x'"); nullopt for a name alone.
std::optional<TextMailbox> textMailbox(QString piece) {
    if (piece.size() > 2 && (piece.front() == u'\'' || piece.front() == u'"') && piece.back() == piece.front() &&
        !piece.contains(u'<'))
        piece = piece.mid(1, piece.size() - 2).trimmed();
    GObjPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, piece.toUtf8().constData()));
    if (!parsed || internet_address_list_length(parsed.get()) != 1)
        return std::nullopt;
    InternetAddress* ia = internet_address_list_get_address(parsed.get(), 0);
    if (!INTERNET_ADDRESS_IS_MAILBOX(ia))
        return std::nullopt;
    const QString address = utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia))).trimmed();
    if (!address.contains(u'@') || address.startsWith(u'@') || address.endsWith(u'@') || address.contains(u' '))
        return std::nullopt;
    return TextMailbox{HeaderText::name(internet_address_get_name(ia)), address};
}

}  // namespace

// One kind of address list as readers see it: names with encoded-words decoded one by one, the
// mailboxes with groups flattened. Worked out once per change of the addresses, so reading every
// recipient of a long list stays linear.
struct AddressView {
    GObjPtr<InternetAddressList> owned;  // parsed again here when GMime would join encoded-words
    InternetAddressList* list = nullptr;
    std::vector<InternetAddressMailbox*> boxes;
};

struct AddressCache {
    std::optional<AddressView> views[GMIME_ADDRESS_TYPE_BCC + 1];
};

const AddressView& EmailObject::addressView(int type) const {
    if (!m_addresses)
        m_addresses = std::make_shared<AddressCache>();
    std::optional<AddressView>& slot = m_addresses->views[type];
    if (slot)
        return *slot;
    AddressView view;
    const QList<QByteArray> raws = rawValues(m_message, headerName(type));
    const bool words = std::any_of(raws.begin(), raws.end(), [](const QByteArray& r) { return HeaderText::hasWords(r); });
    if (words) {
        view.owned.reset(internet_address_list_new());
        for (const QByteArray& raw : raws) {
            GObjPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, HeaderText::joinWords(raw).constData()));
            if (parsed)
                internet_address_list_append(view.owned.get(), parsed.get());
        }
        view.list = view.owned.get();
    } else {
        view.list = g_mime_message_get_addresses(m_message, GMimeAddressType(type));
    }
    if (type == GMIME_ADDRESS_TYPE_FROM && internet_address_list_length(view.list) == 0) {
        if (GObjPtr<InternetAddress> sender(readableSender(raws)); sender) {
            view.owned.reset(internet_address_list_new());
            internet_address_list_add(view.owned.get(), sender.get());
            view.list = view.owned.get();
        }
    }
    flatten(view.list, view.boxes);
    slot = std::move(view);
    return *slot;
}

void EmailObject::addressesChanged() {
    m_addresses.reset();
    edited();
}

QString EmailObject::from() const {
    GCharPtr text(internet_address_list_to_string(addressView(GMIME_ADDRESS_TYPE_FROM).list, nullptr, FALSE));
    return utf8(text.get());
}

void EmailObject::setFrom(const QString& fromText) {
    addressesChanged();
    InternetAddressList* list = g_mime_message_get_from(m_message);
    internet_address_list_clear(list);
    if (fromText.trimmed().isEmpty())
        return;
    GObjPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, MimeText::headerBytes(fromText).constData()));
    if (parsed && internet_address_list_length(parsed.get()) > 0) {
        internet_address_list_append(list, parsed.get());
        return;
    }
    // Not an address at all (a bare display name): keep it as the name.
    GObjPtr<InternetAddress> ia(internet_address_mailbox_new(MimeText::headerBytes(fromText).constData(), ""));
    internet_address_list_add(list, ia.get());
}

QString EmailObject::fromName() const {
    const auto& boxes = addressView(GMIME_ADDRESS_TYPE_FROM).boxes;
    return boxes.empty() ? QString() : HeaderText::name(internet_address_get_name(INTERNET_ADDRESS(boxes.front())));
}

void EmailObject::setFromName(const QString& name) {
    addressesChanged();
    InternetAddress* ia = INTERNET_ADDRESS(firstFromMailbox(m_message));
    const QByteArray cs = charsetFor(name, m_headerCharset);
    internet_address_set_name(ia, MimeText::headerBytes(name).constData());
    internet_address_set_charset(ia, cs == "us-ascii" ? nullptr : cs.constData());
}

QString EmailObject::fromAddress() const {
    const auto& boxes = addressView(GMIME_ADDRESS_TYPE_FROM).boxes;
    return boxes.empty() ? QString() : utf8(internet_address_mailbox_get_addr(boxes.front()));
}

void EmailObject::setFromAddress(const QString& address) {
    addressesChanged();
    internet_address_mailbox_set_addr(firstFromMailbox(m_message), MimeText::headerBytes(address.trimmed()).constData());
}

void EmailObject::addRecipient(int type, const QString& name, const QString& address) {
    if (address.trimmed().isEmpty())
        throw MailError(QStringLiteral("A recipient needs an address"));
    QString mailboxName = name;
    QString mailboxAddress = address.trimmed();
    // An address given with its name ("Łukasz Żółć <lukasz@example.org>") is taken apart: kept
    // whole as the address, the name would be written as it is, 8-bit, never encoded.
    if (mailboxAddress.contains(u'<')) {
        if (const std::optional<TextMailbox> box = textMailbox(mailboxAddress)) {
            if (mailboxName.trimmed().isEmpty())
                mailboxName = box->name;
            mailboxAddress = box->address;
        }
    }
    addressesChanged();
    GObjPtr<InternetAddress> ia(internet_address_mailbox_new(MimeText::headerBytes(mailboxName).constData(),
                                                           MimeText::headerBytes(mailboxAddress).constData()));
    const QByteArray cs = charsetFor(mailboxName, m_headerCharset);
    internet_address_set_charset(ia.get(), cs == "us-ascii" ? nullptr : cs.constData());
    internet_address_list_add(g_mime_message_get_addresses(m_message, GMimeAddressType(type)), ia.get());
}

void EmailObject::addRecipientText(int type, const QString& text) {
    // Each piece that is an address becomes that recipient; the names between them stay one
    // empty group each run, so their text survives.
    QStringList names;
    auto keepNames = [&] {
        const QString joined = names.join(QStringLiteral("; "));
        names.clear();
        if (joined.isEmpty())
            return;
        addressesChanged();
        GObjPtr<InternetAddress> group(internet_address_group_new(MimeText::headerBytes(joined).constData()));
        const QByteArray cs = charsetFor(joined, m_headerCharset);
        internet_address_set_charset(group.get(), cs == "us-ascii" ? nullptr : cs.constData());
        internet_address_list_add(g_mime_message_get_addresses(m_message, GMimeAddressType(type)), group.get());
    };
    for (const QString& piece : recipientPieces(text)) {
        if (const std::optional<TextMailbox> box = textMailbox(piece)) {
            keepNames();
            addRecipient(type, box->name, box->address);
        } else {
            names << piece;
        }
    }
    keepNames();
}

void EmailObject::addToText(const QString& text) { addRecipientText(GMIME_ADDRESS_TYPE_TO, text); }
void EmailObject::addCcText(const QString& text) { addRecipientText(GMIME_ADDRESS_TYPE_CC, text); }
void EmailObject::addBccText(const QString& text) { addRecipientText(GMIME_ADDRESS_TYPE_BCC, text); }

void EmailObject::addTo(const QString& name, const QString& address) { addRecipient(GMIME_ADDRESS_TYPE_TO, name, address); }
void EmailObject::addCc(const QString& name, const QString& address) { addRecipient(GMIME_ADDRESS_TYPE_CC, name, address); }
void EmailObject::addBcc(const QString& name, const QString& address) { addRecipient(GMIME_ADDRESS_TYPE_BCC, name, address); }

void EmailObject::addMultipleTo(const QString& commaSeparated) {
    if (commaSeparated.trimmed().isEmpty())
        return;
    GObjPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, MimeText::headerBytes(commaSeparated).constData()));
    if (!parsed || internet_address_list_length(parsed.get()) == 0)
        throw MailError(QStringLiteral("No address in \"%1\"").arg(commaSeparated));
    addressesChanged();
    internet_address_list_append(g_mime_message_get_to(m_message), parsed.get());
}

int EmailObject::count(int type) const { return int(addressView(type).boxes.size()); }

InternetAddressMailbox* EmailObject::mailboxAt(int type, int index) const {
    const auto& boxes = addressView(type).boxes;
    if (index < 0 || index >= int(boxes.size()))
        throw MailError(QStringLiteral("Recipient index %1 out of range").arg(index));
    return boxes[size_t(index)];
}

QString EmailObject::address(int type, int index) const { return utf8(internet_address_mailbox_get_addr(mailboxAt(type, index))); }

int EmailObject::numTo() const { return count(GMIME_ADDRESS_TYPE_TO); }
int EmailObject::numCc() const { return count(GMIME_ADDRESS_TYPE_CC); }
int EmailObject::numBcc() const { return count(GMIME_ADDRESS_TYPE_BCC); }
QString EmailObject::toAddr(int index) const { return address(GMIME_ADDRESS_TYPE_TO, index); }
QString EmailObject::ccAddr(int index) const { return address(GMIME_ADDRESS_TYPE_CC, index); }
QString EmailObject::bccAddr(int index) const { return address(GMIME_ADDRESS_TYPE_BCC, index); }
int EmailObject::numReplyTo() const { return count(GMIME_ADDRESS_TYPE_REPLY_TO); }
QString EmailObject::replyToAddr(int index) const { return address(GMIME_ADDRESS_TYPE_REPLY_TO, index); }

QString EmailObject::toName(int index) const {
    return HeaderText::name(internet_address_get_name(INTERNET_ADDRESS(mailboxAt(GMIME_ADDRESS_TYPE_TO, index))));
}
