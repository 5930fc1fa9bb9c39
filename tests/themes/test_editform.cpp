// The theme dialog: style controls turned into the rule and read back from it, the group list,
// the Info text and the picture written on OK, the style values shared by the dialogs of one run.
#include "ModalDialogs.h"
#include "ThemePreview.h"
#include "ThemesFixture.h"
#include "uNewGroup.h"
#include "ui_uEditForm.h"
#include "ui_uNewGroup.h"

#include <QFileDialog>

namespace {

using EditForm = ThemesFixture;

// What the rule of the dialog's theme holds, as "kind=value" entries.
QStringList Entries(const TThemeEditForm& d) {
    QStringList read;
    for (const TThemeCssEntry& e : ReadThemeCss(d.EditedTheme().CSS))
        read << QString::number(e.kind) + "=" + e.value;
    return read;
}

void Choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

TEST_F(EditForm, UntouchedNewThemeGetsTheDefaultRuleOnOk) {
    TTheme theme;
    TThemeEditForm d(theme);
    d.FormShow();
    EXPECT_EQ(d.EditedTheme().CSS, "");  // showing a new theme changes no style value
    d.Form()->LabeledEdit1->setText("Plain");
    d.Form()->LabeledEdit3->setText("Ann");
    d.Form()->JvFooterBtn1->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.EditedTheme().CSS, BuildThemeCss({}));
    EXPECT_EQ(d.EditedTheme().Name, "Plain");
    EXPECT_EQ(d.EditedTheme().Info, BuildThemeInfo("Ann", "", ""));
    EXPECT_EQ(d.EditedTheme().Mood, "");  // no group in the store, none added
    EXPECT_EQ(theme.Name, "");            // the dialog worked on a copy
}

TEST_F(EditForm, EachStyleControlBuildsTheRule) {
    TTheme theme;
    TThemeEditForm d(theme);
    d.FormShow();
    Choose(d.Form()->ComboBox2, "8");
    EXPECT_TRUE(Entries(d).contains("3=8"));
    Choose(d.Form()->ComboBox1, "Verdana, Arial, Helvetica, sans-serif");
    EXPECT_TRUE(Entries(d).contains("2=Verdana, Arial, Helvetica, sans-serif"));
    Choose(d.Form()->ComboBox1, "Default Font");
    EXPECT_TRUE(Entries(d).contains("2="));
    Choose(d.Form()->ComboBox3, "Italic");
    d.Form()->CheckBox1->click();
    d.Form()->CheckBox2->click();
    d.Form()->JvColorButton1->ChooseColor(QColor(0xab, 0xcd, 0xef));
    d.Form()->JvColorButton2->ChooseColor(QColor(0x01, 0x02, 0x03));
    EXPECT_EQ(Entries(d), QStringList({"0=ABCDEF", "1=repeat", "2=", "3=8", "4=Italic", "5=010203", "6=bold"}));
    EXPECT_EQ(d.Form()->Editor->StyleRule(), d.EditedTheme().CSS);  // the preview shows it at once
    d.Form()->CheckBox1->click();
    EXPECT_TRUE(Entries(d).contains("6=normal"));
}

TEST_F(EditForm, StoredThemeShowsItsSettingsAndOkKeepsThem) {
    const TThemeStyle style{"A0B1C2", "repeat", "Courier New, Courier, mono", "14", "Italic", "102030", "bold"};
    AddTheme("Sea", "x");
    AddTheme("Autumn", "y");
    TTheme theme;
    theme.Name = "Waves";
    theme.Mood = "Sea";
    theme.CSS = BuildThemeCss(style);
    TThemeEditForm d(theme);
    d.FormShow();
    const Ui::ThemeEditForm& f = *d.Form();
    EXPECT_EQ(f.LabeledEdit1->text(), "Waves");
    EXPECT_EQ(f.ComboBox1->currentText(), "Courier New, Courier, mono");
    EXPECT_EQ(f.ComboBox2->currentText(), "14");
    EXPECT_EQ(f.ComboBox3->currentText(), "Italic");
    EXPECT_EQ(f.ComboBox4->currentText(), "Sea");
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_TRUE(f.CheckBox2->isChecked());
    EXPECT_EQ(f.JvColorButton1->Color(), QColor(0xA0, 0xB1, 0xC2));
    EXPECT_EQ(f.JvColorButton2->Color(), QColor(0x10, 0x20, 0x30));
    f.JvFooterBtn1->click();
    EXPECT_EQ(d.EditedTheme().CSS, theme.CSS);  // the same seven values, the text colour included
    EXPECT_EQ(d.EditedTheme().Mood, "Sea");
}

