/*
 * Writes the notification files: each writer takes a configured directory, writes a short text
 * under the fixed file name there, and reports any failure as false instead of raising.
 */
#include "uNotify.h"

#include "core/Clock.h"
#include "core/NuvixError.h"
#include "StrMan.h"
#include "uRegUtils.h"

#include <QTextStream>

namespace {

bool writeNotifyFile(const QString& dir, const QByteArray& text) {
    if (dir.isEmpty())
        return false;
    try {
        // The directory getters already end the path with "/", so plain concatenation forms the
        // file path.
        StringManager.WriteTextFile(dir + NotifyFileName, text);
        return true;
    } catch (const FileError& e) {
        // A missed notification only delays a refresh; the change itself is already stored.
        QTextStream(stderr) << e.text() << Qt::endl;
        return false;
    }
}

}  // namespace

bool WriteShellNotifyFile() {
    return writeNotifyFile(GetShellNotifyDir(), Clock::now().toString(Qt::ISODateWithMs).toLatin1());
}

bool WriteServerNotifyFile(const QString& word) { return writeNotifyFile(GetServerNotifyDir(), word.toLatin1()); }
