#pragma once
// One open Outlook data file (.pst) read through libpst: its default mail folders, their mail
// items and its contacts, converted to our own records. Strings come out as UTF-8.
//
// The default folders are found by what the file records, so files whose folders carry the
// names of another language work too: the inbox by the receive folder table, the outbox and the
// sent items by the message store's entry IDs, the drafts and the contacts by the entry IDs that
// the root folder and the inbox carry (the contacts also by their folder's class). Where the file
// records none, a mail folder right under the top of the personal folders is taken by the name
// Outlook gives that folder in one of the common languages (OutlookFolderNames.h).
//
// libpst trusts the file: a damaged one can make it crash or take all memory. Only the reader
// program (PstReaderMain.cpp), a process of its own, uses this class.
#include "OutlookSource.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

struct pst_file;
struct pst_desc_tree;
struct pst_item;

class PstFile {
public:
    // Opens and indexes the file; raises NuvixError when it is missing or no Outlook data file.
    explicit PstFile(const QString& path);
    ~PstFile();
    PstFile(const PstFile&) = delete;
    PstFile& operator=(const PstFile&) = delete;

    // Finds the default folders now (they are found on first use otherwise).
    void LocateDefaultFolders();
    bool HasFolder(int defaultFolder);
    int ItemCount(int defaultFolder);
    OutlookMailItem MailItem(int defaultFolder, int index);
    std::vector<OutlookContact> Contacts();

private:
    pst_desc_tree* defaultFolder(int number);
    pst_desc_tree* findDefaultFolder(int number);
    pst_desc_tree* inbox();
    // A folder named by an entry ID that the root folder, the inbox or the top folder carries.
    pst_desc_tree* folderNamedByHolders(quint16 property);
    // The folder `node` inside the top folder of the personal folders; null for any other.
    pst_desc_tree* personalFolder(quint64 node) const;
    // The first mail folder right under the top of the personal folders that bears one of
    // Outlook's names of the default folder `number`.
    pst_desc_tree* mailFolderNamedAs(int number);
    pst_desc_tree* firstContactFolder(pst_desc_tree* start);
    // The mail items of a folder, found once per folder.
    const std::vector<pst_desc_tree*>& mailItems(int defaultFolder);

    std::unique_ptr<pst_file> m_file;
    pst_item* m_root = nullptr;
    pst_desc_tree* m_top = nullptr;  // the top of the personal folders
    std::map<int, pst_desc_tree*> m_folders;
    std::map<int, std::vector<pst_desc_tree*>> m_items;
};
