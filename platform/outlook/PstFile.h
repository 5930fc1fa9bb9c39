#pragma once
// One open Outlook data file (.pst) read through libpst: its default mail folders, their mail
// items and its contacts, converted to our own records. Strings come out as UTF-8.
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

    int ItemCount(int defaultFolder);
    OutlookMailItem MailItem(int defaultFolder, int index);
    std::vector<OutlookContact> Contacts();

private:
    pst_desc_tree* defaultFolder(int number);
    pst_desc_tree* findById(pst_desc_tree* start, quint64 id) const;
    pst_desc_tree* childNamed(pst_desc_tree* folder, const QString& name);
    pst_desc_tree* firstContactFolder(pst_desc_tree* start);
    // The mail items of a folder, found once per folder.
    const std::vector<pst_desc_tree*>& mailItems(int defaultFolder);

    std::unique_ptr<pst_file> m_file;
    pst_item* m_root = nullptr;
    std::map<int, std::vector<pst_desc_tree*>> m_items;
};
