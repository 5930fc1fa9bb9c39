#pragma once
// A real store, a scripted message box and a host that records the change notices, for the
// folder tree and its commands. Folders of a fresh store: 1 root, 2 InBox, 3 OutBox, 4 Draft,
// 5 Deleted, 6 Sent, 7 Address Book.
#include "ScriptedMessageBox.h"
#include "ShellInterfaces.h"
#include "TempRoot.h"
#include "uDataModule.h"
#include "uMailGrain.h"

#include <QAction>
#include <QDialog>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>

class RecordingHost : public Shell::IShellHost {
public:
    void ChangeNotify(Shell::ChangeEvent event, const Shell::ItemIdList& item) override { notices.append({event, item}); }
    QWidget* OwnerWindow() const override { return const_cast<QWidget*>(&owner); }

    QList<std::pair<Shell::ChangeEvent, Shell::ItemIdList>> notices;
    QWidget owner;
};

class FolderFixture : public ::testing::Test {
protected:
    static inline const QUuid Junction{QStringLiteral("{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}")};
    enum : int { Root = 1, InBox = 2, OutBox = 3, Draft = 4, Deleted = 5, Sent = 6, AddressBook = 7 };

    TempRoot env;
    ScriptedMessageBox box;
    RecordingHost host;
    TSxPermanentDataModule dm;

    int AddFolder(int parent, const QString& name, QVariant type = 9) {
        return int(env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (?, ?, ?)", {parent, name, type}));
    }
    int AddMail(int folder, const QString& uid = QString(), QVariant readDate = QVariant()) {
        return int(env.exec("insert into Mail (ID_Folder, UID, Subject, ReadDate) values (?, ?, 's', ?)",
                            {folder, uid.isNull() ? QVariant() : QVariant(uid), readDate}));
    }
    QVariant Value(const QString& sql, const QVariantList& values = {}) const { return env.scalar(sql, values); }
    int Count(const QString& sql, const QVariantList& values = {}) const { return Value(sql, values).toInt(); }

    // The item of a folder, as the host hands it over after listing it below `path`.
    static Shell::Item ItemOf(int id, int type, const QString& name, const QList<int>& path = {}) {
        Shell::ItemIdList list{Junction, {}};
        for (int p : path)
            list.ids.append(TMailGrain{p, 9}.ToBytes());
        list.ids.append(TMailGrain{id, type}.ToBytes());
        return Shell::Item{list, name};
    }
    static Shell::Item RootItem() { return Shell::Item{Shell::ItemIdList{Junction, {}}, QStringLiteral("Nuvix")}; }

    QList<Shell::ItemData> Populate(const Shell::Item& parent) {
        QList<Shell::ItemData> items;
        dm.SxByHandProviderPopulate(&host, parent, items);
        return items;
    }
    // Opens the menu for the item and clicks the entry, with the dialog answered by `dialog`.
    void Click(const Shell::Item& item, QAction* entry, std::function<int(QDialog&)> dialog = nullptr) {
        ASSERT_NE(dm.SxByHandProviderGetFolderContextMenu(&host, item), nullptr);
        if (dialog)
            dm.ExecDialog = std::move(dialog);
        else
            dm.ExecDialog = [](QDialog&) { return int(QDialog::Rejected); };
        entry->trigger();
    }
};
