#include "RegistryFile.h"

#include "files/XdgDirs.h"

#include "core/NuvixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <mutex>
#include <sys/stat.h>

namespace {

struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const Identity& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

Identity identityOf(const QString& file) {
    struct stat st {};
    Identity id;
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtime = st.st_mtim;
    }
    return id;
}

struct Cache {
    std::mutex lock;
    QString file;
    Identity identity;
    std::shared_ptr<const RegTree> tree;
    bool damaged = false;  // the tree stands for a damaged file (read as empty)
    size_t contentHash = 0;  // of the bytes the tree was read from or written as
};

size_t hashOf(const QByteArray& bytes) { return qHashBits(bytes.constData(), size_t(bytes.size()), 0x6e757678); }

Cache& cache() {
    static Cache c;
    return c;
}

// Settings take a few kilobytes; a file far larger is no settings file of ours, and reading it
// (every change reads and writes the whole file) would hold every program up.
constexpr qint64 MaxFileBytes = qint64(16) << 20;

// Reads and parses the file. A damaged or oversized file is kept aside (never overwritten) and
// read as empty, so programs still start and the user's old settings can be recovered by hand.
RegTree readFile(const QString& file, bool forWrite, bool* damagedFile = nullptr, size_t* contentHash = nullptr) {
    QFile f(file);
    if (!f.exists())
        return RegTree();
    if (!f.open(QIODevice::ReadOnly))
        throw RegistryError(QStringLiteral("Cannot read the settings file \"%1\": %2").arg(file, f.errorString()));
    try {
        if (f.size() > MaxFileBytes)
            throw RegistryError(QStringLiteral("The settings file is %1 MB, larger than the %2 MB settings may take")
                                    .arg(f.size() >> 20)
                                    .arg(MaxFileBytes >> 20));
        const QByteArray data = f.readAll();
        if (contentHash)
            *contentHash = hashOf(data);
        return RegTree::fromJson(data);
    } catch (const RegistryError& e) {
        QTextStream(stderr) << e.text() << " (" << file << ")" << Qt::endl;
        if (damagedFile)
            *damagedFile = true;
        if (forWrite) {
            const QString aside = file + QStringLiteral(".damaged");
            QFile::remove(aside);
            if (!QFile::copy(file, aside))
                throw;
        }
        return RegTree();
    }
}

// Under the file's lock: its content, to be changed. When the file still holds what this process
// last read or wrote, that tree is copied (its names and texts are shared, not duplicated) instead
// of parsing the file again, so a change costs what it changes and one write. The bytes are
// compared by their hash, not only by the file's identity: a file replaced within the clock's tick
// may get the inode of the one it replaced.
RegTree readForWrite(const QString& file) {
    Cache& c = cache();
    std::unique_lock guard(c.lock);
    if (!c.tree || c.damaged || c.file != file || !(c.identity == identityOf(file)))
        return guard.unlock(), readFile(file, true);
    const std::shared_ptr<const RegTree> cached = c.tree;
    const size_t cachedHash = c.contentHash;
    guard.unlock();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || hashOf(f.readAll()) != cachedHash)
        return readFile(file, true);
    guard.lock();
    // Nobody else holds the cached tree: it is taken over, not copied; the write puts the changed
    // tree back (until then readers read the file).
    if (c.tree == cached && c.tree.use_count() == 2) {
        c.tree.reset();
        return std::move(const_cast<RegTree&>(*cached));
    }
    return *cached;
}

// Takes the file's lock (made beside it), waiting a while for another writer.
void takeLock(const QString& file, QLockFile& lock) {
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        throw RegistryError(QStringLiteral("Cannot create the settings directory \"%1\"").arg(info.absolutePath()));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(20000))
        throw RegistryError(QStringLiteral("The settings file \"%1\" stays locked by another program").arg(file));
}

// Replaces the file atomically (under its lock) and keeps what was written as the snapshot.
void writeFile(const QString& file, RegTree tree) {
    const QByteArray bytes = tree.toJson();
    if (bytes.size() > MaxFileBytes)  // it would be refused when read back
        throw RegistryError(QStringLiteral("The settings file \"%1\" is not written: it would be larger than %2 MB")
                                .arg(file)
                                .arg(MaxFileBytes >> 20));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) < 0 || !out.commit())
        throw RegistryError(QStringLiteral("Cannot write the settings file \"%1\": %2").arg(file, out.errorString()));
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    c.file = file;
    c.identity = identityOf(file);
    c.tree = std::make_shared<const RegTree>(std::move(tree));
    c.damaged = false;
    c.contentHash = hashOf(bytes);
}

}  // namespace

namespace RegistryFile {

QString path() {
    const QString explicitPath = qEnvironmentVariable("NUVIX_REGISTRY");
    if (!explicitPath.isEmpty())
        return explicitPath;
    return XdgDirs::configHome() + QStringLiteral("/nuvix/registry.json");
}

struct Batch::State {
    QString file;
    QLockFile lock;
    RegTree tree;
    bool changed = false;
    explicit State(const QString& f) : file(f), lock(f + QStringLiteral(".lock")) {}
};

namespace {
thread_local Batch::State* currentBatch = nullptr;
}  // namespace

std::shared_ptr<const RegTree> snapshot() {
    const QString file = path();
    if (currentBatch && currentBatch->file == file)
        return std::make_shared<const RegTree>(currentBatch->tree);
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    const Identity now = identityOf(file);
    if (c.tree && c.file == file && c.identity == now)
        return c.tree;
    bool damaged = false;
    size_t contentHash = 0;
    auto tree = std::make_shared<const RegTree>(readFile(file, false, &damaged, &contentHash));
    c.file = file;
    c.identity = now;
    c.tree = tree;
    c.damaged = damaged;
    c.contentHash = contentHash;
    return tree;
}

void modify(const std::function<bool(RegTree&)>& change) {
    const QString file = path();
    if (currentBatch && currentBatch->file == file) {
        if (change(currentBatch->tree))
            currentBatch->changed = true;
        return;
    }
    QLockFile lock(file + QStringLiteral(".lock"));
    takeLock(file, lock);
    RegTree tree = readForWrite(file);
    if (change(tree))
        writeFile(file, std::move(tree));
}

Batch::Batch() {
    if (currentBatch)
        throw RegistryError(QStringLiteral("A batch of settings changes is already open on this thread"));
    const QString file = path();
    m_state = std::make_unique<State>(file);
    takeLock(file, m_state->lock);
    m_state->tree = readForWrite(file);
    currentBatch = m_state.get();
}

Batch::~Batch() {
    if (currentBatch == m_state.get())
        currentBatch = nullptr;
}

void Batch::commit() {
    if (currentBatch != m_state.get())
        return;
    currentBatch = nullptr;
    if (m_state->changed)
        writeFile(m_state->file, std::move(m_state->tree));
    m_state->lock.unlock();
}

}  // namespace RegistryFile
