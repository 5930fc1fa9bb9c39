// One receive cycle of the tray program, timed: every message of a POP3 mailbox is fetched and
// stored with ten active rules into a fresh store, then deleted on the server, exactly as the
// tray's worker runs it. Beside it, the store floor: the same messages as one blob row each,
// committed in the cycle's groups (as many messages as the cycle puts into one transaction), WAL,
// synchronous=FULL, the cycle's page cache; with the log's checkpoints either inside its own
// commits, as the engine makes them, or as the cycle makes them (MailStore::BulkWriting: on a
// thread and a connection of their own, every LogCheckpointPages of log). run.sh serves the
// mailbox from dovecot and runs the protocol floor (pop3_floor.c) and the peers in the same run.
//
//   bench_receive cycle HOST PORT USER PASSWORD   -> "cycle SECONDS MESSAGES PEAK_KB PEAK_KB_BEFORE_CYCLE"
//   bench_receive store-floor MAILDIR [engine|cycle]
//                                                 -> "store-floor SECONDS MESSAGES" (the engine's
//                                                    checkpoints, the default) or "store-floor-cycle
//                                                    SECONDS MESSAGES" (the cycle's)
//
// Each mode runs in its own process, so the cycle's peak memory (getrusage ru_maxrss) is its own.
#include "store/AccountPasswords.h"
#include "BenchRules.h"
#include "MailComponent.h"
#include "MailNet.h"
#include "MemoryPasswordStore.h"
#include "SetupRoot.h"
#include "store/BulkWriting.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uSendReceiveCycle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QTextStream>
#include <sqlite3.h>
#include <sys/resource.h>

#include <optional>
#include <stdexcept>

