// The Outlook data file source on the real sample and on copies made from it: a localized one,
// and damaged ones (cut, bits flipped) that make libpst crash or run away in the reader program.
#include "LocalizedPst.h"
#include "PstOutlookSource.h"
#include "TempRoot.h"
#include "core/NuvixError.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString writeFile(const TempRoot& env, const QString& name, const QByteArray& bytes) {
    const QString path = env.dir() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
    return path;
}

QByteArray sampleBytes() {
    QFile f(MailingListPst());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "the sample data file is missing: " << MailingListPst().toStdString();
    return f.readAll();
}

}  // namespace

// The sample as it is: a data file whose one mail folder is none of the default folders (it
// records no inbox, and no folder bears a default folder's name).
TEST(PstSample, TheRealFileOpensAndOffersNoDefaultMailFolder) {
    TempRoot env;
    ASSERT_TRUE(QFileInfo::exists(MailingListPst())) << MailingListPst().toStdString();
    PstOutlookSource source(MailingListPst());
    ASSERT_TRUE(source.Available()) << source.NotAvailableReason().toStdString();
    for (int folder : {olFolderInbox, olFolderDrafts, olFolderOutbox, olFolderSentMail})
        EXPECT_EQ(source.ItemCount(folder), 0) << folder;
    EXPECT_TRUE(source.Contacts().empty());
}

// The localized copy: the inbox and the drafts folder found by what the file records, not by
// their names.
TEST(PstSample, LocalizedFoldersAreFoundByWhatTheFileRecords) {
    TempRoot env;
    PstOutlookSource source(writeFile(env, QStringLiteral("localized.pst"), LocalizedPst()));
    ASSERT_TRUE(source.Available()) << source.NotAvailableReason().toStdString();
    EXPECT_EQ(source.ItemCount(olFolderInbox), 10 - MovedToDrafts);
    EXPECT_EQ(source.ItemCount(olFolderDrafts), MovedToDrafts);
    EXPECT_EQ(source.ItemCount(olFolderOutbox), 0);
    EXPECT_EQ(source.ItemCount(olFolderSentMail), 0);
}
