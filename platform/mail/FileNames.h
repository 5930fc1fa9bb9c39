#pragma once
// File names that come from messages: shown cut at the last separator (Windows mailers send
// "C:\dir\file.pdf"), and reduced to a safe base name before they become part of a path.
//
// The rule for saving a file under a name a message chose (an attachment saved into a directory
// the user picked, an attachment exported for a drag): saveNewFile. The sender's name never
// replaces an existing file and never makes a hidden file. Where the user typed the whole path in
// a save dialog, the dialog's own overwrite question decides instead.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace MailFileNames {
// The name without the characters that turn the direction of text ("\u202Etxt.exe" would read
// as a text file's name): every name from a message is listed and saved without them.
QString withoutDirectionTurns(const QString& name);
// The part after the last '/' or '\', without direction turns.
QString cutAtSeparators(const QString& name);
// The name an attachment goes out under: cut at the separators and trimmed; raises MailError
// when nothing is left of it.
QString attachedName(const QString& name);
// A base name that is safe inside a directory: shown as above, no control characters, no
// leading dots (so never hidden, never "." or ".."); `fallback` stands in for a name with
// nothing usable left.
QString safeBaseName(const QString& name, const QString& fallback = QStringLiteral("attachment"));
// The name of an attachment that came without one: "attachment" with the usual suffix of its
// MIME type ("attachment.png"), or "attachment" alone for a type without one.
QString namelessAttachmentName(const QString& mimeType);
// The n-th candidate for a taken name: "report.pdf" -> "report (2).pdf", "a.tar.gz" ->
// "a (2).tar.gz", "README" -> "README (2)". n = 1 gives the name itself.
QString numberedName(const QString& name, int n);
// Writes `bytes` as a new file in `directory` under safeBaseName(nameFromMessage), or, when that
// name is taken, under the first free numberedName; a file that appears meanwhile is never
// replaced. Returns the path written; raises FileError when the directory cannot take the file.
QString saveNewFile(const QString& directory, const QString& nameFromMessage, const QByteArray& bytes);
// For unpacking into a directory of our own: `name` when no file of that name exists in `dir`,
// else "stem_2.ext", "stem_3.ext", ... (names that stay valid in links without escaping).
// `taken` holds names already handed out (compared ignoring case) and receives the result.
QString uniqueName(const QString& dir, const QString& name, QStringList* taken = nullptr);
}  // namespace MailFileNames
