// The contacts import wizard on the real store, with fake address books and Outlook data.
#include "ConfiguredOutlook.h"
#include "FakeOutlook.h"
#include "FakeWab.h"
#include "LocalizedPst.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "settings/Registry.h"
#include "uMainWizard.h"
#include "uWizardPages.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using Props = std::vector<TWabProperty>;
// Builds an entry with an object-type property, the names and address given, and always a business
// phone, "1" unless given. A null pointer leaves that property out, while "" stores it empty.
Props person(const char* given, const char* surname, const char* email, const char* phone = "1") {
    Props p{FakeWab::number(TagObjectType, 6)};
    if (given)
        p.push_back(FakeWab::text(TagGivenName, given));
    if (surname)
        p.push_back(FakeWab::text(TagSurname, surname));
    if (email)
        p.push_back(FakeWab::text(TagEmail, email));
    p.push_back(FakeWab::text(TagBusinessPhone, phone));
    return p;
}

// Each test gets a fresh TempRoot store and a ScriptedMessageBox whose count and last text the
// tests check. SetUp makes both sources unavailable, so a test turns on only the ones it uses.
class RostraForm : public ::testing::Test {
protected:
    TempRoot env;
    ScriptedMessageBox box;
    std::shared_ptr<FakeWab> wab = std::make_shared<FakeWab>();
    std::shared_ptr<FakeOutlook> outlook = std::make_shared<FakeOutlook>();

