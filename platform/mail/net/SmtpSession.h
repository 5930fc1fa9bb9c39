#pragma once
// One SMTP session of one account: one connection reused for every message sent through it.
// The account's SecurePassword flag means "log in"; without TLS only a challenge-response login
// is used, so no password crosses the wire in the clear.
//
// Used from one thread; transfers may run on a worker thread. cancel() may come from any thread.
#include "CurlConnection.h"
#include "MailServerSettings.h"

#include <QStringList>
#include <memory>

class SmtpSession {
public:
    explicit SmtpSession(const MailServerSettings& settings);
    ~SmtpSession();

    // Percent done (0..100) of each send, on the calling thread.
    void setProgressHandler(ProgressHandler handler);
    // Stops the running transfer (it raises ProtocolError(Cancelled)) and every later one.
    void cancel();

    // Connects, greets and logs in when the account asks for it; throws ProtocolError.
    void testLogin();
    // Sends the bytes as they stand (RFC 822, CRLF) from the bare address `from` (empty: the
    // null sender) to every recipient (To, Cc and Bcc, bare addresses; duplicates go once).
    // Any refusal, of one recipient or of the message, raises ProtocolError: nothing was sent.
    // A server that took the whole message but never confirmed it raises NotConfirmed (it may
    // deliver it all the same); one that stopped answering on the way, Stalled. Each reply must
    // come whole within the settings' stall time.
    void send(const QString& from, const QStringList& recipients, const QByteArray& message);

private:
    [[noreturn]] void raiseSendFailure(const CurlConnection::Result& r, qint64 messageBytes) const;

    MailServerSettings m_settings;
    std::unique_ptr<CurlConnection> m_conn;
};
