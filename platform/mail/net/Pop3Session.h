#pragma once
// One POP3 session of one account, on one connection kept open from the first command to the
// end, so the listing, the downloads and the deletes agree on message numbers. Deletes take
// effect when the session ends (QUIT, sent by the destructor).
//
// libcurl silently opens a new connection when the old one is gone (after an error reply it
// even sends QUIT itself, committing the deletes so far, and the messages are numbered anew).
// The session notices (reconnects()) and then reads the UIDL list again before it uses a message
// number; every delete is checked against the UIDL of its number first, deletes of a session that
// ended without QUIT are issued again, and a download that ran on a new connection is repeated.
//
// Used from one thread; transfers may run on a worker thread. cancel() may come from any thread.
#include "CurlConnection.h"
#include "MailServerSettings.h"
#include "Pop3Listing.h"

#include <QHash>
#include <memory>

class Pop3Session {
public:
    explicit Pop3Session(const MailServerSettings& settings);
    ~Pop3Session();

    // Percent done (0..100) of each download, on the calling thread.
    void setProgressHandler(ProgressHandler handler);
    // Stops the running transfer (it raises ProtocolError(Cancelled)) and every later one.
    void cancel();

    // Connects and logs in; throws ProtocolError (Unreachable, LoginRefused, ...).
    void testLogin();
    // The messages on the server now (UIDL list with sizes). A server without UIDL raises
    // ProtocolError(NoUidl).
    QList<Pop3Message> messages();
    // The whole message (RFC 822, CRLF) of that UIDL; ProtocolError(NotOnServer) when it is gone.
    QByteArray retrieve(const QString& uidl);
    // Marks the message of that UIDL deleted; false when it is no longer on the server.
    bool remove(const QString& uidl);

    // How often libcurl had to open a new connection during this session.
    int reconnects() const;

private:
    using Result = CurlConnection::Result;
    Result run(const CurlConnection::Request& request);
    [[noreturn]] void fail(const Result& r);
    void relist();
    void reissueLostDeletes();
    bool removeVerified(const QString& uidl);
    int numberOf(const QString& uidl);

    MailServerSettings m_settings;
    QByteArray m_sasl;
    std::unique_ptr<CurlConnection> m_conn;
    bool m_triedApop = false;

    QList<Pop3Message> m_list;  // the listing of the current connection
    QHash<QString, int> m_numbers;
    bool m_stale = true;  // numbers unknown or from an older connection
    int m_relistDepth = 0;
    QHash<QString, int> m_deleted;  // deletes issued: UIDL -> reconnects() when issued
};
