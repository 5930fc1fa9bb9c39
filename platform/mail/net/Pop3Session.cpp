#include "Pop3Session.h"

#include "Pop3Wire.h"
#include "ProtocolError.h"

namespace {
// The listing of a mailbox with a great many messages is still far below this.
constexpr qint64 MaxListing = qint64(64) << 20;
// Deletes sent in one go to a server that takes commands ahead; their answers (a short line
// each) stay far below what a connection buffers, so neither side waits on the other.
constexpr int DeletesAhead = 64;

bool announcesPipelining(const QByteArray& capabilities) {
    for (const QByteArray& line : capabilities.split('\n'))
        if (line.trimmed().toUpper() == "PIPELINING")
            return true;
    return false;
}
}  // namespace

// Held for the length of one public operation: refuses a second one and a cancelled session.
class Pop3Session::Busy {
public:
    explicit Busy(Pop3Session& s) : m_s(s) {
        if (s.m_busy.exchange(true))
            throw ProtocolError(ProtocolError::Busy, QStringLiteral("A transfer with %1 is already running.").arg(s.server()));
        if (s.m_cancelled) {
            s.m_busy = false;
            throw ProtocolError(ProtocolError::Cancelled, QStringLiteral("The transfer with %1 was cancelled.").arg(s.server()));
        }
    }
    ~Busy() { m_s.m_busy = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Pop3Session& m_s;
};

Pop3Session::Pop3Session(const MailServerSettings& settings)
    : m_settings(settings), m_sasl(MailServerRules::saslOptions(settings, settings.securePassword)) {
    MailServerRules::baseUrl(settings, "pop3", "pop3s");  // unusable settings raise here, as before
}

Pop3Session::~Pop3Session() {
    try {
        quit();
    } catch (const ProtocolError&) {
        // The deletes of the last connection are lost; the next cycle deletes those messages.
    }
}

QString Pop3Session::server() const { return MailServerRules::serverName(m_settings); }

void Pop3Session::setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }

void Pop3Session::cancel() { m_cancelled = true; }

int Pop3Session::reconnects() const { return std::max(0, m_connections - 1); }

void Pop3Session::reportPercent(int percent) {
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    if (m_progress)
        m_progress(percent);
}

void Pop3Session::connect() {
    m_listed = false;
    m_ahead.clear();  // asked on the connection that is gone
    m_wire = std::make_unique<Pop3Wire>(m_settings, m_sasl, m_cancelled);
    try {
        m_wire->open();
    } catch (const ProtocolError& e) {
        // A challenge-response login the server refused: APOP is the other one, and libcurl
        // takes it only as the sole method, so it is a second attempt on a new handle.
        const bool refused = e.kind() == ProtocolError::LoginRefused || e.kind() == ProtocolError::NoSecureLogin;
        if (!refused || m_sasl.isEmpty() || m_triedApop)
            throw;
        m_triedApop = true;
        m_wire->open("AUTH=+APOP");
        m_sasl = "AUTH=+APOP";  // the login that worked, for any later connection
    }
    ++m_connections;
}

void Pop3Session::list() {
    // The capabilities may differ before and after the login: asked here, on the live session.
    m_wire->send("CAPA\r\n");
    m_pipelining = m_wire->readStatus().startsWith("+OK") && announcesPipelining(m_wire->readListing(QStringLiteral("the list of what it supports"), MaxListing));
    m_wire->send("UIDL\r\n");
    const QByteArray status = m_wire->readStatus();
    if (!status.startsWith("+OK"))
        throw ProtocolError(ProtocolError::NoUidl,
                            QStringLiteral("The POP3 server %1 does not support UIDL, which is needed to tell its "
                                           "messages apart: %2")
                                .arg(server(), QString::fromUtf8(status)));
    const QList<Pop3Message> listed = Pop3Listing::parseUidl(m_wire->readListing(QStringLiteral("the list of its messages"), MaxListing));
    m_wire->send("LIST\r\n");
    const QHash<int, qint64> sizeOf = m_wire->readStatus().startsWith("+OK")
                                          ? Pop3Listing::parseSizes(
                                                m_wire->readListing(QStringLiteral("the sizes of its messages"), MaxListing))
                                          : QHash<int, qint64>();
    m_list = listed;
    m_numbers.clear();
    m_sizes.clear();
    for (Pop3Message& m : m_list) {
        m.size = sizeOf.value(m.number);
        if (!m_numbers.contains(m.uidl)) {
            m_numbers.insert(m.uidl, m.number);
            m_sizes.insert(m.uidl, m.size);
        }
    }
    m_listed = true;
    reissueLostDeletes();
}

