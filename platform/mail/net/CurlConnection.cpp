#include "CurlConnection.h"

#include "MailNet.h"
#include "ProtocolError.h"

#include <curl/curl.h>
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
};

CurlConnection::CurlConnection(const MailServerSettings& settings, const char* plainScheme, const char* tlsScheme,
                               const QByteArray& sasl, bool login)
    : m_settings(settings),
      m_baseUrl(MailServerRules::baseUrl(settings, plainScheme, tlsScheme)),
      m_protocols(qstrcmp(plainScheme, "pop3") == 0 ? "pop3,pop3s" : "smtp,smtps"),
      m_login(login),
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
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, LowSpeedSeconds);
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
    if (m_cancelled && r.code != CURLE_OK)
        r.code = CURLE_ABORTED_BY_CALLBACK;
    r.reply = QString::fromUtf8(m_lastReply).trimmed();
    r.detail = QString::fromUtf8(m_errorText);
    if (r.detail.isEmpty() && r.code != CURLE_OK)
        r.detail = QString::fromUtf8(curl_easy_strerror(CURLcode(r.code)));
    return r;
}

void CurlConnection::raise(const Result& r) const {
    throw protocolErrorFor(r.code, MailServerRules::serverName(m_settings), m_settings.user, r.reply, r.detail);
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
    return n;
}

int CurlCallbacks::progress(void* self, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* me = static_cast<CurlConnection*>(self);
    if (me->m_cancelled)
        return 1;
    if (ulTotal > 0 && !me->reportFromCallback(int(qMin<curl_off_t>(99, ulNow * 100 / ulTotal))))
        return 1;
    return 0;
}
