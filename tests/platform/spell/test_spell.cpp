// The spelling dictionary and the thesaurus on the system's en_US files, and the words a check
// looks at.
#include "SpellChecker.h"
#include "SpellWords.h"
#include "Thesaurus.h"
#include "core/NuvixError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each word's start and end must cut exactly that word out of text, so the offsets index text
// alone and not prefix plus text. Repeated words come back with a leading "+" so that one list
// shows both outcomes.
QStringList words(const QString& prefix, const QString& text, const SpellOptions& options = {}) {
    QStringList out;
    for (const SpellWord& w : SpellWords(prefix, text, options)) {
        EXPECT_EQ(text.mid(w.start, w.end - w.start), w.word);
        out << (w.repeated ? QStringLiteral("+") + w.word : w.word);
    }
    return out;
}

}  // namespace

TEST(SpellChecker, ChecksSuggestsAndLearns) {
    QTemporaryDir dir;
    const QString learned = dir.path() + QStringLiteral("/nuvix/learned-words.txt");
    {
        SpellChecker checker(SpellChecker::systemAffixFile(), SpellChecker::systemDictionaryFile(), learned);
        ASSERT_TRUE(checker.isReady()) << checker.error().toStdString();
        // Straight and typographic apostrophes are both accepted, and a hyphenated compound is
        // judged as one word.
        for (const char* good : {"house", "don’t", "don't", "Nuremberg", "well-known"})
            EXPECT_TRUE(checker.check(QString::fromUtf8(good))) << good;
        for (const char* bad : {"teh", "recieve", "Nuvix"})
            EXPECT_FALSE(checker.check(QString::fromUtf8(bad))) << bad;
        EXPECT_TRUE(checker.suggest(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
        EXPECT_TRUE(checker.stems(QStringLiteral("happier")).contains(QStringLiteral("happy")));

        // ignore and learn both make this checker accept the word, but only learn writes to the
        // file.
        checker.ignore(QStringLiteral("teh"));
        EXPECT_TRUE(checker.check(QStringLiteral("teh")));
        checker.learn(QStringLiteral("Nuvix"));
        EXPECT_TRUE(checker.check(QStringLiteral("Nuvix")));
    }
    // Learned words are appended to the user's file and known to the next checker; ignored ones
    // are not.
    QFile file(learned);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One newline-terminated line per learned word; the ignored "teh" is absent.
    EXPECT_EQ(file.readAll(), QByteArray("Nuvix\n"));
    file.close();
    SpellChecker second(SpellChecker::systemAffixFile(), SpellChecker::systemDictionaryFile(), learned);
    EXPECT_TRUE(second.check(QStringLiteral("Nuvix")));
    EXPECT_FALSE(second.check(QStringLiteral("teh")));
    // Two programs learning at once keep each other's words.
    SpellChecker third(SpellChecker::systemAffixFile(), SpellChecker::systemDictionaryFile(), learned);
    second.learn(QStringLiteral("Quillory"));
    third.learn(QStringLiteral("Siftra"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Nuvix\nQuillory\nSiftra\n"));

    // A missing dictionary is reported, not a crash.
    SpellChecker missing(dir.path() + QStringLiteral("/none.aff"), dir.path() + QStringLiteral("/none.dic"), learned);
    EXPECT_FALSE(missing.isReady());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("none.aff")));
    EXPECT_THROW(missing.check(QStringLiteral("house")), NuvixError);
}


// Live correction's choice: one swap of two neighbouring letters that gives a known word, and
// only one such swap.
TEST(SpellChecker, ClearCorrectionIsTheOneSwapOfNeighbouringLettersThatMakesAWord) {
    QTemporaryDir dir;
    SpellChecker checker(SpellChecker::systemAffixFile(), SpellChecker::systemDictionaryFile(),
                         dir.path() + QStringLiteral("/learned-words.txt"));
    // clearCorrection keeps the typed case pattern ("Teh" to "The", "THSI" to "THIS") and returns
    // empty when no swap of neighbours helps, when more than one swap gives a word, or when the
    // word is known or only two letters.
    const struct {
        const char* typed;
        const char* correction;
    } cases[] = {
        {"teh", "the"},       {"Teh", "The"},  {"THSI", "THIS"}, {"recieve", "receive"}, {"adn", "and"},
        {"becuase", "because"},
        {"the", ""},          // known
        {"opst", ""},         // "post" and "opts": no clear choice
        {"wierd", ""},        // "weird" and "wired"
        {"ot", ""},           // too short to be sure
        {"Nuvixx", ""},       // no swap helps
        {"TEH", ""},          // "THE" and "ETH"
    };
    for (const auto& c : cases)
        EXPECT_EQ(checker.clearCorrection(QString::fromLatin1(c.typed)).toStdString(), std::string(c.correction)) << c.typed;
    // A word the user taught is known, so it is never corrected.
    checker.learn(QStringLiteral("Teh"));
    // After learn, "Teh" counts as a known word, so it gets no correction even though one swap
    // would give "The".
    EXPECT_EQ(checker.clearCorrection(QStringLiteral("Teh")), QString());
}

TEST(SpellWords, LeavesOutWhatNoDictionaryJudges) {
    struct Case {
        const char* prefix;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"", "Hello, world! It's fine.", {"Hello", "world", "It's", "fine"}},
        {"", "see http://example.org/teh and www.teh.org or mail bob@teh.org", {"see", "and", "or", "mail"}},
        {"", "abc123 route66 3rd ok", {"ok"}},
        {"", "> quoted teh\nnot quoted\n  > also quoted", {"not", "quoted"}},
        {"> a quote ", "continues\nnext", {"next"}},
        {"", "the the cat, cat the\nthe end", {"the", "+the", "cat", "cat", "the", "the", "end"}},
        {"it is", " is here", {"+is", "here"}},
        {"", "'quoted' — well-known -dash- don’t", {"quoted", "well-known", "dash", "don’t"}},
        {"", "naïve Straße", {"naïve", "Straße"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(words(QString::fromUtf8(c.prefix), QString::fromUtf8(c.text)), c.expected);
    }
    // With every option off, nothing is skipped: "x1" is a word, the host is split at its dots,
    // and "a a" is not marked as a repeat.
    SpellOptions all;
    all.ignoreInternet = all.ignoreNumbers = all.ignoreQuoted = all.reportRepeated = false;
    EXPECT_EQ(words({}, QStringLiteral("> x1 www.a.org a a"), all),
              (QStringList{"x1", "www", "a", "org", "a", "a"}));
}

TEST(Thesaurus, FindsMeaningsOfBaseFormsAndStems) {
    QTemporaryDir dir;
    SpellChecker checker(SpellChecker::systemAffixFile(), SpellChecker::systemDictionaryFile(),
                         dir.path() + QStringLiteral("/learned.txt"));
    // The thesaurus is given checker.stems to reduce inflected forms, so it needs a ready checker.
    Thesaurus thesaurus(Thesaurus::systemIndexFile(), Thesaurus::systemDataFile(),
                        [&](const QString& w) { return checker.stems(w); });
    ASSERT_TRUE(thesaurus.isReady()) << thesaurus.error().toStdString();

    QString foundAs;
    // The lookup is case-insensitive, and foundAs reports the form that matched, here the
    // lowercase entry.
    const QList<ThesaurusMeaning> happy = thesaurus.lookup(QStringLiteral("Happy"), &foundAs);
    EXPECT_EQ(foundAs, QStringLiteral("happy"));
    ASSERT_FALSE(happy.isEmpty());
    EXPECT_EQ(happy[0].partOfSpeech, QStringLiteral("(adj)"));
    EXPECT_EQ(happy[0].definition, QStringLiteral("blessed"));
    EXPECT_TRUE(happy[0].synonyms.contains(QStringLiteral("blissful")));
    // Antonyms are listed among the synonyms without a marker, and no synonym keeps a
    // parenthesised note.
    EXPECT_TRUE(happy[0].synonyms.contains(QStringLiteral("unhappy")));  // the antonym, unmarked
    for (const ThesaurusMeaning& m : happy)
        for (const QString& s : m.synonyms)
            EXPECT_FALSE(s.contains(QLatin1Char('('))) << s.toStdString();

    // Inflected forms are looked up by their stems.
    for (const char* word : {"happier", "houses"}) {
        // These are found through a stem, so the form reported differs from the word typed.
        EXPECT_FALSE(thesaurus.lookup(QString::fromUtf8(word), &foundAs).isEmpty()) << word;
        EXPECT_NE(foundAs, QString::fromUtf8(word));
    }
    EXPECT_TRUE(thesaurus.lookup(QStringLiteral("xyzzyq")).isEmpty());

    // No stem function is given here; with the files missing, lookup throws instead of returning
    // an empty list.
    Thesaurus missing(dir.path() + QStringLiteral("/none.idx"), dir.path() + QStringLiteral("/none.dat"));
    EXPECT_FALSE(missing.isReady());
    EXPECT_THROW(missing.lookup(QStringLiteral("happy")), NuvixError);
}