void Pop3Session::reissueLostDeletes() {
    // A delete issued on a connection that ended without QUIT was never carried out: the
    // message is listed again on this connection.
    const auto deleted = m_deleted;
    for (auto it = deleted.begin(); it != deleted.end(); ++it)
        if (it.value() < m_connections && m_numbers.contains(it.key()))
            deleteNumber(it.key(), m_numbers.value(it.key()));
}

template <typename Op>
auto Pop3Session::onLiveConnection(Op op) -> decltype(op()) {
    for (int attempt = 0;; ++attempt) {
        if (!m_wire || !m_wire->isOpen())
            connect();
        try {
            if (!m_listed)
                list();
            return op();
        } catch (const ProtocolError& e) {
            // The connection was gone before the server answered: nothing happened there, so the
            // operation runs once more on a new connection.
            if (e.kind() != ProtocolError::ConnectionLost || attempt > 0)
                throw;
        }
    }
}

int Pop3Session::numberOf(const QString& uidl) const { return m_numbers.value(uidl, 0); }

bool Pop3Session::deleteNumber(const QString& uidl, int number) {
    m_wire->send("DELE " + QByteArray::number(number) + "\r\n");
    return deleteAnswered(uidl);
}

bool Pop3Session::deleteAnswered(const QString& uidl) {
    const bool ok = m_wire->readStatus().startsWith("+OK");
    m_numbers.remove(uidl);
    if (ok)
        m_deleted.insert(uidl, m_connections);
    return ok;
}

void Pop3Session::testLogin() {
    Busy busy(*this);
    if (!m_wire || !m_wire->isOpen())
        connect();
}

QList<Pop3Message> Pop3Session::messages() {
    Busy busy(*this);
    return onLiveConnection([this] {
        QList<Pop3Message> live;
        for (const Pop3Message& m : std::as_const(m_list))
            if (m_numbers.value(m.uidl) == m.number)
                live.append(m);
        return live;
    });
}

bool Pop3Session::listedTooLarge(const QString& uidl) const {
    return m_settings.maxMessageBytes > 0 && m_sizes.value(uidl) > m_settings.maxMessageBytes;
}

void Pop3Session::checkSize(const QString& uidl) const {
    const qint64 size = m_sizes.value(uidl);
    const qint64 limit = m_settings.maxMessageBytes;
    if (listedTooLarge(uidl))
        throw ProtocolError(ProtocolError::TooLarge,
                            QStringLiteral("A message on the mail server %1 is %2 MB, larger than %3 MB, the limit "
                                           "for one message.")
                                .arg(server())
                                .arg(double(size) / (1 << 20), 0, 'f', 1)
                                .arg(double(limit) / (1 << 20), 0, 'f', 1));
}

