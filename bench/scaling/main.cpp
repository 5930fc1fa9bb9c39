// Costs that must grow linearly with the input, timed at 10,000 and 40,000 items (a linear cost
// takes about four times as long at the larger size, a quadratic one sixteen):
//   recipients  a message with N addresses in To: read and stored (rules included), and read
//               back from the outbox and made ready for sending
//   settings    one settings key with N values and one with N subkeys: written to the file in one
//               change, read back value by value and subkey by subkey, enumerated
//
//   bench_scaling [N ...]        (10000 40000 when none are given)
// Build it in a Release tree.
#include "EmailBundle.h"
#include "EmailObject.h"
#include "MailComponent.h"
#include "SetupRoot.h"
#include "settings/Registry.h"
#include "settings/RegistryFile.h"
#include "store/MailRecord.h"
#include "uDataUtilities.h"
#include "store/uFilterUser.h"
#include "store/FolderRows.h"
#include "store/ReceivedMailStore.h"
#include "uSvrDM.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <sys/resource.h>
#include <stdexcept>

namespace {

QTextStream out(stdout);

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The wall seconds of the work; its CPU seconds (this process, every thread) go to `cpu`. On a
// shared machine the CPU seconds move far less than the wall seconds.
double timed(const std::function<void()>& work, double* cpu = nullptr) {
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    work();
    if (cpu)
        *cpu = cpuSeconds() - cpu0;
    return t.nsecsElapsed() / 1e9;
}

QString seconds(double wall, double cpu) { return QString::asprintf("%.3f s (cpu %.3f s)", wall, cpu); }

QByteArray messageTo(int count) {
    QByteArray m = "From: Sender <sender@example.org>\r\nSubject: many recipients\r\nTo: first@example.org";
    for (int i = 1; i < count; ++i)
        m += ",\r\n \"Recipient " + QByteArray::number(i) + "\" <r" + QByteArray::number(i) + "@example.org>";
    return m + "\r\nMIME-Version: 1.0\r\n\r\nHello.\r\n";
}

void recipients(int n) {
    const QByteArray bytes = messageTo(n);
    TServerDataModule dm;
    TMailFilterList rules;
    rules.LoadActiveRules();
    const double store = timed([&] {
        const TMailRecord record = ReadReceivedMail(bytes);
        const TStoreResult r = TReceivedMailStore().StoreReceivedBatch(
            {{&record, QStringLiteral("u1")}}, {&rules, 0, TUidlScope::User, QStringLiteral("bench")}).front();
        if (!r.stored)
            throw std::runtime_error("not stored");
    });
    const int outbox = FolderRows::FolderOfType(folOutBox, -1);
    ExecSql(QStringLiteral("insert into Mail (UID, Subject, Mail, ID_Folder) values ('{bench}', 'out', ?, ?)"), {bytes, outbox});
    int sent = 0;
    const double prepare = timed([&] {
        const TOutboxBundle bundle = dm.BuildOutboxBundle();
        sent = int(bundle.bundle->getEmail(0).forSending().recipients.size());
    });
    if (sent != n)
        throw std::runtime_error("wrong recipient count");
    ExecSql(QStringLiteral("delete from Mail"));
    out << "recipients " << n << "  store " << store << " s  prepare for sending " << prepare << " s" << Qt::endl;
}

void settings(int n) {
    const QString values = QStringLiteral("\\Software\\Morvane\\Nuvix\\BenchValues");
    const QString keys = QStringLiteral("\\Software\\Morvane\\Nuvix\\BenchKeys");
    double writeCpu = 0, readCpu = 0, changeCpu = 0;
    const double write = timed([&] {
        RegistryFile::modify([&](RegTree& tree) {
            // Both made first: making one adds to their common parent, which may move the other.
            tree.create(RegRoot::CurrentUser, splitKeyPath(values));
            tree.create(RegRoot::CurrentUser, splitKeyPath(keys));
            RegKey& v = tree.create(RegRoot::CurrentUser, splitKeyPath(values));
            RegKey& k = tree.create(RegRoot::CurrentUser, splitKeyPath(keys));
            for (int i = 0; i < n; ++i) {
                RegValue& value = v.setValue(QStringLiteral("Value%1").arg(i));
                value.text = QStringLiteral("text %1").arg(i);
                k.addKey(QStringLiteral("Key%1").arg(i)).setValue(QStringLiteral("x"));
            }
            return true;
        });
    }, &writeCpu);
    int found = 0;
    const double read = timed([&] {
        TRegistry reg;
        reg.OpenKey(values, false);
        for (int i = 0; i < n; ++i)
            found += reg.ReadString(QStringLiteral("Value%1").arg(i)).isEmpty() ? 0 : 1;
        for (int i = 0; i < n; ++i)
            found += reg.KeyExists(keys + QStringLiteral("\\Key%1").arg(i)) ? 1 : 0;
        found += int(reg.GetValueNames().size());
    }, &readCpu);
    if (found != 3 * n)
        throw std::runtime_error("settings read back wrong");
    const double change = timed([&] {
        TRegistry reg;
        reg.OpenKey(values, false);
        reg.WriteString(QStringLiteral("Value%1").arg(n / 2), QStringLiteral("changed"));
    }, &changeCpu);
    RegistryFile::modify([&](RegTree& tree) {
        tree.remove(RegRoot::CurrentUser, splitKeyPath(values));
        tree.remove(RegRoot::CurrentUser, splitKeyPath(keys));
        return true;
    });
    out << "settings   " << n << "  write " << seconds(write, writeCpu) << "  read each " << seconds(read, readCpu)
        << "  change one " << seconds(change, changeCpu) << Qt::endl;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MailComponentInit();
    QList<int> sizes;
    for (const QString& a : app.arguments().mid(1))
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {10000, 40000};
    try {
        QTemporaryDir tmp;
        qputenv("NUVIX_REGISTRY", tmp.filePath(QStringLiteral("config/registry.json")).toUtf8());
        qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());
        SetupRoot(tmp.filePath(QStringLiteral("data/nuvix")), QCoreApplication::applicationDirPath());
        for (int n : sizes) {
            recipients(n);
            settings(n);
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << "bench_scaling: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
