#pragma once
// One account's server as a POP3 or SMTP session needs it, and the rules that turn the account's
// flags into a URL, a TLS mode and a login method.
#include <QByteArray>
#include <QString>

struct MailServerSettings {
    QString host;
    int port = 0;
    QString user;
    QString password;
    bool ssl = false;             // the account's SSL flag
    bool securePassword = false;  // POP3: challenge-response login; SMTP: log in at all
    // TLS from the first byte on a port other than 995/465 (servers on unusual ports).
    bool implicitTlsPort = false;

    // Limits of one POP3 download: a larger message stays on the server; a server that sends
    // less than 1 KB for this long, or too slowly to finish at a few KB a second, is given up.
    // An SMTP server gets as long for each of its replies.
    static constexpr qint64 DefaultMaxMessageBytes = qint64(100) << 20;
    static constexpr int DefaultStallSeconds = 60;
    qint64 maxMessageBytes = DefaultMaxMessageBytes;
    int stallSeconds = DefaultStallSeconds;
    // A POP3 answer whose size nobody announced (a listing, a message listed without a size) has
    // no end to measure its pace against: it must be whole within the time its byte limit takes
    // at this rate, plus the stall time, however steadily it comes.
    static constexpr qint64 DefaultUnsizedBytesPerSecond = qint64(256) << 10;
    qint64 unsizedBytesPerSecond = DefaultUnsizedBytesPerSecond;
};

// An account's server as the account stores it. A POP3 account always logs in, by
// challenge-response when it asks for a secure password; an SMTP account logs in only when it asks
// to (`authenticate`), and otherwise gives the server no user name and no password at all.
MailServerSettings pop3ServerSettings(const QString& host, int port, const QString& user, const QString& password,
                                      bool ssl, bool securePassword);
MailServerSettings smtpServerSettings(const QString& host, int port, const QString& user, const QString& password,
                                      bool ssl, bool authenticate);

namespace MailServerRules {
enum class Tls { None, StartTls, Implicit };

// Implicit TLS on 995/465, STARTTLS required on every other port when the account asks for SSL.
Tls tlsMode(const MailServerSettings& s);
// "pop3://host:port/" or "smtps://..." for the mode; throws ProtocolError(BadSettings) for a
// host that is not a plain name or address, or a port out of range.
QByteArray baseUrl(const MailServerSettings& s, const char* plainScheme, const char* tlsScheme);
// libcurl login options: a challenge-response mechanism where a password would otherwise cross
// an unencrypted connection, or where the caller asks for one; empty for libcurl's default.
QByteArray saslOptions(const MailServerSettings& s, bool challengeResponse);
// "host:port" for messages.
QString serverName(const MailServerSettings& s);
}  // namespace MailServerRules
