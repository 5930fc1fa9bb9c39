#pragma once
// The POP3 conversation on one connection. libcurl connects, sets up TLS and logs in; the
// commands after that are ours, so every answer's end is seen here: a message is complete only
// when its end line arrived, and the size limit, a stalled server and cancel are watched while
// it comes. Commands may be sent ahead of their answers (pipelining).
#include "CurlConnection.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>

class Pop3Wire {
public:
    Pop3Wire(const MailServerSettings& settings, const QByteArray& sasl, const std::atomic_bool& cancelled);
    ~Pop3Wire();
    Pop3Wire(const Pop3Wire&) = delete;
    Pop3Wire& operator=(const Pop3Wire&) = delete;

    // Connects and logs in (ProtocolError when that fails); `sasl` replaces the login options.
    void open();
    void open(const QByteArray& sasl);
    // Whether a login command went out on any attempt (see CurlConnection).
    bool loginAttempted() const;
    bool isOpen() const { return m_open; }
    // Ends the connection without a word to the server (its deletes are not carried out).
    void drop();

    // Sends command lines, each ending in CRLF.
    void send(const QByteArray& lines);
    // The next status line without its line end; ConnectionLost when the connection ends first.
    QByteArray readStatus();
    // The rest of a message's multi-line answer up to its end line, dot-stuffing undone, line
    // ends kept. `expected` (the listed size, 0 when unknown) drives the percent and bounds the
    // answer: it may hold twice that and a little more, in the time that takes at the slowest
    // rate allowed; `maxBytes` (0: none) is the most it may hold. Of unknown size, it must be
    // whole within the time its limit takes at the settings' rate for such answers. The
    // connection is dropped when the answer ends early (TransferCut), grows too large or past its
    // bound (TooLarge), stalls or runs out of time (Stalled) or is cancelled.
    QByteArray readBody(qint64 expected, qint64 maxBytes, const std::function<void(int)>& percent = {});
    // The same for a listing (CAPA, UIDL, LIST), named by `what` ("the list of its messages") in
    // what the user reads: at most `maxBytes`, in the time those take at the rate for answers of
    // unknown size.
    QByteArray readListing(const QString& what, qint64 maxBytes);

private:
    struct Watch;
    // What a multi-line answer is and how it is bounded.
    struct Answer {
        qint64 expected = 0;  // announced size, 0: unknown
        qint64 maxBytes = 0;  // 0: none
        QString listing;      // the listing's name; empty for a message
    };
    QByteArray readMultiLine(const Answer& answer, const std::function<void(int)>& percent);
    // Reads what arrives into m_in; false when the server ended the connection.
    bool receiveMore(Watch& watch);
    [[noreturn]] void fail(int kind, const QString& text);
    void compact();
    QString server() const;

    MailServerSettings m_settings;
    QByteArray m_sasl;
    const std::atomic_bool& m_cancelled;
    std::unique_ptr<CurlConnection> m_conn;
    bool m_loginSent = false;
    bool m_open = false;
    QByteArray m_in;  // received, not yet read
    qsizetype m_pos = 0;
    int m_awaiting = 0;  // commands sent whose status line has not been read
};
