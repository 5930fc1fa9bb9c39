// Opening a big folder in the mail list: builds a store with N messages (default 100,000) in a
// temporary root, then times, offscreen and in the real view,
//   - open: load the folder, sort it by date (its stored sort) and paint it;
//   - re-sort by "From" and by "Subject" (header clicks);
//   - reload the folder that is shown (keeping the selection);
// beside the floor: a plain sqlite3 read of the same columns. Peak memory shows that the message
// blobs are never loaded for the list; the memory the list's rows hold is printed a row.
// Each measure is taken in several rounds, each with its own floor; the medians are compared, with
// the page faults of each operation (every round opens the folder in a view of its own, as a new
// folder view does; the reload reuses the view's memory).
// Usage: bench_maillist [messages] [rounds]
#include "MailRows.h"
#include "SetupRoot.h"
#include "cMailListView.h"
#include "store/DayNumbers.h"
#include "store/MailListRows.h"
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

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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
    const QByteArray sql = MailListRows::FolderSql().toUtf8();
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

// A timed step, with the page faults it took.
struct Measures {
    std::vector<double> ms;
    std::vector<double> faults;
    void Time(const std::function<void()>& step) {
        const long before = MinorFaults();
        QElapsedTimer timer;
        timer.start();
        step();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        faults.push_back(double(MinorFaults() - before));
    }
};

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
    TMailRowTable table;  // kept from one read to the next, as the list keeps its rows' memory
    const auto readRows = [&] {
        table.Clear();
        ReadMailRows(MailListRows::FolderSql(), {kInbox}, table);
    };
    readRows();
    SaveSortSettings(kInbox, 4, 1);  // the folder is sorted by date, newest first

    Measures floor, read, open, byFrom, bySubject, refresh;
    int listed = 0;
    size_t rowBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        floor.Time([&] { PlainSqliteMs(setup.storeDir); });
        read.Time(readRows);
        TMailListView view;  // a view that has not shown the folder yet
        view.resize(1000, 700);
        view.SetFolderType(1);
        view.show();
        QCoreApplication::processEvents();
        open.Time([&] {
            view.OpenFolder(kInbox);
            view.viewport()->repaint();
        });
        byFrom.Time([&] {
            view.HeaderClick(2);
            view.viewport()->repaint();
        });
        bySubject.Time([&] {
            view.HeaderClick(3);
            view.viewport()->repaint();
        });
        view.selectionModel()->select(view.model()->index(10, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        SaveSortSettings(kInbox, 4, 1);
        refresh.Time([&] {
            view.RefreshFolder();
            view.viewport()->repaint();
        });
        listed = view.model()->rowCount();
        rowBytes = view.Model()->RowBytes();
    }

    const double floorMs = Median(floor.ms);
    auto line = [&](const char* what, const Measures& m) {
        std::printf("%-44s %8.1f ms  (%.2f x floor)  %8.0f page faults\n", what, Median(m.ms), Median(m.ms) / floorMs,
                    Median(m.faults));
    };
    std::printf("rows listed: %d; %d rounds, medians\n", listed, rounds);
    std::printf("%-44s %8.1f ms             %8.0f page faults\n", "floor (plain sqlite3 read)", floorMs,
                Median(floor.faults));
    line("  reading the rows through the store", read);
    line("open (load, sort by date, paint)", open);
    line("re-sort by From", byFrom);
    line("re-sort by Subject", bySubject);
    line("reload (keep selection, stored sort, paint)", refresh);
    std::printf("memory: %ld MB before opening, %ld MB at the end, peak %ld MB (the blobs alone: %d MB); the list's "
                "rows hold %.1f MB, %.0f bytes a row\n",
                rssBefore, CurrentRssMb(), PeakRssMb(), int(qint64(count) * 4096 / (1024 * 1024)), rowBytes / 1048576.0,
                listed ? double(rowBytes) / listed : 0.0);
    return 0;
}
