// The mail search on a large store, as the search window runs it: the statement of the form's
// criteria read into the list's rows; beside it, the same queries on an SQLite FTS5 index with the
// trigram tokenizer over the same texts. Both are timed warm, inside this process, after one run
// that warms the caches; run.sh times notmuch the same way (notmuch_queries.py).
//   bench_search import <root> <maildir>   makes a Nuvix root with a store at <root> and stores every
//                                          message of <maildir>/new the way the mail import does
//                                          (parsed, attachments taken out, FilterMsg made);
//   bench_search setup <root>              brings a kept root's store up to date, as nuvix-setup does;
//   bench_search fts5 <root> <db>          writes the peer's index of the store's subjects and
//                                          message texts into the database file <db>;
//   bench_search search <root> <db> <rounds> <query>...
//                                          times each query (subject:TEXT for the subject "*TEXT*",
//                                          body:TEXT for the body line TEXT) on both; prints per
//                                          query and contender "<who> <query> <median ms> <hits>
//                                          <lowest ms> <highest ms> <page faults a run, median>",
//                                          "nuvix-first <query> <ms> <page faults>" for its first
//                                          run (after the queries before it), and at the end
//                                          "peak <KB>", the process's peak memory;
//   bench_search first <root> <rounds> <query>
//                                          runs the one query as the first search of this
//                                          process, then `rounds` times more; prints "first
//                                          <query> <first ms> <later median ms> <hits> <first page
//                                          faults> <later page faults, median> <peak KB>".
// Nuvix's result rows go into one table for the whole process, as they go into the one list of
// the search window, which keeps its memory from one search to the next.
// The settings file lives inside <root>, so nothing of the user's is touched.
#include "store/MailTextIndex.h"
#include "MailRows.h"
#include "SetupRoot.h"
#include "store/MailRecord.h"
#include "store/MailStore.h"
#include "store/ReceivedMailStore.h"
#include "uDataUtilities.h"
#include "store/uSearchSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>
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
    TReceivedMailStore data;
    const QStringList names = QDir(maildir + "/new").entryList(QDir::Files, QDir::Name);
    QElapsedTimer timer;
    timer.start();
    int stored = 0;
    // As the mail import stores them, straight into the folder, a batch a transaction.
    std::vector<TMailRecord> batch;
    auto storeBatch = [&] {
        std::vector<TIncomingRecord> incoming;
        for (const TMailRecord& record : batch)
            incoming.push_back({&record, QString()});
        data.StoreReceivedBatch(incoming, {nullptr, inbox, TUidlScope::AnyUser, QString()});
        batch.clear();
    };
    for (const QString& name : names) {
        QFile file(maildir + "/new/" + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        batch.push_back(ReadReceivedMail(file.readAll()));
        if (batch.size() == 500)
            storeBatch();
        if (++stored % 10000 == 0)
            std::fprintf(stderr, "  %d messages stored\n", stored);
    }
    storeBatch();
    data.WaitForTurns();  // the full blocks of the text index are turned after their commits
    {  // and those a turn left for later
        MailStore::Transaction transaction(db);
        MailTextIndex::SealFullBlocks(db);
        transaction.commit();
    }
    MailStore::run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("imported %d messages in %.1f s; store %.0f MB\n", stored, timer.elapsed() / 1000.0,
                QFileInfo(MailStore::databaseFile(setup.storeDir)).size() / 1048576.0);
    return 0;
}

int Setup(const QString& root) {
    UseRoot(root);
    QElapsedTimer timer;
    timer.start();
    SetupRoot(root + "/nuvix", QCoreApplication::applicationDirPath());
    std::printf("store set up in %.1f s\n", timer.elapsed() / 1000.0);
    return 0;
}

