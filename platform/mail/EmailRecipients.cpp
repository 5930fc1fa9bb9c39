// The sender and the recipients of an e-mail object. Groups ("team: a@x, b@x;") count as their
// members, so counts, "address of recipient i" and the SMTP envelope agree.
#include "EmailObject.h"

#include "GPtr.h"
#include "MimeText.h"

#include <gmime/gmime.h>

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

std::vector<InternetAddressMailbox*> mailboxes(GMimeMessage* m, int type) {
    std::vector<InternetAddressMailbox*> out;
    flatten(g_mime_message_get_addresses(m, GMimeAddressType(type)), out);
    return out;
}

// The first mailbox of From, made when there is none.
InternetAddressMailbox* firstFromMailbox(GMimeMessage* m) {
    auto boxes = mailboxes(m, GMIME_ADDRESS_TYPE_FROM);
    if (!boxes.empty())
        return boxes.front();
    GObjPtr<InternetAddress> ia(internet_address_mailbox_new("", ""));
    internet_address_list_add(g_mime_message_get_from(m), ia.get());
    return INTERNET_ADDRESS_MAILBOX(ia.get());
}

}  // namespace

QString EmailObject::from() const {
    GCharPtr text(internet_address_list_to_string(g_mime_message_get_from(m_message), nullptr, FALSE));
    return utf8(text.get());
}

void EmailObject::setFrom(const QString& fromText) {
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
    auto boxes = mailboxes(m_message, GMIME_ADDRESS_TYPE_FROM);
    return boxes.empty() ? QString() : utf8(internet_address_get_name(INTERNET_ADDRESS(boxes.front())));
}

void EmailObject::setFromName(const QString& name) {
    InternetAddress* ia = INTERNET_ADDRESS(firstFromMailbox(m_message));
    const QByteArray cs = charsetFor(name, m_headerCharset);
    internet_address_set_name(ia, MimeText::headerBytes(name).constData());
    internet_address_set_charset(ia, cs == "us-ascii" ? nullptr : cs.constData());
}

QString EmailObject::fromAddress() const {
    auto boxes = mailboxes(m_message, GMIME_ADDRESS_TYPE_FROM);
    return boxes.empty() ? QString() : utf8(internet_address_mailbox_get_addr(boxes.front()));
}

void EmailObject::setFromAddress(const QString& address) {
    internet_address_mailbox_set_addr(firstFromMailbox(m_message), MimeText::headerBytes(address.trimmed()).constData());
}

void EmailObject::addRecipient(int type, const QString& name, const QString& address) {
    if (address.trimmed().isEmpty())
        throw MailError(QStringLiteral("A recipient needs an address"));
    GObjPtr<InternetAddress> ia(internet_address_mailbox_new(MimeText::headerBytes(name).constData(),
                                                           MimeText::headerBytes(address.trimmed()).constData()));
    const QByteArray cs = charsetFor(name, m_headerCharset);
    internet_address_set_charset(ia.get(), cs == "us-ascii" ? nullptr : cs.constData());
    internet_address_list_add(g_mime_message_get_addresses(m_message, GMimeAddressType(type)), ia.get());
}

void EmailObject::addRecipientText(int type, const QString& text) {
    if (text.trimmed().isEmpty())
        return;
    GObjPtr<InternetAddress> group(internet_address_group_new(MimeText::headerBytes(text).constData()));
    const QByteArray cs = charsetFor(text, m_headerCharset);
    internet_address_set_charset(group.get(), cs == "us-ascii" ? nullptr : cs.constData());
    internet_address_list_add(g_mime_message_get_addresses(m_message, GMimeAddressType(type)), group.get());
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
    internet_address_list_append(g_mime_message_get_to(m_message), parsed.get());
}

int EmailObject::count(int type) const { return int(mailboxes(m_message, type).size()); }

QString EmailObject::address(int type, int index) const {
    auto boxes = mailboxes(m_message, type);
    if (index < 0 || index >= int(boxes.size()))
        throw MailError(QStringLiteral("Recipient index %1 out of range").arg(index));
    return utf8(internet_address_mailbox_get_addr(boxes[size_t(index)]));
}

int EmailObject::numTo() const { return count(GMIME_ADDRESS_TYPE_TO); }
int EmailObject::numCc() const { return count(GMIME_ADDRESS_TYPE_CC); }
int EmailObject::numBcc() const { return count(GMIME_ADDRESS_TYPE_BCC); }
QString EmailObject::toAddr(int index) const { return address(GMIME_ADDRESS_TYPE_TO, index); }
QString EmailObject::ccAddr(int index) const { return address(GMIME_ADDRESS_TYPE_CC, index); }
QString EmailObject::bccAddr(int index) const { return address(GMIME_ADDRESS_TYPE_BCC, index); }

QString EmailObject::toName(int index) const {
    auto boxes = mailboxes(m_message, GMIME_ADDRESS_TYPE_TO);
    if (index < 0 || index >= int(boxes.size()))
        throw MailError(QStringLiteral("Recipient index %1 out of range").arg(index));
    return utf8(internet_address_get_name(INTERNET_ADDRESS(boxes[size_t(index)])));
}
