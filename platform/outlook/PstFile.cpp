#include "PstFile.h"

#include "core/NuvixError.h"

#include <QFile>
#include <cstdlib>

extern "C" {
#include <libpst/libpst.h>
#include <libpst/timeconv.h>
}

namespace {

// An item parsed from the file, freed with it.
struct ItemPtr {
    pst_item* item;
    explicit ItemPtr(pst_item* i) : item(i) {}
    ~ItemPtr() {
        if (item)
            pst_freeItem(item);
    }
    ItemPtr(const ItemPtr&) = delete;
    ItemPtr& operator=(const ItemPtr&) = delete;
    pst_item* operator->() const { return item; }
    explicit operator bool() const { return item != nullptr; }
};

QString text(pst_item* item, pst_string& s) {
    if (!s.str)
        return {};
    if (!s.is_utf8)
        pst_convert_utf8(item, &s);
    return QString::fromUtf8(s.str);
}

// Folders and items are visited a bounded number of levels deep, whatever the file's tree says.
constexpr int MaxDepth = 64;

}  // namespace

PstFile::PstFile(const QString& path) : m_file(std::make_unique<pst_file>()) {
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty() || pst_open(m_file.get(), name.constData(), "windows-1252") != 0) {
        m_file.reset();
        throw NuvixError(QStringLiteral("\"%1\" is no Outlook data file that can be read").arg(path));
    }
    if (pst_load_index(m_file.get()) != 0) {
        pst_close(m_file.get());
        m_file.reset();
        throw NuvixError(QStringLiteral("The index of \"%1\" cannot be read").arg(path));
    }
    pst_load_extended_attributes(m_file.get());
    m_root = m_file->d_head ? pst_parse_item(m_file.get(), m_file->d_head, nullptr) : nullptr;
    if (!m_root || !m_root->message_store) {
        if (m_root)
            pst_freeItem(m_root);
        pst_close(m_file.get());
        m_file.reset();
        throw NuvixError(QStringLiteral("\"%1\" holds no message store").arg(path));
    }
}

PstFile::~PstFile() {
    if (m_root)
        pst_freeItem(m_root);
    if (m_file)
        pst_close(m_file.get());
}

pst_desc_tree* PstFile::findById(pst_desc_tree* start, quint64 id) const {
    // Iterative depth-first walk, bounded in depth.
    std::vector<std::pair<pst_desc_tree*, int>> stack{{start, 0}};
    while (!stack.empty()) {
        auto [d, depth] = stack.back();
        stack.pop_back();
        for (; d; d = d->next) {
            if (d->d_id == id)
                return d;
            if (d->child && depth < MaxDepth)
                stack.emplace_back(d->child, depth + 1);
        }
    }
    return nullptr;
}

