#pragma once
// One libcurl easy handle with what every mail transfer needs: the account's TLS and login rules,
// time-outs, the server's last answer line, percent-done progress, cancel, and a busy flag that
// refuses a second transfer while one runs. Used from one thread at a time; cancel() may come from
// any thread.
#include "MailServerSettings.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>

using ProgressHandler = std::function<void(int percent)>;

class CurlConnection {
public:
    // scheme pair: "pop3"/"pop3s" or "smtp"/"smtps"; sasl: login options (see MailServerRules).
    // connectOnly: perform() only connects and logs in; the caller then speaks the protocol
    // itself with send() and receive().
    CurlConnection(const MailServerSettings& settings, const char* plainScheme, const char* tlsScheme,
                   const QByteArray& sasl, bool login, bool connectOnly = false);
    ~CurlConnection();  // closes the connection (POP3: QUIT, which commits the deletes)
    CurlConnection(const CurlConnection&) = delete;
    CurlConnection& operator=(const CurlConnection&) = delete;

    void* handle() const { return m_curl; }
    // Starts over on a new handle with other login options (a second login attempt).
    void reopen(const QByteArray& sasl);
    const MailServerSettings& settings() const { return m_settings; }

    struct Request {
        QByteArray path;             // after the base URL, e.g. "3" for message 3
        const char* command = nullptr;  // custom command, or nullptr for the protocol's default
        bool noBody = false;         // single-line answer (arrives as the last reply line)
        QByteArray* body = nullptr;  // where the answer's body goes; nullptr throws it away
        qint64 expectedSize = 0;     // body size known beforehand, for the percent
    };
    struct Result {
        int code = 0;                // CURLcode
        bool newConnection = false;  // libcurl opened a new connection after an earlier one
        QString reply;               // the server's last refusal, else its last answer line
        QString detail;              // libcurl's error text
    };
    // One libcurl perform with the options every command sets anew (URL, custom command, NOBODY).
    Result perform(const Request& request);
    // The error for a failed result; `loginTriedBefore`: an earlier attempt on another handle
    // already sent a login (a refusal now is a refused password, not a missing method).
    [[noreturn]] void raise(const Result& r, bool loginTriedBefore = false) const;
    // Whether a login command (user name and password or a challenge answer) went to the server
    // on any handle of this connection: a refusal without one is no refused password.
    bool loginAttempted() const { return m_loginSent; }
    // Whether the last perform sent the server a command (so it had been reached).
    bool commandSent() const { return m_commandSent; }

    // After a connect-only perform: raw bytes to and from the server, never blocking.
    // sendSome() returns how many bytes went out (0 when the socket is full) and raises
    // ProtocolError(ConnectionLost) when the connection is gone. receiveSome() returns what
    // arrived (nothing yet: empty) and sets `closed` when the server ended the connection.
    qsizetype sendSome(const char* data, qsizetype size);
    QByteArray receiveSome(bool& closed);
    // Waits at most `waitMs` for the socket to take or give bytes.
    void waitForSocket(bool forWriting, int waitMs);
    // Ends the connection at once, so that libcurl has nothing more to say on it.
    void shutdownSocket();

    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    void reportPercent(int percent);  // sends it when it changed
    void resetPercent() { m_lastPercent = -1; }
    void cancel() { m_cancelled = true; }
    // A flag of the owner's that cancels as well (for a connection made after cancel() could
    // have been called on it).
    void watchCancelFlag(const std::atomic_bool* flag) { m_ownerCancelled = flag; }
    bool cancelled() const { return m_cancelled; }
    int reconnects() const { return m_reconnects; }

    // Held for the length of one public operation; throws ProtocolError(Busy) when one is running
    // and ProtocolError(Cancelled) once the session was cancelled.
    class Busy {
    public:
        explicit Busy(CurlConnection& c);
        ~Busy() { m_c.m_busy = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        CurlConnection& m_c;
    };

private:
    void open();
    friend struct CurlCallbacks;
    bool reportFromCallback(int percent);

    void* m_curl = nullptr;
    MailServerSettings m_settings;
    QByteArray m_baseUrl;
    const char* m_protocols;
    bool m_login;
    bool m_connectOnly;
    bool m_loginSent = false;
    QByteArray m_sasl;
    QByteArray m_caFile;
    QByteArray m_user;
    QByteArray m_password;
    char m_errorText[256] = {};

    QByteArray* m_body = nullptr;
    qint64 m_expected = 0;
    qint64 m_received = 0;
    QByteArray m_lastReply;
    QByteArray m_lastRefusal;  // the last answer line that was no positive one
    bool m_commandSent = false;  // in the running perform
    bool m_hadConnection = false;
    int m_reconnects = 0;

    ProgressHandler m_progress;
    int m_lastPercent = -1;
    std::atomic<bool> m_cancelled{false};
    const std::atomic_bool* m_ownerCancelled = nullptr;
    std::atomic<bool> m_busy{false};
    std::exception_ptr m_handlerError;
};
