// The Outlook data file source on the real sample and on copies made from it: a localized one,
// and damaged ones (cut, bits flipped) that make libpst crash or run away in the reader program.
#include "LocalizedPst.h"
#include "PstOutlookSource.h"
#include "TempRoot.h"
#include "core/NuvixError.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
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

QByteArray changed(QByteArray bytes, qsizetype at, const QByteArray& with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}

}  // namespace

// The sample as it is: a data file whose one mail folder is none of the default folders (it
// records no inbox, and no folder bears a default folder's name).
TEST(PstSample, TheRealFileOpensAndOffersNoDefaultMailFolder) {
    TempRoot env;
    ASSERT_TRUE(QFileInfo::exists(MailingListPst())) << MailingListPst().toStdString();
    PstOutlookSource source(MailingListPst());
    ASSERT_TRUE(source.Available()) << source.NotAvailableReason().toStdString();
    for (int folder : {olFolderInbox, olFolderDrafts, olFolderOutbox, olFolderSentMail}) {
        EXPECT_EQ(source.ItemCount(folder), 0) << folder;
        EXPECT_FALSE(source.HasFolder(folder)) << folder;
    }
    EXPECT_TRUE(source.Contacts().empty());
}

// The localized copy: the inbox and the drafts folder found by what the file records, not by
// their names; also when the drafts folder bears the English name of another default folder.
TEST(PstSample, LocalizedFoldersAreFoundByWhatTheFileRecords) {
    TempRoot env;
    for (const QString& draftsName : {QStringLiteral(u"下書き"), QStringLiteral("Inbox")}) {
        PstOutlookSource source(writeFile(env, QStringLiteral("localized.pst"), LocalizedPst({.name = draftsName, .entryId = true, .containerClass = {}})));
        ASSERT_TRUE(source.Available()) << source.NotAvailableReason().toStdString();
        EXPECT_EQ(source.ItemCount(olFolderInbox), 10 - MovedToDrafts) << draftsName.toStdString();
        EXPECT_EQ(source.ItemCount(olFolderDrafts), MovedToDrafts) << draftsName.toStdString();
        EXPECT_EQ(source.ItemCount(olFolderOutbox), 0);
        EXPECT_EQ(source.ItemCount(olFolderSentMail), 0);
    }
}

// A localized copy that does not record its drafts folder (as files some converters write): a
// mail folder right under the top of the personal folders is taken by the name Outlook gives a
// default folder in its language; a folder of another class is not.
TEST(PstSample, DefaultFoldersTheFileDoesNotRecordAreFoundByTheirNameAndClass) {
    TempRoot env;
    struct Case {
        const char* name;
        const char* containerClass;
        int foundAs;  // the default folder holding the moved messages; 0: none
    };
    const Case cases[] = {
        {"下書き", "", olFolderDrafts},
        {"下書き", "IPF.Note", olFolderDrafts},
        {"Entwürfe", "", olFolderDrafts},
        {" DRAFTS ", "", olFolderDrafts},
        {"Черновики", "", olFolderDrafts},
        {"Sent Items", "", olFolderSentMail},
        {"Postausgang", "IPF.Note", olFolderOutbox},
        {"下書き", "IPF.Appointment", 0},
        {"Notizen", "", 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.name) + " " + c.containerClass;
        const QByteArray bytes = LocalizedPst(
            {.name = QString::fromUtf8(c.name), .entryId = false, .containerClass = QString::fromUtf8(c.containerClass)});
        PstOutlookSource source(writeFile(env, QStringLiteral("unrecorded.pst"), bytes));
        ASSERT_TRUE(source.Available()) << what << source.NotAvailableReason().toStdString();
        EXPECT_EQ(source.ItemCount(olFolderInbox), 10 - MovedToDrafts) << what;
        for (int folder : {olFolderDrafts, olFolderOutbox, olFolderSentMail}) {
            EXPECT_EQ(source.ItemCount(folder), folder == c.foundAs ? MovedToDrafts : 0) << what << " " << folder;
            EXPECT_EQ(source.HasFolder(folder), folder == c.foundAs) << what << " " << folder;
        }
    }
}

