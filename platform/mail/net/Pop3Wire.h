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
    // The rest of a multi-line answer up to its end line, dot-stuffing undone, line ends kept.
    // `expected` (the listed size, 0 when unknown) drives the percent and bounds the answer: it
    // may hold twice that and a little more, in the time that takes at the slowest rate allowed;
    // `maxBytes` (0: none) is the most it may hold. The connection is dropped when the answer
    // ends early (TransferCut), grows too large or past its bound (TooLarge), stalls (Stalled) or
    // is cancelled.
    QByteArray readBody(qint64 expected, qint64 maxBytes, const std::function<void(int)>& percent = {});

private:
    struct Watch;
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
