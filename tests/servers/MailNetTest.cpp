/*
 * Shared helpers for the POP3 and SMTP session tests. MailNetTest::SetUp points NUVIX_CA_FILE at
 * the fixture's CA through useCaFile, so every test starts out trusting the test servers; a test
 * may call useCaFile again to swap in another CA. pop3Settings and smtpSettings turn a mode into
 * host, port and TLS flags from TestServers. testMessage builds mail for Pop3Mailbox::drop,
 * closedPort supplies a port with no listener, and raisedKind turns an expected ProtocolError into
 * a value a test can compare.
 */
#include "MailNetTest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

const char* modeName(Pop3Mode m) {
    switch (m) {
    case Pop3Mode::Plain: return "Plain";
    case Pop3Mode::StartTls: return "StartTls";
    case Pop3Mode::Implicit: return "Implicit";
    }
    return "";
}

// Casting through int assumes SmtpMode lists Plain, StartTls and Implicit in the same order as
// Pop3Mode.
const char* modeName(SmtpMode m) { return modeName(Pop3Mode(int(m))); }

// servers() reads the fixture file on first use and throws if it is missing, so a test without
// running servers stops here.
void MailNetTest::SetUp() { useCaFile(servers().caFile); }

void MailNetTest::useCaFile(const QString& path) { m_env.set("NUVIX_CA_FILE", path); }

// Worked cases: Implicit gives the pop3s port, ssl true and implicitTlsPort true; StartTls gives
// the pop3 port, ssl true and implicitTlsPort false; Plain gives the pop3 port with both flags
// false.
MailServerSettings MailNetTest::pop3Settings(const Pop3Mailbox& box, Pop3Mode mode) const {
    MailServerSettings s;
    s.host = servers().host;
    s.user = box.user();
    s.password = box.password();
    s.port = mode == Pop3Mode::Implicit ? servers().pop3s : servers().pop3;
    s.ssl = mode != Pop3Mode::Plain;
    s.implicitTlsPort = mode == Pop3Mode::Implicit;
    return s;
}

MailServerSettings MailNetTest::smtpSettings(SmtpMode mode, bool login) const {
    MailServerSettings s;
    s.host = servers().host;
    s.user = servers().smtpUser;
    s.password = servers().smtpPassword;
    // Each mode has its own SMTP port: smtp for Plain, smtpStartTls for StartTls, smtps for
    // Implicit.
    s.port = mode == SmtpMode::Plain ? servers().smtp : mode == SmtpMode::StartTls ? servers().smtpStartTls : servers().smtps;
    s.ssl = mode != SmtpMode::Plain;
    s.implicitTlsPort = mode == SmtpMode::Implicit;
    s.securePassword = login;
    return s;
}

QByteArray testMessage(const QString& subject, const QString& uidl, int bodyLines) {
    QByteArray m = "From: Tester <tester@example.org>\r\nTo: Alice <alice@example.org>\r\nSubject: " + subject.toUtf8() +
                   "\r\nMessage-ID: <" + subject.toUtf8() + "@example.org>\r\n";
    // With an empty uidl the X-UIDL header is left out entirely.
    if (!uidl.isEmpty())
        m += "X-UIDL: " + uidl.toUtf8() + "\r\n";
    m += "\r\n";
    for (int i = 0; i < bodyLines; ++i)
        m += "Line " + QByteArray::number(i) + " of " + subject.toUtf8() + " with some text to fill it up.\r\n";
    // The final body line starts with a dot, so the protocol's dot-stuffing has to carry it
    // through unchanged.
    m += ".A line that starts with a dot\r\n";
    return m;
}

// Only ProtocolError is caught; any other exception propagates to the test.
ProtocolError::Kind raisedKind(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProtocolError& e) {
        return e.kind();
    }
    // ADD_FAILURE marks the test failed but lets it continue, so the caller still gets a Kind to
    // compare.
    ADD_FAILURE() << "no ProtocolError raised";
    return ProtocolError::Failed;
}

int closedPort() {
    // Binding to port 0 on loopback lets the kernel pick a free port, and getsockname reads the
    // chosen number back. Once close runs, nothing listens on that port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}
