// Malformed and hostile messages load without a crash and keep what can be read; a bounded
// mutation run over the fixtures checks the same for many broken variants.
#include "MailTestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EmailObject> e;
        ASSERT_NO_THROW(e = EmailObject::fromBytes(c.bytes));
        EXPECT_TRUE(readable(*e).contains(c.mustKeep));
        EXPECT_NO_THROW(exercise(*e, dir.path()));
    }
    // Nothing was written outside the directory attachments were saved to.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).absoluteFilePath("../x")));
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

}  // namespace
