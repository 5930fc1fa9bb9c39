#pragma once
// The thesaurus: MyThes on the system's en_US thesaurus. Its keys are lower-case base forms, so a
// word is looked up lower-cased, and an inflected word ("happier") by its dictionary stems.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MyThes;

struct ThesaurusMeaning {
    QString partOfSpeech;  // "(adj)", "(noun)" ...
    QString definition;    // the first synonym, which names the meaning
    QStringList synonyms;  // without the "(similar term)" and "(antonym)" marks
};

class Thesaurus {
public:
    static QString systemIndexFile();
    static QString systemDataFile();

    // `stems` gives a word's base forms when the word itself is not a key (the spelling
    // dictionary's stems); the files are read on first use.
    Thesaurus(const QString& indexFile, const QString& dataFile,
              std::function<QStringList(const QString&)> stems = {});
    ~Thesaurus();
    Thesaurus(const Thesaurus&) = delete;
    Thesaurus& operator=(const Thesaurus&) = delete;

    bool isReady();
    QString error() const { return m_error; }
    // The meanings of the word; `foundAs` is the key that answered (the word or one of its stems).
    QList<ThesaurusMeaning> lookup(const QString& word, QString* foundAs = nullptr);

private:
    QList<ThesaurusMeaning> lookupKey(const QString& key);

    QString m_indexFile;
    QString m_dataFile;
    std::function<QStringList(const QString&)> m_stems;
    QString m_error;
    bool m_tried = false;
    std::unique_ptr<MyThes> m_thes;
    bool m_utf8 = true;
};
