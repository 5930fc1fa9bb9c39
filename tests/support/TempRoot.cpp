#include "TempRoot.h"

#include "store/MailStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <stdexcept>

TempRoot::TempRoot(bool withRoot) {
    if (!m_tmp.isValid())
        throw std::runtime_error("cannot make a temporary directory");
    setEnv("NUVIX_REGISTRY", m_tmp.filePath(QStringLiteral("config/nuvix/registry.json")));
    setEnv("XDG_CONFIG_HOME", m_tmp.filePath(QStringLiteral("config")));
    setEnv("XDG_DATA_HOME", m_tmp.filePath(QStringLiteral("data")));
    setEnv("XDG_RUNTIME_DIR", m_tmp.filePath(QStringLiteral("run")));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("config")));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("run")));
    QFile::setPermissions(m_tmp.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MailStore::closeConnection();
    if (withRoot)
        m_setup = SetupRoot(m_tmp.filePath(QStringLiteral("data/nuvix")), binDir());
}

TempRoot::~TempRoot() {
    MailStore::closeConnection();
    for (auto& [name, saved] : m_savedEnv) {
        if (saved.first)
            qputenv(name.constData(), saved.second);
        else
            qunsetenv(name.constData());
    }
}

void TempRoot::setEnv(const char* name, const QString& value) {
    if (!m_savedEnv.count(name))
        m_savedEnv[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    qputenv(name, value.toUtf8());
}

QString TempRoot::registryFile() const { return m_tmp.filePath(QStringLiteral("config/nuvix/registry.json")); }

QString TempRoot::binDir() const {
    const QString fromEnv = qEnvironmentVariable("NUVIX_BIN_DIR");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv;
}

QSqlDatabase TempRoot::db() const { return MailStore::connection(m_setup.storeDir); }

qint64 TempRoot::exec(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = MailStore::run(db(), sql, values);
    return q.lastInsertId().toLongLong();
}

QVariant TempRoot::scalar(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = MailStore::run(db(), sql, values);
    return q.next() ? q.value(0) : QVariant();
}
