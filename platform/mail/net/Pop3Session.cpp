#include "Pop3Session.h"

#include "ProtocolError.h"

#include <curl/curl.h>

namespace {
// How often one operation starts over after libcurl changed connections under it.
constexpr int Attempts = 3;
}  // namespace

Pop3Session::Pop3Session(const MailServerSettings& settings)
    : m_settings(settings),
      m_sasl(MailServerRules::saslOptions(settings, settings.securePassword)),
      m_conn(std::make_unique<CurlConnection>(settings, "pop3", "pop3s", m_sasl, true)) {}

Pop3Session::~Pop3Session() = default;

void Pop3Session::setProgressHandler(ProgressHandler handler) { m_conn->setProgressHandler(std::move(handler)); }

void Pop3Session::cancel() { m_conn->cancel(); }

int Pop3Session::reconnects() const { return m_conn->reconnects(); }

Pop3Session::Result Pop3Session::run(const CurlConnection::Request& request) {
    Result r = m_conn->perform(request);
    // A challenge-response login the server refused: APOP is the other one, and libcurl takes it
    // only as the sole method, so it is a second attempt on a new handle.
    if (r.code == CURLE_LOGIN_DENIED && !m_sasl.isEmpty() && !m_triedApop) {
        m_triedApop = true;
        m_conn->reopen("AUTH=+APOP");
        m_stale = true;
        r = m_conn->perform(request);
    }
    return r;
}

void Pop3Session::fail(const Result& r) {
    // After an error reply libcurl ends the session itself: the next command starts a new one.
    m_stale = true;
    m_conn->raise(r);
}

void Pop3Session::testLogin() {
    CurlConnection::Busy busy(*m_conn);
    const Result r = run({"", "NOOP", true});
    if (r.code != CURLE_OK)
        fail(r);
}

QList<Pop3Message> Pop3Session::messages() {
    CurlConnection::Busy busy(*m_conn);
    relist();
    QList<Pop3Message> live;
    for (const Pop3Message& m : std::as_const(m_list))
        if (m_numbers.value(m.uidl) == m.number)
            live.append(m);
    return live;
}

void Pop3Session::relist() {
    // Re-issuing a lost delete may need another listing, but not without end.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(++depth) {}
        ~Depth() { --d; }
    } depth(m_relistDepth);
    for (int attempt = 0; attempt < Attempts && depth.d <= Attempts; ++attempt) {
        QByteArray uidls;
        const Result u = run({"", "UIDL", false, &uidls});
        if (u.code == CURLE_WEIRD_SERVER_REPLY && attempt == 0) {
            // Perhaps the server's good-bye on a connection it had closed: ask again on a new one.
            m_stale = true;
            continue;
        }
        if (u.code == CURLE_WEIRD_SERVER_REPLY) {
            m_stale = true;
            throw ProtocolError(ProtocolError::NoUidl,
                                QStringLiteral("The POP3 server %1 does not support UIDL, which is needed to tell its "
                                               "messages apart: %2")
                                    .arg(MailServerRules::serverName(m_settings), u.reply));
        }
        if (u.code != CURLE_OK)
            fail(u);
        QByteArray sizes;
        const Result l = run({"", nullptr, false, &sizes});
        if (l.code != CURLE_OK)
            fail(l);
        if (l.newConnection)
            continue;  // the sizes come from another session than the UIDLs

        m_list = Pop3Listing::parseUidl(uidls);
        const QHash<int, qint64> sizeOf = Pop3Listing::parseSizes(sizes);
        m_numbers.clear();
        for (Pop3Message& m : m_list) {
            m.size = sizeOf.value(m.number);
            if (!m_numbers.contains(m.uidl))
                m_numbers.insert(m.uidl, m.number);
        }
        m_stale = false;
        reissueLostDeletes();
        if (!m_stale)
            return;
    }
    throw ProtocolError(ProtocolError::Failed,
                        QStringLiteral("The connection with the POP3 server %1 keeps breaking.")
                            .arg(MailServerRules::serverName(m_settings)));
}

