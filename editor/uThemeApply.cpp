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
    const int cut = int(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    name = name.mid(cut + 1).trimmed();
    // "." and ".." name no file of their own.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

bool ApplyTheme(HtmlEditor& editor, int themeId, const QString& workDirectory, QStringList* insertedFiles) {
    std::optional<QSqlQuery> q =
        OpenSql(QStringLiteral("select Info, CSS, Image from Themes where ID=?"), {themeId});
    bool applied = false;
    while (q && q->next()) {
        const QString infoFile = workDirectory + TMailDataModule::MakeTempFileName(QStringLiteral(".ini"));
        TMailDataModule::SaveTextToFile(infoFile, q->value(0).toString());
        if (!QFileInfo::exists(infoFile))
            continue;
        // The theme's colours and fonts apply with or without a picture.
        editor.addStyleSheet(ThemeCssForDocument(q->value(1).toString()));
        applied = true;
        const QString name = PictureName(infoFile);
        if (name.isEmpty() || q->value(2).isNull())
            continue;
        const QString picture = workDirectory + name;
        try {
            if (!TMailDataModule::SaveStreamToFile(picture, q->value(2).toByteArray()))
                continue;
        } catch (const FileError&) {
            continue;  // a picture that cannot be written is left out
        }
        editor.setBodyAttribute(QStringLiteral("background"),
                                QUrl::fromLocalFile(QFileInfo(picture).absoluteFilePath()).toString(QUrl::FullyEncoded));
        if (insertedFiles)
            insertedFiles->append(QFileInfo(picture).absoluteFilePath());
    }
    return applied;
}

}  // namespace ThemeApply
