/*
 * Parses command-line arguments into class IDs followed by names.
 */
#include "ShellPath.h"

namespace Shell {

ShellPath ParseShellPath(const QStringList& arguments) {
    ShellPath path;
    QString text = arguments.join(QLatin1Char(' '));
    if (text.startsWith(QStringLiteral("/e,"), Qt::CaseInsensitive))
        text = text.mid(3);
    for (const QString& element : text.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        // Example: "/e,::{A}\::{B}\In Box" gives two IDs and the name "In Box"; after the first
        // name any "::{...}" stays a name, and an unparsable ID falls through to names.
        if (path.names.isEmpty() && element.startsWith(QStringLiteral("::{")) && element.endsWith(QLatin1Char('}'))) {
            const QUuid id(element.mid(2));
            if (!id.isNull()) {
                path.classIds.append(id);
                continue;
            }
        }
        path.names.append(element);
    }
    return path;
}

}  // namespace Shell