// Every message of the localized copy as readpst reads it: subject, sender, recipients, date,
// body; each message also holds nameless, empty attachment records, which readpst leaves out.
TEST(PstSample, ItemsCarryWhatReadpstReads) {
    TempRoot env;
    PstOutlookSource source(writeFile(env, QStringLiteral("localized.pst"), LocalizedPst()));
    struct Expected {
        int folder, index;
        const char* subject;
        const char* senderName;
        const char* senderAddress;
        const char* cc;
        QDateTime sent;
        const char* bodyStart;
    };
    auto utc = [](int day, int h, int m, int s) { return QDateTime(QDate(2023, 12, day), QTime(h, m, s), Qt::UTC); };
    const char* github = "git@apache.org";
    const std::vector<Expected> expected = {
        {olFolderInbox, 1, "[I] How to install Apache Age 1.4.0 on Ubuntu server 20.04 LTS with Postgresql 15.5? [age]",
         "glazkovalex (via GitHub)", github, "", utc(27, 4, 1, 22), "glazkovalex opened a new issue, #1460:"},
        {olFolderInbox, 2, "Re: [I] How to install Apache Age 1.4.0 on Ubuntu server 20.04 LTS with Postgresql 15.5? [age]",
         "glazkovalex (via GitHub)", github, "", utc(27, 4, 30, 19), "glazkovalex closed issue #1460:"},
        {olFolderInbox, 3, "Re: [I] How to install Apache Age 1.4.0 on Ubuntu server 20.04 LTS with Postgresql 15.5? [age]",
         "glazkovalex (via GitHub)", github, "", utc(27, 4, 30, 20), "glazkovalex commented on issue #1460:"},
        {olFolderInbox, 4, "[I] Usage of containment op instead of equal in property constraints (for lists and maps) [age]",
         "MuhammadTahaNaveed (via GitHub)", github, "", utc(27, 13, 36, 3), "MuhammadTahaNaveed opened a new issue, #1461:"},
        {olFolderInbox, 5, "Re: [PR] Extend access(->, ->>), addition and subtraction operators(#1258) [age]", "John Gemignani",
         "john.gemignani@bitnine.net", "commits@age.apache.org", utc(27, 18, 32, 25), "Please also provide one for PG15."},
        {olFolderInbox, 6, "[I] \"Hierarchical: graph label organization\"....How to? [age]", "blaluc (via GitHub)", github, "",
         utc(27, 19, 11, 19), "blaluc opened a new issue, #1462:"},
        {olFolderDrafts, 1, "Re: [I] Periodic regression test \"expr\" failures [age]", "rafsun42 (via GitHub)", github, "",
         utc(28, 0, 16, 25), "rafsun42 commented on issue #1439:"},
        {olFolderDrafts, 2, "Re: [I] \"Hierarchical: graph label organization\"....How to? [age]", "rafsun42 (via GitHub)", github,
         "", utc(28, 0, 35, 44), "rafsun42 commented on issue #1462:"},
        {olFolderDrafts, 3, "[I] Error when trying to run with \"npm run start\" [age-viewer]", "RisottoNacho (via GitHub)", github,
         "", utc(28, 8, 55, 0), "RisottoNacho opened a new issue, #166:"},
        {olFolderDrafts, 4, "[I] Cypher query to exlude subpaths (or return only full paths) [age]", "FrancescoSillani (via GitHub)",
         github, "", utc(28, 16, 34, 56), "FrancescoSillani opened a new issue, #1464:"},
    };
    for (const Expected& e : expected) {
        const OutlookMailItem item = source.MailItem(e.folder, e.index);
        const std::string where = std::to_string(e.folder) + "/" + std::to_string(e.index);
        EXPECT_EQ(item.subject, QString::fromUtf8(e.subject)) << where;
        EXPECT_EQ(item.senderName, QString::fromUtf8(e.senderName)) << where;
        EXPECT_EQ(item.senderAddress, QString::fromUtf8(e.senderAddress)) << where;
        EXPECT_EQ(item.to, "dev@age.apache.org") << where;
        EXPECT_EQ(item.cc, QString::fromUtf8(e.cc)) << where;
        ASSERT_TRUE(item.sentDate) << where;
        EXPECT_EQ(item.sentDate->toUTC(), e.sent) << where;
        EXPECT_TRUE(item.body.trimmed().startsWith(QString::fromUtf8(e.bodyStart))) << where << item.body.left(80).toStdString();
        // What the file holds of attached files: records without a name and without bytes.
        EXPECT_EQ(item.attachments.size(), e.folder == olFolderInbox && e.index == 5 ? 2u : 1u) << where;
        for (const OutlookAttachment& a : item.attachments)
            EXPECT_TRUE(a.fileName.isEmpty() && a.data.isEmpty()) << where;
    }
    EXPECT_THROW(source.MailItem(olFolderDrafts, MovedToDrafts + 1), NuvixError);
    EXPECT_EQ(source.ItemCount(olFolderInbox), 10 - MovedToDrafts);  // the reader goes on after a refused request
}

