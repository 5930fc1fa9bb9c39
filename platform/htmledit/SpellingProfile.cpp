#include "SpellingProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSet>
#include <algorithm>
#include <QWebEngineProfile>

namespace {

// QtWebEngine drops a custom word with a blank in it, or longer than this many bytes of UTF-8.
constexpr int kMaxWordBytes = 99;

QByteArray customDictionary(const QStringList& words) {
    QByteArray text;
    QSet<QString> seen;
    for (const QString& word : words) {
        const QByteArray bytes = word.toUtf8();
        if (word.isEmpty() || bytes.size() > kMaxWordBytes || seen.contains(word) ||
            std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); }))
            continue;
        seen.insert(word);
        text += bytes + '\n';
    }
    return text;
}

}  // namespace

QString SpellingProfile::language() { return QStringLiteral("en-US"); }

// The folders QtWebEngine searches, in its order: only the variable's when it is set, else the
// one beside the program, else the one of the Qt installation.
QString SpellingProfile::dictionaryDirectory() {
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINE_DICTIONARIES_PATH");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/qtwebengine_dictionaries");
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    return QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/qtwebengine_dictionaries");
}

bool SpellingProfile::dictionaryFound() {
    return QFileInfo(dictionaryDirectory() + QLatin1Char('/') + language() + QStringLiteral(".bdic")).isReadable();
}

SpellingProfile::SpellingProfile(const QStringList& knownWords, QObject* parent) : QObject(parent) {
    m_profile = new QWebEngineProfile(this);  // off the record: nothing of the user's is kept
    if (m_storage.isValid()) {
        // The checker takes the custom dictionary from the profile's storage folder.
        QFile file(m_storage.filePath(QStringLiteral("Custom Dictionary.txt")));
        if (file.open(QIODevice::WriteOnly))
            file.write(customDictionary(knownWords));
        m_profile->setPersistentStoragePath(m_storage.path());
    }
    if (dictionaryFound()) {
        m_profile->setSpellCheckLanguages({language()});
        m_profile->setSpellCheckEnabled(true);
    }
}

SpellingProfile::~SpellingProfile() { delete m_profile; }
