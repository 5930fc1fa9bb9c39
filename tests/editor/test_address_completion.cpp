// Address completion: which part of a field is being typed, which names it matches, what choosing
// one leaves in the field; and the suggestion list on real address fields over a real store.
#include "TempRoot.h"
#include "uAddressComplete.h"
#include "store/AddressCompleteRows.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(AddressCompletion, FragmentMatchesAndAcceptedText) {
    const struct {
        const char* field;
        const char* fragment;
    } fragments[] = {
        {"", ""},
        {"jo", "jo"},
        {"john smith; ma", "ma"},
        {"john smith;\tma \n", "ma"},
        {"john smith; ", "john smith; "},  // nothing after the last ";": the whole text
        {"a; b;\nc", "c"},
        {"an\nn", "ann"},  // line breaks never reach the match
    };
    for (const auto& c : fragments)
        EXPECT_EQ(TAddressCompletion::Fragment(QString::fromUtf8(c.field)), QString::fromUtf8(c.fragment)) << c.field;

    const QStringList names = {"Jo Ann", "john@x.org", "JOHN@X.ORG", "Mary Major", "Ölaf Öst", "ölaf@x.org",
                               "50% off", "5000", "a_b", "axb", "st*r", "star", "what?", "whats", "o'neil", "oneil"};
    const struct {
        const char* fragment;
        QStringList matches;
    } matches[] = {
        {"jo", {"Jo Ann", "john@x.org"}},  // case ignored, each spelling once, first one kept
        {"JOHN@", {"john@x.org"}},
        {"öl", {"Ölaf Öst", "ölaf@x.org"}},  // beyond ASCII too
        {"50%", {"50% off"}},                  // SQL and filter wildcards are plain characters
        {"a_", {"a_b"}},
        {"st*", {"st*r"}},
        {"what?", {"what?"}},
        {"o'", {"o'neil"}},
        {"zz", {}},
    };
    for (const auto& c : matches)
        EXPECT_EQ(TAddressCompletion::Matches(names, QString::fromUtf8(c.fragment)), c.matches) << c.fragment;
    // An empty fragment lists every name once.
    EXPECT_EQ(TAddressCompletion::Matches(names, QString()).size(), names.size() - 1);

    const struct {
        const char* field;
        const char* accepted;
    } accepted[] = {
        {"ma", "Mary Major; "},
        {"", "Mary Major; "},
        {"john smith; ma", "john smith; Mary Major; "},
        {"a;b;\nma", "a;b; Mary Major; "},
        {"; ma", "Mary Major; "},  // nothing before the ";": the choice is kept, not an empty field
    };
    for (const auto& c : accepted)
        EXPECT_EQ(TAddressCompletion::AcceptedText(QString::fromUtf8(c.field), QStringLiteral("Mary Major")),
                  QString::fromUtf8(c.accepted))
            << c.field;
}

namespace {

// Three address fields on a window of their own, over a store with a few contacts.
struct Fields {
    Fields() {
        const QList<QStringList> contacts = {{"Mary", "Major", "mary@example.org"},
                                             {"Mark", "Twain", "MARY@example.org"},
                                             {"Bob", "Stone", "bob@example.org"}};
        int id = 0;
        for (const QStringList& c : contacts)
            root.exec(QStringLiteral("insert into Contacts (RecordID, ResourceID, FirstName, LastName, EMail) "
                                     "values (?, 1, ?, ?, ?)"),
                      {++id, c[0], c[1], c[2]});
        AddressCompleteRows::RefillFromContacts();
        auto* layout = new QVBoxLayout(&window);
        for (QPlainTextEdit** f : {&to, &cc, &bcc}) {
            *f = new QPlainTextEdit(&window);
            (*f)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            layout->addWidget(*f);
        }
        layout->addStretch();
        window.resize(400, 400);
        completion = new TAddressCompletion(&window, {to, cc, bcc});
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        to->setFocus();
    }
    QStringList shown() const {
        QStringList rows;
        for (int i = 0; i < completion->SuggestionList()->count(); ++i)
            rows << completion->SuggestionList()->item(i)->text();
        return rows;
    }

    TempRoot root;
    QWidget window;
    QPlainTextEdit *to = nullptr, *cc = nullptr, *bcc = nullptr;
    TAddressCompletion* completion = nullptr;
};

}  // namespace

TEST(AddressCompletion, TypingShowsMatchesAndChoosingCompletesTheField) {
    Fields f;
    QListWidget* list = f.completion->SuggestionList();
    QTest::keyClicks(f.to, QStringLiteral("bob@example.org; ma"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(f.shown(), QStringList({"Mary Major", "Mark Twain", "mary@example.org"}));  // table order, once each
    EXPECT_EQ(f.completion->ListField(), f.to);
    EXPECT_TRUE(f.to->hasFocus());  // showing the list takes no keys from the field

    // Down moves into the list on its first entry; Enter there completes the typed part.
    QTest::keyClick(f.to, Qt::Key_Down);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(f.to->toPlainText(), QStringLiteral("bob@example.org; Mark Twain; "));
    EXPECT_EQ(f.to->textCursor().position(), f.to->toPlainText().size());
    EXPECT_FALSE(list->isVisible());  // the whole new text matches nothing

    // Another field: no match hides the list; a double-click accepts as Enter does.
    QTest::keyClicks(f.cc, QStringLiteral("zz"));
    EXPECT_FALSE(list->isVisible());
    f.cc->clear();
    EXPECT_EQ(f.shown().size(), 5);  // an empty field lists every entry
    QTest::keyClicks(f.cc, QStringLiteral("B"));
    ASSERT_EQ(f.shown(), QStringList({"Bob Stone", "bob@example.org"}));
    EXPECT_EQ(f.completion->ListField(), f.cc);
    list->setCurrentRow(1);
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(f.cc->toPlainText(), QStringLiteral("bob@example.org; "));
    EXPECT_EQ(f.to->toPlainText(), QStringLiteral("bob@example.org; Mark Twain; "));

    // With the list hidden, Up and Down stay in the field.
    f.bcc->setFocus();
    QTest::keyClick(f.bcc, Qt::Key_Down);
    EXPECT_TRUE(f.bcc->hasFocus());
}

TEST(AddressCompletion, FieldsGrowWithTheirLinesWrappedOnesIncluded) {
    Fields f;
    const int oneLine = f.to->height();
    EXPECT_GE(f.to->height(), TAddressCompletion::AddressLineHeight(f.to) + 1);
    QTest::keyClicks(f.to, QStringLiteral("someone.with.a.long.address@example.org; ").repeated(6));
    const int wrapped = f.to->height();
    EXPECT_GT(wrapped, 2 * oneLine - 8);
    // Every line shows whole: the document fits the field without scrolling.
    EXPECT_EQ(f.to->verticalScrollBar()->maximum(), 0);
    f.to->clear();
    EXPECT_EQ(f.to->height(), oneLine);
}
