#pragma once
// Starting other programs: with the verb "open" (no wait), or command lines run one after another.
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// Starts `file` with the parameter text split like a shell command line; documents and URLs go
// to the desktop's default handler. Outcome not checked; the caller does not wait.
void RunProgram(const QString& file, const QString& parameters);
// Opens a document or address with the desktop's handler.
void OpenDocument(const QString& urlOrPath);

// Runs command lines one after another, each once the previous one has ended, while the event
// loop goes on (a program's window never freezes on a command that takes long). Output is
// discarded. The object deletes itself after Finished.
class TCommandSequence : public QObject {
    Q_OBJECT
public:
    // Starts with the next turn of the event loop, so the caller can connect first.
    static TCommandSequence* Start(const QStringList& commandLines, QObject* parent = nullptr);

signals:
    // One command has ended: its exit code, or -1 when it could not start or crashed.
    void CommandFinished(const QString& commandLine, int exitCode);
    void Finished();

private:
    TCommandSequence(const QStringList& commandLines, QObject* parent);
    void StartNext();
    void Ended(const QString& commandLine, int exitCode);

    QStringList m_pending;
    QProcess* m_process = nullptr;
};
