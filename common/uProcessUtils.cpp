/*
 * Launches other programs. A single file either starts detached or opens through the desktop
 * handler. A sequence object runs command lines one at a time: StartNext starts a process, that
 * process's signals call Ended, and Ended calls StartNext again until the list is empty. Then it
 * emits Finished and deletes itself.
 */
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

void OpenDocument(const QString& urlOrPath) {
    if (urlOrPath.isEmpty())
        return;
    // An address without a scheme ("www.example.org") is what the shell opened as a web page.
    const QUrl url = QFileInfo::exists(urlOrPath) ? QUrl::fromLocalFile(urlOrPath) : QUrl::fromUserInput(urlOrPath);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

TCommandSequence::TCommandSequence(const QStringList& commandLines, QObject* parent)
    : QObject(parent), m_pending(commandLines) {}

TCommandSequence* TCommandSequence::Start(const QStringList& commandLines, QObject* parent) {
    auto* sequence = new TCommandSequence(commandLines, parent);
    QMetaObject::invokeMethod(sequence, &TCommandSequence::StartNext, Qt::QueuedConnection);
    return sequence;
}

void TCommandSequence::StartNext() {
    while (!m_pending.isEmpty()) {
        const QString line = m_pending.takeFirst();
        QStringList args = QProcess::splitCommand(line);
        // A blank command line is reported with -1, and the loop goes straight on to the next
        // line.
        if (args.isEmpty()) {
            emit CommandFinished(line, -1);
            continue;
        }
        const QString program = args.takeFirst();
        m_process = new QProcess(this);
        // All three streams go to the null device, so the child never waits for input and no pipe
        // fills up.
        m_process->setStandardInputFile(QProcess::nullDevice());
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        connect(m_process, &QProcess::finished, this, [this, line](int code, QProcess::ExitStatus status) {
            Ended(line, status == QProcess::NormalExit ? code : -1);
        });
        connect(m_process, &QProcess::errorOccurred, this, [this, line](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)  // no finished() follows
                Ended(line, -1);
        });
        m_process->start(program, args);
        // Only one process runs at a time; Ended resumes this loop when it ends.
        return;
    }
    // This is reached once the list is used up, including a list that was empty from the start.
    emit Finished();
    deleteLater();
}

void TCommandSequence::Ended(const QString& commandLine, int exitCode) {
    // Ended runs from within the process's own signal, so the process is deleted later rather than
    // destroyed during its emission.
    m_process->deleteLater();
    m_process = nullptr;
    emit CommandFinished(commandLine, exitCode);
    // The recursion stays shallow because StartNext returns as soon as it starts a process.
    StartNext();
}
