#pragma once
// A POP3 or SMTP transfer that failed. The kind lets callers react (report an account and go on,
// stop on cancel); the text is what the user reads.
#include "core/NuvixError.h"

class ProtocolError : public NuvixError {
public:
    enum Kind {
        Unreachable,         // no connection (name unknown, refused, timed out)
        LoginRefused,        // user name or password refused, or no safe login method offered
        CertificateRefused,  // the server's certificate is not trusted or names another host
        TlsNotOffered,       // the account wants encryption and the server offers no STARTTLS
        TlsFailed,           // the encrypted connection could not be set up
        Cancelled,           // cancel() was called during the transfer
        Busy,                // a second transfer on a session that is running one
        NoUidl,              // the POP3 server cannot name its messages (no UIDL)
        NotOnServer,         // the message with that UIDL is no longer on the server
        ServerRefused,       // the server answered a command with an error
        BadSettings,         // host, port or address unusable
        NoSecureLogin,       // the server offers no login this account may use (none was tried)
        ConnectionLost,      // the connection was gone before the server began its answer
        TransferCut,         // the connection ended inside a message, before its end line
        TooLarge,            // the message is larger than the limit for one message
        Stalled,             // the server stopped sending, or sends too slowly to finish
        NotConfirmed,        // the SMTP server took the message but never confirmed it
        Failed               // any other transfer failure
    };

    ProtocolError(Kind kind, const QString& text) : NuvixError(text), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// The error for a failed libcurl transfer (its CURLcode) with the server named by `server`;
// `reply` is the server's last answer line and `detail` libcurl's own message. A positive reply
// ("354 go", "+OK") is never quoted as the server's refusal.
ProtocolError protocolErrorFor(int curlCode, const QString& server, const QString& user, const QString& reply,
                               const QString& detail);

// Whether a server's answer line is a positive one (SMTP 2xx and 3xx, POP3 "+OK" and "+ "), which
// says nothing about why a transfer failed.
bool isPositiveReply(const QString& reply);
