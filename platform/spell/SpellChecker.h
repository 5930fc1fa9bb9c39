#pragma once
// The spelling dictionary: Hunspell on the system's en_US dictionary, the words the user taught it
// (a file of one word a line, only ever appended to, so two programs that learn at the same time
// keep each other's words) and the words ignored until the program ends.
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

class SpellChecker {
public:
    // Where the system keeps its en_US dictionary.
    static QString systemAffixFile();
    static QString systemDictionaryFile();

    // The dictionary is read on first use; a missing one makes every use fail with error().
    SpellChecker(const QString& affixFile, const QString& dictionaryFile, const QString& learnedFile);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // False (with error() saying why) when the dictionary cannot be read.
    bool isReady();
    QString error() const { return m_error; }

    // Known to the dictionary, learned, or ignored.
    bool check(const QString& word);
    QStringList suggest(const QString& word);
    // The one correction of an unknown word that two neighbouring letters typed the wrong way round
    // explain ("teh" -> "the", "recieve" -> "receive"); empty unless exactly one such swap gives a
    // known word. Words shorter than three letters are left alone (they are mostly abbreviations).
    QString clearCorrection(const QString& word);
    // The word's dictionary stems ("happier" -> "happy").
    QStringList stems(const QString& word);
    // Learned for good: kept in the learned-words file (raises FileError when it cannot be
    // written; the word is known for this session all the same).
    void learn(const QString& word);
    // Known until the program ends.
    void ignore(const QString& word);
    QString learnedFile() const { return m_learnedFile; }
    // The words kept in the learned-words file.
    QStringList learnedWords() const;

private:
    bool load();

    QString m_affixFile;
    QString m_dictionaryFile;
    QString m_learnedFile;
    QString m_error;
    bool m_tried = false;
    std::unique_ptr<Hunspell> m_hunspell;
    QSet<QString> m_ignored;
};
