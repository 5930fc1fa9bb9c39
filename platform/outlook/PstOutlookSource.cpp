/*
 * Runs the reader program as a child process and exchanges framed messages with it. start()
 * launches it and waits for its answer to opening the file; ask() sends one request and waits for
 * one answer frame, which askFor() and Contacts() decode. m_buffer gathers the reader's output
 * between frames, and m_reason keeps why opening failed. A hang, an exit or a malformed answer
 * goes through damaged(), which kills the reader and raises NuvixError, so the next request
 * launches a new one.
 */
#include "PstOutlookSource.h"

#include "PstReaderProtocol.h"
#include "core/NuvixError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

using namespace PstReaderProtocol;
using namespace std::chrono_literals;

namespace {

// A reader that takes longer to open the file or to answer one request is stuck on a damaged
// file (an intact one answers in a fraction of this).
constexpr std::chrono::milliseconds AnswerLimit = 60s;
// Bounds only the launch; the answer to opening the file waits under AnswerLimit.
constexpr std::chrono::milliseconds StartLimit = 30s;

}  // namespace

PstOutlookSource::PstOutlookSource(QString path) : m_path(std::move(path)) {}
PstOutlookSource::~PstOutlookSource() { stop(); }

QString PstOutlookSource::ReaderProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/nuvix-pst-reader");
}

// Clearing m_reason first lets each call try again to open a file that failed before; a missing
// path returns false with no reason.
bool PstOutlookSource::Available() {
    m_reason.clear();
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile())
        return false;  // no data file on this machine: nothing to tell
    try {
        start();
        return true;
    } catch (const NuvixError& e) {
        m_reason = e.text();
        return false;
    }
}

void PstOutlookSource::start() {
    if (m_reader)
        return;
    // ask() does not clear m_reason, so after a failed open each request fails at once with the
    // same text; damaged() leaves m_reason alone, so a failed request does not block the next
    // start.
    if (!m_reason.isEmpty())
        throw NuvixError(m_reason);  // the file did not open before; it will not now
    auto reader = std::make_unique<QProcess>();
    reader->setProgram(ReaderProgram());
    reader->setArguments({m_path});
    reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Under AddressSanitizer the reader cannot limit its address space; ASan limits its memory.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // ASAN_OPTIONS are joined by colons, so the limit is added to the options already set instead
    // of replacing them.
    env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                   QStringLiteral("hard_rss_limit_mb=%1").arg(MemoryLimitMB));
    reader->setProcessEnvironment(env);
    reader->start();
    if (!reader->waitForStarted(int(StartLimit.count())))
        throw NuvixError(QStringLiteral("The Outlook data file reader \"%1\" cannot be started: %2")
                             .arg(ReaderProgram(), reader->errorString()));
    m_reader = std::move(reader);
    m_buffer.clear();
    try {
        // The reader's first frame answers the opening of the file; on failure the reader is
        // stopped and its text kept.
        result(nextFrame(AnswerLimit));
    } catch (const NuvixError& e) {
        stop();
        m_reason = e.text();
        throw;
    }
}

void PstOutlookSource::stop() {
    if (!m_reader)
        return;
    // The reader only reads: nothing is lost by ending it at once.
    m_reader->kill();
    m_reader->waitForFinished();
    m_reader.reset();
    // Leftover bytes of the ended reader must not prefix the next reader's frames.
    m_buffer.clear();
}

void PstOutlookSource::damaged() {
    stop();
    throw NuvixError(DamagedFileText(m_path));
}

QByteArray PstOutlookSource::nextFrame(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    for (;;) {
        std::optional<QByteArray> body;
        try {
            body = takeFrame(m_buffer);
        } catch (const NuvixError&) {
            damaged();
        }
        if (body)
            return *body;
        if (m_reader->state() == QProcess::NotRunning) {
            // It ended: what it wrote before may still hold the answer.
            const QByteArray rest = m_reader->readAllStandardOutput();
            if (rest.isEmpty())
                damaged();
            // The loop tries takeFrame() again; if the frame is still incomplete, the next pass
            // reads nothing and damaged() ends the loop.
            m_buffer += rest;
            continue;
        }
        if (deadline.hasExpired())
            damaged();
        // At least 1 ms, since Qt takes -1 as waiting without a limit.
        if (m_reader->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            m_buffer += m_reader->readAllStandardOutput();
    }
}

// The mark is the answer's first four bytes, so mid(4) is the result part; an unreadable mark
// stays -1 and counts as failure.
QByteArray PstOutlookSource::result(const QByteArray& answer) {
    QDataStream in(answer);
    prepare(in);
    qint32 mark = -1;
    in >> mark;
    if (Answer(mark) == Answer::Ok)
        return answer.mid(4);
    QString text;
    in >> text;
    throw NuvixError(text.isEmpty() ? QStringLiteral("The Outlook data file cannot be read") : text);
}

QByteArray PstOutlookSource::ask(qint32 kind, qint32 folder, qint32 index) {
    if (m_path.isEmpty())
        throw NuvixError(QStringLiteral("No Outlook data file is set"));
    start();
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    prepare(out);
    out << kind << folder << index;
    m_reader->write(frame(body));
    return result(nextFrame(AnswerLimit));
}

template <typename T>
T PstOutlookSource::askFor(qint32 kind, qint32 folder, qint32 index) {
    QDataStream in(ask(kind, folder, index));
    prepare(in);
    T value{};
    in >> value;
    // A short or malformed answer stops the reader, and the next request starts a new one.
    if (in.status() != QDataStream::Ok)
        damaged();
    return value;
}

bool PstOutlookSource::HasFolder(int defaultFolder) {
    return askFor<bool>(qint32(Request::HasFolder), defaultFolder, 0);
}

int PstOutlookSource::ItemCount(int defaultFolder) {
    return askFor<qint32>(qint32(Request::ItemCount), defaultFolder, 0);
}

OutlookMailItem PstOutlookSource::MailItem(int defaultFolder, int index) {
    return askFor<OutlookMailItem>(qint32(Request::MailItem), defaultFolder, index);
}

std::vector<OutlookContact> PstOutlookSource::Contacts() {
    QDataStream in(ask(qint32(Request::Contacts), 0, 0));
    prepare(in);
    quint32 count = 0;
    in >> count;
    std::vector<OutlookContact> out;
    // The count comes from the reader, so reading stops at the first stream error and the answer
    // is then treated as damaged.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        OutlookContact contact;
        in >> contact;
        out.push_back(std::move(contact));
    }
    if (in.status() != QDataStream::Ok)
        damaged();
    return out;
}

