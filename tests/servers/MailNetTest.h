#pragma once
// What the POP3/SMTP session tests share: settings for the test servers in each TLS mode,
// the tests' CA as NUVIX_CA_FILE, small messages, and a check that a call raises one kind.
#include "EnvGuard.h"
#include "MailServerSettings.h"
#include "ProtocolError.h"
#include "TestServers.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

enum class Pop3Mode { Plain, StartTls, Implicit };
enum class SmtpMode { Plain, StartTls, Implicit };
const char* modeName(Pop3Mode m);
const char* modeName(SmtpMode m);
inline void PrintTo(Pop3Mode m, std::ostream* os) { *os << modeName(m); }
inline void PrintTo(SmtpMode m, std::ostream* os) { *os << modeName(m); }

class MailNetTest : public ::testing::Test {
protected:
    void SetUp() override;

    const TestServers& servers() const { return TestServers::get(); }
    MailServerSettings pop3Settings(const Pop3Mailbox& box, Pop3Mode mode) const;
    MailServerSettings smtpSettings(SmtpMode mode, bool login) const;
    void useCaFile(const QString& path);

private:
    EnvGuard m_env;
};

// A small CRLF message; `uidl` becomes its X-UIDL header (which dovecot serves as its UIDL).
QByteArray testMessage(const QString& subject, const QString& uidl = {}, int bodyLines = 3);

// A loopback port nothing listens on.
int closedPort();

// Runs `call` and returns the kind of the ProtocolError it raised; fails the test when it
// raises nothing.
ProtocolError::Kind raisedKind(const std::function<void()>& call);
