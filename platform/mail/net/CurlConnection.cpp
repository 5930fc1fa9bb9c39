#include "CurlConnection.h"

#include "MailNet.h"
#include "ProtocolError.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace {
// A server that stops answering for this long is given up; so is a connection not made in time.
constexpr long ConnectTimeoutSeconds = 30;
constexpr long LowSpeedSeconds = 60;

CURL* curlOf(void* h) { return static_cast<CURL*>(h); }
}  // namespace

// libcurl's callbacks, with the exact signatures it calls.
struct CurlCallbacks {
    static size_t write(char* data, size_t size, size_t count, void* self);
    static size_t header(char* data, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    static int debug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
};

CurlConnection::CurlConnection(const MailServerSettings& settings, const char* plainScheme, const char* tlsScheme,
                               const QByteArray& sasl, bool login, bool connectOnly)
    : m_settings(settings),
      m_baseUrl(MailServerRules::baseUrl(settings, plainScheme, tlsScheme)),
      m_protocols(qstrcmp(plainScheme, "pop3") == 0 ? "pop3,pop3s" : "smtp,smtps"),
      m_login(login),
      m_connectOnly(connectOnly),
      m_sasl(sasl),
      m_caFile(qgetenv("NUVIX_CA_FILE")),
      m_user(settings.user.toUtf8()),
      m_password(settings.password.toUtf8()) {
    MailNetInit();
    open();
}

void CurlConnection::reopen(const QByteArray& sasl) {
    curl_easy_cleanup(curlOf(m_curl));
    m_curl = nullptr;
    m_sasl = sasl;
    // m_hadConnection stays: the new handle's connection is a new one for any earlier listing.
    open();
}

void CurlConnection::open() {
    m_curl = curl_easy_init();
    if (!m_curl)
        throw ProtocolError(ProtocolError::Failed, QStringLiteral("No network handle could be made."));
    CURL* c = curlOf(m_curl);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, m_protocols);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    const long stallSeconds = m_settings.stallSeconds > 0 ? m_settings.stallSeconds : LowSpeedSeconds;
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    // A reply must also end in that time: one that goes on and on (at any pace) is no answer.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorText);

    // Certificates are always verified: against the system store, plus the CA file the
    // environment names (libcurl keeps its CA directory when CAINFO replaces the bundle).
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, m_caFile.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, MailServerRules::tlsMode(m_settings) == MailServerRules::Tls::StartTls
                                             ? long(CURLUSESSL_ALL)
                                             : long(CURLUSESSL_NONE));

    if (m_login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.constData());
        if (!m_sasl.isEmpty())
            curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, m_sasl.constData());
    }

    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlCallbacks::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CurlCallbacks::header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CurlCallbacks::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    // The commands sent tell a refused password from a login never tried (no method offered
    // that may be used). Nothing is printed: the callback only looks at command lines.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &CurlCallbacks::debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    if (m_connectOnly)
        curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
}

CurlConnection::~CurlConnection() {
    if (m_curl)
        curl_easy_cleanup(curlOf(m_curl));
    m_password.fill('\0');
}

CurlConnection::Result CurlConnection::perform(const Request& request) {
    CURL* c = curlOf(m_curl);
    // Options stick between performs, so every command sets all of its own.
    const QByteArray url = m_baseUrl + request.path;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.command);
    curl_easy_setopt(c, CURLOPT_NOBODY, request.noBody ? 1L : 0L);
    m_body = request.body;
    m_expected = request.expectedSize;
    m_received = 0;
    m_lastReply.clear();
    m_lastRefusal.clear();
    m_commandSent = false;
    m_errorText[0] = '\0';

    Result r;
    r.code = curl_easy_perform(c);
    m_body = nullptr;

    long connects = 0;
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &connects);
    r.newConnection = connects > 0 && m_hadConnection;
    if (connects > 0)
        m_hadConnection = true;
    if (r.newConnection)
        ++m_reconnects;
    if (m_handlerError) {
        // The progress handler threw inside a libcurl callback: the transfer was stopped there.
        std::exception_ptr e = std::exchange(m_handlerError, nullptr);
        std::rethrow_exception(e);
    }
    if ((m_cancelled || (m_ownerCancelled && *m_ownerCancelled)) && r.code != CURLE_OK)
        r.code = CURLE_ABORTED_BY_CALLBACK;
    // A refusal outweighs what followed it (libcurl's QUIT after a refused recipient: "221 Bye").
    r.reply = QString::fromUtf8(m_lastRefusal.isEmpty() ? m_lastReply : m_lastRefusal).trimmed();
    r.detail = QString::fromUtf8(m_errorText);
    if (r.detail.isEmpty() && r.code != CURLE_OK)
        r.detail = QString::fromUtf8(curl_easy_strerror(CURLcode(r.code)));
    return r;
}

