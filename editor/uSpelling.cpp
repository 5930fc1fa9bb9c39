/*
 * Hands out process-wide spelling objects as function-local statics, each built on its first call.
 * The thesaurus asks the checker for stems, so its first lookup can also build the checker. The
 * options are read once from the saved settings and fall back to the defaults.
 */
#include "uSpelling.h"

#include "SpellChecker.h"
#include "Thesaurus.h"
#include "SpellOptionsDialog.h"
#include "core/NuvixError.h"
#include "files/XdgDirs.h"

namespace EditorSpelling {

QString LearnedWordsFile() { return XdgDirs::dataHome() + QStringLiteral("/nuvix/learned-words.txt"); }

SpellChecker& Checker() {
    static SpellChecker checker(SpellChecker::systemAffixFile(), SpellChecker::systemDictionaryFile(),
                                LearnedWordsFile());
    return checker;
}

Thesaurus& Synonyms() {
    static Thesaurus thesaurus(Thesaurus::systemIndexFile(), Thesaurus::systemDataFile(),
                                 [](const QString& word) {
                                     SpellChecker& checker = Checker();
                                     // Until the checker is ready, the thesaurus gets no stems.
                                     return checker.isReady() ? checker.stems(word) : QStringList();
                                 });
    return thesaurus;
}

SpellOptions& Options() {
    // Read once per process; later changes live only in the returned object.
    static SpellOptions options = [] {
        SpellOptions saved;
        try {
            TSpellOptionsDialog::LoadOptions(saved);
        } catch (const NuvixError&) {
            // No settings to read: the defaults hold.
        }
        return saved;
    }();
    return options;
}

}  // namespace EditorSpelling
