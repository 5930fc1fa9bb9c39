// The Outlook data file source on files that are no Outlook data: it says so and never crashes.
#include "PstOutlookSource.h"
#include "TempRoot.h"
#include "core/NuvixError.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(PstSource, FilesThatAreNoOutlookDataAreNotAvailable) {
    TempRoot env;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The signature of a data file followed by nothing sensible, cut headers, foreign files.
    QByteArray signature("!BDN", 4);
    const std::vector<Case> cases = {
        {"empty.pst", {}},
        {"text.pst", "Subject: this is a message, not a data file\r\n"},
        {"signature-only.pst", signature},
        {"signature-zeros.pst", signature + QByteArray(4096, '\0')},
        {"signature-ff.pst", signature + QByteArray(4096, '\xFF')},
        {"unicode-header.pst", signature + QByteArray("\0\0\0\0SM\x17\0", 8) + QByteArray(1024, '\x11')},
        {"ansi-header.pst", signature + QByteArray("\0\0\0\0SM\x0E\0", 8) + QByteArray(1024, '\x22')},
    };
    for (const Case& c : cases) {
        const QString path = env.dir() + u'/' + QString::fromLatin1(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        PstOutlookSource source(path);
        EXPECT_FALSE(source.Available()) << c.name;
        EXPECT_THROW(source.ItemCount(olFolderInbox), NuvixError) << c.name;
    }
    EXPECT_FALSE(PstOutlookSource(env.dir() + QStringLiteral("/missing.pst")).Available());
    EXPECT_FALSE(PstOutlookSource(QString()).Available());
}
