#pragma once
// Outlook data for the importers' tests: default folders with items, and contacts. A hook runs
// before each item is handed out, so tests can act in the middle of an import.
#include "OutlookSource.h"
#include "core/NuvixError.h"

#include <functional>
#include <map>

class FakeOutlook : public IOutlookSource {
public:
    bool available = true;
    std::map<int, std::vector<OutlookMailItem>> folders;
    std::vector<OutlookContact> contacts;
    std::function<void(int folder, int index)> beforeItem;
    int itemsHandedOut = 0;

    bool Available() override { return available; }
    bool HasFolder(int folder) override { return folders.count(folder) > 0; }
    int ItemCount(int folder) override {
        auto f = folders.find(folder);
        return f == folders.end() ? 0 : int(f->second.size());
    }
    OutlookMailItem MailItem(int folder, int index) override {
        if (beforeItem)
            beforeItem(folder, index);
        ++itemsHandedOut;
        auto f = folders.find(folder);
        if (f == folders.end() || index < 1 || index > int(f->second.size()))
            throw NuvixError(QStringLiteral("no such item"));
        return f->second[size_t(index - 1)];
    }
    std::vector<OutlookContact> Contacts() override { return contacts; }
};
