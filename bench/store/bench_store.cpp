// Storing received mail, measured against the floor of the same machine: the corpus stored
// with ten active rules into an empty store and into one of 100,000 messages (read ahead on the
// readers' threads while one is written, as the receive cycle does), beside the same
// messages written as one blob row each (one transaction per message, WAL, synchronous=FULL).
// Each case runs in its own process, so each peak memory figure is its own.
//
//   bench/corpus/gen_corpus.py --out CORPUS_DIR --count 2000
//   bench_store CORPUS_DIR [--big ROWS]
// Build it in a Release tree; the large store needs about 2 GB of temporary space.
#include "BenchRules.h"
#include "MailComponent.h"
#include "MailReaders.h"
#include "MailRecord.h"
#include "SetupRoot.h"
#include "store/MailStore.h"
#include "uFilterUser.h"
#include "uSvrDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

#include <deque>

namespace {

QTextStream out(stdout);

long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

QStringList corpusFiles(const QString& dir) {
    QDir d(dir + QStringLiteral("/new"));
    QStringList files;
    for (const QString& name : d.entryList(QDir::Files, QDir::Name))
        files << d.filePath(name);
    return files;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// Times a loop over the corpus (`store` takes the index of each message in turn); prints one
// result line with checkpoints of the peak memory and the time of the first and the last tenth.
template <typename Store>
void timeLoop(const QString& mode, const QStringList& files, Store store) {
    const qsizetype n = files.size();
    const qsizetype tenth = std::max<qsizetype>(1, n / 10);
    QElapsedTimer all, part;
    all.start();
    part.start();
    double first = 0, last = 0;
    long peaks[3] = {0, 0, 0};
    for (qsizetype i = 0; i < n; ++i) {
        if (i == n - tenth)
            part.restart();
        store(i);
        if (i + 1 == tenth)
            first = part.nsecsElapsed() / 1e9;
        if (i + 1 == n / 4)
            peaks[0] = peakKb();
        if (i + 1 == n / 2)
            peaks[1] = peakKb();
    }
    last = part.nsecsElapsed() / 1e9;
    peaks[2] = peakKb();
    const double seconds = all.nsecsElapsed() / 1e9;
    out << "RESULT " << mode << ' ' << n << ' ' << seconds << ' ' << n / seconds << ' ' << peaks[0] << ' '
        << peaks[1] << ' ' << peaks[2] << ' ' << first << ' ' << last << Qt::endl;
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void runFloor(const QStringList& files, const QString& dir) {
    sqlite3* db = nullptr;
    check(sqlite3_open(QDir(dir).filePath(QStringLiteral("floor.db")).toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                           "CREATE TABLE m (id INTEGER PRIMARY KEY, data BLOB);", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "insert into m (data) values (?)", -1, &insert, nullptr), db);
    timeLoop(QStringLiteral("floor"), files, [&](qsizetype i) {
        const QByteArray bytes = readFile(files.at(i));
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_bind_blob(insert, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    });
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// As the receive cycle stores: the next messages are read by the readers while one is written.
void storeAll(const QString& mode, const QStringList& files, const QString& userName, bool timed) {
    constexpr qsizetype Ahead = 8;
    TServerDataModule dm;
    TMailFilterList rules;
    rules.LoadActiveRules();
    TMailReaders readers;
    std::deque<std::future<TMailRecord>> reading;
    qsizetype asked = 0;
    auto store = [&](qsizetype i) {
        while (asked < files.size() && asked <= i + Ahead)
            reading.push_back(readers.Read(readFile(files.at(asked++))));
        const TMailRecord record = reading.front().get();
        reading.pop_front();
        const TStoreResult r = dm.StoreIncomingRecord(record, rules, userName, QFileInfo(files.at(i)).fileName());
        if (!r.stored || !r.ruleError.isEmpty())
            throw std::runtime_error("storing failed: " + r.ruleError.toStdString());
    };
    if (timed)
        timeLoop(mode, files, store);
    else
        for (qsizetype i = 0; i < files.size(); ++i)
            store(i);
}

int runChild(const QString& mode, const QString& corpus, int bigRows) {
    QTemporaryDir tmp;
    qputenv("NUVIX_REGISTRY", tmp.filePath(QStringLiteral("config/registry.json")).toUtf8());
    qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());
    const QStringList files = corpusFiles(corpus);
    if (files.isEmpty())
        throw std::runtime_error("no messages in " + corpus.toStdString() + "/new");
    if (mode == QLatin1String("floor")) {
        runFloor(files, tmp.path());
        return 0;
    }
    SetupRoot(tmp.filePath(QStringLiteral("data/nuvix")), QCoreApplication::applicationDirPath());
    AddBenchRules();
    if (mode == QLatin1String("big")) {
        QElapsedTimer t;
        t.start();
        storeAll(mode, files, QStringLiteral("seed"), false);
        GrowStore(bigRows);
        out << "GREW " << bigRows << " rows in " << t.elapsed() / 1000.0 << " s" << Qt::endl;
    }
    storeAll(mode, files, QStringLiteral("bench"), true);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MailComponentInit();
    QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == QLatin1String("--child"))
            return runChild(args.value(1), args.value(2), args.value(3).toInt());
        if (args.isEmpty()) {
            out << "usage: bench_store CORPUS_DIR [--big ROWS]" << Qt::endl;
            return 2;
        }
        const QString corpus = args.value(0);
        const int big = args.value(1) == QLatin1String("--big") ? args.value(2).toInt() : 100000;
        QMap<QString, QStringList> results;
        for (const QString& mode : {QStringLiteral("floor"), QStringLiteral("empty"), QStringLiteral("big")}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(), {QStringLiteral("--child"), mode, corpus, QString::number(big)});
            child.waitForFinished(-1);
            const QString text = QString::fromUtf8(child.readAllStandardOutput());
            out << text;
            if (child.exitCode() != 0)
                return 1;
            for (const QString& line : text.split(u'\n'))
                if (line.startsWith(QLatin1String("RESULT ")))
                    results[mode] = line.split(u' ');
        }
        const double floorRate = results[QStringLiteral("floor")].value(4).toDouble();
        out << Qt::endl << "case    msgs  seconds  msgs/s  x-floor  peak-KB(25%/50%/100%)  first-10%-s  last-10%-s" << Qt::endl;
        for (const QString& mode : {QStringLiteral("floor"), QStringLiteral("empty"), QStringLiteral("big")}) {
            const QStringList r = results[mode];
            out << qSetFieldWidth(6) << Qt::left << mode << qSetFieldWidth(0) << "  " << r.value(2) << "  "
                << r.value(3).left(6) << "  " << r.value(4).left(7) << "  "
                << QString::number(floorRate / r.value(4).toDouble(), 'f', 2) << "  " << r.value(5) << '/'
                << r.value(6) << '/' << r.value(7) << "  " << r.value(8).left(6) << "  " << r.value(9).left(6)
                << Qt::endl;
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << "bench_store: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
