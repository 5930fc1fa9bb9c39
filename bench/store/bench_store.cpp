// Storing received mail, measured against the floor of the same machine: the corpus stored
// with ten active rules into an empty store and into one of 100,000 messages (read ahead on the
// readers' threads while one is written, as the receive cycle does), beside the same
// messages written as one blob row each (one transaction per message, WAL, synchronous=FULL).
// The floor and the two cases take turns over several rounds, each run in a process of its own
// (so each peak memory figure is its own); medians and ranges are printed, and each case's ratio
// is taken against the floor of its own round.
//
//   bench/corpus/gen_corpus.py --out CORPUS_DIR --count 2000
//   bench_store CORPUS_DIR [--big ROWS] [--rounds N]
// Build it in a Release tree; the large store needs about 2 GB of temporary space.
#include "BenchRules.h"
#include "MailComponent.h"
#include "SetupRoot.h"
#include "store/MailReaders.h"
#include "store/MailRecord.h"
#include "store/MailStore.h"
#include "store/ReceivedMailStore.h"
#include "store/uFilterUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <vector>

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
    TReceivedMailStore storeStep;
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
        const TStoreResult r =
            storeStep.StoreReceivedBatch({{&record, QFileInfo(files.at(i)).fileName()}}, {&rules, 0, TUidlScope::User, userName})
                .front();
        if (!r.stored || !r.ruleError.isEmpty())
            throw std::runtime_error("storing failed: " + r.ruleError.toStdString());
    };
    if (timed)
        timeLoop(mode, files, store);
    else
        for (qsizetype i = 0; i < files.size(); ++i)
            store(i);
}

// The environment of a root kept in `dir` (its settings file and data live there).
void useRoot(const QString& dir) {
    qputenv("NUVIX_REGISTRY", QDir(dir).filePath(QStringLiteral("config/registry.json")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(dir).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(dir).filePath(QStringLiteral("data")).toUtf8());
}

void setUpRoot(const QString& dir) {
    useRoot(dir);
    SetupRoot(QDir(dir).filePath(QStringLiteral("data/nuvix")), QCoreApplication::applicationDirPath());
    AddBenchRules();
}

// One case in a process of its own:
//   floor         the blob rows into a fresh database in a temporary directory
//   empty         the corpus into a fresh store
//   grow DIR ROWS makes the large store in DIR once: the corpus, then copies up to ROWS messages
//   big DIR USER  the corpus into the large store in DIR, its UIDLs recorded for USER (each round
//                 adds its messages, so round n stores into ROWS + (n - 1) x the corpus)
int runChild(const QStringList& args, const QString& corpus) {
    const QString mode = args.value(0);
    const QStringList files = corpusFiles(corpus);
    if (files.isEmpty())
        throw std::runtime_error("no messages in " + corpus.toStdString() + "/new");
    QTemporaryDir tmp;
    if (mode == QLatin1String("floor")) {
        runFloor(files, tmp.path());
    } else if (mode == QLatin1String("empty")) {
        setUpRoot(tmp.path());
        storeAll(mode, files, QStringLiteral("bench"), true);
    } else if (mode == QLatin1String("grow")) {
        const int rows = args.value(2).toInt();
        QElapsedTimer t;
        t.start();
        setUpRoot(args.value(1));
        storeAll(mode, files, QStringLiteral("seed"), false);
        GrowStore(rows);
        out << "GREW " << rows << " rows in " << t.elapsed() / 1000.0 << " s" << Qt::endl;
    } else if (mode == QLatin1String("big")) {
        useRoot(args.value(1));
        storeAll(mode, files, args.value(2), true);
    } else {
        throw std::runtime_error("unknown case " + mode.toStdString());
    }
    return 0;
}

// Runs one case in a child process; its RESULT line split into fields (empty for "grow").
QStringList runCase(const QString& corpus, const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child"), corpus} + args);
    child.waitForFinished(-1);
    const QString text = QString::fromUtf8(child.readAllStandardOutput());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the case " + args.join(u' ').toStdString() + " failed");
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(QLatin1String("GREW ")))
            out << line << Qt::endl;
        if (line.startsWith(QLatin1String("RESULT ")))
            return line.split(u' ');
    }
    return {};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString range(const std::vector<double>& v, int precision) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QString::number(*lo, 'f', precision) + u'-' + QString::number(*hi, 'f', precision);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MailComponentInit();
    QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == QLatin1String("--child"))
            return runChild(args.mid(2), args.value(1));
        if (args.isEmpty() || args.value(0).startsWith(QLatin1String("--"))) {
            out << "usage: bench_store CORPUS_DIR [--big ROWS] [--rounds N]" << Qt::endl;
            return 2;
        }
        const QString corpus = args.value(0);
        int big = 100000, rounds = 5;
        for (int i = 1; i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--big"))
                big = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--rounds"))
                rounds = std::max(1, args[i + 1].toInt());
        }
        QTemporaryDir bigRoot;
        runCase(corpus, {QStringLiteral("grow"), bigRoot.path(), QString::number(big)});

        // The floor and both cases take turns, round after round, each starting a round in turn,
        // so a machine that grows busier or quieter weighs on all three alike.
        const QStringList modes{QStringLiteral("floor"), QStringLiteral("empty"), QStringLiteral("big")};
        QMap<QString, std::vector<QStringList>> results;
        for (int round = 0; round < rounds; ++round) {
            for (int k = 0; k < modes.size(); ++k) {
                const QString mode = modes[(round + k) % modes.size()];
                QStringList caseArgs{mode};
                if (mode == QLatin1String("big"))
                    caseArgs << bigRoot.path() << QStringLiteral("bench%1").arg(round);
                const QStringList r = runCase(corpus, caseArgs);
                out << "round " << round + 1 << '/' << rounds << "  " << qSetFieldWidth(6) << Qt::left << mode
                    << qSetFieldWidth(0) << "  " << r.value(3).left(6) << " s" << Qt::endl;
                results[mode].push_back(r);
            }
        }

        auto column = [&](const QString& mode, int field) {
            std::vector<double> v;
            for (const QStringList& r : results[mode])
                v.push_back(r.value(field).toDouble());
            return v;
        };
        const std::vector<double> floorSeconds = column(QStringLiteral("floor"), 3);
        out << Qt::endl
            << rounds << " rounds of " << results[QStringLiteral("floor")].front().value(2)
            << " messages; medians (ranges)" << Qt::endl
            << QString::asprintf("%-6s  %-20s  %-26s  %-24s  %s", "case", "seconds", "x floor of the same round",
                                 "peak KB (25/50/100%)", "first / last tenth, s")
            << Qt::endl;
        for (const QString& mode : modes) {
            const std::vector<double> seconds = column(mode, 3);
            std::vector<double> ratios;
            for (size_t i = 0; i < seconds.size(); ++i)
                ratios.push_back(seconds[i] / floorSeconds[i]);
            const QString peaks = QStringLiteral("%1/%2/%3")
                                      .arg(median(column(mode, 5)))
                                      .arg(median(column(mode, 6)))
                                      .arg(median(column(mode, 7)));
            out << QString::asprintf("%-6s  %6.2f %-13s  %5.2fx %-19s  %-24s  %.3f / %.3f",
                                     mode.toUtf8().constData(), median(seconds),
                                     ('(' + range(seconds, 2) + ')').toUtf8().constData(), median(ratios),
                                     ('(' + range(ratios, 2) + "x)").toUtf8().constData(), peaks.toUtf8().constData(),
                                     median(column(mode, 8)), median(column(mode, 9)))
                << Qt::endl;
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << "bench_store: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
