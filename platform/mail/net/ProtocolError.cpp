/*
 * Turns a failed libcurl transfer into a ProtocolError whose kind callers can act on and whose
 * text the user reads. isPositiveReply screens the server's last answer line, so protocolErrorFor
 * only ever quotes a refusal. Where there is no refusal, libcurl's own message takes its place.
 * Codes without a case of their own end as Failed.
 */
#include "ProtocolError.h"

#include <curl/curl.h>

// Only the first character counts: "250 OK", "354 go" and "+OK" are positive, and an empty reply
// is not.
bool isPositiveReply(const QString& reply) {
    return reply.startsWith(u'2') || reply.startsWith(u'3') || reply.startsWith(u'+');
}

ProtocolError protocolErrorFor(int curlCode, const QString& server, const QString& user, const QString& givenReply,
                               const QString& detail) {
    // A failed send whose last line was "354 go" gets an empty reply here, so `why` falls back to
    // libcurl's detail.
    const QString reply = isPositiveReply(givenReply) ? QString() : givenReply;
    const QString why = !reply.isEmpty() ? reply : detail;
    switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        // These kinds quote only libcurl's detail, never the reply.
        return {ProtocolError::Unreachable, QStringLiteral("The mail server %1 cannot be reached: %2").arg(server, detail)};
    case CURLE_LOGIN_DENIED:
        return {ProtocolError::LoginRefused,
                QStringLiteral("The mail server %1 refused the login of \"%2\" (wrong user name or password, or no "
                               "secure login method offered): %3")
                    .arg(server, user, why)};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {ProtocolError::CertificateRefused,
                QStringLiteral("The certificate of the mail server %1 is not trusted: %2").arg(server, detail)};
    case CURLE_SSL_CACERT_BADFILE:
        return {ProtocolError::CertificateRefused,
                QStringLiteral("The trusted certificates for %1 cannot be read: %2").arg(server, detail)};
    case CURLE_USE_SSL_FAILED:
        return {ProtocolError::TlsNotOffered,
                QStringLiteral("The mail server %1 offers no encrypted connection (STARTTLS), which this account "
                               "requires.")
                    .arg(server)};
    case CURLE_SSL_CONNECT_ERROR:
        return {ProtocolError::TlsFailed,
                QStringLiteral("No encrypted connection could be made with the mail server %1: %2").arg(server, detail)};
    case CURLE_ABORTED_BY_CALLBACK:
        return {ProtocolError::Cancelled, QStringLiteral("The transfer with %1 was cancelled.").arg(server)};
    // These become ServerRefused only when a refusal line exists; without one they fall through to
    // Failed, quoting the detail.
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_QUOTE_ERROR:
        if (!reply.isEmpty())
            return {ProtocolError::ServerRefused, QStringLiteral("The mail server %1 answered: %2").arg(server, reply)};
        break;
    default:
        break;
    }
    return {ProtocolError::Failed, QStringLiteral("The transfer with the mail server %1 failed: %2").arg(server, why)};
}
