#include "Pop3Wire.h"

#include "ProtocolError.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <curl/curl.h>

namespace {
// How long one wait for the socket lasts before cancel and the clocks are looked at again.
constexpr int SliceMs = 100;
// Progress means at least this much new data within the stall time.
constexpr qint64 ProgressBytes = 1024;
// A message must come at least this fast on average (plus the stall time), so a server that
// trickles a few bytes a second cannot hold a cycle for hours.
constexpr qint64 MinBytesPerSecond = 4096;
// A message may come larger than the server listed it: one that counts each line end as one
// byte sends up to twice as much, and a small message gets this much more besides. Beyond that
// it has no end the listing vouches for, however steadily it comes.
constexpr qint64 OverrunSlackBytes = 16 * 1024;
// A status line longer than this is no POP3 server talking.
constexpr qsizetype MaxStatusLine = 64 * 1024;
}  // namespace

// The time an answer may take: the stall time, plus `budget` bytes (or the bytes received so far,
// when more) at `rate` bytes a second. With a budget of 0, the pace of what came so far is held
// against the rate: a status line, a command going out.
struct Pop3Wire::Watch {
    Watch(qint64 budget, qint64 rate, int stallSeconds)
        : budget(budget), rate(std::max<qint64>(rate, 1)), stallMs(qint64(stallSeconds) * 1000) {
        started.start();
        sinceProgress.start();
    }
    void got(qint64 n) {
        received += n;
        if (received - mark >= ProgressBytes) {
            mark = received;
            sinceProgress.restart();
        }
    }
    qint64 allowedMs() const { return stallMs + std::max(budget, received) * 1000 / rate; }
    bool stalled() const { return sinceProgress.elapsed() > stallMs; }
    bool overTime() const { return started.elapsed() > allowedMs(); }

    QElapsedTimer started, sinceProgress;
    qint64 budget = 0, rate = 1, received = 0, mark = 0;
    qint64 stallMs = 0;
    // What the user reads when the answer runs out of time while still coming; empty: that it
    // came too slowly.
    QString overTimeText;
};

namespace {
// "45 seconds", "7 minutes": how long an answer was given, as a person says it.
QString durationText(qint64 ms) {
    const qint64 seconds = (ms + 999) / 1000;
    return seconds < 120 ? QStringLiteral("%1 seconds").arg(seconds) : QStringLiteral("%1 minutes").arg((seconds + 30) / 60);
}
}  // namespace

Pop3Wire::Pop3Wire(const MailServerSettings& settings, const QByteArray& sasl, const std::atomic_bool& cancelled)
    : m_settings(settings), m_sasl(sasl), m_cancelled(cancelled) {}

Pop3Wire::~Pop3Wire() { drop(); }

QString Pop3Wire::server() const { return MailServerRules::serverName(m_settings); }

void Pop3Wire::open() { open(m_sasl); }

void Pop3Wire::open(const QByteArray& sasl) {
    drop();
    m_sasl = sasl;
    m_in.clear();
    m_pos = 0;
    m_awaiting = 0;
    m_conn = std::make_unique<CurlConnection>(m_settings, "pop3", "pop3s", sasl, true, true);
    m_conn->watchCancelFlag(&m_cancelled);  // the login too stops on cancel
    const CurlConnection::Result r = m_conn->perform({});  // connect-only: connects and logs in
    m_loginSent = m_loginSent || m_conn->loginAttempted();
    if (r.code != CURLE_OK) {
        const std::unique_ptr<CurlConnection> failed = std::move(m_conn);
        failed->raise(r, m_loginSent);
    }
    m_open = true;
}

bool Pop3Wire::loginAttempted() const { return m_loginSent || (m_conn && m_conn->loginAttempted()); }

void Pop3Wire::drop() {
    m_open = false;
    if (m_conn) {
        // Closed under libcurl first: it would otherwise say QUIT (and wait for the answer)
        // on a connection that may be in the middle of a message.
        m_conn->shutdownSocket();
        m_conn.reset();
    }
}