struct Sqlite {
    sqlite3* h = nullptr;
    explicit Sqlite(const QString& file) {
        if (sqlite3_open(QFile::encodeName(file).constData(), &h) != SQLITE_OK)
            fail();
    }
    ~Sqlite() { sqlite3_close(h); }
    [[noreturn]] void fail() const { throw std::runtime_error(sqlite3_errmsg(h)); }
    void exec(const char* sql) const {
        if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
};

QString StoreFile(const QString& root) {
    UseRoot(root);
    return MailStore::databaseFile(GetDatabasePath());
}

// The peer: an FTS5 table with the trigram tokenizer (case folded, every detail kept) over the
// store's subjects and message texts, keyed by the messages' IDs.
int BuildFts5(const QString& root, const QString& file) {
    QFile::remove(file);
    // Written without a journal under another name, then renamed: the index of a million messages
    // takes some 23 GB, which a log would take twice, and an index cut short is never taken for one.
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    QElapsedTimer timer;
    timer.start();
    {
        const Sqlite db(part);
        db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                "CREATE VIRTUAL TABLE text USING fts5(subject, body, tokenize='trigram')");
        const QByteArray attach = "ATTACH " + QByteArray("'") + StoreFile(root).toUtf8().replace('\'', "''") + "' AS store";
        db.exec(attach.constData());
        db.exec("BEGIN; INSERT INTO text (rowid, subject, body) SELECT ID, Subject, FilterMsg FROM store.Mail; COMMIT;"
                "DETACH store");
    }
    if (!QFile::rename(part, file))
        throw std::runtime_error("cannot name the index " + file.toStdString());
    std::printf("fts5 index: %.1f s, %.0f MB\n", timer.elapsed() / 1000.0, QFileInfo(file).size() / 1048576.0);
    return 0;
}

struct Query {
    bool subject = false;
    QString text;
    QString label;  // as given on the command line
};

struct Timing {
    std::vector<double> ms;
    std::vector<long> faults;  // minor page faults of each run
    double firstMs = 0;        // the run that warms the caches
    long firstFaults = 0;
    size_t hits = 0;
};

rusage Usage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One run to warm the caches, then `rounds` timed runs; each run gives its hit count.
Timing Time(int rounds, const std::function<size_t()>& run) {
    Timing t;
    for (int round = 0; round <= rounds; ++round) {
        const long faultsBefore = Usage().ru_minflt;
        QElapsedTimer timer;
        timer.start();
        const size_t hits = run();
        const double ms = timer.nsecsElapsed() / 1e6;
        const long faults = Usage().ru_minflt - faultsBefore;
        if (round > 0) {
            t.ms.push_back(ms);
            t.faults.push_back(faults);
        } else {
            t.hits = hits;
            t.firstMs = ms;
            t.firstFaults = faults;
        }
        if (hits != t.hits)
            throw std::runtime_error("the hit count changed between runs");
    }
    return t;
}

void Print(const char* who, const Query& q, Timing t) {
    std::sort(t.ms.begin(), t.ms.end());
    std::printf("%s %s %.2f %zu %.2f %.2f %ld\n", who, q.label.toUtf8().constData(), t.ms[t.ms.size() / 2], t.hits,
                t.ms.front(), t.ms.back(), Median(t.faults));
    std::fflush(stdout);
}

TSearchStatement NuvixStatement(const Query& q, const QSqlDatabase& db) {
    TSearchCriteria criteria;
    if (q.subject)
        criteria.Subject = "*" + q.text + "*";
    else
        criteria.Body = q.text + "\r\n";
    return BuildSearchStatement(criteria, db);
}

// What the search window waits for: the IDs of the found messages, then the values of the first
// block of rows, which its first screen shows (the rest are read as they are scrolled to).
size_t NuvixSearch(const Query& q, const QSqlDatabase& db, TMailRowTable& rows) {
    const TSearchStatement statement = NuvixStatement(q, db);
    rows.Clear();
    ReadMailIds(statement.sql, statement.values, rows);
    std::vector<quint32> shown;
    for (size_t i = 0; i < std::min<size_t>(rows.Size(), 128); ++i)
        shown.push_back(quint32(i));
    FillMailRows(statement.rowsSql, rows, shown);
    return rows.Size();
}

// Every row's values read at once, as the list does before sorting by a column.
size_t NuvixSearchAllRows(const Query& q, const QSqlDatabase& db, TMailRowTable& rows) {
    const TSearchStatement statement = NuvixStatement(q, db);
    rows.Clear();
    ReadMailRows(statement.sql, statement.values, rows);
    return rows.Size();
}

