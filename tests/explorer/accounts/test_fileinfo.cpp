// The installed-files dialog on a real settings store: the nine lines and the version
// information of real programs, of a file without it and of files that are missing.
#include "QtPrinters.h"
#include "TempRoot.h"
#include "settings/Registry.h"
#include "uFileInfoForm.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

void SetProgram(const QString& key, const QString& value, const QString& path) {
    TRegistry reg;
    reg.OpenKey(key, true);
    reg.WriteString(value, path);
}

const QString kNuvix = QStringLiteral("\\Software\\Morvane\\Nuvix");

QStringList Column(const TFileInfoForm& form, int column) {
    QStringList texts;
    for (int row = 0; row < TFileInfoForm::RowCount; ++row)
        texts << form.StringGrid1()->item(row, column)->text();
    return texts;
}

QStringList Names() {
    QStringList names;
    for (const char* n : TFileInfoForm::RowNames)
        names << QString::fromLatin1(n);
    return names;
}

QStringList Repeated(const QString& text) { return QStringList(TFileInfoForm::RowCount, text); }

void Select(TFileInfoForm& form, int line) { form.ListBox1()->setCurrentRow(line); }

}  // namespace

TEST(FileInfoForm, ListsTheNineProgramsAndShowsTheirVersions) {
    TempRoot root;
    const QString bin = root.binDir();
    const QString noVersion = root.dir() + QStringLiteral("/plain-program");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), noVersion));

    SetProgram(kNuvix, "Editor", bin + "/courlen");                         // a program of ours
    SetProgram(kNuvix, "FilterApp", noVersion);                              // no version section
    SetProgram(kNuvix + "\\Modules", "Nuvix", bin + "/no-such-library.so");  // not installed
    SetProgram(kNuvix, "NuvixSrv", "\"" + bin + "/courlen\"");               // quotes are dropped
    SetProgram(kNuvix, "ImpCont", bin + "/nuvix-setup");
    SetProgram(kNuvix, "ImpMail", QString());
    SetProgram(kNuvix, "Search", QString());
    SetProgram(kNuvix, "MapiDLL", bin + "/libnuvix_accounts.so");
    SetProgram(kNuvix, "ThemeEditor", QString());

    TFileInfoForm form;
    EXPECT_EQ(form.windowTitle(), "File info...");
    QStringList lines;
    for (int i = 0; i < form.ListBox1()->count(); ++i)
        lines << form.ListBox1()->item(i)->text();
    EXPECT_EQ(lines, QStringList({"courlen", "plain-program", "", "courlen", "nuvix-setup", "", "",
                                  "libnuvix_accounts.so", ""}));
    EXPECT_EQ(form.FullPath(3), bin + "/courlen");
    EXPECT_EQ(Column(form, 0), Repeated(QString()));  // nothing selected yet

    Select(form, 0);
    EXPECT_EQ(Column(form, 0), QStringList({"Company Name", "File Description", "File Version", "Internal Name",
                                            "Legal Copyright", "Legal Trademarks", "Original Filename",
                                            "Product Name", "Product Version", "Comments"}));
    const QStringList courlen = Column(form, 1);
    EXPECT_EQ(courlen[0], "Morvane");
    EXPECT_EQ(courlen[1], "Nuvix send and receive");
    for (int row : {2, 3, 4, 6, 7, 8})
        EXPECT_FALSE(courlen[row].isEmpty()) << TFileInfoForm::RowNames[row];
    EXPECT_EQ(courlen[6], "courlen");
    // Our files name no trademarks and carry no comments: those cells stay empty.
    EXPECT_EQ(courlen[5], "");
    EXPECT_EQ(courlen[9], "");

    // Another line never keeps the values of the one before.
    Select(form, 1);
    EXPECT_EQ(Column(form, 0), Names());
    EXPECT_EQ(Column(form, 1), Repeated(QString()));

    Select(form, 3);
    EXPECT_EQ(Column(form, 1), courlen);

    for (int missing : {2, 5}) {
        Select(form, missing);
        EXPECT_EQ(Column(form, 0), Names()) << missing;
        EXPECT_EQ(Column(form, 1), Repeated(TFileInfoForm::MissingFileInfo)) << missing;
    }

    Select(form, 4);
    EXPECT_EQ(Column(form, 1)[6], "nuvix-setup");
    Select(form, 7);
    EXPECT_EQ(Column(form, 1)[6], "libnuvix_accounts.so");
    EXPECT_EQ(Column(form, 1)[3], "nuvix_accounts");
}

// The tray program's path is listed without a file check, so its line names a missing file.
TEST(FileInfoForm, MissingTrayProgramIsListedByName) {
    TempRoot root;
    SetProgram(kNuvix, "NuvixSrv", root.binDir() + "/no-such-tray");
    TFileInfoForm form;
    EXPECT_EQ(form.ListBox1()->item(3)->text(), "no-such-tray");
    Select(form, 3);
    EXPECT_EQ(Column(form, 0), Names());
    EXPECT_EQ(Column(form, 1), Repeated(TFileInfoForm::MissingFileInfo));
}

TEST(FileInfoForm, OkClosesWithOk) {
    TempRoot root;
    TFileInfoForm form;
    form.show();
    form.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}
