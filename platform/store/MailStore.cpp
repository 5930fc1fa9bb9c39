#include "MailStore.h"

#include "core/CaseMap.h"
#include "core/NuvixError.h"
#include "PackedText.h"
#include "TextSignature.h"
#include "store/GatheredLogWrites.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <memory>
#include <sqlite3.h>

#include <cstring>

namespace {

// How long a statement waits for a lock another connection holds.
constexpr int BusyTimeoutMs = 10000;

qint64 monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// upper(x): NULL stays NULL; anything else is read as UTF-8 text and mapped one code point at a
// time, exactly like the string toolkit, so rules and searches ignore case beyond ASCII too.
void sqlUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    // One buffer a thread, kept unless it grew large: a rule upper-cases every contact's address.
    thread_local QByteArray out;
    out.resize(0);
    if (text)
        CaseMap::upperUtf8(text, bytes, out);
    sqlite3_result_text64(ctx, out.constData(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (out.capacity() > (1 << 20))
        out = QByteArray();
}

// text_holds(text, piece): whether the text holds the piece, byte for byte; NULL when the text is
// NULL. Like the engine's LIKE, both end at a NUL. For upper-cased text and an upper-cased piece
// without wildcards this is exactly text LIKE '%piece%', found with memmem instead of trying the
// pattern at every letter it starts with.
void sqlTextHolds(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const size_t textBytes = text ? strnlen(text, size_t(sqlite3_value_bytes(argv[0]))) : 0;
    const char* piece = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const size_t pieceBytes = piece ? strnlen(piece, size_t(sqlite3_value_bytes(argv[1]))) : 0;
    sqlite3_result_int(ctx, memmem(text ? text : "", textBytes, piece ? piece : "", pieceBytes) != nullptr ? 1 : 0);
}

// id_listed(id, first, bits): whether bit id - first of the bits is set (bit 0 is the lowest bit of
// the first byte): a long list of IDs a statement tests every row against, without the engine
// building an index of it first.
void sqlIdListed(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 at = sqlite3_value_int64(argv[0]) - sqlite3_value_int64(argv[1]);
    const auto* bits = static_cast<const unsigned char*>(sqlite3_value_blob(argv[2]));
    const sqlite3_int64 bytes = sqlite3_value_bytes(argv[2]);
    sqlite3_result_int(ctx, bits && at >= 0 && at / 8 < bytes && (bits[at / 8] >> (at % 8) & 1) ? 1 : 0);
}

// Our upper(), text_holds(), id_listed(), the packed copies and the text signatures, which the
// store's triggers and the search call.
bool registerFunctions(sqlite3* h) {
    return sqlite3_create_function_v2(h, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlUpper, nullptr,
                                      nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "text_holds", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlTextHolds,
                                      nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "id_listed", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlIdListed,
                                      nullptr, nullptr, nullptr) == SQLITE_OK &&
           PackedText::registerFunctions(h) && TextSignature::registerFunctions(h);
}

void setUp(QSqlDatabase& db) {
    sqlite3* h = MailStore::nativeHandle(db);
    if (!h)
        throw StoreError(QStringLiteral("The store driver gives no SQLite handle"));
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (!registerFunctions(h))
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(h)));
    QSqlQuery q(db);
    // synchronous reads the schema, so another program's lock can hold it up (a busy store).
    for (const char* pragma : {"PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"})
        if (!q.exec(QLatin1String(pragma)))
            MailStore::raise(q.lastError());
    sqlite3_wal_autocheckpoint(h, MailStore::LogCheckpointPages);
}

// Removes a worker thread's connection when the thread ends.
struct ThreadConnection {
    QString name;
    QString dir;
    ~ThreadConnection() {
        if (!name.isEmpty() && QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
            { QSqlDatabase::database(name, false).close(); }
            QSqlDatabase::removeDatabase(name);
        }
    }
};
thread_local ThreadConnection t_connection;
// The calling thread's present BusyWait, if any.
thread_local MailStore::BusyWait* t_busyWait = nullptr;

}  // namespace

