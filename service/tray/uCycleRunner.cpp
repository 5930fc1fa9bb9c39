#include "uCycleRunner.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "store/MailStore.h"

#include <QThread>

TCycleRunner::TCycleRunner(ISendReceiveCycle& cycle, QObject* parent) : QObject(parent), m_cycle(cycle) {}

TCycleRunner::~TCycleRunner() { CancelAndWait(); }

void TCycleRunner::Start(CycleKind kind) {
    Q_ASSERT(!m_thread);
    m_cancelled = false;
    const quint64 generation = ++m_generation;
    m_thread = QThread::create([this, kind] { Work(kind); });
    m_thread->setObjectName(QStringLiteral("SendReceive"));
    QThread* thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread, generation, kind] {
        if (generation != m_generation)
            return;  // joined by CancelAndWait already
        thread->deleteLater();
        m_thread = nullptr;
        emit Finished(kind);
    });
    m_thread->start();
}

void TCycleRunner::CancelAndWait() {
    if (!m_thread)
        return;
    m_cancelled = true;
    m_cycle.Cancel();
    // A worker may be waiting for an answer from the GUI thread (a message box) meanwhile.
    while (!m_thread->wait(QDeadlineTimer(20)))
        MessageBox::serveWaitingRequests();
    ++m_generation;
    delete m_thread;
    m_thread = nullptr;
}

void TCycleRunner::Work(CycleKind kind) {
    // Runs on the worker thread: every signal reaches the owner's thread queued.
    auto step = [this](CycleStep s, auto&& body) {
        emit StepStarted(s);
        bool newMail = false;
        bool ok = false;
        try {
            newMail = body();
            ok = true;
        } catch (const NuvixError& e) {
            emit Failed(e.text());
        } catch (const std::exception& e) {
            emit Failed(QString::fromLocal8Bit(e.what()));
        }
        emit StepFinished(s, newMail);
        return ok;
    };
    const bool sent = step(CycleStep::Send, [this] {
        m_cycle.SendOutbox();
        return false;
    });
    if (sent && kind == CycleKind::Full && !m_cancelled)
        step(CycleStep::Receive, [this] { return m_cycle.ReceiveAllAccounts(); });
    MailStore::closeConnection();
}
