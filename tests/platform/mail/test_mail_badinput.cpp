// Malformed and hostile messages load without a crash and keep what can be read; a bounded
// mutation run over the fixtures checks the same for many broken variants.
#include "MailTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// Everything a user could read from the message through the object.
QByteArray readable(const EmailObject& e) {
    QByteArray all = (e.subject() + '\n' + e.plainTextBody() + '\n' + e.htmlBody()).toUtf8();
    for (int i = 0; i < e.numAttachments(); ++i)
        all += e.attachmentFileName(i).toUtf8() + '\n' + e.attachmentData(i);
    return all;
}

// Every reading and writing operation once; none may crash, and only MailError may be raised.
// Attachments are saved to files only when a directory is given.
void exercise(const EmailObject& e, const QString& dir = QString()) {
    (void)e.subject();
    (void)e.from();
    (void)e.fromName();
    (void)e.fromAddress();
    (void)e.date();
    (void)e.uidl();
    (void)e.returnReceiptAddress();
    (void)e.bodyCharset();
    (void)e.headerCharset();
    for (int i = 0; i < e.numTo(); ++i)
        (void)e.toAddr(i);
    for (int i = 0; i < e.numCc(); ++i)
        (void)e.ccAddr(i);
    (void)readable(e);
    for (int i = 0; i < e.numAttachments() && !dir.isEmpty(); ++i) {
        const QString path = e.saveAttachedFile(i, dir);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir).absolutePath());
    }
    const QByteArray again = e.toMime();
    (void)EmailObject::fromBytes(again)->numAttachments();
    (void)EmailObject::fromBytes(e.toMht())->htmlBody();
    (void)e.forSending();
}

QByteArray head(const QByteArray& contentType) {
    return "From: a@example.org\r\nSubject: hostile\r\nMIME-Version: 1.0\r\nContent-Type: " + contentType + "\r\n\r\n";
}

struct HostileCase {
    const char* name;
    QByteArray bytes;
    QByteArray mustKeep;  // text that must stay readable
};

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases;
    const QByteArray layout = readAll(mailFixture("layout.eml"));
    cases.push_back({"truncated inside a part", layout.left(layout.indexOf("Plain body") + 10), "Plain body"});
    cases.push_back({"truncated inside base64", layout.left(layout.indexOf("JVBERi0x") + 6), "Plain body"});
    cases.push_back({"boundary never appears",
                     head("multipart/mixed; boundary=\"nowhere\"") + "READABLE text without parts\r\n", "READABLE"});
    cases.push_back({"no boundary parameter", head("multipart/mixed") + "--x\r\n\r\nREADABLE\r\n--x--\r\n", "READABLE"});
    cases.push_back({"unterminated multipart",
                     head("multipart/mixed; boundary=b") + "--b\r\nContent-Type: text/plain\r\n\r\nREADABLE", "READABLE"});
    QByteArray huge = "From: a@example.org\r\nSubject: " + QByteArray(64 * 1024, 'S') + "\r\n";
    for (int i = 0; i < 3000; ++i)
        huge += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(40, 'f') + "\r\n";
    cases.push_back({"huge headers", huge + "\r\nREADABLE\r\n", "READABLE"});
    QByteArray deep;
    const int depth = 3000;
    for (int i = 0; i < depth; ++i)
        deep += "Content-Type: multipart/mixed; boundary=\"d" + QByteArray::number(i) + "\"\r\n\r\n--d" + QByteArray::number(i) + "\r\n";
    deep += "Content-Type: text/plain\r\n\r\nREADABLE deep\r\n";
    for (int i = depth - 1; i >= 0; --i)
        deep += "--d" + QByteArray::number(i) + "--\r\n";
    cases.push_back({"deep nesting", "From: a@example.org\r\nMIME-Version: 1.0\r\n" + deep, "READABLE deep"});
    cases.push_back({"broken base64",
                     head("multipart/mixed; boundary=b") + "--b\r\nContent-Type: text/plain\r\n\r\nREADABLE\r\n"
                     "--b\r\nContent-Type: application/octet-stream; name=a.bin\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                     "UkVBRE@@@FCTEU=\r\n!!==\r\nQUJD\r\n--b--\r\n", "READABLE"});
    cases.push_back({"names with separators",
                     head("multipart/mixed; boundary=b") + "--b\r\nContent-Type: text/plain; name=\"/etc/passwd\"\r\n\r\nREADABLE1\r\n"
                     "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"../../../tmp/x\"\r\n\r\nREADABLE2\r\n"
                     "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"..\"\r\n\r\nREADABLE3\r\n--b--\r\n",
                     "READABLE3"});
    cases.push_back({"no header block", QByteArray("just READABLE words, no headers at all\r\n"), "READABLE"});
    cases.push_back({"binary with NULs", QByteArray("Subject: x\r\n\r\nREADABLE\0\0\xff\xfe", 22), "READABLE"});
    cases.push_back({"bad charset name", head("text/plain; charset=\"x-no-such-charset\"") + "READABLE caf\xe9\r\n", "READABLE"});
    return cases;
}

TEST(MailBadInput, HostileMessagesLoadAndKeepWhatCanBeRead) {
    QTemporaryDir dir;
    // Where "../../../tmp/x" would land from the directory attachments are saved to. Another
    // program may have made something of that name: it must be left as it was.
    const QFileInfo escaped(QDir(dir.path()).absoluteFilePath("../x"));
    const bool existed = escaped.exists();
    const bool wasFile = escaped.isFile();
    const QDateTime modified = escaped.lastModified();
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EmailObject> e;
        ASSERT_NO_THROW(e = EmailObject::fromBytes(c.bytes));
        EXPECT_TRUE(readable(*e).contains(c.mustKeep));
        EXPECT_NO_THROW(exercise(*e, dir.path()));
    }
    // Nothing was written outside the directory attachments were saved to.
    const QFileInfo after(escaped.absoluteFilePath());
    EXPECT_EQ(after.exists(), existed);
    EXPECT_EQ(after.isFile(), wasFile);
    if (wasFile) {
        EXPECT_EQ(after.lastModified(), modified);
    }
}

