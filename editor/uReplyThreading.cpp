#include "uReplyThreading.h"

#include <QRegularExpression>

namespace {

// A long thread keeps its first message and the latest ones, as mail programs do, so a hostile
// header cannot grow every answer without end.
constexpr qsizetype kMaxReferences = 20;

QString Joined(QStringList ids) {
    if (ids.size() > kMaxReferences)
        ids = QStringList{ids.first()} + ids.mid(ids.size() - (kMaxReferences - 1));
    return ids.join(QLatin1Char(' '));
}

}  // namespace

QStringList MessageIdsIn(const QString& text) {
    // Printable ASCII without blanks or angle brackets, one "@" with text on both sides.
    static const QRegularExpression id(QStringLiteral("<[\\x21-\\x3B\\x3D\\x3F-\\x7E]+>"));
    QStringList ids;
    for (const QRegularExpressionMatch& m : id.globalMatch(text)) {
        const QString inner = m.captured(0).mid(1, m.capturedLength(0) - 2);
        const qsizetype at = inner.indexOf(QLatin1Char('@'));
        if (at > 0 && at < inner.size() - 1 && inner.count(QLatin1Char('@')) == 1)
            ids << m.captured(0);
    }
    return ids;
}

TReplyThreading TReplyThreading::AnswerTo(const QString& messageId, const QString& references, const QString& inReplyTo) {
    const QStringList own = MessageIdsIn(QLatin1Char('<') + messageId.trimmed() + QLatin1Char('>'));
    QStringList earlier = MessageIdsIn(references);
    if (earlier.isEmpty()) {
        const QStringList parent = MessageIdsIn(inReplyTo);
        if (parent.size() == 1)
            earlier = parent;
    }
    TReplyThreading t;
    if (own.size() != 1)
        return t;  // an answer to a message without a usable identifier starts a thread of its own
    t.InReplyTo = own.first();
    earlier.removeAll(t.InReplyTo);
    t.References = Joined(earlier << t.InReplyTo);
    return t;
}

TReplyThreading TReplyThreading::Kept(const QString& inReplyTo, const QString& references) {
    TReplyThreading t;
    const QStringList parent = MessageIdsIn(inReplyTo);
    if (parent.size() == 1)
        t.InReplyTo = parent.first();
    t.References = Joined(MessageIdsIn(references));
    return t;
}
