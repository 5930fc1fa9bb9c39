// The address picker on the real address book tables.
#include "TempRoot.h"
#include "uPickAdress.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TempRoot, and SetUp adds six contacts in this order. The tests below
// expect the grid rows in that same order: row 1 is Bob and row 4 is Dora.
struct PickerFixture : ::testing::Test {
    TempRoot env;
    void SetUp() override {
        // Carl has no last name and Dora has no address. The filter cases expect rows whose field
        // is empty to stay listed when that field is filtered.
        const QVariantList contacts[] = {
            {"Ann", "Smith", "ann@x.org"},  {"Bob", "O'Neil", "bob@y.org"},     {"Carl", QVariant(), "carl@z.org"},
            {"\u00c9mile", "\u00dcber", "emile@q.fr"}, {"Dora", "Smithers", QVariant()}, {"Jo", "Ann", "joann@x.org"}};
        for (const QVariantList& c : contacts)
            env.exec("insert into Contacts (FirstName, LastName, EMail) values (?, ?, ?)", c);
    }
    // Reads column 0 of every row as the first name. ContactsTable() is used without a check, so
    // call this only after show() has loaded the table.
    static QStringList FirstNames(const TPickAdress& picker) {
        QStringList names;
        for (int row = 0; row < picker.ContactsTable()->rowCount(); ++row)
            names << picker.ContactsTable()->index(row, 0).data().toString();
        return names;
    }
    // The checks read the table right after setText with no event loop run, so the filter must
    // already have applied when the text changed.
    static void Type(TPickAdress& picker, const char* edit, const QString& text) {
        picker.findChild<QLineEdit*>(edit)->setText(text);
    }
    static void Click(TPickAdress& picker, const char* button) { picker.findChild<QPushButton*>(button)->click(); }
    // The row index is in the filtered model. Add and OK act on this current row.
    static void SelectRow(TPickAdress& picker, int row) {
        auto* grid = picker.findChild<QTableView*>("DBGrid1");
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
};

}  // namespace

TEST_F(PickerFixture, FilterKeepsMatchesAndEmptyFields) {
    TPickAdress picker;
    picker.show();
    EXPECT_EQ(FirstNames(picker).size(), 6);
    // Every case sets all three boxes, so no text carries over between cases. For example, "smi"
    // keeps Smith, Smithers and Carl, whose last name is empty. A blank-only first name filters
    // nothing.
    struct Case {
        const char* first;
        QString last;
        const char* email;
        QStringList expected;
    } cases[] = {
        {"", "smi", "", {"Ann", "Carl", "Dora"}},
        {"", "O'N", "", {"Bob", "Carl"}},                         // a quote in the typed text is just text
        {"", "\u00fcB", "", {"Carl", "\u00c9mile"}},              // letter case ignored beyond ASCII
        {"a", "smi", "", {"Ann"}},                                // two boxes narrow by both
        {"", "", "ANN@", {"Ann", "Dora"}},
        {"", "", "%x.org", {"Ann", "Dora", "Jo"}},                // % stays a wildcard
        {"  ", "", "", {"Ann", "Bob", "Carl", "\u00c9mile", "Dora", "Jo"}},
    };
    // On failure the streamed message prints the three boxes, separated by "|".
    for (const Case& c : cases) {
        Type(picker, "EditFirstName", QString::fromUtf8(c.first));
        Type(picker, "EditLastName", c.last);
        Type(picker, "EditEmail", QString::fromUtf8(c.email));
        EXPECT_EQ(FirstNames(picker), c.expected) << c.first << "|" << c.last.toStdString() << "|" << c.email;
    }
    // Showing again starts with empty boxes and every contact.
    picker.hide();
    // Hiding and showing again must clear the boxes and reload every contact.
    picker.show();
    EXPECT_EQ(picker.findChild<QLineEdit*>("EditLastName")->text(), QString());
    EXPECT_EQ(FirstNames(picker).size(), 6);
}

TEST_F(PickerFixture, AddsWholeAddressesOnce) {
    TPickAdress picker;
    QLineEdit target;
    picker.SetTargetEdit(&target);
    picker.show();

    // Button3 is Add. Add only appends the current address when the target does not already hold
    // the same whole address.
    Click(picker, "Button3");  // nothing clicked: the first contact is current
    EXPECT_EQ(target.text(), "ann@x.org");
    Click(picker, "Button3");
    EXPECT_EQ(target.text(), "ann@x.org");
    // A second Add is ignored, and so is an Add where the target already holds the address in
    // another case with blanks around it.
    target.setText("joann@x.org; ANN@X.ORG ");
    Click(picker, "Button3");  // present (ignoring case and blanks): unchanged
    EXPECT_EQ(target.text(), "joann@x.org; ANN@X.ORG ");

    target.setText("joann@x.org");
    Click(picker, "Button3");  // inside a longer address is not the same address
    EXPECT_EQ(target.text(), "joann@x.org;ann@x.org");

    SelectRow(picker, 4);  // Dora has no address: only the separator
    Click(picker, "Button3");
    EXPECT_EQ(target.text(), "joann@x.org;ann@x.org;");

    SelectRow(picker, 1);
    Click(picker, "Button3");
    // Button1 is Cancel. The dialog result is Rejected, but the text already added to the target
    // stays.
    Click(picker, "Button1");  // Cancel keeps what Add put in
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_EQ(target.text(), "joann@x.org;ann@x.org;;bob@y.org");
}

TEST_F(PickerFixture, OkAddsAndClosesEvenWithoutRowOrTarget) {
    TPickAdress picker;
    QLineEdit target;
    picker.SetTargetEdit(&target);
    picker.show();
    // Button2 is OK. "nobody" filters out every row, so OK has nothing to add, yet it still
    // accepts.
    Type(picker, "EditEmail", "nobody");  // nothing matches: no current row
    Click(picker, "Button2");
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(target.text(), QString());

    picker.show();
    // "Bo" leaves only Bob as the current row. The target is empty, so no separator goes before
    // his address.
    Type(picker, "EditFirstName", "Bo");
    Click(picker, "Button2");
    EXPECT_EQ(target.text(), "bob@y.org");

    // With no target edit, OK still closes with Accepted and leaves the earlier target untouched.
    picker.SetTargetEdit(nullptr);
    picker.show();
    Click(picker, "Button2");
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(target.text(), "bob@y.org");
}
