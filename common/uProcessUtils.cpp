#include "uProcessUtils.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

void RunProgram(const QString& file, const QString& parameters) {
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // A program starts with its parameters; a document or address goes to its handler.
    if (info.isFile() && info.isExecutable()) {
        QProcess::startDetached(file, QProcess::splitCommand(parameters));
        return;
    }
    OpenDocument(file);
}

int RunAndWait(const QString& commandLine) {
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return -1;
    const QString program = args.takeFirst();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(-1))
        return -1;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

void OpenDocument(const QString& urlOrPath) {
    if (urlOrPath.isEmpty())
        return;
    const QUrl url = QFileInfo::exists(urlOrPath) ? QUrl::fromLocalFile(urlOrPath) : QUrl(urlOrPath, QUrl::StrictMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
