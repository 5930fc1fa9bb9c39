// Without a mail store the widgets stay empty and use no query.
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "cMailListView.h"
#include "uPickAdress.h"
#include "uSelectFolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(WithoutStore, ListsStayEmpty) {
    TempRoot env(false);
    ScriptedMessageBox box;

    TMailListView list;
    list.OpenFolder(2);
    list.RefreshFolder();
    EXPECT_EQ(list.Model()->rowCount(), 0);

    TSelectFolder picker;
    picker.show();
    EXPECT_EQ(picker.DBTreeView1()->topLevelItemCount(), 0);
    EXPECT_TRUE(picker.GetSelectedId().isNull());

    TPickAdress addresses;
    QLineEdit target;
    addresses.SetTargetEdit(&target);
    addresses.show();
    addresses.findChild<QLineEdit*>("EditEmail")->setText("a");
    addresses.findChild<QPushButton*>("Button2")->click();
    EXPECT_EQ(addresses.result(), QDialog::Accepted);
    EXPECT_EQ(target.text(), QString());
    EXPECT_EQ(addresses.ContactsTable(), nullptr);
    // The missing store was reported (by the store routines), not silently ignored.
    EXPECT_GE(box.count(), 1);
}
