#pragma once
// A temporary Nuvix root for one test: settings file, config and data directories point into a
// fresh temporary directory (NUVIX_REGISTRY, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR),
// and the root with its store is made by the installer's own code. Everything is undone and
// removed when the object goes.
#include "EnvGuard.h"
#include "SetupRoot.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

class TempRoot {
public:
    // withRoot=false gives only the empty environment (no store, no settings).
    explicit TempRoot(bool withRoot = true);
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    QString dir() const { return m_tmp.path(); }  // the temporary directory itself
    QString root() const { return m_setup.root; }
    QString storeDir() const { return m_setup.storeDir; }
    QString registryFile() const;
    QString binDir() const;  // where the built programs are
    QString workDir() const { return m_setup.root + QStringLiteral("/work/"); }
    QString shlBox() const { return m_setup.root + QStringLiteral("/shlbox/"); }
    QString srvBox() const { return m_setup.root + QStringLiteral("/srvbox/"); }

    // This thread's store connection.
    QSqlDatabase db() const;
    // Runs one statement with bound values; returns the last insert ID.
    qint64 exec(const QString& sql, const QVariantList& values = {}) const;
    // The first column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;

private:
    EnvGuard m_env;  // declared first, so the environment is put back last
    QTemporaryDir m_tmp;
    SetupResult m_setup;
};