// Damaged copies, each read by a reader of its own: the test process (like an importer) only
// sees a file that is not available, with its reason, or a request that fails.
TEST(PstSample, DamagedCopiesEndTheReaderNotTheProgram) {
    TempRoot env;
    const QByteArray sample = sampleBytes();
    const QByteArray localized = LocalizedPst();
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;  // what Available() answers; nullptr: the file opens
    };
    // Offsets in the localized copy, whose blocks are stored unencoded: the inbox's properties
    // at 29376, those of the drafts folder at 18624, the subnode list of inbox message 2 at 19328,
    // the map of named properties at 27136.
    const std::vector<Case> unreadable = {
        {"cut to its header", sample.left(512), "is damaged"},
        {"cut inside its index", sample.left(40000), "is damaged"},
        {"no data file at all", sample.mid(512), "is no Outlook data file"},
        {"the inbox's container class without a type", changed(localized, 29430, QByteArray(1, '\0')), "is damaged"},
        {"a property type of the drafts folder unknown", changed(localized, 18671, "\x80"), "is damaged"},
        // Without a bound libpst takes 2 GB and half a minute on this one, then crashes.
        {"a byte of the named-property map at 27583 set to 0x7F", changed(localized, 27583, "\x7F"), "is damaged"},
    };
    for (const Case& c : unreadable) {
        const QString path = writeFile(env, QStringLiteral("damaged.pst"), c.bytes);
        PstOutlookSource source(path);
        EXPECT_FALSE(source.Available()) << c.what;
        EXPECT_TRUE(source.NotAvailableReason().contains(QLatin1String(c.reason))) << c.what << ": "
                                                                                   << source.NotAvailableReason().toStdString();
        EXPECT_THROW(source.ItemCount(olFolderInbox), NuvixError) << c.what;
    }

    // The subnode list of inbox message 2 claims 65,281 entries: libpst crashes listing the inbox.
    // The request fails; the next one gets a new reader.
    PstOutlookSource listing(writeFile(env, QStringLiteral("subnodes.pst"), changed(localized, 19331, "\xFF")));
    ASSERT_TRUE(listing.Available());
    try {
        listing.ItemCount(olFolderInbox);
        ADD_FAILURE() << "the damaged inbox was listed";
    } catch (const NuvixError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("is damaged"))) << e.text().toStdString();
    }
    EXPECT_EQ(listing.ItemCount(olFolderDrafts), MovedToDrafts);

    // Cut short of the last message's blocks: what is there is read, that message is left out.
    PstOutlookSource cut(writeFile(env, QStringLiteral("cut.pst"), localized.left(120000)));
    ASSERT_TRUE(cut.Available());
    EXPECT_EQ(cut.ItemCount(olFolderInbox), 10 - MovedToDrafts);
    EXPECT_EQ(cut.ItemCount(olFolderDrafts), MovedToDrafts - 1);
    EXPECT_EQ(cut.MailItem(olFolderDrafts, MovedToDrafts - 1).subject, "[I] Error when trying to run with \"npm run start\" [age-viewer]");
}