void Pop3Session::reissueLostDeletes() {
    // A delete issued on a connection that ended without QUIT was never carried out: the message
    // is listed again on the new connection. Deletes of this connection are not listed.
    const int now = m_conn->reconnects();
    const auto deleted = m_deleted;
    for (auto it = deleted.begin(); it != deleted.end() && !m_stale; ++it)
        if (it.value() < now && m_numbers.contains(it.key()))
            removeVerified(it.key());
}

int Pop3Session::numberOf(const QString& uidl) {
    if (m_stale)
        relist();
    return m_numbers.value(uidl, 0);
}

QByteArray Pop3Session::retrieve(const QString& uidl) {
    CurlConnection::Busy busy(*m_conn);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const int number = numberOf(uidl);
        if (number == 0)
            throw ProtocolError(ProtocolError::NotOnServer,
                                QStringLiteral("The message %1 is no longer on the server %2.")
                                    .arg(uidl, MailServerRules::serverName(m_settings)));
        qint64 size = 0;
        for (const Pop3Message& m : std::as_const(m_list))
            if (m.number == number)
                size = m.size;
        m_conn->resetPercent();
        QByteArray body;
        body.reserve(qsizetype(qMin<qint64>(size + 64, 64 << 20)));
        const Result r = run({QByteArray::number(number), nullptr, false, &body, size});
        if (r.code == CURLE_WEIRD_SERVER_REPLY && attempt + 1 < Attempts) {
            // An error reply (the message expunged by another client, the server going away):
            // libcurl has ended the session; look again on a new one.
            m_stale = true;
            continue;
        }
        if (r.code != CURLE_OK)
            fail(r);
        if (r.newConnection) {
            m_stale = true;  // the number may have named another message there
            continue;
        }
        m_conn->reportPercent(100);
        return body;
    }
    throw ProtocolError(ProtocolError::Failed,
                        QStringLiteral("The connection with the POP3 server %1 keeps breaking.")
                            .arg(MailServerRules::serverName(m_settings)));
}

bool Pop3Session::remove(const QString& uidl) {
    CurlConnection::Busy busy(*m_conn);
    return removeVerified(uidl);
}

bool Pop3Session::removeVerified(const QString& uidl) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const int number = numberOf(uidl);
        if (number == 0)
            return false;
        const QByteArray id = QByteArray::number(number);
        // Check that the number still names this message before deleting it.
        const Result check = run({id, "UIDL", true});
        if (check.code == CURLE_WEIRD_SERVER_REPLY || (check.code == CURLE_OK && check.newConnection)) {
            m_stale = true;
            continue;
        }
        if (check.code != CURLE_OK)
            fail(check);
        if (Pop3Listing::uidlFromReply(check.reply, number) != uidl) {
            m_stale = true;
            continue;
        }
        const Result del = run({id, "DELE", true});
        if (del.code == CURLE_OK && del.newConnection) {
            // The delete went to a new session whose numbers were never checked: take it back.
            const Result undo = run({"", "RSET", true});
            if (undo.code != CURLE_OK || undo.newConnection)
                throw ProtocolError(ProtocolError::Failed,
                                    QStringLiteral("The connection with the POP3 server %1 broke while deleting a "
                                                   "message.")
                                        .arg(MailServerRules::serverName(m_settings)));
            m_stale = true;
            continue;
        }
        if (del.code == CURLE_WEIRD_SERVER_REPLY && attempt + 1 < Attempts) {
            m_stale = true;
            continue;
        }
        if (del.code != CURLE_OK)
            fail(del);
        m_deleted.insert(uidl, m_conn->reconnects());
        m_numbers.remove(uidl);
        return true;
    }
    throw ProtocolError(ProtocolError::Failed,
                        QStringLiteral("The connection with the POP3 server %1 keeps breaking.")
                            .arg(MailServerRules::serverName(m_settings)));
}