    void SetUp() override {
        outlook->available = false;
        wab->available = false;
    }
    // Ticks every item whose text matches exactly; a text with no match is ignored, so a misspelt
    // source leaves nothing checked.
    void check(TRostraForm& form, const QString& text) {
        for (int i = 0; i < form.CheckList()->count(); ++i)
            if (form.CheckList()->item(i)->text() == text)
                form.CheckList()->item(i)->setCheckState(Qt::Checked);
    }
    QStringList items(const TRostraForm& form) const {
        QStringList out;
        for (int i = 0; i < form.CheckList()->count(); ++i)
            out << form.CheckList()->item(i)->text();
        return out;
    }
    // Runs the wizard over the checked sources; the Done page's text.
    QString run(const QStringList& sources) {
        // One click on Button2 is expected to run the whole import and land on page 2, so the
        // counter label already holds the totals when this returns.
        TRostraForm form(wab, outlook);
        form.FormCreate();
        for (const QString& s : sources)
            check(form, s);
        form.Button2()->click();
        EXPECT_EQ(form.Pages().PageIndex(), 2);
        return form.Label("ImportCounterLabel")->text();
    }
    QStringList lastNames() const {
        QStringList out;
        // A NULL first name shows as empty through coalesce. A NULL last name or address makes the
        // whole concatenation NULL, which toString gives as an empty string.
        QSqlQuery q = env.db().exec("select coalesce(FirstName,'') || '|' || LastName || '|' || EMail from Contacts order by RecordID");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

}  // namespace

// Of seven entries, five are stored. A display name alone becomes the last name, and an address
// alone becomes both last name and address. The type-8 entry is stored under its display name. The
// entry with only a company and the Ann Lee repeat are the two rejected.
TEST_F(RostraForm, AddressBookEntriesAreStoredWithFallbacksAndJudgedOnce) {
    wab->available = true;
    wab->files[QString()] = {
        person("Ann", "Lee", "ann@example.org", "555-1"),
        Props{FakeWab::text(TagDisplayName, "Only Display"), FakeWab::text(TagCompany, "ACME")},
        Props{FakeWab::text(TagEmail, "mail@example.org")},
        Props{FakeWab::text(TagCompany, "Nameless"), FakeWab::text(TagComment, "rejected")},
        Props{FakeWab::number(TagObjectType, 8), FakeWab::text(TagDisplayName, "Team list")},
        person("Ann", "Lee", "ann@example.org", "555-2"),  // differs only by phone
        person("O'Neil", "D'Arcy", "od@example.org"),       // quotes are just text
    };
    EXPECT_EQ(run({QStringLiteral("WAB Files")}), "Imported contacts 5\r\nRejected contacts 2");
    EXPECT_EQ(lastNames(), (QStringList{"Ann|Lee|ann@example.org", "|Only Display|", "|mail@example.org|mail@example.org",
                                        "|Team list|", "O'Neil|D'Arcy|od@example.org"}));
    // Unset texts are empty, unset dates the zero date, phone types set with their numbers.
    EXPECT_EQ(env.scalar("select Company || '|' || Title || '|' || Note || '|' || Birthdate || '|' || Anniversary || '|' || "
                         "PhoneType1 || '|' || PhoneType2 || '|' || ResourceID from Contacts where LastName='Only Display'")
                  .toString(),
              "ACME|||0.0|0.0|0|0|1");
    // The first Ann Lee keeps 555-1, so the duplicate did not overwrite it; a business phone gets
    // type 15 here as in the Outlook case.
    EXPECT_EQ(env.scalar("select Phone1 || '|' || PhoneType1 from Contacts where LastName='Lee'").toString(), "555-1|15");
    // Every entry drew a record ID, rejected ones too.
    EXPECT_EQ(env.scalar("select ContactID from RecordIDS").toInt(), 7);

    // A second run rejects everything and changes nothing but the counter.
    EXPECT_EQ(run({QStringLiteral("WAB Files")}), "Imported contacts 0\r\nRejected contacts 7");
    EXPECT_EQ(env.scalar("select count(*) from Contacts").toInt(), 5);
    // The counter goes from 7 to 14: all seven entries drew an ID again, though none was stored.
    EXPECT_EQ(env.scalar("select ContactID from RecordIDS").toInt(), 14);
}

TEST_F(RostraForm, FilesFromTheSettingsAreReadAfterTheDefaultAndUnopenableOnesSkipped) {
    wab->available = true;
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\WAB\\WAB4\\Wab File Name"), true);
    reg.WriteString(QString(), QStringLiteral("/home/ann/ann.wab"));
    reg.OpenKey(QStringLiteral("\\Software\\Old\\WAB File Name"), true);
    reg.WriteString(QString(), QStringLiteral("/gone.wab"));
    // The default address book is the file the settings name: read twice.
    wab->files[QString()] = {person("Ann", "Lee", nullptr)};
    // The named file holds a copy of the default's entries, so its one person is rejected as a
    // duplicate of the one just imported.
    wab->files[QStringLiteral("/home/ann/ann.wab")] = wab->files[QString()];
    EXPECT_EQ(run({QStringLiteral("WAB Files")}), "Imported contacts 1\r\nRejected contacts 1");
    // The default, asked for by empty name, is opened first, then the two files the settings name;
    // /gone.wab is tried, fails to open and is skipped without an error.
    EXPECT_EQ(wab->opened, (QStringList{QString(), "/home/ann/ann.wab", "/gone.wab"}));
}

// With both sources offered and only Outlook checked, the address book is never opened. The
// contact with nothing set is rejected, and the mail-only one takes its address as last name, as
// in the address book case.
TEST_F(RostraForm, OutlookContactsOnlyWhenOnlyOutlookIsChecked) {
    wab->available = true;
    wab->files[QString()] = {person("Wab", "Person", "w@example.org")};
    outlook->available = true;
    OutlookContact full;
    full.FirstName = "Bea";
    full.LastName = "Kim";
    full.Title = "Prof.";
    full.CompanyName = "Uni";
    full.Department = "Physics";
    full.MailingAddressStreet = "1 Campus Rd";
    full.MailingAddressCity = "Town";
    full.MailingAddressState = "TS";
    full.MailingAddressPostalCode = "12345";
    full.MailingAddressCountry = "Land";
    full.BusinessTelephoneNumber = "b";
    full.MobileTelephoneNumber = "m";
    full.HomeTelephoneNumber = "h";
    full.BusinessFaxNumber = "f";
    full.Email1Address = "bea@example.org";
    full.HomeAddressCity = "hc";
    full.HomeAddressPostalCode = "hz";
    full.HomeAddressState = "hs";
    full.HomeAddressStreet = QString(100, u'x');  // no 64-character limit
    OutlookContact mailOnly;
    mailOnly.Email1Address = "only@example.org";
    outlook->contacts = {full, mailOnly, OutlookContact{}};

    TRostraForm form(wab, outlook);
    form.FormCreate();
    EXPECT_EQ(items(form), (QStringList{"WAB Files", "Outlook"}));
    check(form, QStringLiteral("Outlook"));
    form.Button2()->click();
    EXPECT_EQ(form.Label("ImportCounterLabel")->text(), "Imported contacts 2\r\nRejected contacts 1");
    // 3 of 3 counts every contact handed over, the rejected one included.
    EXPECT_EQ(form.Label("StatusPanel0")->text(), "3 of 3");
    EXPECT_EQ(form.Label("StatusPanel1")->text(), "Outlook");
    EXPECT_TRUE(wab->opened.isEmpty());
    EXPECT_EQ(lastNames(), (QStringList{"Bea|Kim|bea@example.org", "|only@example.org|only@example.org"}));
    // Home city, postal code and state land in Custom1 to Custom3 and the home street in Custom4,
    // whose length of 100 shows it is stored whole. Business, mobile, home and fax numbers get
    // types 15, 7, 4 and 16.
    EXPECT_EQ(env.scalar("select Title || '|' || Company || '|' || Job_Position || '|' || Address || '|' || City || '|' || "
                         "State || '|' || Zip || '|' || Country || '|' || Phone1 || PhoneType1 || '|' || Phone2 || "
                         "PhoneType2 || '|' || Phone3 || PhoneType3 || '|' || Phone4 || PhoneType4 || '|' || Custom1 || "
                         "'|' || Custom2 || '|' || Custom3 || '|' || length(Custom4) from Contacts where LastName='Kim'")
                  .toString(),
              "Prof.|Uni|Physics|1 Campus Rd|Town|TS|12345|Land|b15|m7|h4|f16|hc|hz|hs|100");
}

TEST_F(RostraForm, OtherProgramsContactsCountAsDuplicatesAndKeepTheirKeys) {
    // A contact with a NULL first name, whose key the counter does not know.
    env.exec("insert into Contacts (RecordID, FirstName, LastName, EMail) values (90, NULL, 'Ann', 'a@example.org')");
    wab->available = true;
    // The first entry's empty first name matches the stored NULL one, so it is rejected; the
    // second is new.
    wab->files[QString()] = {person("", "Ann", "a@example.org"), person("New", "One", nullptr)};
    EXPECT_EQ(run({QStringLiteral("WAB Files")}), "Imported contacts 1\r\nRejected contacts 1");
    // Each entry draws an ID above the existing 90: the rejected one takes 91, the stored one 92,
    // and the counter ends there.
    EXPECT_EQ(env.scalar("select RecordID from Contacts where LastName='One'").toInt(), 92);
    EXPECT_EQ(env.scalar("select ContactID from RecordIDS").toInt(), 92);
}

TEST_F(RostraForm, AnErrorEndsTheImportKeepingWhatWasStoredAndTheWindowClosable) {
    wab->available = true;
    wab->files[QString()] = {person("A", "One", nullptr), person("B", "Two", nullptr), person("C", "Three", nullptr)};
    // Throws on the third entry (index 2), after the first two are stored.
    wab->beforeRead = [](int entry) {
        if (entry == 2)
            throw NuvixError(QStringLiteral("entry cannot be read"));
    };
    TRostraForm form(wab, outlook);
    form.show();
    form.FormCreate();
    check(form, QStringLiteral("WAB Files"));
    // Entering the import page runs it; the error reaches the caller (the program's error box).
    EXPECT_THROW(form.Pages().NextPage(), NuvixError);
    // The wizard stays on the import page and is not left busy, so the close below works.
    EXPECT_EQ(form.Pages().PageIndex(), 1);
    EXPECT_EQ(lastNames(), (QStringList{"A|One|", "B|Two|"}));
    EXPECT_FALSE(form.Pages().Busy());
    form.close();
    EXPECT_FALSE(form.isVisible());
}

// With no source available the list is empty. Next leads to page 0, where the button reads Cancel
// and Button1 is disabled, and a second click closes the form.
TEST_F(RostraForm, WithoutSourcesNoPageIsCurrentAndNextLeadsToCancel) {
    TRostraForm form(wab, outlook);
    form.show();
    form.FormCreate();
    EXPECT_EQ(form.Pages().PageIndex(), -1);
    EXPECT_EQ(form.Button2()->text(), "Next");
    form.Button2()->click();
    EXPECT_EQ(form.Pages().PageIndex(), 0);
    EXPECT_EQ(form.Button2()->text(), "Cancel");
    EXPECT_FALSE(form.Button1()->isEnabled());
    form.Button2()->click();
    EXPECT_FALSE(form.isVisible());
}

// The data file named in the settings: a damaged one is reported and Outlook is not offered; the
// real sample, which has no contacts folder, is offered and gives no contact.
TEST_F(RostraForm, TheConfiguredDataFileIsOfferedOrReportedAsDamaged) {
    wab->available = true;
    const QString path = env.dir() + QStringLiteral("/outlook.pst");
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\Import"), true);
    reg.WriteString(QStringLiteral("OutlookDataFile"), path);
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    };
    // A copy of the localized sample with one byte zeroed, so that opening it fails.
    QByteArray damaged = LocalizedPst();
    damaged[29430] = '\0';  // the inbox's container class without a type: libpst crashes on it
    write(damaged);
    {
        TRostraForm form(wab, NewConfiguredOutlookSource());
        form.FormCreate();
        EXPECT_EQ(items(form), QStringList{"WAB Files"});
        // Exactly one message box, naming the damaged file by its path.
        ASSERT_EQ(box.count(), 1);
        EXPECT_EQ(box.lastText(), QStringLiteral("The Outlook data file \"%1\" is damaged and cannot be read.").arg(path));
    }
    QFile sample(MailingListPst());
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    write(sample.readAll());
    TRostraForm form(wab, NewConfiguredOutlookSource());
    form.FormCreate();
    EXPECT_EQ(items(form), (QStringList{"WAB Files", "Outlook"}));
    check(form, QStringLiteral("Outlook"));
    form.Button2()->click();
    EXPECT_EQ(form.Pages().PageIndex(), 2);
    EXPECT_EQ(form.Label("ImportCounterLabel")->text(), "Imported contacts 0\r\nRejected contacts 0");
    // Still one box: the readable sample adds no report.
    EXPECT_EQ(box.count(), 1);
}
