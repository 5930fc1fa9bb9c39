// The theme list on the real store: loading (pictures written into each theme's own work
// directory), selecting, adding, changing and deleting themes.
#include "ModalDialogs.h"
#include "ThemePreview.h"
#include "ThemesFixture.h"
#include "settings/Registry.h"
#include "uMainForm.h"
#include "uTheme.h"
#include "ui_uEditForm.h"
#include "ui_uMainForm.h"

#include <QDir>
#include <QListWidget>

namespace {

// Helpers that read only the window's list and buttons, never the store.
struct MainForm : ThemesFixture {
    static QStringList Names(const TThemesForm& w) {
        QStringList names;
        for (int i = 0; i < w.Form()->ListBox1->count(); ++i)
            names << w.Form()->ListBox1->item(i)->text();
        return names;
    }
    // Edit and Delete must be enabled together; a mismatch fails the test, and the Edit state
    // stands for both.
    static bool EditAndDelete(const TThemesForm& w) {
        EXPECT_EQ(w.Form()->ButtonEdit->isEnabled(), w.Form()->ButtonDelete->isEnabled());
        return w.Form()->ButtonEdit->isEnabled();
    }
};

TEST_F(MainForm, EmptyTableGivesAnEmptyList) {
    TThemesForm w;
    EXPECT_TRUE(Names(w).isEmpty());
    EXPECT_FALSE(EditAndDelete(w));
}

TEST_F(MainForm, LoadsThemesByMoodWithTheirPictures) {
    AddTheme("Sea", "Waves", BuildThemeInfo("Ann", "2", "waves.png"), "body {color: #123456}", "PICTURE");
    AddTheme("Autumn", "Leaves", BuildThemeInfo("Bob", "1", ""), "body {}");
    AddTheme("Sea", "Sand", BuildThemeInfo("Cy", "1", "../../escape.png"), "", "BYTES");
    // Held in a unique_ptr so the window can be destroyed mid-test and its work directories
    // checked afterwards.
    auto window = std::make_unique<TThemesForm>();
    TThemesForm& w = *window;
    // Autumn comes before Sea. Within Sea the rows keep the order they were added in here: Waves
    // before Sand.
    EXPECT_EQ(Names(w), QStringList({"Leaves", "Waves", "Sand"}));

    TTheme* waves = w.ThemeAt(1);
    // The picture's file name comes from the Info text and its bytes from the Image column.
    EXPECT_EQ(waves->ImageFile, waves->WorkDir() + "waves.png");
    QFile picture(waves->ImageFile);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), QByteArray("PICTURE"));
    // A theme without a picture writes no file; a stored name with directories stays inside.
    EXPECT_EQ(w.ThemeAt(0)->ImageFile, "");
    EXPECT_TRUE(QDir(w.ThemeAt(0)->WorkDir()).isEmpty());
    // The stored name "../../escape.png" keeps only its file name, so the file lands in Sand's own
    // work directory.
    EXPECT_EQ(w.ThemeAt(2)->ImageFile, w.ThemeAt(2)->WorkDir() + "escape.png");

    w.Form()->ListBox1->setCurrentRow(1);
    EXPECT_TRUE(EditAndDelete(w));
    // Selecting a row fills the detail fields from the theme's Info and CSS.
    EXPECT_EQ(w.Form()->NameTxt->text(), "Waves");
    EXPECT_EQ(w.Form()->VerTxt->text(), "2");
    EXPECT_EQ(w.Form()->AuthorTxt->text(), "Ann");
    EXPECT_EQ(w.Form()->Editor->StyleRule(), "body {color: #123456}");
    EXPECT_EQ(w.Form()->Editor->BackgroundPicture(), waves->ImageFile);
    w.Form()->ListBox1->setCurrentRow(0);
    // Leaves has no picture, so selecting it clears the picture Waves left in the preview.
    EXPECT_EQ(w.Form()->Editor->BackgroundPicture(), "");

    // Every theme's work directory goes with the window.
    const QString dir = waves->WorkDir();
    EXPECT_TRUE(QDir(dir).exists());
    window.reset();
    EXPECT_FALSE(QDir(dir).exists());
}

TEST_F(MainForm, AddedThemeIsStoredAndChangedInPlace) {
    const QString picture = WriteFile("sun.gif", "GIF");
    TThemesForm w;
    // The handler is set up before each click because click() waits in the dialog's exec() until
    // the scheduled action closes it. Cancel here stores nothing and adds no item, even with a
    // name typed.
    AnswerNextModal<TThemeEditForm>(false, [](TThemeEditForm* d) { d->Form()->LabeledEdit1->setText("cancelled"); });
    w.Form()->ButtonAdd->click();
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Names(w).isEmpty());

    OnNextModal<TThemeEditForm>([](TThemeEditForm* d) {
        d->Form()->LabeledEdit1->setText("Sunny");
        d->Form()->LabeledEdit3->setText("Ann");
        d->Form()->JvFooterBtn1->click();
    });
    w.Form()->ButtonAdd->click();
    ASSERT_EQ(Names(w), QStringList({"Sunny"}));
    EXPECT_EQ(w.Form()->ListBox1->currentRow(), -1);  // added, not selected
    const int id = w.ThemeAt(0)->ID;
    // With no group in the store, Mood stays empty; with no picture, Image is empty too. The row
    // reads "|Sunny|" plus the info, the default rule and an empty image.
    EXPECT_EQ(Row(id), "|Sunny|" + BuildThemeInfo("Ann", "", "") + "|" + BuildThemeCss({}) + "|");
    EXPECT_EQ(w.Form()->NameTxt->text(), "Sunny");

    // Changing it updates its own row; a picture chosen goes into the row.
    w.Form()->ListBox1->setCurrentRow(0);
    // Setting ImageFile directly stands in for a picture chosen in the dialog. OK then stores the
    // file's bytes, "GIF", and puts its name into Info.
    w.ThemeAt(0)->ImageFile = picture;
    OnNextModal<TThemeEditForm>([](TThemeEditForm* d) {
        d->Form()->LabeledEdit1->setText("Sunnier");
        d->Form()->JvFooterBtn1->click();
    });
    w.Form()->ButtonEdit->click();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Row(id), "|Sunnier|" + BuildThemeInfo("Ann", "", "sun.gif") + "|" + BuildThemeCss({}) + "|GIF");
    EXPECT_EQ(Names(w), QStringList({"Sunnier"}));

    // A picture file gone by now leaves the stored picture as it was.
    QFile::remove(picture);
    // With the file removed, OK still saves, and the Image column keeps the earlier "GIF".
    OnNextModal<TThemeEditForm>([](TThemeEditForm* d) { d->Form()->JvFooterBtn1->click(); });
    w.Form()->ButtonEdit->click();
    EXPECT_TRUE(Row(id).endsWith("|GIF"));
}

