#include "SmtpSession.h"

#include "ProtocolError.h"

#include <QSet>
#include <curl/curl.h>

namespace {
// A bare address: something@somewhere with nothing that could end or extend an SMTP command.
QByteArray bareAddress(const QString& address) {
    const QString a = address.trimmed();
    bool ok = !a.isEmpty() && a.size() <= 320 && a.count(u'@') >= 1 && !a.startsWith(u'@') && !a.endsWith(u'@');
    for (QChar c : a)
        ok = ok && c.unicode() > 0x20 && c.unicode() != 0x7f && c != u'<' && c != u'>' && c != u',';
    if (!ok)
        throw ProtocolError(ProtocolError::BadSettings, QStringLiteral("\"%1\" is not a valid e-mail address.").arg(address));
    return a.toUtf8();
}

struct Upload {
    const QByteArray* data;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const size_t n = qMin<size_t>(size * count, size_t(up->data->size() - up->offset));
    memcpy(buffer, up->data->constData() + up->offset, n);
    up->offset += qsizetype(n);
    return n;
}

struct RecipientList {
    curl_slist* list = nullptr;
    ~RecipientList() { curl_slist_free_all(list); }
};
}  // namespace

SmtpSession::SmtpSession(const MailServerSettings& settings)
    : m_settings(settings),
      m_conn(std::make_unique<CurlConnection>(settings, "smtp", "smtps", MailServerRules::saslOptions(settings, false),
                                              settings.securePassword)) {}

SmtpSession::~SmtpSession() = default;

void SmtpSession::setProgressHandler(ProgressHandler handler) { m_conn->setProgressHandler(std::move(handler)); }

void SmtpSession::cancel() { m_conn->cancel(); }

void SmtpSession::testLogin() {
    CurlConnection::Busy busy(*m_conn);
    CURL* c = static_cast<CURL*>(m_conn->handle());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
    const CurlConnection::Result r = m_conn->perform({"", "NOOP", true});
    if (r.code != CURLE_OK)
        m_conn->raise(r);
}

void SmtpSession::send(const QString& from, const QStringList& recipients, const QByteArray& message) {
    CurlConnection::Busy busy(*m_conn);
    const QByteArray sender = from.trimmed().isEmpty() ? QByteArray() : bareAddress(from);
    RecipientList rcpt;
    QSet<QString> seen;  // case-folded: a long list is not searched once per address
    curl_slist* last = nullptr;
    for (const QString& r : recipients) {
        const QByteArray address = bareAddress(r);
        const QString key = QString::fromUtf8(address).toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Appended after the last item, not by walking the list from its head each time.
        curl_slist* item = curl_slist_append(nullptr, address.constData());
        if (!item)
            throw ProtocolError(ProtocolError::Failed, QStringLiteral("Out of memory for the recipient list."));
        (last ? last->next : rcpt.list) = item;
        last = item;
    }
    if (!rcpt.list)
        throw ProtocolError(ProtocolError::BadSettings, QStringLiteral("The message has no recipient."));

    CURL* c = static_cast<CURL*>(m_conn->handle());
    Upload upload{&message};
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.isEmpty() ? nullptr : sender.constData());  // unset: "<>"
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.list);
    // One refused recipient fails the whole send: the message stays in the outbox for all.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    m_conn->resetPercent();
    const CurlConnection::Result r = m_conn->perform({"", nullptr, false});
    // The list and the data go with this call; the handle must not keep pointers to them.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
    curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    if (r.code != CURLE_OK)
        raiseSendFailure(r, message.size());
    m_conn->reportPercent(100);
}

void SmtpSession::raiseSendFailure(const CurlConnection::Result& r, qint64 messageBytes) const {
    const QString server = MailServerRules::serverName(m_settings);
    if (r.code != CURLE_ABORTED_BY_CALLBACK) {
        curl_off_t uploaded = 0;
        curl_easy_getinfo(static_cast<CURL*>(m_conn->handle()), CURLINFO_SIZE_UPLOAD_T, &uploaded);
        // The whole message went out and no refusal came back: the server has it, whatever
        // became of the answer that should have confirmed it.
        const bool refused = !r.reply.isEmpty() && !isPositiveReply(r.reply);
        if (messageBytes > 0 && uploaded >= messageBytes && !refused)
            throw ProtocolError(ProtocolError::NotConfirmed,
                                QStringLiteral("The mail server %1 took the message but did not confirm it, so it may "
                                               "arrive twice.")
                                    .arg(server));
        // A server that was answering and then stopped was reached: it is no unreachable one.
        if (r.code == CURLE_OPERATION_TIMEDOUT && m_conn->commandSent())
            throw ProtocolError(ProtocolError::Stalled,
                                QStringLiteral("The mail server %1 stopped answering while the message was sent.").arg(server));
    }
    m_conn->raise(r);
}
