#pragma once
// Registry-shaped access to the settings file. `TRegistry` opens keys with or without creating
// them; `TRegIniFile` is the ini-style access that creates its key (and section) on open.
#include "RegistryTree.h"

#include <QString>
#include <QStringList>
#include <optional>

class TRegistry {
public:
    explicit TRegistry(RegRoot root = RegRoot::CurrentUser);

    RegRoot RootKey() const { return m_root; }
    void SetRootKey(RegRoot root);

    // A path starting with a backslash is taken from the root, any other from the open key (or
    // the root when none is open). With canCreate the missing keys are made.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool HasCurrentKey() const { return m_current.has_value(); }
    QString CurrentPath() const;

    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& name) const;
    // Missing value: empty text. A value of another type raises RegistryError.
    QString ReadString(const QString& name) const;
    // Missing value or a value of another type raises RegistryError.
    qint32 ReadInteger(const QString& name) const;
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, qint32 value);
    bool DeleteValue(const QString& name);
    bool DeleteKey(const QString& key);
    // Names in the order they were created.
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

private:
    QStringList resolve(const QString& key) const;
    std::optional<RegValue> readValue(const QString& name) const;
    void requireKey() const;

    RegRoot m_root;
    std::optional<QStringList> m_current;
};

class TRegIniFile {
public:
    // Opens (creating when missing) the key that plays the ini file.
    explicit TRegIniFile(const QString& key, RegRoot root = RegRoot::CurrentUser);

    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    qint32 ReadInteger(const QString& section, const QString& ident, qint32 def) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, qint32 value);

private:
    QStringList sectionPath(const QString& section) const;
    std::optional<RegValue> readValue(const QString& section, const QString& ident) const;
    RegRoot m_root;
    QStringList m_key;
};

// Reads an integer, sets it to `to` and returns true when it held `from`, all under the file's
// lock, so two programs starting together never both take a one-shot flag.
bool RegistryExchangeInteger(RegRoot root, const QString& key, const QString& name, qint32 from, qint32 to);
