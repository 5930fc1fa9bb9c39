/*
 * The constructor points the environment variables into the temporary directory, then calls
 * MailStore::closeConnection so the next connection is opened under the new variables. It sets up
 * the root only when asked. All query helpers go through db(), the calling thread's connection to
 * the store that SetupRoot made.
 */
#include "TempRoot.h"

#include "store/MailStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <stdexcept>

TempRoot::TempRoot(bool withRoot) {
    // This check comes before any variable is set, so a failure leaves the environment as it was.
    if (!m_tmp.isValid())
        throw std::runtime_error("cannot make a temporary directory");
    m_env.set("NUVIX_REGISTRY", m_tmp.filePath(QStringLiteral("config/nuvix/registry.json")));
    m_env.set("XDG_CONFIG_HOME", m_tmp.filePath(QStringLiteral("config")));
    m_env.set("XDG_DATA_HOME", m_tmp.filePath(QStringLiteral("data")));
    m_env.set("XDG_RUNTIME_DIR", m_tmp.filePath(QStringLiteral("run")));
    // Only config and run are made here; data is not created in this constructor.
    QDir().mkpath(m_tmp.filePath(QStringLiteral("config")));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("run")));
    // The run directory gets owner-only rights (0700), as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(m_tmp.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MailStore::closeConnection();
    if (withRoot)
        m_setup = SetupRoot(m_tmp.filePath(QStringLiteral("data/nuvix")), binDir());
}

// The body runs before the members are destroyed, so the connection is closed before the temporary
// directory is removed and the environment is restored.
TempRoot::~TempRoot() { MailStore::closeConnection(); }

QString TempRoot::registryFile() const { return m_tmp.filePath(QStringLiteral("config/nuvix/registry.json")); }

QString TempRoot::binDir() const {
    // An unset or empty NUVIX_BIN_DIR falls back to the test program's own directory.
    const QString fromEnv = qEnvironmentVariable("NUVIX_BIN_DIR");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv;
}

QSqlDatabase TempRoot::db() const { return MailStore::connection(m_setup.storeDir); }

qint64 TempRoot::exec(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = MailStore::run(db(), sql, values);
    // A statement that inserts nothing gives an invalid lastInsertId, which toLongLong turns into
    // 0.
    return q.lastInsertId().toLongLong();
}

QVariant TempRoot::scalar(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = MailStore::run(db(), sql, values);
    // Only the first row is read; any further rows are ignored.
    return q.next() ? q.value(0) : QVariant();
}
