#pragma once
// One POP3 session of one account. The listing, the downloads and the deletes use the message
// numbers of one connection; deletes take effect when the session ends (QUIT, sent by the
// destructor or quit()).
//
// When the server drops the connection, the next operation opens a new one, reads the listing
// again (the messages are numbered anew there) and issues again the deletes that the dropped
// connection lost; an operation whose command found the connection already gone runs once more
// on the new one. A download counts only when the message's end line arrived: a transfer cut
// short, one larger than the limit and one that stalls raise their own kinds and are not repeated.
//
// Used from one thread; transfers may run on a worker thread. cancel() may come from any thread.
#include "CurlConnection.h"
#include "MailServerSettings.h"
#include "ProtocolError.h"
#include "Pop3Listing.h"

#include <QHash>
#include <optional>
#include <atomic>
#include <memory>

class Pop3Wire;

class Pop3Session {
public:
    explicit Pop3Session(const MailServerSettings& settings);
    ~Pop3Session();  // quit(), errors ignored

    // Percent done (0..100) of each download, on the calling thread.
    void setProgressHandler(ProgressHandler handler);
    // Stops the running transfer (it raises ProtocolError(Cancelled)) and every later one.
    void cancel();

    // Connects and logs in; throws ProtocolError (Unreachable, LoginRefused, NoSecureLogin, ...).
    void testLogin();
    // The messages on the server now (UIDL list with sizes). A server without UIDL raises
    // ProtocolError(NoUidl).
    QList<Pop3Message> messages();
    // The whole message (RFC 822, CRLF) of that UIDL; ProtocolError(NotOnServer) when it is gone,
    // TooLarge when the listing or the transfer shows it larger than the settings' limit,
    // TransferCut when the connection ended before its end line, Stalled when the server stopped.
    // `next`: the message to be retrieved after this one; where the server takes commands ahead
    // (PIPELINING) it is asked for now, so it comes while this one is read.
    QByteArray retrieve(const QString& uidl, const QString& next = QString());
    // Marks the message of that UIDL deleted; false when it is no longer on the server.
    bool remove(const QString& uidl);
    // Marks the messages of those UIDLs deleted; how many were still on the server. When the
    // server takes commands ahead of its answers (PIPELINING), the deletes go out together.
    int remove(const QStringList& uidls);
    // Ends the session with QUIT, so the deletes take effect; raises when the server could not
    // be told (the deletes of the last connection are then not carried out).
    void quit();

    // How often the session had to open a new connection.
    int reconnects() const;

private:
    class Busy;
    void connect();
    void list();
    void reissueLostDeletes();
    template <typename Op>
    auto onLiveConnection(Op op) -> decltype(op());
    int numberOf(const QString& uidl) const;
    bool deleteNumber(const QString& uidl, int number);
    bool deleteAnswered(const QString& uidl);
    bool listedTooLarge(const QString& uidl) const;
    void checkSize(const QString& uidl) const;
    QByteArray readMessage(const QString& uidl, bool progress);
    void settleAhead();
    void reportPercent(int percent);
    QString server() const;

    MailServerSettings m_settings;
    QByteArray m_sasl;
    bool m_triedApop = false;
    std::atomic_bool m_cancelled{false};
    std::atomic_bool m_busy{false};
    std::unique_ptr<Pop3Wire> m_wire;
    int m_connections = 0;

    bool m_listed = false;      // the listing below belongs to the current connection
    bool m_pipelining = false;  // the current connection's server announced PIPELINING
    QList<Pop3Message> m_list;
    QHash<QString, int> m_numbers;   // UIDL -> number, for the messages not deleted
    QHash<QString, qint64> m_sizes;  // UIDL -> listed size
    QHash<QString, int> m_deleted;   // deletes issued: UIDL -> the connection they went out on

    // A download asked for ahead on the current connection whose answer is not read yet, and one
    // read meanwhile (its message, or the error it met), kept for the retrieve that asks for it.
    QString m_ahead;
    struct Ready {
        QString uidl;
        QByteArray message;
        std::optional<ProtocolError> error;
    };
    std::optional<Ready> m_ready;

    ProgressHandler m_progress;
    int m_lastPercent = -1;
};
