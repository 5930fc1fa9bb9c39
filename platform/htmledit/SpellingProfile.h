#pragma once
// The web profile of editing surfaces that underline misspelled words as the user types:
// QtWebEngine's own spell checker on the en-US dictionary converted at build time (found in
// "qtwebengine_dictionaries" beside the programs, or where QTWEBENGINE_DICTIONARIES_PATH points),
// with the user's own words as its custom dictionary.
//
// QtWebEngine reads the custom dictionary once, when the profile starts checking, and offers no
// way to add a word later: words the user learns while a surface is open are known to the
// surfaces made on a later profile.
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

class QWebEngineProfile;

class SpellingProfile : public QObject {
    Q_OBJECT
public:
    // The dictionary's language as QtWebEngine names it ("en-US"), and the folder it is read from.
    static QString language();
    static QString dictionaryDirectory();
    static bool dictionaryFound();

    // `knownWords` are accepted besides the dictionary's (words with blanks are left out). The
    // profile must outlive every page made on it.
    explicit SpellingProfile(const QStringList& knownWords, QObject* parent = nullptr);
    ~SpellingProfile() override;

    // Checks spelling when the dictionary is there (HtmlEditor::setSpellChecking switches a surface).
    QWebEngineProfile* profile() const { return m_profile; }

private:
    QTemporaryDir m_storage;  // holds the custom dictionary, for this profile only
    QWebEngineProfile* m_profile = nullptr;
};
