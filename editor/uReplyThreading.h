#pragma once
// The threading fields of an answer (RFC 5322 3.6.4): In-Reply-To names the answered message's
// Message-ID, References its References (or, without them, its one In-Reply-To) followed by that
// Message-ID, so the recipient's program puts the answer under the message it answers. The
// values come from received mail: only well-formed message identifiers are carried over.
#include <QString>
#include <QStringList>

struct TReplyThreading {
    QString InReplyTo;   // "<id>", or empty
    QString References;  // "<id1> <id2> ...", or empty

    // The fields of an answer to a message with these fields; `messageId` as the mail component
    // gives it (without angle brackets).
    static TReplyThreading AnswerTo(const QString& messageId, const QString& references, const QString& inReplyTo);
    // The fields a message already carries (a draft saved earlier), checked the same way.
    static TReplyThreading Kept(const QString& inReplyTo, const QString& references);
};

// The well-formed message identifiers ("<left@right>") in a header's text, in their order.
QStringList MessageIdsIn(const QString& text);
