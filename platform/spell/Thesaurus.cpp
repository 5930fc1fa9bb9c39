/*
 * Finds a word's meanings in a MyThes thesaurus whose two files are opened on first use. lookup
 * first asks isReady, which checks the files once and keeps its verdict, and it throws NuvixError
 * with the stored message when they could not be read. It then tries the lower-cased word and its
 * stems in turn through lookupKey. lookupKey turns MyThes's entries into ThesaurusMeaning values
 * in the thesaurus's own encoding and frees the entries again.
 */
#include "Thesaurus.h"

#include "core/NuvixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>  // the MyThes header uses FILE without including it
#include <mythes.hxx>

QString Thesaurus::systemIndexFile() { return QStringLiteral("/usr/share/mythes/th_en_US_v2.idx"); }
QString Thesaurus::systemDataFile() { return QStringLiteral("/usr/share/mythes/th_en_US_v2.dat"); }

Thesaurus::Thesaurus(const QString& indexFile, const QString& dataFile, std::function<QStringList(const QString&)> stems)
    : m_indexFile(indexFile), m_dataFile(dataFile), m_stems(std::move(stems)) {}

Thesaurus::~Thesaurus() = default;

bool Thesaurus::isReady() {
    // Only the first call checks the files; a failure is kept and not retried.
    if (m_tried)
        return m_thes != nullptr;
    m_tried = true;
    for (const QString& file : {m_indexFile, m_dataFile}) {
        if (!QFileInfo(file).isReadable()) {
            m_error = QStringLiteral("The thesaurus %1 cannot be read.").arg(QDir::toNativeSeparators(file));
            return false;
        }
    }
    m_thes = std::make_unique<MyThes>(QFile::encodeName(m_indexFile).constData(),
                                      QFile::encodeName(m_dataFile).constData());
    const char* encoding = m_thes->get_th_encoding();
    // No declared encoding counts as UTF-8; any other name is read as Latin-1, both for the key
    // sent and for the texts returned.
    m_utf8 = !encoding || QByteArray(encoding).toUpper() == "UTF-8";
    return true;
}

QList<ThesaurusMeaning> Thesaurus::lookupKey(const QString& key) {
    const QByteArray bytes = m_utf8 ? key.toUtf8() : key.toLatin1();
    auto text = [this](const char* s) { return m_utf8 ? QString::fromUtf8(s) : QString::fromLatin1(s); };
    // Drops a trailing mark: "glad (similar term)" becomes "glad".
    static const QRegularExpression mark(QStringLiteral(R"(\s*\((?:[^()]*\bterm|antonym)\)\s*$)"));
    mentry* entries = nullptr;
    const int count = m_thes->Lookup(bytes.constData(), int(bytes.size()), &entries);
    QList<ThesaurusMeaning> meanings;
    for (int i = 0; i < count; ++i) {
        ThesaurusMeaning meaning;
        // The definition is "(pos) first synonym"; the synonyms follow without the part of speech.
        QString defn = entries[i].defn ? text(entries[i].defn) : QString();
        if (defn.startsWith(QLatin1Char('('))) {
            // For "(adj) happy" close is 4, giving "(adj)" and " happy"; without a ')' close is
            // -1, so the part of speech stays empty and the whole text is the definition.
            const int close = int(defn.indexOf(QLatin1Char(')')));
            meaning.partOfSpeech = defn.left(close + 1);
            defn = defn.mid(close + 1);
        }
        meaning.definition = defn.remove(mark).trimmed();
        for (int k = 0; k < entries[i].count; ++k) {
            QString synonym = text(entries[i].psyns[k]).remove(mark).trimmed();
            if (!synonym.isEmpty() && !meaning.synonyms.contains(synonym))
                meaning.synonyms << synonym;
        }
        meanings << meaning;
    }
    m_thes->CleanUpAfterLookup(&entries, count);
    return meanings;
}

QList<ThesaurusMeaning> Thesaurus::lookup(const QString& word, QString* foundAs) {
    if (!isReady())
        throw NuvixError(m_error);
    // The word lower-cased first, then its stems ("happier" is no key, "happy" is).
    QStringList keys{word.trimmed().toLower()};
    // Stems come from the word as typed and are lower-cased here; a stem equal to an earlier key
    // is left out.
    if (m_stems)
        for (const QString& stem : m_stems(word.trimmed()))
            if (!keys.contains(stem.toLower()))
                keys << stem.toLower();
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue;
        QList<ThesaurusMeaning> meanings = lookupKey(key);
        if (!meanings.isEmpty()) {
            if (foundAs)
                *foundAs = key;
            return meanings;
        }
    }
    return {};
}
