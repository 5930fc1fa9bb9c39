/*
 * Implements an Outlook source over a PST file read with libpst. The constructor opens the file,
 * loads its index and parses the root item, which must be a message store; on any failure it
 * releases what it opened and throws NuvixError. Default folders are found lazily. defaultFolder
 * caches findDefaultFolder's answer per number, null answers included, and mailItems caches each
 * folder's email item nodes, so ItemCount and MailItem index the same list. Every item is parsed
 * afresh when read and freed when its ItemPtr goes out of scope.
 */
#include "PstFile.h"

#include "OutlookFolderNames.h"
#include "PstHeap.h"
#include "PstReaderProtocol.h"
#include "core/NuvixError.h"

#include <QFile>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libpst/libpst.h>
#include <libpst/timeconv.h>
}

// libpst's structures are packed: their fields are copied into locals before anything takes a
// reference to them (a reference to a misaligned field is undefined behaviour).

namespace {

// An item parsed from the file, freed with it.
struct ItemPtr {
    // Owned; null when libpst could not parse the node, which callers test through operator bool.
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

// libpst's text as a QString. A string not yet in UTF-8 is converted in place first, so a later
// read of the same field finds it converted. A null string, or one left null by the conversion,
// gives an empty result.
QString text(pst_item* item, pst_string& s) {
    if (!s.str)
        return {};
    if (!s.is_utf8)
        pst_convert_utf8(item, &s);
    const char* utf8 = s.str;
    return utf8 ? QString::fromUtf8(utf8, qsizetype(std::strlen(utf8))) : QString();
}

// Folders and items are visited a bounded number of levels deep, whatever the file's tree says.
constexpr int MaxDepth = 64;

// One of the holders searched for the drafts and contacts entry IDs; it is looked for from the
// head of the node list.
constexpr quint64 RootFolderNode = 0x122;
constexpr quint64 ReceiveFolderTableType = 0x0B;  // the low five bits of a node ID

// A missing entry ID gives node 0, which personalFolder treats as no folder.
quint64 entryNode(const pst_entryid* id) { return id ? quint64(id->id) : 0; }

}  // namespace

PstFile::PstFile(const QString& path) : m_file(std::make_unique<pst_file>()) {
    const QByteArray name = QFile::encodeName(path);
    // A constructor that throws runs no destructor, so each failure path here closes and frees
    // what it opened before throwing.
    if (path.isEmpty() || pst_open(m_file.get(), name.constData(), "windows-1252") != 0) {
        m_file.reset();
        throw NuvixError(QStringLiteral("\"%1\" is no Outlook data file.").arg(path));
    }
    if (pst_load_index(m_file.get()) != 0) {
        pst_close(m_file.get());
        m_file.reset();
        throw NuvixError(PstReaderProtocol::DamagedFileText(path));
    }
    pst_load_extended_attributes(m_file.get());
    pst_desc_tree* head = m_file->d_head;
    // findDefaultFolder reads message_store without testing it, so a root that lacks one is
    // rejected here.
    m_root = head ? pst_parse_item(m_file.get(), head, nullptr) : nullptr;
    if (!m_root || !m_root->message_store) {
        if (m_root)
            pst_freeItem(m_root);
        pst_close(m_file.get());
        m_file.reset();
        throw NuvixError(PstReaderProtocol::DamagedFileText(path));
    }
    // May be null; every use of m_top tests it first.
    m_top = pst_getTopOfFolders(m_file.get(), m_root);
}

// After a successful construction both members are set; the tests keep the destructor sound
// regardless.
PstFile::~PstFile() {
    if (m_root)
        pst_freeItem(m_root);
    if (m_file)
        pst_close(m_file.get());
}

namespace {

// Depth-first search from `start` (and its siblings), bounded in depth.
pst_desc_tree* findById(pst_desc_tree* start, quint64 id) {
    // Each stack entry is the head of a sibling chain and its depth. The whole chain is scanned
    // before any child chain pushed from it, and the first match wins. A chain at depth MaxDepth
    // is scanned, but its children are not descended into.
    std::vector<std::pair<pst_desc_tree*, int>> stack{{start, 0}};
    while (!stack.empty()) {
        auto [d, depth] = stack.back();
        stack.pop_back();
        for (; d; d = d->next) {
            if (d->d_id == id)
                return d;
            pst_desc_tree* child = d->child;
            if (child && depth < MaxDepth)
                stack.emplace_back(child, depth + 1);
        }
    }
    return nullptr;
}

}  // namespace

// Only IDs under the top of the personal folders count, so an entry ID that names a node
// elsewhere, or node 0, gives null.
pst_desc_tree* PstFile::personalFolder(quint64 node) const {
    pst_desc_tree* first = m_top ? m_top->child : nullptr;
    return node && first ? findById(first, node) : nullptr;
}

// Only the direct children of the top folder are tried. Each one is parsed, and it must be a
// folder of the mail class whose file_as name is one of Outlook's names for `number`.
pst_desc_tree* PstFile::mailFolderNamedAs(int number) {
    for (pst_desc_tree* d = m_top ? m_top->child : nullptr; d; d = d->next) {
        ItemPtr item(pst_parse_item(m_file.get(), d, nullptr));
        if (!item || !item->folder)
            continue;
        const char* cls = item->ascii_type;
        if (OutlookFolderNames::IsMailClass(QString::fromUtf8(cls)) &&
            OutlookFolderNames::IsNameOf(number, text(item.item, item->file_as)))
            return d;
    }
    return nullptr;
}

// A node with no children is passed over without being parsed. A folder's own children are
// collected and searched only after all of its siblings have been checked for a contact folder.
pst_desc_tree* PstFile::firstContactFolder(pst_desc_tree* start) {
    std::vector<std::pair<pst_desc_tree*, int>> stack{{start, 0}};
    while (!stack.empty()) {
        auto [d, depth] = stack.back();
        stack.pop_back();
        std::vector<std::pair<pst_desc_tree*, int>> children;
        for (; d; d = d->next) {
            pst_desc_tree* child = d->child;
            if (!child)
                continue;  // items, not folders
            ItemPtr item(pst_parse_item(m_file.get(), d, nullptr));
            if (!item || !item->folder)
                continue;
            if (item->type == PST_TYPE_CONTACT)
                return d;
            if (depth < MaxDepth)
                children.emplace_back(child, depth + 1);
        }
        // Pushed in reverse, so the subtree of the first sibling in the chain is popped and
        // searched next.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

// Only receive-folder tables at the top level of the node list are read, and only rows whose
// folder lies among the personal folders are kept.
pst_desc_tree* PstFile::inbox() {
    // The receive folder of mail: the most specific of the classes "IPM.Note", "IPM" and the
    // store's default "".
    int best = -1;
    quint64 folder = 0;
    for (pst_desc_tree* d = m_file->d_head; d; d = d->next) {
        if ((d->d_id & 0x1F) != ReceiveFolderTableType)
            continue;
        for (const PstProperties::ReceiveFolder& row : PstProperties::receiveFolders(m_file.get(), d)) {
            const QString cls = row.messageClass.toUpper();
            // Other classes rank -1 and can never beat the start value. Rows "IPM" to folder A and
            // then "IPM.Note" to folder B give B; of two rows with equal rank, the first is kept.
            const int rank = cls == QLatin1String("IPM.NOTE") ? 2 : cls == QLatin1String("IPM") ? 1 : cls.isEmpty() ? 0 : -1;
            if (rank > best && personalFolder(row.folder)) {
                best = rank;
                folder = row.folder;
            }
        }
    }
    pst_desc_tree* found = personalFolder(folder);
    // With no usable row, folder stays 0, personalFolder gives null, and the inbox is looked for
    // by its name.
    return found ? found : mailFolderNamedAs(olFolderInbox);
}

pst_desc_tree* PstFile::folderNamedByHolders(quint16 property) {
    // Holders are tried in order: the root folder node, the inbox, then the top of the folders.
    // The first whose binary property names a personal folder wins. Calling the inbox here cannot
    // loop, since inbox() never calls this method.
    for (pst_desc_tree* holder : {findById(m_file->d_head, RootFolderNode), defaultFolder(olFolderInbox), m_top}) {
        if (!holder)
            continue;
        if (const std::optional<QByteArray> id = PstProperties::binary(m_file.get(), holder, property))
            if (pst_desc_tree* folder = personalFolder(PstProperties::entryIdNode(*id)))
                return folder;
    }
    return nullptr;
}

pst_desc_tree* PstFile::defaultFolder(int number) {
    auto known = m_folders.find(number);
    // A null answer is cached as well, so a folder that is missing is searched for only once.
    if (known == m_folders.end())
        known = m_folders.emplace(number, findDefaultFolder(number)).first;
    return known->second;
}

pst_desc_tree* PstFile::findDefaultFolder(int number) {
    // Not null: the constructor rejects a root without a message store.
    pst_item_message_store* store = m_root->message_store;
    pst_desc_tree* found = nullptr;
    switch (number) {
    case olFolderInbox:
        return inbox();
    case olFolderOutbox:
        found = personalFolder(entryNode(store->default_outbox_folder));
        return found ? found : mailFolderNamedAs(olFolderOutbox);
    case olFolderSentMail:
        found = personalFolder(entryNode(store->sent_items_folder));
        return found ? found : mailFolderNamedAs(olFolderSentMail);
    case olFolderDrafts:
        found = folderNamedByHolders(PstProperties::DraftsEntryId);
        return found ? found : mailFolderNamedAs(olFolderDrafts);
    case olFolderContacts:
        found = folderNamedByHolders(PstProperties::ContactsEntryId);
        // Without an entry ID, the first folder of contact type anywhere under the top is taken.
        return found ? found : m_top ? firstContactFolder(m_top->child) : nullptr;
    default:
        return nullptr;
    }
}

const std::vector<pst_desc_tree*>& PstFile::mailItems(int number) {
    auto found = m_items.find(number);
    if (found != m_items.end())
        return found->second;
    std::vector<pst_desc_tree*> list;
    pst_desc_tree* folder = defaultFolder(number);
    // Only direct children that parse as email and are not folders are listed; every child is
    // parsed once to build the list.
    for (pst_desc_tree* d = folder ? folder->child : nullptr; d; d = d->next) {
        ItemPtr item(pst_parse_item(m_file.get(), d, nullptr));
        if (item && item->email && !item->folder)
            list.push_back(d);
    }
    // Empty lists are cached as well, so a folder that is missing or empty is not searched again.
    return m_items[number] = std::move(list);
}

void PstFile::LocateDefaultFolders() {
    // Fills the folder cache for all five default folders at once.
    for (int number : {olFolderInbox, olFolderDrafts, olFolderOutbox, olFolderSentMail, olFolderContacts})
        defaultFolder(number);
}

bool PstFile::HasFolder(int defaultFolder) { return this->defaultFolder(defaultFolder) != nullptr; }

int PstFile::ItemCount(int defaultFolder) { return int(mailItems(defaultFolder).size()); }

OutlookMailItem PstFile::MailItem(int defaultFolder, int index) {
    const std::vector<pst_desc_tree*>& list = mailItems(defaultFolder);
    // Indexes start at 1: index 1 reads list[0], and 0 or anything past the size throws.
    if (index < 1 || index > int(list.size()))
        throw NuvixError(QStringLiteral("Outlook item %1 does not exist").arg(index));
    // The item is parsed again here; the list holds only nodes.
    ItemPtr item(pst_parse_item(m_file.get(), list[size_t(index - 1)], nullptr));
    pst_item_email* email = item ? item->email : nullptr;
    if (!email)
        throw NuvixError(QStringLiteral("Outlook item %1 cannot be read").arg(index));
    pst_item* i = item.item;
    OutlookMailItem out;
    out.subject = text(i, i->subject);
    out.senderName = text(i, email->outlook_sender_name2);
    if (out.senderName.isEmpty())
        out.senderName = text(i, email->outlook_sender_name);
    // Only an address containing "@" is kept, sender2 before sender; when neither contains one,
    // the address is left empty.
    out.senderAddress = text(i, email->sender2_address);
    if (!out.senderAddress.contains(u'@'))
        out.senderAddress = text(i, email->sender_address);
    if (!out.senderAddress.contains(u'@'))
        out.senderAddress.clear();
    out.to = text(i, email->sentto_address);
    out.cc = text(i, email->cc_address);
    out.bcc = text(i, email->bcc_address);
    out.body = text(i, i->body);
    out.htmlBody = text(i, email->htmlbody);
    const FILETIME* sent = email->sent_date;
    if (sent) {
        // Copied first, because libpst's structures are packed, and then passed as a pointer to
        // the conversion to Unix seconds.
        FILETIME copy = *sent;
        out.sentDate = QDateTime::fromSecsSinceEpoch(qint64(pst_fileTimeToUnixTime(&copy)));
    }
    for (pst_item_attach* a = i->attach; a; a = a->next) {
        // Attached messages are skipped; only attached files are returned.
        if (a->method == PST_ATTACH_EMBEDDED)
            continue;
        OutlookAttachment attachment;
        attachment.fileName = text(i, a->filename2);
        if (attachment.fileName.isEmpty())
            attachment.fileName = text(i, a->filename1);
        attachment.mimeType = text(i, a->mimetype);
        const char* bytes = a->data.data;
        const size_t size = a->data.size;
        // Data held in the item is copied. Otherwise libpst loads it into a buffer, which is freed
        // once copied. When neither yields data, the attachment is still added with empty data.
        if (bytes) {
            attachment.data = QByteArray(bytes, qsizetype(size));
        } else {
            pst_binary loaded = pst_attach_to_mem(m_file.get(), a);
            char* data = loaded.data;
            if (data) {
                attachment.data = QByteArray(data, qsizetype(loaded.size));
                free(data);
            }
        }
        out.attachments.push_back(std::move(attachment));
    }
    return out;
}

// Only direct children of the contacts folder are read, and children that do not parse as contacts
// are skipped.
std::vector<OutlookContact> PstFile::Contacts() {
    std::vector<OutlookContact> out;
    pst_desc_tree* folder = defaultFolder(olFolderContacts);
    for (pst_desc_tree* d = folder ? folder->child : nullptr; d; d = d->next) {
        ItemPtr item(pst_parse_item(m_file.get(), d, nullptr));
        pst_item_contact* c = item ? item->contact : nullptr;
        if (!c)
            continue;
        pst_item* i = item.item;
        OutlookContact k;
        k.FirstName = text(i, c->first_name);
        k.LastName = text(i, c->surname);
        // The title is taken from the display name prefix.
        k.Title = text(i, c->display_name_prefix);
        k.CompanyName = text(i, c->company_name);
        k.Department = text(i, c->department);
        // The mailing address fields are filled from the business address.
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
