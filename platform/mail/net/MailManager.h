#pragma once
// The mail manager: POP3 and SMTP settings, connection and login tests, the UIDL list, fetching
// into e-mail objects, deleting on the server and sending one e-mail, with percent progress.
// One POP3 session is opened on first use and kept until CloseSession() (or the manager goes),
// so the UIDL list, the downloads and the deletes agree; the deletes take effect then.
// Failed transfers raise ProtocolError; the Verify* tests answer true or false.
#include "EmailObject.h"
#include "MailServerSettings.h"
#include "ProtocolError.h"

#include <QStringList>
#include <functional>
#include <memory>

class Pop3Session;
class SmtpSession;

class MailManager {
public:
    MailManager();
    ~MailManager();

    // POP3 account
    QString MailHost;
    int MailPort = 110;
    QString PopUsername;
    QString PopPassword;
    bool PopSsl = false;
    bool PopSecurePassword = false;
    // SMTP account
    QString SmtpHost;
    int SmtpPort = 25;
    QString SmtpUsername;
    QString SmtpPassword;
    bool SmtpSsl = false;
    bool SmtpAuthenticate = false;
    // Servers on unusual ports that speak TLS from the first byte.
    bool ImplicitTlsPort = false;

    std::function<void(int)> OnReadPercentDone;
    std::function<void(int)> OnSendPercentDone;

    // Loads an ".eml" file into a new e-mail object (raises MailError when it cannot be read).
    std::unique_ptr<EmailObject> LoadEml(const QString& path) const;

    bool VerifyPopConnection();  // the server answers (whatever it says to the login)
    bool VerifyPopLogin();       // and accepts the login
    bool VerifySmtpConnection();
    bool VerifySmtpLogin();
    // The error of the last failed Verify* call.
    QString LastErrorText() const { return m_lastError; }

    // The UIDLs on the server now.
    QStringList GetUidls();
    // The message of that UIDL, with its UIDL set on the object.
    std::unique_ptr<EmailObject> FetchByUidl(const QString& uidl);
    // Marks the fetched message deleted on the server (by its UIDL); false when it is gone.
    bool DeleteEmail(const EmailObject& email);
    // Ends the POP3 session (QUIT: the deletes take effect).
    void CloseSession();

    // Sends the e-mail to its To, Cc and Bcc recipients; the Bcc header is not sent.
    void SendEmail(const EmailObject& email);

    // Stops the running transfer (from any thread).
    void Cancel();

private:
    MailServerSettings popSettings() const;
    MailServerSettings smtpSettings() const;
    Pop3Session& pop();
    bool verify(const std::function<void()>& test, bool connectionOnly);

    std::unique_ptr<Pop3Session> m_pop;
    std::unique_ptr<SmtpSession> m_smtp;
    QString m_lastError;
};
