#include "uCycleRunner.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "store/MailStore.h"

#include <QThread>

TCycleRunner::TCycleRunner(ISendReceiveCycle& cycle, QObject* parent) : QObject(parent), m_cycle(cycle) {}

TCycleRunner::~TCycleRunner() { CancelAndWait(); }

void TCycleRunner::Start(CycleKind kind, bool checkUnread) {
    Q_ASSERT(!m_thread);
    m_cancelled = false;
    const quint64 generation = ++m_generation;
    m_thread = QThread::create([this, kind, checkUnread] { Work(kind, checkUnread); });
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

bool TCycleRunner::Reporting(const std::function<void()>& run) {
    try {
        run();
        return true;
    } catch (const NuvixError& e) {
        emit Failed(e.text());
    } catch (const std::exception& e) {
        emit Failed(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TCycleRunner::Work(CycleKind kind, bool checkUnread) {
    // Runs on the worker thread: every signal reaches the owner's thread queued, in order.
    bool loaded = false;
    Reporting([&] { loaded = m_cycle.Load(kind); });
    if (!loaded) {
        MailStore::closeConnection();
        return;
    }
    // The icon and the timer stay as they were when these cannot be read: not worth a word.
    auto quietly = [](const auto& read) {
        try {
            read();
        } catch (const NuvixError&) {
        }
    };
    if (checkUnread)
        quietly([this] {
            if (m_cycle.UnreadCount() == 0)
                emit NothingUnread();
        });
    auto step = [this](CycleStep s, const std::function<bool()>& body) {
        emit StepStarted(s);
        bool newMail = false;
        const bool ok = Reporting([&] { newMail = body(); });
        emit StepFinished(s, newMail);
        return ok;
    };
    const bool sent = step(CycleStep::Send, [this] {
        m_cycle.SendOutbox();
        return false;
    });
    if (sent && kind == CycleKind::Full && !m_cancelled)
        step(CycleStep::Receive, [this] { return m_cycle.ReceiveAllAccounts(); });
    if (!m_cancelled)
        quietly([this] { emit Settled(m_cycle.AutoSendReceive()); });
    MailStore::closeConnection();
}