namespace MailStore {

QString databaseFile(const QString& storeDir) { return QDir(storeDir).filePath(QStringLiteral("mailstore.db")); }

sqlite3* nativeHandle(const QSqlDatabase& db) {
    const QVariant v = db.isValid() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

bool inTransaction(const QSqlDatabase& db) {
    sqlite3* h = nativeHandle(db);
    return h && sqlite3_get_autocommit(h) == 0;
}

QString connectionName() {
    return QStringLiteral("MailDB@%1").arg(quintptr(QThread::currentThreadId()), 0, 16);
}

QString connectionDir() { return t_connection.name.isEmpty() ? QString() : t_connection.dir; }

QSqlDatabase connection(const QString& storeDir) {
    const QString name = connectionName();
    const QString file = databaseFile(storeDir);
    // The file opened through the store's own layer, which gathers the log's writes.
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(file, "/")) +
                        QStringLiteral("?vfs=") + QString::fromLatin1(GatheredLogWrites());
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.databaseName() == uri && db.isOpen())
            return db;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (!QFile::exists(file))
        throw StoreError(QStringLiteral("The mail store \"%1\" does not exist").arg(file));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(BusyTimeoutMs));
    if (!db.open()) {
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(QStringLiteral("Cannot open the mail store \"%1\": %2").arg(file, why));
    }
    try {
        MailStore::BusyWait::applyTo(db);
        setUp(db);
    } catch (const StoreError&) {
        // Never left open half set up: the next call would take it as it stands.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    t_connection.name = name;
    t_connection.dir = storeDir;
    return db;
}

void closeConnection() {
    const QString name = connectionName();
    if (!QSqlDatabase::contains(name))
        return;
    { QSqlDatabase::database(name, false).close(); }
    QSqlDatabase::removeDatabase(name);
    t_connection.name.clear();
}

void raise(const QSqlError& error) {
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;  // the primary of an extended code
    if (known && (code == SQLITE_BUSY || code == SQLITE_LOCKED))
        throw StoreBusyError(error.text());
    throw StoreError(error.text());
}

BusyWait::BusyWait(const QSqlDatabase& db, int waitMs, const std::atomic_bool* cancelled)
    : m_waitMs(waitMs), m_cancelled(cancelled), m_before(t_busyWait) {
    t_busyWait = this;
    install(db);
}

BusyWait::BusyWait(int waitMs, const std::atomic_bool* cancelled)
    : m_waitMs(waitMs), m_cancelled(cancelled), m_before(t_busyWait) {
    t_busyWait = this;
    if (QSqlDatabase::contains(connectionName()))
        install(QSqlDatabase::database(connectionName(), false));
}

void BusyWait::install(const QSqlDatabase& db) {
    m_db = db;
    m_handle = nativeHandle(db);
    if (m_handle)
        sqlite3_busy_handler(m_handle, &BusyWait::retry, this);
}

void BusyWait::applyTo(const QSqlDatabase& db) {
    if (t_busyWait)
        t_busyWait->install(db);
}

BusyWait::~BusyWait() {
    t_busyWait = m_before;
    // A connection opened anew meanwhile has the usual wait already; the one before this on the
    // same connection is its wait again.
    if (!m_handle || !m_db.isOpen() || nativeHandle(m_db) != m_handle)
        return;
    if (m_before && m_before->m_handle == m_handle)
        sqlite3_busy_handler(m_handle, &BusyWait::retry, m_before);
    else
        sqlite3_busy_timeout(m_handle, BusyTimeoutMs);
}

int BusyWait::retry(void* self, int count) {
    auto* wait = static_cast<BusyWait*>(self);
    const qint64 now = monotonicMs();
    if (count == 0)
        wait->m_since = now;
    const qint64 left = wait->m_waitMs - (now - wait->m_since);
    if (left <= 0 || (wait->m_cancelled && *wait->m_cancelled))
        return 0;
    // Short sleeps at first (most locks are short), then a tenth of a second at a time.
    sqlite3_sleep(int(std::min<qint64>({left, 100, qint64(1) << std::min(count, 6)})));
    return 1;
}

QSqlQuery prepare(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (q.lastError().text().isEmpty())
            throw StoreError(QStringLiteral("Cannot prepare: %1").arg(sql));
        raise(q.lastError());
    }
    return q;
}

void exec(QSqlQuery& query) {
    if (!query.exec())
        raise(query.lastError());
}

QString nonNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

QByteArray nonNull(const QByteArray& bytes) { return bytes.isNull() ? QByteArray("") : bytes; }

QString idList(const std::vector<qint64>& ids) {
    QString json = QStringLiteral("[");
    json.reserve(qsizetype(ids.size()) * 8 + 2);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            json += u',';
        json += QString::number(ids[i]);
    }
    return json + u']';
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = prepare(db, sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    exec(q);
    return q;
}

Transaction::Transaction(const QSqlDatabase& db) : m_db(db) {
    m_nested = inTransaction(m_db);
    QSqlQuery q(m_db);
    if (!q.exec(m_nested ? QStringLiteral("SAVEPOINT nested") : QStringLiteral("BEGIN IMMEDIATE")))
        raise(q.lastError());
    m_open = true;
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    QSqlQuery q(m_db);
    if (m_nested) {
        q.exec(QStringLiteral("ROLLBACK TO nested"));
        q.exec(QStringLiteral("RELEASE nested"));
    } else {
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit() {
    QSqlQuery q(m_db);
    if (!q.exec(m_nested ? QStringLiteral("RELEASE nested") : QStringLiteral("COMMIT")))
        raise(q.lastError());
    m_open = false;
}

ReadSnapshot::ReadSnapshot(const QSqlDatabase& db) : m_db(db) {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("BEGIN")))
        raise(q.lastError());
}