void Pop3Wire::fail(int kind, const QString& text) {
    drop();
    throw ProtocolError(ProtocolError::Kind(kind), text);
}

void Pop3Wire::send(const QByteArray& lines) {
    if (!m_open)
        fail(ProtocolError::ConnectionLost, QStringLiteral("The connection with the mail server %1 is gone.").arg(server()));
    if (m_awaiting == 0 && m_pos == m_in.size()) {
        // Nothing is owed to us, so anything waiting is the server's good-bye (a time-out, a
        // restart): the connection is going, and a command sent now would read that as its answer.
        bool closed = false;
        if (!m_conn->receiveSome(closed).isEmpty() || closed)
            fail(ProtocolError::ConnectionLost, QStringLiteral("The mail server %1 ended the connection.").arg(server()));
    }
    m_awaiting += lines.count('\n');
    Watch watch(lines.size(), MinBytesPerSecond, m_settings.stallSeconds);
    qsizetype offset = 0;
    while (offset < lines.size()) {
        if (m_cancelled)
            fail(ProtocolError::Cancelled, QStringLiteral("The transfer with %1 was cancelled.").arg(server()));
        qsizetype sent = 0;
        try {
            sent = m_conn->sendSome(lines.constData() + offset, lines.size() - offset);
        } catch (const ProtocolError&) {
            drop();
            throw;
        }
        offset += sent;
        watch.got(sent);
        if (sent > 0)
            continue;
        if (watch.stalled() || watch.overTime())
            fail(ProtocolError::Stalled, QStringLiteral("The mail server %1 stopped taking commands.").arg(server()));
        m_conn->waitForSocket(true, SliceMs);
    }
}

bool Pop3Wire::receiveMore(Watch& watch) {
    for (;;) {
        if (m_cancelled)
            fail(ProtocolError::Cancelled, QStringLiteral("The transfer with %1 was cancelled.").arg(server()));
        bool closed = false;
        const QByteArray got = m_conn->receiveSome(closed);
        if (!got.isEmpty()) {
            m_in += got;
            watch.got(got.size());
            return true;
        }
        if (closed) {
            drop();
            return false;
        }
        const bool stalled = watch.stalled();
        if (stalled || watch.overTime())
            fail(ProtocolError::Stalled,
                 stalled || watch.overTimeText.isEmpty()
                     ? QStringLiteral("The mail server %1 stopped sending, or sends too slowly to finish.").arg(server())
                     : watch.overTimeText);
        m_conn->waitForSocket(false, SliceMs);
    }
}

void Pop3Wire::compact() {
    if (m_pos == m_in.size()) {
        m_in.clear();
        m_pos = 0;
    } else if (m_pos > 256 * 1024) {
        m_in.remove(0, m_pos);
        m_pos = 0;
    }
}

QByteArray Pop3Wire::readStatus() {
    if (!m_open)
        fail(ProtocolError::ConnectionLost, QStringLiteral("The connection with the mail server %1 is gone.").arg(server()));
    Watch watch(0, MinBytesPerSecond, m_settings.stallSeconds);
    for (;;) {
        const qsizetype end = m_in.indexOf('\n', m_pos);
        if (end >= 0) {
            QByteArray line = m_in.mid(m_pos, end - m_pos);
            if (line.endsWith('\r'))
                line.chop(1);
            m_pos = end + 1;
            compact();
            m_awaiting = std::max(0, m_awaiting - 1);
            return line;
        }
        if (m_in.size() - m_pos > MaxStatusLine)
            fail(ProtocolError::Failed, QStringLiteral("The mail server %1 sent an answer that is no POP3.").arg(server()));
        if (!receiveMore(watch))
            throw ProtocolError(ProtocolError::ConnectionLost,
                                QStringLiteral("The mail server %1 ended the connection.").arg(server()));
    }
}