// The answer to a RETR already sent.
QByteArray Pop3Session::readMessage(const QString& uidl, bool progress) {
    const QByteArray status = m_wire->readStatus();
    if (!status.startsWith("+OK")) {
        // Expunged by another client meanwhile (or refused): not to be had in this session.
        m_numbers.remove(uidl);
        throw ProtocolError(ProtocolError::NotOnServer, QStringLiteral("The message %1 is not to be had from the "
                                                                       "server %2: %3")
                                                            .arg(uidl, server(), QString::fromUtf8(status)));
    }
    m_lastPercent = -1;
    QByteArray body = m_wire->readBody(m_sizes.value(uidl), m_settings.maxMessageBytes, [&](int percent) {
        if (progress)
            reportPercent(percent);
    });
    if (progress)
        reportPercent(100);
    return body;
}

// Reads the answer to a download asked for ahead, before another command's answer; what it
// brings (or the error it met: the connection is then gone) waits for its retrieve.
void Pop3Session::settleAhead() {
    if (m_ahead.isEmpty())
        return;
    Ready ready{std::exchange(m_ahead, {}), {}, {}};
    try {
        ready.message = readMessage(ready.uidl, false);
    } catch (const ProtocolError& e) {
        if (e.kind() == ProtocolError::Cancelled)
            throw;
        ready.error = e;
    }
    m_ready = std::move(ready);
}

QByteArray Pop3Session::retrieve(const QString& uidl, const QString& next) {
    Busy busy(*this);
    if (m_ready && m_ready->uidl == uidl) {
        Ready ready = std::move(*m_ready);
        m_ready.reset();
        if (ready.error)
            throw *ready.error;
        reportPercent(100);
        return ready.message;
    }
    m_ready.reset();
    return onLiveConnection([&] {
        const int number = numberOf(uidl);
        if (number == 0)
            throw ProtocolError(ProtocolError::NotOnServer,
                                QStringLiteral("The message %1 is no longer on the server %2.").arg(uidl, server()));
        checkSize(uidl);
        if (m_ahead != uidl) {
            settleAhead();
            m_ready.reset();  // another message than the one asked for: not wanted after all
            m_wire->send("RETR " + QByteArray::number(number) + "\r\n");
        }
        m_ahead.clear();
        // The next one is asked for now; its answer is read by the next retrieve (or before
        // any other command).
        const int nextNumber = next.isEmpty() || next == uidl ? 0 : numberOf(next);
        if (m_pipelining && nextNumber != 0 && !listedTooLarge(next)) {
            m_wire->send("RETR " + QByteArray::number(nextNumber) + "\r\n");
            m_ahead = next;
        }
        return readMessage(uidl, true);
    });
}

bool Pop3Session::remove(const QString& uidl) { return remove(QStringList{uidl}) == 1; }

int Pop3Session::remove(const QStringList& uidls) {
    Busy busy(*this);
    settleAhead();
    return onLiveConnection([&] {
        // On a new connection the messages deleted before it are skipped: they are gone from
        // the numbers (or deleted again by the listing).
        QList<std::pair<QString, int>> listed;
        for (const QString& uidl : uidls)
            if (const int number = numberOf(uidl))
                listed.append({uidl, number});
        const qsizetype ahead = m_pipelining ? DeletesAhead : 1;
        int deleted = 0;
        for (qsizetype first = 0; first < listed.size(); first += ahead) {
            const auto part = listed.mid(first, ahead);
            QByteArray commands;
            for (const auto& [uidl, number] : part)
                commands += "DELE " + QByteArray::number(number) + "\r\n";
            m_wire->send(commands);
            for (const auto& [uidl, number] : part)
                deleted += deleteAnswered(uidl) ? 1 : 0;
        }
        return deleted;
    });
}

void Pop3Session::quit() {
    settleAhead();  // the answer to QUIT comes after it
    if (!m_wire || !m_wire->isOpen())
        return;
    const std::unique_ptr<Pop3Wire> wire = std::move(m_wire);
    wire->send("QUIT\r\n");
    const QByteArray status = wire->readStatus();
    if (!status.startsWith("+OK"))
        throw ProtocolError(ProtocolError::ServerRefused,
                            QStringLiteral("The mail server %1 answered: %2").arg(server(), QString::fromUtf8(status)));
}
