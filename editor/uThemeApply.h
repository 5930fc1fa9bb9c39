#pragma once
// Applying a stored theme (stationery) to the message body: its style rule goes in as a style
// sheet after the document's own, and its picture, written into the editor's work directory,
// becomes the body's background. A theme without a picture brings its colours and fonts alone.
#include <QString>

class HtmlEditor;

namespace ThemeApply {
// The picture name of a theme's Info text, reduced to a base name (cut at "/" and "\"), so a
// stored name never reaches outside the work directory; empty when there is none.
QString PictureName(const QString& infoFile);
// Applies theme `themeId` from the store. The Info text is written to a new ".ini" file in
// `workDirectory` (ending with "/") and the picture beside it. False when there is no such theme
// or its Info text was not written; raises FileError when the Info file cannot be written and
// StoreError when the store fails.
bool ApplyTheme(HtmlEditor& editor, int themeId, const QString& workDirectory);
}  // namespace ThemeApply
