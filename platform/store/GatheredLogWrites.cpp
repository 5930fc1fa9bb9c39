#include "store/GatheredLogWrites.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace MailStore {
namespace {

constexpr size_t GatherBytes = size_t(1) << 20;  // reaches the file once this much is gathered
constexpr size_t WriteBytes = 65536;              // the engine's own layer writes at most 128 KB at once

// The engine's file object for us, with the underlying layer's object after it.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool log;                  // a write-ahead log: its writes are gathered
    std::string gathered;      // bytes not yet written, from `start` on
    sqlite3_int64 start;
    int early;                 // the log opened once more, to start writing it to disk; -1 when not
};

sqlite3_vfs* g_underlying = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

File* of(sqlite3_file* p) { return reinterpret_cast<File*>(p); }
const sqlite3_io_methods* real(File* f) { return f->real->pMethods; }

int writeOut(File* f) {
    int rc = SQLITE_OK;
    for (size_t at = 0; at < f->gathered.size() && rc == SQLITE_OK; at += WriteBytes) {
        const size_t n = std::min(WriteBytes, f->gathered.size() - at);
        rc = real(f)->xWrite(f->real, f->gathered.data() + at, int(n), f->start + sqlite3_int64(at));
    }
    // The disk starts on these bytes now, while the engine makes the commit's next frames, instead
    // of all at once when the commit flushes the log. Only a start: the flush still waits for them.
    if (rc == SQLITE_OK && f->early >= 0 && !f->gathered.empty())
        sync_file_range(f->early, f->start, off64_t(f->gathered.size()), SYNC_FILE_RANGE_WRITE);
    f->gathered.clear();
    return rc;
}

int xClose(sqlite3_file* p) {
    File* f = of(p);
    const int rc = writeOut(f);
    const int closed = real(f)->xClose(f->real);
    f->gathered.~basic_string();
    if (f->early >= 0)
        ::close(f->early);
    return rc != SQLITE_OK ? rc : closed;
}

int xWrite(sqlite3_file* p, const void* data, int n, sqlite3_int64 offset) {
    File* f = of(p);
    if (!f->log)
        return real(f)->xWrite(f->real, data, n, offset);
    // Only a run of writes each following the last is gathered; any other write ends the run.
    if (!f->gathered.empty() && offset != f->start + sqlite3_int64(f->gathered.size()))
        if (const int rc = writeOut(f); rc != SQLITE_OK)
            return rc;
    if (f->gathered.empty())
        f->start = offset;
    f->gathered.append(static_cast<const char*>(data), size_t(n));
    return f->gathered.size() >= GatherBytes ? writeOut(f) : SQLITE_OK;
}

// The gathered bytes reach the file before any other use of it.
template <typename Call>
int afterWriteOut(sqlite3_file* p, Call call) {
    File* f = of(p);
    if (const int rc = writeOut(f); rc != SQLITE_OK)
        return rc;
    return call(f);
}

int xRead(sqlite3_file* p, void* b, int n, sqlite3_int64 o) {
    return afterWriteOut(p, [&](File* f) { return real(f)->xRead(f->real, b, n, o); });
}
int xTruncate(sqlite3_file* p, sqlite3_int64 size) {
    return afterWriteOut(p, [&](File* f) { return real(f)->xTruncate(f->real, size); });
}
int xSync(sqlite3_file* p, int flags) {
    return afterWriteOut(p, [&](File* f) { return real(f)->xSync(f->real, flags); });
}
int xFileSize(sqlite3_file* p, sqlite3_int64* size) {
    return afterWriteOut(p, [&](File* f) { return real(f)->xFileSize(f->real, size); });
}
int xLock(sqlite3_file* p, int level) {
    return afterWriteOut(p, [&](File* f) { return real(f)->xLock(f->real, level); });
}
int xUnlock(sqlite3_file* p, int level) {
    return afterWriteOut(p, [&](File* f) { return real(f)->xUnlock(f->real, level); });
}
int xFileControl(sqlite3_file* p, int op, void* arg) {
    return afterWriteOut(p, [&](File* f) { return real(f)->xFileControl(f->real, op, arg); });
}
int xCheckReservedLock(sqlite3_file* p, int* out) { return real(of(p))->xCheckReservedLock(of(p)->real, out); }
int xSectorSize(sqlite3_file* p) { return real(of(p))->xSectorSize(of(p)->real); }
int xDeviceCharacteristics(sqlite3_file* p) { return real(of(p))->xDeviceCharacteristics(of(p)->real); }

// Shared memory and mapping belong to the database file, never gathered; a layer below that has
// none answers as the engine expects of a file without them.
int xShmMap(sqlite3_file* p, int page, int size, int extend, void volatile** out) {
    File* f = of(p);
    return real(f)->iVersion >= 2 ? real(f)->xShmMap(f->real, page, size, extend, out) : SQLITE_IOERR_SHMMAP;
}
int xShmLock(sqlite3_file* p, int offset, int n, int flags) {
    File* f = of(p);
    return real(f)->iVersion >= 2 ? real(f)->xShmLock(f->real, offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}
void xShmBarrier(sqlite3_file* p) {
    File* f = of(p);
    if (real(f)->iVersion >= 2)
        real(f)->xShmBarrier(f->real);
}
int xShmUnmap(sqlite3_file* p, int deleteFlag) {
    File* f = of(p);
    return real(f)->iVersion >= 2 ? real(f)->xShmUnmap(f->real, deleteFlag) : SQLITE_OK;
}
int xFetch(sqlite3_file* p, sqlite3_int64 offset, int n, void** out) {
    File* f = of(p);
    if (real(f)->iVersion >= 3)
        return real(f)->xFetch(f->real, offset, n, out);
    *out = nullptr;
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file* p, sqlite3_int64 offset, void* page) {
    File* f = of(p);
    return real(f)->iVersion >= 3 ? real(f)->xUnfetch(f->real, offset, page) : SQLITE_OK;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* p, int flags, int* outFlags) {
    File* f = of(p);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    const int rc = g_underlying->xOpen(g_underlying, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        p->pMethods = nullptr;  // nothing to close
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    new (&f->gathered) std::string();
    f->log = (flags & SQLITE_OPEN_WAL) != 0;
    f->start = 0;
    f->early = f->log && name ? ::open(name, O_WRONLY | O_CLOEXEC) : -1;
    p->pMethods = &g_methods;
    return SQLITE_OK;
}

void registerLayer() {
    g_underlying = sqlite3_vfs_find(nullptr);
    g_methods = sqlite3_io_methods{3,       xClose,     xRead,      xWrite,      xTruncate,
                                   xSync,   xFileSize,  xLock,      xUnlock,     xCheckReservedLock,
                                   xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                   xShmBarrier, xShmUnmap, xFetch, xUnfetch};
    g_vfs = *g_underlying;  // names, randomness, time and the rest as the engine's own
    g_vfs.zName = "nuvix-gathered-log";
    g_vfs.szOsFile = int(sizeof(File)) + g_underlying->szOsFile;
    g_vfs.xOpen = xOpen;
    g_vfs.pNext = nullptr;
    sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

const char* GatheredLogWrites() {
    static std::once_flag once;
    std::call_once(once, registerLayer);
    return g_vfs.zName;
}

}  // namespace MailStore
