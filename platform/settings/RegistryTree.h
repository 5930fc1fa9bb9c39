#pragma once
// The in-memory shape of the settings file: three roots of keys, each key holding subkeys and
// typed values in the order they were created. Names compare ignoring case and keep their spelling.
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

enum class RegRoot { CurrentUser, LocalMachine, ClassesRoot };

struct RegValue {
    // A text value may be this long at most: settings hold paths, names and short lists.
    static constexpr qsizetype MaxTextChars = 1 << 20;

    enum class Type { String, Integer };
    QString name;
    Type type = Type::String;
    QString text;
    qint32 number = 0;
};

// Subkeys and values are kept in creation order and found by name through an index beside
// them, so a key with tens of thousands of entries is read and written in linear time. Change
// them only through the members below, which keep the index.
struct RegKey {
    QString name;
    std::vector<RegKey> keys;
    std::vector<RegValue> values;
    QHash<QString, qsizetype> keyIndex;    // upper-cased name -> position in keys
    QHash<QString, qsizetype> valueIndex;  // upper-cased name -> position in values

    RegKey* findKey(const QString& name);
    const RegKey* findKey(const QString& name) const;
    RegKey& addKey(const QString& name);  // the existing one when present
    bool removeKey(const QString& name);
    RegValue* findValue(const QString& name);
    const RegValue* findValue(const QString& name) const;
    RegValue& setValue(const QString& name);  // existing or appended at the end
    bool removeValue(const QString& name);
};

struct RegTree {
    RegKey roots[3];

    RegTree();
    RegKey& root(RegRoot r) { return roots[int(r)]; }
    const RegKey& root(RegRoot r) const { return roots[int(r)]; }
    // Walks a key path (segments already split); nullptr when a segment is missing.
    const RegKey* find(RegRoot r, const QStringList& path) const;
    RegKey* find(RegRoot r, const QStringList& path);
    RegKey& create(RegRoot r, const QStringList& path);
    bool remove(RegRoot r, const QStringList& path);

    QByteArray toJson() const;
    // Raises RegistryError when the text is not a settings file (or holds a longer text value
    // than RegValue::MaxTextChars).
    static RegTree fromJson(const QByteArray& json);
};

// `\Software\X`, `Software\X` and `Software\X\` name the same key: split at backslashes,
// dropping empty segments.
QStringList splitKeyPath(const QString& path);
QString rootName(RegRoot r);