TEST_F(MainForm, CancelLeavesTheThemeUnchanged) {
    const int id = AddTheme("Sea", "Waves", BuildThemeInfo("Ann", "1", ""), BuildThemeCss({}));
    const QString before = Row(id);
    TThemesForm w;
    w.Form()->ListBox1->setCurrentRow(0);
    // Changing the name and a style box, then cancelling, must leave the held theme, the list item
    // and the row all as before.
    AnswerNextModal<TThemeEditForm>(false, [](TThemeEditForm* d) {
        d->Form()->LabeledEdit1->setText("Changed");
        d->Form()->CheckBox1->click();
    });
    w.Form()->ButtonEdit->click();
    EXPECT_EQ(w.ThemeAt(0)->Name, "Waves");
    EXPECT_EQ(w.ThemeAt(0)->CSS, BuildThemeCss({}));
    EXPECT_EQ(Names(w), QStringList({"Waves"}));
    EXPECT_EQ(Row(id), before);
}

TEST_F(MainForm, ThemeDeletedElsewhereIsStoredAgainOnEdit) {
    const int id = AddTheme("Sea", "Waves", BuildThemeInfo("Ann", "1", ""), BuildThemeCss({}));
    TThemesForm w;
    w.Form()->ListBox1->setCurrentRow(0);
    // The row is removed behind the window's back, so the window still holds the old ID.
    env.exec("delete from Themes where ID=?", {id});
    OnNextModal<TThemeEditForm>([](TThemeEditForm* d) { d->Form()->JvFooterBtn1->click(); });
    w.Form()->ButtonEdit->click();
    EXPECT_EQ(Count(), 1);
    // Saving finds no row with that ID and stores the theme again, so it now carries a different
    // ID.
    EXPECT_NE(w.ThemeAt(0)->ID, id);
    EXPECT_TRUE(Row(w.ThemeAt(0)->ID).contains("|Waves|"));
}

TEST_F(MainForm, DeleteAsksAndRemovesRowItemAndWorkDirectory) {
    const int keep = AddTheme("A", "keep");
    const int gone = AddTheme("B", "gone");
    TThemesForm w;
    w.Form()->ListBox1->setCurrentRow(1);
    const QString dir = w.ThemeAt(1)->WorkDir();
    // Cancel is queued first, so the warning is shown with OK/Cancel and nothing is deleted.
    boxes.answer(MsgResult::Cancel);
    w.Form()->ButtonDelete->click();
    EXPECT_EQ(boxes.lastText(), "Delete gone?");
    EXPECT_EQ(boxes.shown().back().buttons, MsgButtons::OkCancel);
    EXPECT_EQ(boxes.shown().back().icon, MsgIcon::Warning);
    EXPECT_EQ(Count(), 2);

    boxes.answer(MsgResult::Ok);
    w.Form()->ButtonDelete->click();
    EXPECT_EQ(Row(gone), "none");
    EXPECT_NE(Row(keep), "none");
    EXPECT_EQ(Names(w), QStringList({"keep"}));
    // After a deletion no row is selected, so Edit and Delete stay off until a row is picked
    // again.
    EXPECT_FALSE(EditAndDelete(w));
    EXPECT_FALSE(QDir(dir).exists());
    w.Form()->ListBox1->setCurrentRow(0);
    EXPECT_TRUE(EditAndDelete(w));
}

TEST_F(MainForm, WithoutAStoreTheListStaysEmptyAndAddChangesOnlyTheList) {
    // Points the store path in the settings at a directory that does not exist, before the window
    // is made, so loading finds no store.
    TRegIniFile(QStringLiteral("\\Software\\Morvane\\Nuvix")).WriteString("DB", "path", env.dir() + "/nowhere");
    TThemesForm w;
    EXPECT_TRUE(Names(w).isEmpty());
    OnNextModal<TThemeEditForm>([](TThemeEditForm* d) {
        d->Form()->LabeledEdit1->setText("Loose");
        d->Form()->JvFooterBtn1->click();
    });
    w.Form()->ButtonAdd->click();
    EXPECT_EQ(Names(w), QStringList({"Loose"}));
    // The missing store is reported in a message box whose text ends with "is missing!"; the added
    // theme still shows in the list.
    EXPECT_TRUE(boxes.lastText().endsWith("is missing!"));
}

}  // namespace
