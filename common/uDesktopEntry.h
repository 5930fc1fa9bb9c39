#pragma once
// Text-level editing of freedesktop key files (desktop entries, mimeapps.list). The files belong
// to the user's desktop as much as to us, so an edit changes one key and keeps every other line
// as it was; files are replaced whole, never written in place.
#include <QString>
#include <QStringList>
#include <optional>

namespace DesktopEntry {

// The lower-cased names of $XDG_CURRENT_DESKTOP, in order.
QStringList CurrentDesktops();

// One argument of an Exec line: quoted, with the characters the quoting rule reserves escaped
// and "%" doubled, so a path with blanks, quotes or "$" starts exactly that file.
QString QuoteExecArgument(const QString& argument);

// The value of the first `key` in `[group]`, with the string escapes (\s \n \t \r \\) decoded;
// nullopt when there is none.
std::optional<QString> ReadValue(const QString& text, const QString& group, const QString& key);
// `text` with `key` in `[group]` set to `value` (escaped as a string): the first such line is
// replaced, else the key is added at the end of the group, else the group is appended.
QString SetValue(const QString& text, const QString& group, const QString& key, const QString& value);

// The file's text, or the empty text when it cannot be read.
QString ReadFile(const QString& path);
// Replaces the file whole (temporary file and rename); raises FileError when it cannot.
void WriteFile(const QString& path, const QString& text);

}  // namespace DesktopEntry