// The peer's answer: the IDs of the matching messages. Three characters or more go through the
// index as a phrase of trigrams (folded as the tokenizer folds, beyond ASCII too); shorter texts
// are what the trigram index cannot answer, so they go through LIKE (folding ASCII only), as an
// FTS5 user would write them.
size_t Fts5Search(const Sqlite& db, const Query& q) {
    const char* column = q.subject ? "subject" : "body";
    const bool indexed = q.text.toUcs4().size() >= 3;
    const QByteArray sql = indexed ? "SELECT rowid FROM text WHERE text MATCH ?"
                                   : "SELECT rowid FROM text WHERE " + QByteArray(column) + " LIKE ?";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.h, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        db.fail();
    QByteArray text = q.text.toUtf8();
    const QByteArray argument =
        indexed ? QByteArray(column) + " : \"" + text.replace('"', "\"\"") + '"' : "%" + text + "%";
    sqlite3_bind_text(st, 1, argument.constData(), int(argument.size()), SQLITE_TRANSIENT);
    std::vector<sqlite3_int64> ids;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        db.fail();
    return ids.size();
}

Query ParseQuery(const QString& spec) {
    Query q;
    q.label = spec;
    q.subject = spec.startsWith(QLatin1String("subject:"));
    if (!q.subject && !spec.startsWith(QLatin1String("body:")))
        throw std::runtime_error("a query is subject:TEXT or body:TEXT");
    q.text = spec.mid(spec.indexOf(u':') + 1);
    return q;
}

int Search(const QString& root, const QString& ftsFile, int rounds, const QStringList& queries) {
    UseRoot(root);
    const QSqlDatabase db = MailDatabase().value();
    const MailStore::MappedReading mapped(db);  // as the search window reads, while it is open
    const Sqlite fts(ftsFile);
    TMailRowTable rows;
    for (const QString& spec : queries) {
        const Query q = ParseQuery(spec);
        const Timing nuvix = Time(rounds, [&] { return NuvixSearch(q, db, rows); });
        Print("nuvix", q, nuvix);
        // Its first run, after the queries before it in this process.
        std::printf("nuvix-first %s %.2f %ld\n", q.label.toUtf8().constData(), nuvix.firstMs, nuvix.firstFaults);
        Print("nuvix-all", q, Time(rounds, [&] { return NuvixSearchAllRows(q, db, rows); }));
        Print("fts5", q, Time(rounds, [&] { return Fts5Search(fts, q); }));
    }
    std::printf("peak %ld\n", Usage().ru_maxrss);
    return 0;
}

// The query as the first search of a process (its store opened and mapped, nothing searched yet),
// then again `rounds` times in the same process.
int First(const QString& root, int rounds, const QString& spec) {
    UseRoot(root);
    const QSqlDatabase db = MailDatabase().value();
    const MailStore::MappedReading mapped(db);
    const Query q = ParseQuery(spec);
    TMailRowTable rows;
    const Timing t = Time(rounds, [&] { return NuvixSearch(q, db, rows); });
    std::printf("first %s %.2f %.2f %zu %ld %ld %ld\n", spec.toUtf8().constData(), t.firstMs, Median(t.ms), t.hits,
                t.firstFaults, Median(t.faults), Usage().ru_maxrss);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() >= 4 && args[1] == "import")
            return Import(args[2], args[3]);
        if (args.size() >= 3 && args[1] == "setup")
            return Setup(args[2]);
        if (args.size() >= 4 && args[1] == "fts5")
            return BuildFts5(args[2], args[3]);
        if (args.size() >= 6 && args[1] == "search")
            return Search(args[2], args[3], std::max(1, args[4].toInt()), args.mid(5));
        if (args.size() == 5 && args[1] == "first")
            return First(args[2], std::max(1, args[3].toInt()), args[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_search: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: bench_search import <root> <maildir> | setup <root> | fts5 <root> <db> | "
                 "search <root> <db> <rounds> <query>... | first <root> <rounds> <query>\n");
    return 64;
}
