#pragma once
// Outlook's data read from an Outlook data file (.pst). The file is read by the reader program
// nuvix-pst-reader (found beside the running program), in a process of its own whose memory and
// answering time are bounded: a damaged file that makes the reader crash, run out of memory or
// hang costs that process only, and reads here as "not available" with a reason for the user.
// The reader is started by Available() or the first request and kept while the source lives; a
// request it fails raises NuvixError, and the next request starts a new reader.
#include "OutlookSource.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

class QProcess;

class PstOutlookSource : public IOutlookSource {
public:
    explicit PstOutlookSource(QString path);
    ~PstOutlookSource() override;

    bool Available() override;
    QString NotAvailableReason() const override { return m_reason; }
    QString DataFile() const override { return m_path; }
    bool HasFolder(int defaultFolder) override;
    int ItemCount(int defaultFolder) override;
    OutlookMailItem MailItem(int defaultFolder, int index) override;
    std::vector<OutlookContact> Contacts() override;

    // The reader program used: nuvix-pst-reader beside the running program.
    static QString ReaderProgram();

private:
    // Starts the reader unless it runs; raises NuvixError when the file cannot be read.
    void start();
    void stop();
    // Sends a request and returns the result part of its answer; raises NuvixError.
    QByteArray ask(qint32 kind, qint32 folder, qint32 index);
    // A request whose answer is one value; raises NuvixError, and stops the reader when the
    // answer holds no such value.
    template <typename T>
    T askFor(qint32 kind, qint32 folder, qint32 index);
    // The next frame from the reader within `limit`; raises NuvixError (and stops the reader)
    // when it ends, hangs or sends nonsense.
    QByteArray nextFrame(std::chrono::milliseconds limit);
    // Takes the Ok or Failed mark off an answer; raises NuvixError with the reader's text.
    static QByteArray result(const QByteArray& answer);
    [[noreturn]] void damaged();

    QString m_path;
    QString m_reason;
    std::unique_ptr<QProcess> m_reader;
    QByteArray m_buffer;
};