namespace {

QTextStream out(stdout);

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A fresh root and store in `tmp`, as the installer makes them, under its own settings.
void freshRoot(const QTemporaryDir& tmp) {
    qputenv("NUVIX_REGISTRY", tmp.filePath(QStringLiteral("config/nuvix/registry.json")).toUtf8());
    qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", tmp.filePath(QStringLiteral("run")).toUtf8());
    QDir().mkpath(tmp.filePath(QStringLiteral("config")));
    QDir().mkpath(tmp.filePath(QStringLiteral("run")));
    QFile::setPermissions(tmp.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetupRoot(tmp.filePath(QStringLiteral("data/nuvix")), QCoreApplication::applicationDirPath());
}

int runCycle(const QStringList& args) {
    if (args.size() != 4)
        throw std::runtime_error("cycle needs HOST PORT USER PASSWORD");
    QTemporaryDir tmp;
    freshRoot(tmp);
    AddBenchRules();
    const QString email = args[2] + QStringLiteral("@bench.example");
    const bool added = ExecSql(QStringLiteral("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, Pop3SSL, "
                           "LeaveCopyOnServer) values (?, 1, ?, ?, ?, 0, 0)"),
            {email, args[0], args[2], args[1].toInt()});
    if (!added)
        throw std::runtime_error("cannot add the account");
    auto keyring = std::make_shared<MemoryPasswordStore>();
    keyring->write(AccountPasswords::Pop3Key(email), args[3]);
    Keyring::install(keyring);

    TSendReceiveCycle cycle;
    QStringList problems;
    QObject::connect(&cycle, &ISendReceiveCycle::Problem, [&](const QString& text) { problems << text; });
    const long peakBefore = peakKb();
    QElapsedTimer timer;
    timer.start();
    // As the tray runs a full cycle: prepare, load, the (empty) outbox, every account.
    if (!cycle.Prepare(CycleKind::Full) || !cycle.Load(CycleKind::Full))
        throw std::runtime_error("the cycle could not start");
    cycle.SendOutbox();
    cycle.ReceiveAllAccounts();
    const double seconds = timer.nsecsElapsed() / 1e9;
    Keyring::install(nullptr);
    if (!problems.isEmpty())
        throw std::runtime_error(problems.join(QLatin1Char('\n')).toStdString());

    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select count(*) from UID"));
    const int stored = q && q->next() ? q->value(0).toInt() : -1;
    out << "cycle " << seconds << ' ' << stored << ' ' << peakKb() << ' ' << peakBefore << Qt::endl;
    return 0;
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The connection the floor writes through: the engine's own, or (for the cycle's checkpoints, which
// MailStore::BulkWriting arranges on a store connection) one opened through Qt's driver, with the
// engine's own file layer all the same.
struct FloorDatabase {
    QSqlDatabase qt;
    sqlite3* db = nullptr;
    FloorDatabase(const QString& file, bool throughQt) {
        if (!throughQt) {
            check(sqlite3_open(file.toUtf8().constData(), &db), db);
            return;
        }
        qt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        qt.setDatabaseName(file);
        if (!qt.open() || !(db = MailStore::nativeHandle(qt)))
            throw std::runtime_error("cannot open the floor's database through Qt");
    }
    ~FloorDatabase() {
        if (qt.isValid())
            qt.close();
        else
            sqlite3_close(db);
    }
};

int runStoreFloor(const QStringList& args) {
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && args[1] != "engine" && args[1] != "cycle"))
        throw std::runtime_error("store-floor needs MAILDIR [engine|cycle]");
    const bool cycleCheckpoints = args.value(1) == "cycle";
    QDir dir(args[0] + QStringLiteral("/new"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QTemporaryDir tmp;
    std::optional<FloorDatabase> floor(std::in_place, tmp.filePath(QStringLiteral("floor.db")), cycleCheckpoints);
    sqlite3* db = floor->db;
    // The cycle's page cache too, so that no group spills into the log before its commit.
    const QByteArray setUp = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=" +
                             QByteArray::number(MailStore::BulkWriting::CachePages) +
                             "; CREATE TABLE m (id INTEGER PRIMARY KEY, data BLOB);";
    check(sqlite3_exec(db, setUp.constData(), nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "insert into m (data) values (?)", -1, &insert, nullptr), db);
    QElapsedTimer timer;
    timer.start();
    // As the cycle stores: the checkpoints on their own thread from the first group to the last.
    std::optional<MailStore::BulkWriting> bulk;
    if (cycleCheckpoints && !bulk.emplace(floor->qt).active())
        throw std::runtime_error("the floor's checkpoints could not be moved to a thread of their own");
    // The cycle's bound on a group: a transaction ends after GroupMessages messages or once it
    // holds GroupBytes of mail, whichever comes first.
    int inGroup = 0;
    qint64 groupBytes = 0;
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + f.fileName().toStdString());
        const QByteArray bytes = f.readAll();
        if (inGroup == 0)
            check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_bind_blob(insert, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
        groupBytes += bytes.size();
        if (++inGroup == TSendReceiveCycle::GroupMessages || groupBytes >= TSendReceiveCycle::GroupBytes) {
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
            inGroup = 0;
            groupBytes = 0;
        }
    }
    if (inGroup > 0)
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    bulk.reset();  // waits for a checkpoint under way, as the cycle's end does
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_finalize(insert);
    floor.reset();
    out << (cycleCheckpoints ? "store-floor-cycle " : "store-floor ") << seconds << ' ' << files.size() << Qt::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MailComponentInit();
    MailNetInit();
    const QStringList args = app.arguments().mid(2);
    const QString mode = app.arguments().value(1);
    try {
        if (mode == QLatin1String("cycle"))
            return runCycle(args);
        if (mode == QLatin1String("store-floor"))
            return runStoreFloor(args);
        QTextStream(stderr) << "usage: bench_receive cycle HOST PORT USER PASSWORD | store-floor MAILDIR [engine|cycle]"
                            << Qt::endl;
        return 2;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "bench_receive: " << e.what() << Qt::endl;
        return 1;
    }
}
