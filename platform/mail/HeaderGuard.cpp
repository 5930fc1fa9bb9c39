/*
 * Scans a raw message line by line for header fields and builds a copy in which oversized fields,
 * and address fields whose groups nest too deeply, are replaced. defuse takes each line that
 * fieldName accepts, extends it over its folded continuation lines, and checks its length and, for
 * address fields, groupDepth. Each field over a limit becomes a Replacement span. Spans are
 * collected in message order and never overlap, because the scan resumes at each field's end. A
 * second pass joins the untouched bytes and the replacement texts, so the message comes back
 * unchanged when nothing was replaced.
 */
#include "HeaderGuard.h"

#include <QList>
#include <algorithm>

namespace HeaderGuard {
namespace {

// Printable ASCII other than the colon: a name ends at the first blank, control byte, 8-bit byte
// or colon.
bool isNameChar(char c) { return c > 32 && c < 127 && c != ':'; }

}  // namespace

qsizetype fieldName(const char* p, qsizetype n) {
    qsizetype i = 0;
    while (i < n && isNameChar(p[i]))
        ++i;
    qsizetype colon = i;
    while (colon < n && isFoldBlank(p[colon]))
        ++colon;
    // A line that starts with a blank leaves i at 0 and so gives 0, which keeps folded
    // continuation lines from counting as fields; "Subject :x" gives 7.
    return i > 0 && colon < n && p[colon] == ':' ? i : 0;
}

namespace {

// Fields that GMime (or this component) parses as address lists.
bool isAddressField(const QByteArray& name) {
    static const char* const names[] = {"from", "sender", "reply-to", "to", "cc", "bcc", "disposition-notification-to"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* n) { return qstricmp(name.constData(), n) == 0; });
}

// The deepest nesting of groups ("name:" ... ";") outside quotes, comments and angle brackets.
int groupDepth(const char* p, qsizetype n) {
    int depth = 0, deepest = 0, comments = 0;
    bool quoted = false, angle = false;
    // Nested comments are counted, so only the matching ')' leaves them, and a backslash inside a
    // quote or comment skips the next byte, so an escaped quote or parenthesis changes nothing.
    // For example, "a: b: c;;" gives 2.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (quoted || comments > 0) {
            if (c == '\\')
                ++i;
            else if (quoted && c == '"')
                quoted = false;
            else if (!quoted && c == '(')
                ++comments;
            else if (!quoted && c == ')')
                --comments;
            continue;
        }
        switch (c) {
        case '"': quoted = true; break;
        case '(': comments = 1; break;
        case '<': angle = true; break;
        case '>': angle = false; break;
        case ':':
            if (!angle)
                deepest = std::max(deepest, ++depth);
            break;
        case ';':
            if (!angle && depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return deepest;
}

struct Replacement {
    qsizetype start = 0, end = 0;
    QByteArray text;
};

}  // namespace

QByteArray defuse(const QByteArray& message, bool* changed) {
    *changed = false;
    const char* data = message.constData();
    const qsizetype size = message.size();
    auto lineEnd = [&](qsizetype from) {
        const qsizetype nl = message.indexOf('\n', from);
        return nl < 0 ? size : nl + 1;
    };
    QList<Replacement> replacements;
    // Every line that starts a header field is looked at, header blocks of inner parts and
    // messages included; a body line that merely looks like one costs a copy's cut at most.
    for (qsizetype pos = 0; pos < size;) {
        const qsizetype end = lineEnd(pos);
        const qsizetype nameLength = fieldName(data + pos, end - pos);
        if (nameLength == 0) {
            pos = end;
            continue;
        }
        qsizetype fieldEnd = end;
        while (fieldEnd < size && isFoldBlank(data[fieldEnd]))  // folded onto further lines
            fieldEnd = lineEnd(fieldEnd);
        const QByteArray name(data + pos, nameLength);
        // The value starts after the first colon past the name, which fieldName guarantees is
        // there, so blanks before that colon are skipped too.
        const qsizetype valueStart = message.indexOf(':', pos + nameLength) + 1;
        const qsizetype length = fieldEnd - pos;
        if (isAddressField(name)) {
            if (length > MaxAddressFieldBytes || groupDepth(data + valueStart, fieldEnd - valueStart) > MaxGroupDepth) {
                // Renamed, so no address parser reads it; cut, so nothing else chokes on it.
                const qsizetype keep = std::min(fieldEnd - valueStart, MaxFieldBytes);
                QByteArray value(data + valueStart, keep);
                value.replace('\r', ' ').replace('\n', ' ');
                // The renamed field holds at most MaxFieldBytes of the value on one CRLF-ended
                // line, its line breaks blanked.
                replacements.append({pos, fieldEnd, UnparsedPrefix + name + ':' + value + "\r\n"});
            }
        } else if (length > MaxFieldBytes) {
            QByteArray cut(data + pos, MaxFieldBytes);
            const qsizetype lastLine = cut.lastIndexOf('\n');
            // The cut starts with a name character, so a break is found only after the first line.
            // For example, a 100 KiB subject folded every 1000 bytes is cut at its last break
            // within 65536 bytes. A first line longer than the cut gets a CRLF of its own instead.
            if (lastLine > 0) {
                cut.truncate(lastLine + 1);  // whole lines
            } else {
                cut.replace('\r', ' ');
                cut += "\r\n";
            }
            replacements.append({pos, fieldEnd, cut});
        }
        pos = fieldEnd;
    }
    // Returned as it is; QByteArray's implicit sharing means no bytes are copied.
    if (replacements.isEmpty())
        return message;
    *changed = true;
    QByteArray out;
    out.reserve(size);
    qsizetype copied = 0;
    for (const Replacement& r : replacements) {
        // Replacements come in ascending, non-overlapping order, so each stretch between them is
        // copied exactly once.
        out.append(data + copied, r.start - copied);
        out += r.text;
        copied = r.end;
    }
    out.append(data + copied, size - copied);
    return out;
}

}  // namespace HeaderGuard
