/*
 * Turns the account fields into server settings and runs POP3 and SMTP work with them. Each Verify
 * call tests on a short-lived session, while fetching, deleting and sending reuse one session per
 * protocol, made on first use. The POP3 session lasts until CloseSession and the SMTP one as long
 * as the manager. Each session forwards its progress to the matching callback field.
 */
#include "MailManager.h"

#include "MailComponent.h"
#include "Pop3Session.h"
#include "SmtpSession.h"

MailManager::MailManager() = default;
MailManager::~MailManager() = default;

MailServerSettings MailManager::popSettings() const {
    MailServerSettings s = pop3ServerSettings(MailHost, MailPort, PopUsername, PopPassword, PopSsl, PopSecurePassword);
    // ImplicitTlsPort is shared by both accounts and is not a builder parameter, so it is copied
    // in afterwards.
    s.implicitTlsPort = ImplicitTlsPort;
    return s;
}

MailServerSettings MailManager::smtpSettings() const {
    MailServerSettings s = smtpServerSettings(SmtpHost, SmtpPort, SmtpUsername, SmtpPassword, SmtpSsl, SmtpAuthenticate);
    s.implicitTlsPort = ImplicitTlsPort;
    return s;
}

std::unique_ptr<EmailObject> MailManager::LoadEml(const QString& path) const { return LoadEmailFile(path); }

bool MailManager::verify(const std::function<void()>& test, bool connectionOnly) {
    m_lastError.clear();
    try {
        test();
        return true;
    } catch (const ProtocolError& e) {
        // The refusal text is kept even when a connection-only test then answers true.
        m_lastError = e.text();
        // A refused login (or one never tried) still proves the server is there.
        return connectionOnly && (e.kind() == ProtocolError::LoginRefused || e.kind() == ProtocolError::NoSecureLogin);
    } catch (const NuvixError& e) {
        m_lastError = e.text();
        return false;
    }
}

bool MailManager::VerifyPopConnection() {
    return verify([this] { Pop3Session(popSettings()).testLogin(); }, true);
}

bool MailManager::VerifyPopLogin() {
    return verify([this] { Pop3Session(popSettings()).testLogin(); }, false);
}

bool MailManager::VerifySmtpConnection() {
    MailServerSettings s = smtpSettings();
    // For SMTP settings securePassword means log in at all, so clearing it tests the connection
    // without a login.
    s.securePassword = false;  // greeting only
    return verify([&] { SmtpSession(s).testLogin(); }, true);
}

bool MailManager::VerifySmtpLogin() {
    return verify([this] { SmtpSession(smtpSettings()).testLogin(); }, false);
}

// Settings changed after the first use reach the server only once CloseSession has dropped this
// session.
Pop3Session& MailManager::pop() {
    if (!m_pop) {
        m_pop = std::make_unique<Pop3Session>(popSettings());
        // The callback field is read on each report, so it may be set or changed after the session
        // exists.
        m_pop->setProgressHandler([this](int p) {
            if (OnReadPercentDone)
                OnReadPercentDone(p);
        });
    }
    return *m_pop;
}

QStringList MailManager::GetUidls() {
    QStringList uidls;
    for (const Pop3Message& m : pop().messages())
        uidls << m.uidl;
    return uidls;
}

std::unique_ptr<EmailObject> MailManager::FetchByUidl(const QString& uidl) {
    std::unique_ptr<EmailObject> email = EmailObject::fromBytes(pop().retrieve(uidl));
    email->setUidl(uidl);
    return email;
}

bool MailManager::DeleteEmail(const EmailObject& email) { return pop().remove(email.uidl()); }

// Destroying the session sends QUIT and ignores its errors; the next pop() opens a fresh session.
void MailManager::CloseSession() { m_pop.reset(); }

void MailManager::SendEmail(const EmailObject& email) {
    if (!m_smtp) {
        m_smtp = std::make_unique<SmtpSession>(smtpSettings());
        m_smtp->setProgressHandler([this](int p) {
            if (OnSendPercentDone)
                OnSendPercentDone(p);
        });
    }
    const OutgoingMail out = email.forSending();
    m_smtp->send(out.from, out.recipients, out.bytes);
}

void MailManager::Cancel() {
    if (m_pop)
        m_pop->cancel();
    if (m_smtp)
        m_smtp->cancel();
}