pst_desc_tree* PstFile::childNamed(pst_desc_tree* folder, const QString& name) {
    for (pst_desc_tree* d = folder ? folder->child : nullptr; d; d = d->next) {
        ItemPtr item(pst_parse_item(m_file.get(), d, nullptr));
        if (item && item->folder && text(item.item, item->file_as).compare(name, Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}

pst_desc_tree* PstFile::firstContactFolder(pst_desc_tree* start) {
    std::vector<std::pair<pst_desc_tree*, int>> stack{{start, 0}};
    while (!stack.empty()) {
        auto [d, depth] = stack.back();
        stack.pop_back();
        std::vector<std::pair<pst_desc_tree*, int>> children;
        for (; d; d = d->next) {
            if (!d->child)
                continue;  // items, not folders
            ItemPtr item(pst_parse_item(m_file.get(), d, nullptr));
            if (!item || !item->folder)
                continue;
            if (item->type == PST_TYPE_CONTACT)
                return d;
            if (depth < MaxDepth)
                children.emplace_back(d->child, depth + 1);
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

pst_desc_tree* PstFile::defaultFolder(int number) {
    pst_item_message_store* store = m_root->message_store;
    pst_desc_tree* top = pst_getTopOfFolders(m_file.get(), m_root);
    switch (number) {
    case olFolderOutbox:
        return store->default_outbox_folder ? findById(m_file->d_head, store->default_outbox_folder->id) : nullptr;
    case olFolderSentMail:
        return store->sent_items_folder ? findById(m_file->d_head, store->sent_items_folder->id) : nullptr;
    case olFolderInbox:
        return childNamed(top, QStringLiteral("Inbox"));
    case olFolderDrafts:
        return childNamed(top, QStringLiteral("Drafts"));
    case olFolderContacts:
        return top ? firstContactFolder(top->child) : nullptr;
    default:
        return nullptr;
    }
}

const std::vector<pst_desc_tree*>& PstFile::mailItems(int number) {
    auto found = m_items.find(number);
    if (found != m_items.end())
        return found->second;
    std::vector<pst_desc_tree*>& list = m_items[number];
    pst_desc_tree* folder = defaultFolder(number);
    for (pst_desc_tree* d = folder ? folder->child : nullptr; d; d = d->next) {
        ItemPtr item(pst_parse_item(m_file.get(), d, nullptr));
        if (item && item->email && !item->folder)
            list.push_back(d);
    }
    return list;
}

int PstFile::ItemCount(int defaultFolder) { return int(mailItems(defaultFolder).size()); }

OutlookMailItem PstFile::MailItem(int defaultFolder, int index) {
    const std::vector<pst_desc_tree*>& list = mailItems(defaultFolder);
    if (index < 1 || index > int(list.size()))
        throw NuvixError(QStringLiteral("Outlook item %1 does not exist").arg(index));
    ItemPtr item(pst_parse_item(m_file.get(), list[size_t(index - 1)], nullptr));
    if (!item || !item->email)
        throw NuvixError(QStringLiteral("Outlook item %1 cannot be read").arg(index));
    pst_item_email* email = item->email;
    OutlookMailItem out;
    out.subject = text(item.item, item->subject);
    out.senderName = text(item.item, email->outlook_sender_name2);
    if (out.senderName.isEmpty())
        out.senderName = text(item.item, email->outlook_sender_name);
    out.senderAddress = text(item.item, email->sender2_address);
    if (!out.senderAddress.contains(u'@'))
        out.senderAddress = text(item.item, email->sender_address);
    if (!out.senderAddress.contains(u'@'))
        out.senderAddress.clear();
    out.to = text(item.item, email->sentto_address);
    out.cc = text(item.item, email->cc_address);
    out.bcc = text(item.item, email->bcc_address);
    out.body = text(item.item, item->body);
    out.htmlBody = text(item.item, email->htmlbody);
    if (email->sent_date)
        out.sentDate = QDateTime::fromSecsSinceEpoch(qint64(pst_fileTimeToUnixTime(email->sent_date)));
    for (pst_item_attach* a = item->attach; a; a = a->next) {
        if (a->method == PST_ATTACH_EMBEDDED)
            continue;
        OutlookAttachment attachment;
        attachment.fileName = text(item.item, a->filename2);
        if (attachment.fileName.isEmpty())
            attachment.fileName = text(item.item, a->filename1);
        if (a->data.data) {
            attachment.data = QByteArray(a->data.data, qsizetype(a->data.size));
        } else {
            pst_binary bytes = pst_attach_to_mem(m_file.get(), a);
            if (bytes.data) {
                attachment.data = QByteArray(bytes.data, qsizetype(bytes.size));
                free(bytes.data);
            }
        }
        out.attachments.push_back(std::move(attachment));
    }
    return out;
}

std::vector<OutlookContact> PstFile::Contacts() {
    std::vector<OutlookContact> out;
    pst_desc_tree* folder = defaultFolder(olFolderContacts);
    for (pst_desc_tree* d = folder ? folder->child : nullptr; d; d = d->next) {
        ItemPtr item(pst_parse_item(m_file.get(), d, nullptr));
        if (!item || !item->contact)
            continue;
        pst_item_contact* c = item->contact;
        pst_item* i = item.item;
        OutlookContact k;
        k.FirstName = text(i, c->first_name);
        k.LastName = text(i, c->surname);
        k.Title = text(i, c->display_name_prefix);
        k.CompanyName = text(i, c->company_name);
        k.Department = text(i, c->department);
        k.MailingAddressStreet = text(i, c->business_street);
        k.MailingAddressCity = text(i, c->business_city);
        k.MailingAddressState = text(i, c->business_state);
        k.MailingAddressPostalCode = text(i, c->business_postal_code);
        k.MailingAddressCountry = text(i, c->business_country);
        k.BusinessTelephoneNumber = text(i, c->business_phone);
        k.MobileTelephoneNumber = text(i, c->mobile_phone);
        k.HomeTelephoneNumber = text(i, c->home_phone);
        k.BusinessFaxNumber = text(i, c->business_fax);
        k.Email1Address = text(i, c->address1);
        k.HomeAddressCity = text(i, c->home_city);
        k.HomeAddressPostalCode = text(i, c->home_postal_code);
        k.HomeAddressState = text(i, c->home_state);
        k.HomeAddressStreet = text(i, c->home_street);
        out.push_back(std::move(k));
    }
    return out;
}
