/*
 * Loads a theme row and writes its Info text to a new ".ini" file in the work directory. It then
 * adds the theme's CSS to the document. When the Info text names a picture and the row has image
 * data, it writes the picture beside the ".ini" file and points the body's background at it.
 */
#include "uThemeApply.h"

#include "HtmlEditor.h"
#include "IniFile.h"
#include "core/NuvixError.h"
#include "uDataUtilities.h"
#include "uMailDM.h"
#include "uThemeRecord.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>

namespace ThemeApply {

QString PictureName(const QString& infoFile) {
    QString name = TIniFile(infoFile).ReadString(QStringLiteral("Image"), QStringLiteral("Name"), QString());
    // Cut after the last slash of either kind; with none, -1 + 1 keeps the whole name. Example:
    // "a\b/c.png" gives "c.png".
    const int cut = int(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    name = name.mid(cut + 1).trimmed();
    // "." and ".." name no file of their own.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

bool ApplyTheme(HtmlEditor& editor, int themeId, const QString& workDirectory) {
    const std::optional<TThemeRow> theme = LoadThemeRow(themeId);
    if (!theme)
        return false;
    const QString infoFile = workDirectory + TMailDataModule::MakeTempFileName(QStringLiteral(".ini"));
    TMailDataModule::SaveTextToFile(infoFile, theme->Info);
    // A failed write is detected by the file's absence.
    if (!QFileInfo::exists(infoFile))
        return false;
    // The theme's colours and fonts apply with or without a picture.
    editor.addStyleSheet(ThemeCssForDocument(theme->CSS));
    const QString name = PictureName(infoFile);
    if (name.isEmpty() || theme->Image.isNull())
        return true;
    const QString picture = workDirectory + name;
    try {
        // A picture that is not written still returns true, because the CSS is already in.
        if (!TMailDataModule::SaveStreamToFile(picture, theme->Image))
            return true;
    } catch (const FileError&) {
        return true;  // a picture that cannot be written is left out
    }
    // The absolute path is given as an encoded file URL, so names with spaces or non-ASCII
    // characters still resolve.
    editor.setBodyAttribute(QStringLiteral("background"),
                            QUrl::fromLocalFile(QFileInfo(picture).absoluteFilePath()).toString(QUrl::FullyEncoded));
    return true;
}

}  // namespace ThemeApply
