/*
 * Wraps a Hunspell instance built on first need from the affix and dictionary files, with the
 * learned-words file added on top. load does its work once: after a failure m_error stays set,
 * check, suggest and stems raise NuvixError with it, and isReady returns false. learn adds to the
 * live dictionary and appends to the learned file; ignore only fills m_ignored for this object's
 * lifetime.
 */
#include "SpellChecker.h"

#include "core/NuvixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <hunspell/hunspell.hxx>

namespace {

// The dictionary is UTF-8 ("SET UTF-8"), so words go in and out as UTF-8.
std::string utf8(const QString& word) { return word.toStdString(); }

QStringList fromList(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& s : list)
        out << QString::fromStdString(s);
    return out;
}

}  // namespace

QString SpellChecker::systemAffixFile() { return QStringLiteral("/usr/share/hunspell/en_US.aff"); }
QString SpellChecker::systemDictionaryFile() { return QStringLiteral("/usr/share/hunspell/en_US.dic"); }

SpellChecker::SpellChecker(const QString& affixFile, const QString& dictionaryFile, const QString& learnedFile)
    : m_affixFile(affixFile), m_dictionaryFile(dictionaryFile), m_learnedFile(learnedFile) {}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::isReady() { return load(); }

bool SpellChecker::load() {
    // m_tried fixes the outcome for this object: a failure is not retried, and a dictionary file
    // that appears later is not picked up.
    if (m_tried)
        return m_hunspell != nullptr;
    m_tried = true;
    // Only readability is tested; Hunspell receives the names in the local file-name encoding.
    for (const QString& file : {m_affixFile, m_dictionaryFile}) {
        if (!QFileInfo(file).isReadable()) {
            m_error = QStringLiteral("The dictionary %1 cannot be read.").arg(QDir::toNativeSeparators(file));
            return false;
        }
    }
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(m_affixFile).constData(),
                                            QFile::encodeName(m_dictionaryFile).constData());
    // A missing learned-words file gives no words, not an error.
    for (const QString& word : learnedWords())
        m_hunspell->add(utf8(word));
    return true;
}

QStringList SpellChecker::learnedWords() const {
    QStringList words;
    QFile learned(m_learnedFile);
    if (learned.open(QIODevice::ReadOnly)) {
        // Splitting at '\n' leaves a trailing '\r' on CRLF lines, which trimmed removes; blank
        // lines are dropped.
        for (const QByteArray& line : learned.readAll().split('\n')) {
            const QString word = QString::fromUtf8(line).trimmed();
            if (!word.isEmpty())
                words << word;
        }
    }
    return words;
}

bool SpellChecker::check(const QString& word) {
    // Empty and ignored words pass before loading, so they never raise even without a dictionary;
    // ignored words match case-sensitively.
    if (word.isEmpty() || m_ignored.contains(word))
        return true;
    if (!load())
        throw NuvixError(m_error);
    return m_hunspell->spell(utf8(word));
}

QStringList SpellChecker::suggest(const QString& word) {
    if (!load())
        throw NuvixError(m_error);
    return fromList(m_hunspell->suggest(utf8(word)));
}

// Trace: for "teh", swapping positions 1 and 2 gives "the"; if another position also gave a known
// word, the result would be empty. Equal neighbours are skipped because swapping them changes
// nothing.
QString SpellChecker::clearCorrection(const QString& word) {
    if (word.size() < 3 || check(word))
        return {};
    QString found;
    for (qsizetype i = 0; i + 1 < word.size(); ++i) {
        if (!word[i].isLetter() || !word[i + 1].isLetter() || word[i] == word[i + 1])
            continue;
        QString swapped = word;
        std::swap(swapped[i], swapped[i + 1]);
        if (!check(swapped))
            continue;
        if (!found.isEmpty())
            return {};  // two ways to read it: no clear correction
        found = swapped;
    }
    return found;
}

QStringList SpellChecker::stems(const QString& word) {
    if (!load())
        throw NuvixError(m_error);
    return fromList(m_hunspell->stem(utf8(word)));
}

void SpellChecker::ignore(const QString& word) { m_ignored.insert(word); }

void SpellChecker::learn(const QString& word) {
    const QString clean = word.trimmed();
    // A newline would break the one-word-a-line file, so such words are refused silently.
    if (clean.isEmpty() || clean.contains(QLatin1Char('\n')))
        return;
    if (load())
        m_hunspell->add(utf8(clean));
    else
        m_ignored.insert(clean);
    // Appended, never rewritten: another editor may be adding words at the same time.
    QDir().mkpath(QFileInfo(m_learnedFile).absolutePath());
    QFile file(m_learnedFile);
    // The word is already known in memory when the FileError is raised.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write((clean + QLatin1Char('\n')).toUtf8()) < 0)
        throw FileError(QStringLiteral("The word cannot be added to %1.").arg(QDir::toNativeSeparators(m_learnedFile)));
}