ReadSnapshot::~ReadSnapshot() { QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK")); }

namespace {
thread_local int t_mappedReaders = 0;
thread_local int t_cacheSizeBefore = 0;
}

MappedReading::MappedReading(const QSqlDatabase& db) : m_handle(nativeHandle(db)) {
    if (!m_handle || t_mappedReaders++ > 0)
        return;
    sqlite3_exec(m_handle, "PRAGMA mmap_size=4294967296", nullptr, nullptr, nullptr);  // the engine caps it
    t_cacheSizeBefore = pragmaValue(m_handle, "PRAGMA cache_size");
    setPragmaValue(m_handle, "PRAGMA cache_size", -MappedReadingCacheKb);
}

MappedReading::~MappedReading() {
    // A connection closed meanwhile took its map and its cache with it.
    if (!m_handle || --t_mappedReaders > 0 || nativeHandle(QSqlDatabase::database(connectionName(), false)) != m_handle)
        return;
    sqlite3_exec(m_handle, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    setPragmaValue(m_handle, "PRAGMA cache_size", t_cacheSizeBefore);
}

int schemaVersion(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        throw StoreError(q.lastError().text());
    return q.value(0).toInt();
}

int pragmaValue(sqlite3* h, const char* pragma) {
    int value = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

void setPragmaValue(sqlite3* h, const char* pragma, int value) {
    const QByteArray sql = QByteArray(pragma) + '=' + QByteArray::number(value);
    sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
}

namespace {
int userVersion(sqlite3* h) { return pragmaValue(h, "PRAGMA user_version"); }

struct CloseHandle {
    void operator()(sqlite3* h) const { sqlite3_close(h); }
};
using Handle = std::unique_ptr<sqlite3, CloseHandle>;
}  // namespace

bool createOrUpgrade(const QString& storeDir, const QStringList& scripts) {
    if (!QDir().mkpath(storeDir))
        throw StoreError(QStringLiteral("Cannot create the store directory \"%1\"").arg(storeDir));
    const QString file = databaseFile(storeDir);
    const bool existed = QFile::exists(file);

    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Handle h(opened);
    if (rc != SQLITE_OK) {
        const QString why = h ? QString::fromUtf8(sqlite3_errmsg(h.get())) : QStringLiteral("out of memory");
        throw StoreError(QStringLiteral("Cannot create the mail store \"%1\": %2").arg(file, why));
    }
    // Rolls back, closes and removes a store made by this call, then raises.
    auto fail = [&](const QString& step, QString why = {}) {
        if (why.isEmpty())
            why = QString::fromUtf8(sqlite3_errmsg(h.get()));
        sqlite3_exec(h.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        h.reset();
        if (!existed)
            QFile::remove(file);
        throw StoreError(QStringLiteral("%1 \"%2\": %3").arg(step, file, why));
    };
    sqlite3_busy_timeout(h.get(), BusyTimeoutMs);
    if (sqlite3_exec(h.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK || !registerFunctions(h.get()))
        fail(QStringLiteral("Cannot set up the mail store"));

    const int version = userVersion(h.get());
    const int target = int(scripts.size());
    if (version > target)
        throw StoreError(QStringLiteral("The mail store \"%1\" was made by a newer version (%2)").arg(file).arg(version));
    // Each script runs in its own transaction and sets user_version itself, so a store stopped
    // half-way resumes there.
    const bool created = version == 0;
    const QString failed = created ? QStringLiteral("Cannot create the mail store") : QStringLiteral("Cannot upgrade the mail store");
    for (int step = version + 1; step <= target; ++step) {
        QFile script(scripts[step - 1]);
        if (!script.open(QIODevice::ReadOnly))
            fail(failed, QStringLiteral("the script \"%1\" cannot be read").arg(script.fileName()));
        const QByteArray sql = script.readAll();
        if (sqlite3_exec(h.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(failed);
        if (userVersion(h.get()) >= step) {  // another setup run took this step meanwhile
            sqlite3_exec(h.get(), "COMMIT", nullptr, nullptr, nullptr);
            continue;
        }
        if (sqlite3_exec(h.get(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(failed);
        // A script that forgot its version would run again on every start.
        if (userVersion(h.get()) != step)
            fail(failed, QStringLiteral("the script \"%1\" does not set version %2").arg(script.fileName()).arg(step));
        if (sqlite3_exec(h.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(failed);
    }
    return created;
}

}  // namespace MailStore