TEST_F(EditForm, BadColourTextKeepsTheLastGoodColour) {
    TTheme theme;
    theme.CSS = "body { background-color: #12345G; color: #abc}";
    TThemeEditForm d(theme);
    d.FormShow();
    // A new dialog's converter starts on lime.
    EXPECT_EQ(ThemeStyleValues().BackgroundColor, "00FF00");
    EXPECT_EQ(ThemeStyleValues().FontColor, "00FF00");
}

TEST_F(EditForm, StyleValuesCarryOverToTheNextDialog) {
    {
        TTheme theme;
        TThemeEditForm first(theme);
        first.FormShow();
        Choose(first.Form()->ComboBox2, "24");
        first.Form()->JvFooterBtn2->click();
    }
    TTheme theme;
    TThemeEditForm second(theme);
    second.FormShow();
    second.Form()->CheckBox1->click();  // one change builds the rule from what the first dialog left
    EXPECT_TRUE(Entries(second).contains("3=24"));
    EXPECT_TRUE(Entries(second).contains("6=bold"));
}

TEST_F(EditForm, GroupsFromTheStoreAndNewOnes) {
    AddTheme("Sea", "a");
    AddTheme("Autumn", "b");
    AddTheme("Sea", "c");
    TTheme theme;
    {
        TThemeEditForm d(theme);
        EXPECT_EQ(d.Form()->ComboBox4->count(), 2);
        d.FormShow();
        d.Form()->JvFooterBtn1->click();
        EXPECT_EQ(d.EditedTheme().Mood, "Autumn");  // a new theme gets the first group
    }
    TThemeEditForm d(theme);
    d.FormShow();
    OnNextModal<TNewGroupNameForm>([](TNewGroupNameForm* g) {
        Ui::NewGroupNameForm& f = *g->Form();
        EXPECT_FALSE(f.Button1->isEnabled());
        f.LabeledEdit1->setText("   ");
        EXPECT_FALSE(f.Button1->isEnabled());  // blanks are no name
        f.LabeledEdit1->setText("Sea");
        EXPECT_TRUE(f.Button1->isEnabled());
        f.Button1->click();
    });
    d.Form()->Button1->click();
    EXPECT_EQ(d.Form()->ComboBox4->count(), 3);  // added as typed, although the name exists
    EXPECT_EQ(d.Form()->ComboBox4->currentIndex(), 2);
    d.Form()->JvFooterBtn1->click();
    EXPECT_EQ(d.EditedTheme().Mood, "Sea");
}

TEST_F(EditForm, PictureChosenGoesIntoInfoAsAFileName) {
    const QString picture = WriteFile("sky.png", "PNG");
    TTheme theme;
    TThemeEditForm d(theme);
    d.FormShow();
    AnswerNextModal<QFileDialog>(true, [&](QFileDialog* f) {
        EXPECT_EQ(f->nameFilters().first(), "All (*.png *.gif *.ani *.pcx *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)");
        f->selectFile(picture);
    });
    d.Form()->SpeedButton1->click();
    EXPECT_EQ(d.EditedTheme().ImageFile, picture);
    EXPECT_EQ(d.Form()->Editor->BackgroundPicture(), picture);
    d.Form()->LabeledEdit2->setText("3");
    d.Form()->JvFooterBtn1->click();
    EXPECT_EQ(ReadThemeImageName(d.EditedTheme().Info), "sky.png");
    EXPECT_EQ(ReadThemeVersion(d.EditedTheme().Info), "3");
}

TEST_F(EditForm, PickingTakesTheColourOnlyForTheBackgroundBox) {
    TTheme theme;
    TThemeEditForm d(theme);
    d.FormShow();
    d.PickColorAt(Qt::red, {5, 6});  // not picking: nothing
    EXPECT_EQ(d.Form()->Edit1->text(), "");
    d.Form()->CheckBox3->click();
    ASSERT_TRUE(d.Picking());
    d.PickColorAt(QColor(10, 20, 30), {5, 6});
    EXPECT_EQ(d.windowTitle(), "5,6");
    EXPECT_EQ(d.Form()->Edit1->text(), "R:10 , G:20 , B:30");
    d.EditorClick();  // "Pick color" of the background unchecked: picking only ends
    EXPECT_FALSE(d.Picking());
    EXPECT_EQ(d.EditedTheme().CSS, "");

    d.Form()->CheckBox4->setChecked(true);
    d.Form()->CheckBox3->click();
    d.PickColorAt(QColor(0x0A, 0x14, 0x1E), {1, 1});
    d.EditorClick();
    EXPECT_TRUE(Entries(d).contains("0=0A141E"));
    EXPECT_FALSE(d.Form()->CheckBox3->isChecked());
}

}  // namespace
