/*
 * Builds settings from an account's stored fields and derives what a session needs from them: the
 * TLS mode, a checked base URL, the login options and a display name. The URL scheme and the login
 * choice both depend on tlsMode, so ssl, port and implicitTlsPort decide them together.
 */
#include "MailServerSettings.h"

#include "ProtocolError.h"

MailServerSettings pop3ServerSettings(const QString& host, int port, const QString& user, const QString& password,
                                      bool ssl, bool securePassword) {
    MailServerSettings s;
    s.host = host;
    s.port = port;
    s.user = user;
    s.password = password;
    s.ssl = ssl;
    s.securePassword = securePassword;
    return s;
}

MailServerSettings smtpServerSettings(const QString& host, int port, const QString& user, const QString& password,
                                      bool ssl, bool authenticate) {
    MailServerSettings s;
    s.host = host;
    s.port = port;
    s.ssl = ssl;
    s.securePassword = authenticate;  // for SMTP: log in at all
    // Without authentication the user and password stay empty, so no credentials reach the
    // session.
    if (authenticate) {
        s.user = user;
        s.password = password;
    }
    return s;
}

namespace MailServerRules {

Tls tlsMode(const MailServerSettings& s) {
    if (!s.ssl)
        return Tls::None;
    // Example: ssl on port 995 or 465 gives Implicit and ssl on 110 gives StartTls; without ssl
    // the port is never looked at.
    if (s.implicitTlsPort || s.port == 995 || s.port == 465)
        return Tls::Implicit;
    return Tls::StartTls;
}

namespace {
bool hostCharOk(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'-' || c == u'_' || c == u':' || c > QChar(0x7f);
}
}  // namespace

QByteArray baseUrl(const MailServerSettings& s, const char* plainScheme, const char* tlsScheme) {
    const QString host = s.host.trimmed();
    bool ok = !host.isEmpty();
    for (QChar c : host)
        ok = ok && hostCharOk(c);
    if (!ok)
        throw ProtocolError(ProtocolError::BadSettings, QStringLiteral("\"%1\" is not a valid server name.").arg(s.host));
    if (s.port <= 0 || s.port > 65535)
        throw ProtocolError(ProtocolError::BadSettings, QStringLiteral("%1 is not a valid port number.").arg(s.port));
    const char* scheme = tlsMode(s) == Tls::Implicit ? tlsScheme : plainScheme;
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return QByteArray(scheme) + "://" + shownHost.toUtf8() + ':' + QByteArray::number(s.port) + '/';
}

QByteArray saslOptions(const MailServerSettings& s, bool challengeResponse) {
    // Without TLS a challenge-response mechanism keeps the password from crossing in clear; with
    // TLS and no request, libcurl chooses.
    if (tlsMode(s) == Tls::None || challengeResponse)
        return "AUTH=CRAM-MD5";
    return {};
}

QString serverName(const MailServerSettings& s) { return s.host + u':' + QString::number(s.port); }

}  // namespace MailServerRules