void CurlConnection::raise(const Result& r, bool loginTriedBefore) const {
    const QString server = MailServerRules::serverName(m_settings);
    if (r.code == CURLE_LOGIN_DENIED && m_login && !m_loginSent && !loginTriedBefore) {
        if (MailServerRules::tlsMode(m_settings) == MailServerRules::Tls::None)
            throw ProtocolError(ProtocolError::NoSecureLogin,
                                QStringLiteral("The mail server %1 offers no secure login (APOP or CRAM-MD5), and the "
                                               "password is never sent unencrypted. Turn on SSL for this account, or "
                                               "use a mail server that offers a secure login.")
                                    .arg(server));
        throw ProtocolError(ProtocolError::NoSecureLogin,
                            QStringLiteral("The mail server %1 offers no login method this account can use.").arg(server));
    }
    // Nothing was said to the server yet: what it sent (or did not send) was its greeting, and
    // libcurl's own words on it ("Too large response headers") mean nothing to the reader.
    if (!m_commandSent && (r.code == CURLE_RECV_ERROR || r.code == CURLE_WEIRD_SERVER_REPLY || r.code == CURLE_GOT_NOTHING))
        throw ProtocolError(ProtocolError::Failed, QStringLiteral("The mail server %1 sent no valid greeting.").arg(server));
    throw protocolErrorFor(r.code, server, m_settings.user, r.reply, r.detail);
}

void CurlConnection::waitForSocket(bool forWriting, int waitMs) {
    curl_socket_t fd = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(curlOf(m_curl), CURLINFO_ACTIVESOCKET, &fd) != CURLE_OK || fd == CURL_SOCKET_BAD)
        return;  // the next call reports the lost connection
    pollfd p{fd, short(forWriting ? POLLOUT : POLLIN), 0};
    ::poll(&p, 1, waitMs);
}

void CurlConnection::shutdownSocket() {
    curl_socket_t fd = CURL_SOCKET_BAD;
    if (m_curl && curl_easy_getinfo(curlOf(m_curl), CURLINFO_ACTIVESOCKET, &fd) == CURLE_OK && fd != CURL_SOCKET_BAD)
        ::shutdown(fd, SHUT_RDWR);
}

qsizetype CurlConnection::sendSome(const char* data, qsizetype size) {
    size_t sent = 0;
    const CURLcode rc = curl_easy_send(curlOf(m_curl), data, size_t(size), &sent);
    if (rc == CURLE_AGAIN)
        return 0;
    if (rc != CURLE_OK)
        throw ProtocolError(ProtocolError::ConnectionLost, QStringLiteral("The connection with the mail server %1 is gone.")
                                                               .arg(MailServerRules::serverName(m_settings)));
    return qsizetype(sent);
}

QByteArray CurlConnection::receiveSome(bool& closed) {
    char buffer[64 * 1024];
    size_t n = 0;
    const CURLcode rc = curl_easy_recv(curlOf(m_curl), buffer, sizeof buffer, &n);
    closed = (rc == CURLE_OK && n == 0) || (rc != CURLE_OK && rc != CURLE_AGAIN);
    return rc == CURLE_OK ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

void CurlConnection::reportPercent(int percent) {
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    if (m_progress)
        m_progress(percent);
}

bool CurlConnection::reportFromCallback(int percent) {
    // No exception may cross libcurl's C frames: keep it and stop the transfer.
    try {
        reportPercent(percent);
        return true;
    } catch (...) {
        m_handlerError = std::current_exception();
        return false;
    }
}

CurlConnection::Busy::Busy(CurlConnection& c) : m_c(c) {
    if (c.m_busy.exchange(true))
        throw ProtocolError(ProtocolError::Busy,
                            QStringLiteral("A transfer with %1 is already running.").arg(MailServerRules::serverName(c.m_settings)));
    if (c.m_cancelled) {
        c.m_busy = false;
        throw ProtocolError(ProtocolError::Cancelled,
                            QStringLiteral("The transfer with %1 was cancelled.").arg(MailServerRules::serverName(c.m_settings)));
    }
}

size_t CurlCallbacks::write(char* data, size_t size, size_t count, void* self) {
    auto* me = static_cast<CurlConnection*>(self);
    const size_t n = size * count;
    if (me->m_body)
        me->m_body->append(data, qsizetype(n));
    me->m_received += qint64(n);
    // libcurl reports no download total for POP3: count against the size the listing gave.
    if (me->m_expected > 0 && !me->reportFromCallback(int(qMin<qint64>(99, me->m_received * 100 / me->m_expected))))
        return 0;
    return me->m_cancelled ? 0 : n;
}

size_t CurlCallbacks::header(char* data, size_t size, size_t count, void* self) {
    auto* me = static_cast<CurlConnection*>(self);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (!line.isEmpty())
        me->m_lastReply = line;
    if (!line.isEmpty() && !isPositiveReply(QString::fromUtf8(line.left(4))))
        me->m_lastRefusal = line;
    return n;
}

int CurlCallbacks::debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    if (type != CURLINFO_HEADER_OUT)
        return 0;
    static_cast<CurlConnection*>(self)->m_commandSent = true;
    if (size < 4)
        return 0;
    const QByteArray verb = QByteArray(data, qsizetype(qMin<size_t>(size, 5))).toUpper();
    if (verb.startsWith("AUTH ") || verb.startsWith("APOP ") || verb.startsWith("USER ") || verb.startsWith("PASS "))
        static_cast<CurlConnection*>(self)->m_loginSent = true;
    return 0;
}

int CurlCallbacks::progress(void* self, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* me = static_cast<CurlConnection*>(self);
    if (me->m_cancelled || (me->m_ownerCancelled && *me->m_ownerCancelled))
        return 1;
    if (ulTotal > 0 && !me->reportFromCallback(int(qMin<curl_off_t>(99, ulNow * 100 / ulTotal))))
        return 1;
    return 0;
}
