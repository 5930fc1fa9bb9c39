#pragma once
// File names that come from messages: shown cut at the last separator (Windows mailers send
// "C:\dir\file.pdf"), and reduced to a safe base name before they become part of a path.
#include <QString>

namespace MailFileNames {
// The part after the last '/' or '\'.
QString cutAtSeparators(const QString& name);
// A base name that is safe inside a directory: no separators, no control characters, never
// "", "." or ".."; `fallback` stands in for a name with nothing usable left.
QString safeBaseName(const QString& name, const QString& fallback = QStringLiteral("attachment"));
// `name` when no file of that name exists in `dir`, else "stem_2.ext", "stem_3.ext", ...
// `taken` holds names already handed out (compared ignoring case) and receives the result.
QString uniqueName(const QString& dir, const QString& name, QStringList* taken = nullptr);
}  // namespace MailFileNames
