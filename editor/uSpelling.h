#pragma once
// The editor's spelling dictionary and thesaurus: one of each per process, made on first use on
// the system's en_US files; learned words go to the user's own file.
#include "SpellWords.h"

class SpellChecker;
class Thesaurus;

namespace EditorSpelling {
SpellChecker& Checker();
Thesaurus& Synonyms();
// The options of the check (the defaults: internet addresses, words with digits and quoted lines
// are left out; repeated words are reported).
SpellOptions& Options();
// $XDG_DATA_HOME/nuvix/learned-words.txt
QString LearnedWordsFile();
}  // namespace EditorSpelling
