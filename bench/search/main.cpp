// The mail search on a large store, as the search window runs it: the statement of the form's
// criteria read into the list's rows. Two steps, so the shell script can time its peers between:
//   bench_search import <root> <maildir>   makes a Nuvix root with a store at <root> and stores every
//                                          message of <maildir>/new the way the mail import does
//                                          (parsed, attachments taken out, FilterMsg made);
//   bench_search search <root> <word> [rounds]
//                                          times a subject search ("*word*") and a body search
//                                          ("word") after one warm-up run; prints one line each:
//                                          "nuvix_<what> <median ms> <hits>  (rounds ...)".
// The settings file lives inside <root>, so nothing of the user's is touched.
#include "MailRecord.h"
#include "MailRows.h"
#include "MailSchema.h"
#include "SetupRoot.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uSearchSql.h"
#include "uSvrDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void UseRoot(const QString& root) {
    qputenv("NUVIX_REGISTRY", (root + "/registry.json").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
}

int Import(const QString& root, const QString& maildir) {
    QDir().mkpath(root);
    UseRoot(root);
    const SetupResult setup = SetupRoot(root + "/nuvix", QCoreApplication::applicationDirPath());
    QSqlDatabase db = MailStore::connection(setup.storeDir);
    // Bulk loading only: one fsync per message would measure the disk, not the search.
    MailStore::run(db, "PRAGMA synchronous=OFF");
    const int inbox = GetInboxFolderId();
    TServerDataModule data;
    const QStringList names = QDir(maildir + "/new").entryList(QDir::Files, QDir::Name);
    QElapsedTimer timer;
    timer.start();
    int stored = 0;
    for (const QString& name : names) {
        QFile file(maildir + "/new/" + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const TMailRecord record = ReadReceivedMail(file.readAll());
        data.StoreMail(inbox, record, QStringLiteral("{%1}").arg(stored));
        if (++stored % 10000 == 0)
            std::fprintf(stderr, "  %d messages stored\n", stored);
    }
    MailStore::run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("imported %d messages in %.1f s; store %.0f MB\n", stored, timer.elapsed() / 1000.0,
                QFileInfo(MailStore::databaseFile(setup.storeDir)).size() / 1048576.0);
    return 0;
}

struct Timing {
    std::vector<double> ms;
    size_t hits = 0;
    double Median() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

Timing Time(const TSearchCriteria& criteria, int rounds) {
    Timing t;
    const bool textSignatures = MailSchema::HasTextSignatures(*MailDatabase());
    for (int round = 0; round <= rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const TSearchStatement statement = BuildSearchStatement(criteria, textSignatures);
        std::vector<TMailNodeData> rows;
        ReadMailRows(statement.sql, statement.values, rows);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (round > 0)  // the first run warms the page cache
            t.ms.push_back(ms);
        t.hits = rows.size();
    }
    return t;
}

void Print(const char* what, const Timing& t) {
    std::printf("nuvix_%s %.1f %zu  (rounds, ms:", what, t.Median(), t.hits);
    for (const double ms : t.ms)
        std::printf(" %.1f", ms);
    std::printf(")\n");
}

int Search(const QString& root, const QString& word, int rounds) {
    UseRoot(root);
    TSearchCriteria subject;
    subject.Subject = "*" + word + "*";
    TSearchCriteria body;
    body.Body = word + "\r\n";
    Print("subject", Time(subject, rounds));
    Print("body", Time(body, rounds));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "import")
        return Import(args[2], args[3]);
    if (args.size() >= 4 && args[1] == "search")
        return Search(args[2], args[3], args.size() > 4 ? args[4].toInt() : 5);
    std::fprintf(stderr, "usage: bench_search import <root> <maildir> | search <root> <word> [rounds]\n");
    return 64;
}