TEST(MailBadInput, SeparatorNamesAreSavedInsideTheDirectory) {
    QTemporaryDir dir;
    const auto cases = hostileCases();
    const auto it = std::find_if(cases.begin(), cases.end(), [](const HostileCase& c) { return qstrcmp(c.name, "names with separators") == 0; });
    auto e = EmailObject::fromBytes(it->bytes);
    ASSERT_EQ(e->numAttachments(), 3);
    EXPECT_EQ(e->attachmentFileName(0), "passwd");
    EXPECT_EQ(e->attachmentFileName(1), "x");
    EXPECT_EQ(QFileInfo(e->saveAttachedFile(2, dir.path())).fileName(), "attachment");
}

// Byte flips, cuts, duplications and boundary damage over every fixture, with a fixed seed.
TEST(MailBadInput, MutatedFixturesNeverCrash) {
    QRandomGenerator rng(20260901);
    QStringList fixtures = QDir(QStringLiteral(MAIL_FIXTURES_DIR)).entryList({"*.eml"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(fixtures.isEmpty());
    const int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        QByteArray bytes = readAll(mailFixture(fixtures[round % fixtures.size()]));
        const int edits = 1 + int(rng.bounded(4));
        for (int k = 0; k < edits && !bytes.isEmpty(); ++k) {
            const qsizetype at = qsizetype(rng.bounded(quint32(bytes.size())));
            switch (rng.bounded(6)) {
            case 0: bytes[at] = char(rng.bounded(256)); break;
            case 1: bytes.truncate(at); break;
            case 2: bytes.remove(at, qsizetype(rng.bounded(64))); break;
            case 3: bytes.insert(at, bytes.mid(qsizetype(rng.bounded(quint32(bytes.size()))), 80)); break;
            case 4: bytes.insert(at, QByteArray("\r\n--") + (rng.bounded(2) ? "mix" : "rel") + "\r\n"); break;
            default: bytes.insert(at, "=?utf-8?B?" + QByteArray::number(rng.generate(), 16) + "?=\";\\/.."); break;
            }
        }
        SCOPED_TRACE(round);
        try {
            auto e = EmailObject::fromBytes(bytes);
            exercise(*e);
        } catch (const MailError&) {
            // a clear refusal is fine
        }
    }
}

// Header shapes built to hurt the parser: address groups nested far deeper than any mailer
// writes (the address parser recurses once per level), fields of megabytes, long lists and long
// runs of encoded-words. Each loads quickly, keeps what can be read, and a message whose headers
// the parser was not given whole keeps its own bytes.
TEST(MailBadInput, HostileHeadersAreKeptFromTheParser) {
    QByteArray groups;
    for (int i = 0; i < 100000; ++i)
        groups += " g:";
    for (const char* field : {"To", "Cc", "From", "Reply-To", "Disposition-Notification-To"}) {
        SCOPED_TRACE(field);
        const QByteArray bytes = "Subject: nested\r\n" + QByteArray(field) + ":" + groups +
                                 " x@example.org\r\nCc: ann@example.org\r\n\r\nREADABLE\r\n";
        std::unique_ptr<EmailObject> e;
        ASSERT_NO_THROW(e = EmailObject::fromBytes(bytes));
        EXPECT_EQ(e->subject(), "nested");
        EXPECT_TRUE(readable(*e).contains("READABLE"));
        EXPECT_EQ(e->unparsedOriginal(), bytes);
        EXPECT_NO_THROW(exercise(*e));
    }

    QByteArray longSubject = "Subject:";
    for (int i = 0; i < 200000; ++i)
        longSubject += " word";
    auto e = EmailObject::fromBytes("From: a@example.org\r\n" + longSubject + "\r\n\r\nREADABLE\r\n");
    EXPECT_TRUE(e->subject().startsWith("word word"));
    EXPECT_LE(e->subject().size(), 64 * 1024);
    EXPECT_FALSE(e->unparsedOriginal().isEmpty());

    // Long lists are no attack: read whole (the benchmarks time tens of thousands).
    QByteArray many = "From: a@example.org\r\nTo: first@example.org";
    for (int i = 0; i < 3000; ++i)
        many += ",\r\n user" + QByteArray::number(i) + "@example.org";
    auto list = EmailObject::fromBytes(many + "\r\nSubject: many\r\n\r\nBody\r\n");
    EXPECT_EQ(list->numTo(), 3001);
    EXPECT_EQ(list->toAddr(3000), "user2999@example.org");
    EXPECT_TRUE(list->unparsedOriginal().isEmpty());
    EXPECT_EQ(list->forSending().recipients.size(), 3001);

    QByteArray words = "Subject:";
    for (int i = 0; i < 2000; ++i)
        words += " =?UTF-8?B?R3LDvMOfZSBhdQ==?=";
    EXPECT_EQ(EmailObject::fromBytes(words + "\r\n\r\nBody\r\n")->subject().size(), 2000 * 8);
}

// Random header shapes with a fixed seed: nesting, very long lines, thousands of addresses,
// runs of encoded-words, in address fields, the subject and attachment names.
TEST(MailBadInput, MutatedHeaderShapesNeverCrash) {
    QRandomGenerator rng(20261107);
    auto word = [&]() -> QByteArray {
        static const char* const pieces[] = {"=?UTF-8?B?R3LDvMOfZSBhdQ==?=", "=?UTF-8?B?R3LD?=", "=?ISO-8859-1?Q?Gr=FC=DFe?=",
                                             "=?x?Q?=?=", "=?UTF-8?B?@@@?=", "=?", "?=", "\"", "(", ")", "<", ">", ":", ";",
                                             ",", "\\", "g:", "a@b.c", "\r\n ", "\xc3", "\xff"};
        return pieces[rng.bounded(int(std::size(pieces)))];
    };
    auto shape = [&]() -> QByteArray {
        QByteArray v;
        switch (rng.bounded(5)) {
        case 0:  // nesting
            for (int i = 0, n = int(rng.bounded(30000)); i < n; ++i)
                v += rng.bounded(2) ? " g:" : " (";
            break;
        case 1:  // one very long line
            v = QByteArray(int(rng.bounded(80000)), 'a' + char(rng.bounded(26)));
            break;
        case 2:  // thousands of addresses
            for (int i = 0, n = int(rng.bounded(1500)); i < n; ++i)
                v += " \"Name " + QByteArray::number(i) + "\" <u" + QByteArray::number(i) + "@example.org>,\r\n";
            break;
        case 3:  // a run of encoded-words
            for (int i = 0, n = int(rng.bounded(2000)); i < n; ++i)
                v += ' ' + word();
            break;
        default:  // a few random pieces
            for (int i = 0, n = int(rng.bounded(40)); i < n; ++i)
                v += word();
            break;
        }
        return v;
    };
    static const char* const fields[] = {"To", "Cc", "From", "Bcc", "Reply-To", "Subject", "X-Other", "Disposition-Notification-To"};
    const int rounds = 80;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QByteArray bytes;
        for (int i = 0, n = 1 + int(rng.bounded(4)); i < n; ++i)
            bytes += QByteArray(fields[rng.bounded(int(std::size(fields)))]) + ":" + shape() + "\r\n";
        bytes += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                 "--b\r\nContent-Type: text/plain\r\n\r\nREADABLE\r\n"
                 "--b\r\nContent-Type: application/pdf; name=\"" + shape().left(2000).replace('"', ' ') + "\"\r\n"
                 "Content-Disposition: attachment; filename=\"" + shape().left(2000).replace('"', ' ') + "\"\r\n\r\nPDF\r\n"
                 "--b\r\nContent-Type: message/rfc822\r\n\r\nTo:" + shape() + "\r\nSubject:" + shape() +
                 "\r\n\r\nInner\r\n--b--\r\n";
        try {
            auto e = EmailObject::fromBytes(bytes);
            EXPECT_TRUE(readable(*e).contains("READABLE"));
            exercise(*e);
        } catch (const MailError&) {
            // a clear refusal is fine
        }
    }
}

}  // namespace
