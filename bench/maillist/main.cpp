// Opening a big folder in the mail list: builds a store with N messages (default 100,000) in a
// temporary root, then times, offscreen and in the real view,
//   - open: load the folder, sort it by date (its stored sort) and paint it;
//   - re-sort by "From" and by "Subject" (header clicks);
//   - reload the folder that is shown (keeping the selection);
// beside the floor: a plain sqlite3 read of the same columns. Peak memory shows that the message
// blobs are never loaded for the list.
// Each measure is taken in several rounds, each with its own floor; the medians are compared.
// Usage: bench_maillist [messages] [rounds]
#include "MailRows.h"
#include "SetupRoot.h"
#include "cMailListView.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "uRegUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int kInbox = 2;

long PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

long CurrentRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

void FillStore(const QString& storeDir, int count) {
    QSqlDatabase db = MailStore::connection(storeDir);
    MailStore::Transaction tx(db);
    QSqlQuery q = MailStore::prepare(
        db, "insert into Mail (UID, ID_Folder, \"From\", Subject, Sender, ReceiveDate, CreateDate, Attachements, "
            "Priority, ReadDate, Color, HasHTML, ReturnReceipt, Mail) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QRandomGenerator rng(42);
    const QByteArray blob(4096, 'x');  // a message source the list must never read
    const double start = DateTimeToDays(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    for (int i = 0; i < count; ++i) {
        const double date = start + rng.bounded(1500.0);
        q.addBindValue(QStringLiteral("{%1}").arg(i));
        q.addBindValue(kInbox);
        q.addBindValue(QStringLiteral("Sender %1 <s%1@example.org>").arg(rng.bounded(5000)));
        q.addBindValue(QStringLiteral("Subject number %1 about %2").arg(rng.bounded(100000)).arg(i % 97));
        q.addBindValue(QStringLiteral("s@example.org"));
        q.addBindValue(date);
        q.addBindValue(date);
        q.addBindValue(rng.bounded(3));
        q.addBindValue(1 + rng.bounded(5));
        q.addBindValue(i % 3 ? QVariant(date + 1) : QVariant());
        q.addBindValue(i % 10 ? QVariant() : QVariant(0x0000FF));
        q.addBindValue(i % 2);
        q.addBindValue(0);
        q.addBindValue(blob);
        MailStore::exec(q);
    }
    tx.commit();
}

// The floor: the same statement through the plain SQLite API, every column read.
double PlainSqliteMs(const QString& storeDir) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(MailStore::databaseFile(storeDir).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = FolderSql().toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, kInbox);
    long long sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                sum += sqlite3_column_bytes(stmt, c);
            else
                sum += sqlite3_column_int64(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (sum == 42)
        std::fprintf(stderr, "(checksum)\n");  // keeps the reads from being optimised away
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double TimeMs(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir tmp;
    qputenv("NUVIX_REGISTRY", tmp.filePath("config/nuvix/registry.json").toUtf8());
    qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", tmp.filePath("data").toUtf8());
    QApplication app(argc, argv);

    const SetupResult setup = SetupRoot(tmp.filePath("data/nuvix"), QCoreApplication::applicationDirPath());
    std::printf("building a folder of %d messages...\n", count);
    FillStore(setup.storeDir, count);
    MailStore::closeConnection();
    const long rssBefore = CurrentRssMb();

    // Warm the file cache and the store connection (as a folder shown before would), then measure
    // in rounds, each with its own floor, and compare medians: the machine is shared.
    PlainSqliteMs(setup.storeDir);
    const auto readRows = [] {
        std::vector<TMailNodeData> rows;
        ReadMailRows(FolderSql(), {kInbox}, rows);
    };
    readRows();
    SaveSortSettings(kInbox, 4, 1);  // the folder is sorted by date, newest first

    std::vector<double> floorMs, readMs, openMs, byFromMs, bySubjectMs, refreshMs;
    int listed = 0;
    for (int round = 0; round < rounds; ++round) {
        floorMs.push_back(PlainSqliteMs(setup.storeDir));
        readMs.push_back(TimeMs(readRows));
        TMailListView view;  // a view that has not shown the folder yet
        view.resize(1000, 700);
        view.SetFolderType(1);
        view.show();
        QCoreApplication::processEvents();
        openMs.push_back(TimeMs([&] {
            view.OpenFolder(kInbox);
            view.viewport()->repaint();
        }));
        byFromMs.push_back(TimeMs([&] {
            view.HeaderClick(2);
            view.viewport()->repaint();
        }));
        bySubjectMs.push_back(TimeMs([&] {
            view.HeaderClick(3);
            view.viewport()->repaint();
        }));
        view.selectionModel()->select(view.model()->index(10, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        SaveSortSettings(kInbox, 4, 1);
        refreshMs.push_back(TimeMs([&] {
            view.RefreshFolder();
            view.viewport()->repaint();
        }));
        listed = view.model()->rowCount();
    }

    const double floor = Median(floorMs);
    auto line = [&](const char* what, const std::vector<double>& ms) {
        std::printf("%-44s %8.1f ms  (%.2f x floor)\n", what, Median(ms), Median(ms) / floor);
    };
    std::printf("rows listed: %d; %d rounds, medians\n", listed, rounds);
    std::printf("%-44s %8.1f ms\n", "floor (plain sqlite3 read)", floor);
    line("  reading the rows through the store", readMs);
    line("open (load, sort by date, paint)", openMs);
    line("re-sort by From", byFromMs);
    line("re-sort by Subject", bySubjectMs);
    line("reload (keep selection, stored sort, paint)", refreshMs);
    std::printf("memory: %ld MB before opening, %ld MB at the end, peak %ld MB (the blobs alone: %d MB)\n", rssBefore,
                CurrentRssMb(), PeakRssMb(), int(qint64(count) * 4096 / (1024 * 1024)));
    return 0;
}