QByteArray Pop3Wire::readBody(qint64 expected, qint64 maxBytes, const std::function<void(int)>& percent) {
    return readMultiLine({expected, maxBytes, {}}, percent);
}

QByteArray Pop3Wire::readListing(const QString& what, qint64 maxBytes) { return readMultiLine({0, maxBytes, what}, {}); }

QByteArray Pop3Wire::readMultiLine(const Answer& answer, const std::function<void(int)>& percent) {
    if (!m_open)
        fail(ProtocolError::ConnectionLost, QStringLiteral("The connection with the mail server %1 is gone.").arg(server()));
    constexpr qint64 none = std::numeric_limits<qint64>::max();
    const qint64 expected = answer.expected;
    const qint64 announced = expected > 0 ? 2 * expected + OverrunSlackBytes : none;
    const qint64 allowed = answer.maxBytes > 0 ? answer.maxBytes : none;
    const qint64 limit = std::min(announced, allowed);
    auto tooLarge = [&] {
        if (!answer.listing.isEmpty())
            fail(ProtocolError::TooLarge, QStringLiteral("The mail server %1 sent %2 longer than %3 MB, the limit for "
                                                         "such a list, so it was given up.")
                                              .arg(server(), answer.listing)
                                              .arg(double(limit) / (1 << 20), 0, 'f', 1));
        if (announced < allowed)
            fail(ProtocolError::TooLarge, QStringLiteral("A message on the mail server %1 went on far past the %2 KB the "
                                                         "server announced for it, so it was given up.")
                                              .arg(server())
                                              .arg((expected + 1023) / 1024));
        fail(ProtocolError::TooLarge, QStringLiteral("A message on the mail server %1 is larger than %2 MB, the limit "
                                                     "for one message.")
                                          .arg(server())
                                          .arg(double(limit) / (1 << 20), 0, 'f', 1));
    };
    QByteArray body;
    body.reserve(qsizetype(std::min<qint64>({expected, limit, qint64(64) << 20}) + 64));
    // A message of known size may take the time its announced bound takes at the slowest rate.
    // An answer of unknown size has no end to measure against: the whole of its limit (the
    // usual message limit where it has none) at the rate for such answers bounds its time.
    const bool unsized = announced == none;
    Watch watch(unsized ? (allowed < none ? allowed : MailServerSettings::DefaultMaxMessageBytes) : announced,
                unsized ? m_settings.unsizedBytesPerSecond : MinBytesPerSecond, m_settings.stallSeconds);
    if (unsized) {
        const QString after = durationText(watch.allowedMs());
        watch.overTimeText =
            answer.listing.isEmpty()
                ? QStringLiteral("A message on the mail server %1, whose size the server did not give, was still "
                                 "coming after %2, so it was given up.")
                      .arg(server(), after)
                : QStringLiteral("The mail server %1 was still sending %2 after %3, so it was given up.")
                      .arg(server(), answer.listing, after);
    }
    for (;;) {
        for (qsizetype end; (end = m_in.indexOf('\n', m_pos)) >= 0;) {
            const char* line = m_in.constData() + m_pos;
            qsizetype length = end + 1 - m_pos;
            m_pos = end + 1;
            if (line[0] == '.') {
                if (length == 2 || (length == 3 && line[1] == '\r')) {  // the end line
                    compact();
                    return body;
                }
                ++line;  // a line of the message that began with a dot
                --length;
            }
            body.append(line, length);
            if (body.size() > limit)
                tooLarge();
        }
        compact();
        if (body.size() + (m_in.size() - m_pos) > limit)
            tooLarge();
        if (percent && expected > 0)
            percent(int(std::min<qint64>(99, body.size() * 100 / expected)));
        if (!receiveMore(watch))
            throw ProtocolError(ProtocolError::TransferCut,
                                QStringLiteral("The mail server %1 ended the connection in the middle of a message.")
                                    .arg(server()));
    }
}
