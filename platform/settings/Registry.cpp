/*
 * Maps registry-style calls onto the shared settings tree: reads look at a RegistryFile snapshot,
 * and changes go through RegistryFile::modify, which locks, rereads and rewrites the file. A
 * TRegistry keeps only a root and the path of its open key, never a pointer into the tree, so an
 * open key stays usable across snapshots and across changes made by other processes. With no open
 * key, reads come back empty and writes raise. TRegIniFile opens a temporary TRegistry for each
 * write, and RegistryExchangeInteger does its compare-and-set inside one modify call.
 */
#include "Registry.h"

#include "RegistryFile.h"
#include "core/NuvixError.h"

namespace {

[[noreturn]] void wrongType(const QString& name) {
    throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// A value read as a string or an integer; raises when it holds the other type.
QString textOf(const RegValue& v, const QString& name) {
    if (v.type != RegValue::Type::String)
        wrongType(name);
    return v.text;
}

qint32 numberOf(const RegValue& v, const QString& name) {
    if (v.type != RegValue::Type::Integer)
        wrongType(name);
    return v.number;
}

}  // namespace

TRegistry::TRegistry(RegRoot root) : m_root(root) {}

void TRegistry::SetRootKey(RegRoot root) {
    // The open path belongs to the old root, so it is closed rather than reused under the new one.
    m_root = root;
    m_current.reset();
}

QStringList TRegistry::resolve(const QString& key) const {
    // Empty segments are dropped, so "\Software\App" gives [Software, App]. With the open key
    // [Software, App], the key "Sub" gives [Software, App, Sub]. An empty key gives the open key's
    // path, or the root when none is open.
    QStringList path = splitKeyPath(key);
    if (!key.startsWith(QLatin1Char('\\')) && m_current)
        path = *m_current + path;
    return path;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const QStringList path = resolve(key);
    // Checked first on the snapshot, so opening an existing key takes no lock and writes nothing.
    // A failed lookup without canCreate leaves the previously open key open.
    if (RegistryFile::snapshot()->find(m_root, path)) {
        m_current = path;
        return true;
    }
    if (!canCreate)
        return false;
    RegistryFile::modify([&](RegTree& tree) {
        // Checked again under the lock because another process may have made the key since the
        // snapshot; returning false then skips rewriting the file.
        if (tree.find(m_root, path))
            return false;
        tree.create(m_root, path);
        return true;
    });
    m_current = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) { return OpenKey(key, false); }

void TRegistry::CloseKey() { m_current.reset(); }

QString TRegistry::CurrentPath() const { return m_current ? m_current->join(QLatin1Char('\\')) : QString(); }

bool TRegistry::KeyExists(const QString& key) const { return RegistryFile::snapshot()->find(m_root, resolve(key)) != nullptr; }

void TRegistry::requireKey() const {
    if (!m_current)
        throw RegistryError(QStringLiteral("No settings key is open"));
}

std::optional<RegValue> TRegistry::readValue(const QString& name) const {
    if (!m_current)
        return std::nullopt;
    const auto tree = RegistryFile::snapshot();
    const RegKey* key = tree->find(m_root, *m_current);
    const RegValue* v = key ? key->findValue(name) : nullptr;
    return v ? std::optional<RegValue>(*v) : std::nullopt;
}

bool TRegistry::ValueExists(const QString& name) const { return readValue(name).has_value(); }

QString TRegistry::ReadString(const QString& name) const {
    const std::optional<RegValue> v = readValue(name);
    return v ? textOf(*v, name) : QString();
}

qint32 TRegistry::ReadInteger(const QString& name) const {
    const std::optional<RegValue> v = readValue(name);
    if (!v)
        throw RegistryError(QStringLiteral("Failed to get data for '%1'").arg(name));
    return numberOf(*v, name);
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    requireKey();
    // Checked before locking, against the same limit keyFromJson applies when reading; a longer
    // text would make the whole file read back as damaged.
    if (value.size() > RegValue::MaxTextChars)
        throw RegistryError(QStringLiteral("The value '%1' is not written: it holds %2 characters, more than the %3 "
                                           "a setting may hold")
                                .arg(name)
                                .arg(value.size())
                                .arg(RegValue::MaxTextChars));
    const QStringList path = *m_current;
    RegistryFile::modify([&](RegTree& tree) {
        // create() remakes the key if it was deleted since it was opened. setValue returns an
        // existing value of either type, so the type is set and the other field cleared: an
        // integer 5 rewritten as text keeps no stale number.
        RegValue& v = tree.create(m_root, path).setValue(name);
        v.type = RegValue::Type::String;
        v.text = value;
        v.number = 0;
        return true;
    });
}

void TRegistry::WriteInteger(const QString& name, qint32 value) {
    requireKey();
    const QStringList path = *m_current;
    RegistryFile::modify([&](RegTree& tree) {
        RegValue& v = tree.create(m_root, path).setValue(name);
        v.type = RegValue::Type::Integer;
        v.text.clear();
        v.number = value;
        return true;
    });
}

bool TRegistry::DeleteValue(const QString& name) {
    if (!m_current)
        return false;
    bool removed = false;
    const QStringList path = *m_current;
    RegistryFile::modify([&](RegTree& tree) {
        RegKey* key = tree.find(m_root, path);
        // Returning false when nothing was removed skips the rewrite; names match ignoring case.
        removed = key && key->removeValue(name);
        return removed;
    });
    return removed;
}

bool TRegistry::DeleteKey(const QString& key) {
    // Resolved like OpenKey; an empty path (the root) is never removed. Deleting the open key
    // leaves it open, so later reads find nothing and a write recreates it.
    const QStringList path = resolve(key);
    bool removed = false;
    RegistryFile::modify([&](RegTree& tree) {
        removed = tree.remove(m_root, path);
        return removed;
    });
    return removed;
}

QStringList TRegistry::GetValueNames() const {
    QStringList names;
    if (!m_current)
        return names;
    const auto tree = RegistryFile::snapshot();
    if (const RegKey* key = tree->find(m_root, *m_current))
        for (const RegValue& v : key->values)
            names << v.name;
    return names;
}

QStringList TRegistry::GetKeyNames() const {
    QStringList names;
    if (!m_current)
        return names;
    const auto tree = RegistryFile::snapshot();
    if (const RegKey* key = tree->find(m_root, *m_current))
        for (const RegKey& k : key->keys)
            names << k.name;
    return names;
}

TRegIniFile::TRegIniFile(const QString& key, RegRoot root) : m_root(root), m_key(splitKeyPath(key)) {
    TRegistry reg(root);
    reg.OpenKey(QStringLiteral("\\") + m_key.join(QLatin1Char('\\')), true);
}

// A section holding backslashes names nested keys: key Software\App with section "Win\Pos" gives
// [Software, App, Win, Pos].
QStringList TRegIniFile::sectionPath(const QString& section) const { return m_key + splitKeyPath(section); }

// One look at the settings file when the section is there (a read is asked for often, each time
// the file's state is checked); a missing section is made, as opening it for writing does.
std::optional<RegValue> TRegIniFile::readValue(const QString& section, const QString& ident) const {
    const QStringList path = sectionPath(section);
    // The snapshot lives in the if-initializer so the key pointer stays valid while the value is
    // copied.
    if (const auto tree = RegistryFile::snapshot(); const RegKey* key = tree->find(m_root, path)) {
        const RegValue* v = key->findValue(ident);
        return v ? std::optional<RegValue>(*v) : std::nullopt;
    }
    TRegistry reg(m_root);
    reg.OpenKey(QStringLiteral("\\") + path.join(QLatin1Char('\\')), true);
    return std::nullopt;
}

QString TRegIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const {
    const std::optional<RegValue> v = readValue(section, ident);
    return v ? textOf(*v, ident) : def;
}

qint32 TRegIniFile::ReadInteger(const QString& section, const QString& ident, qint32 def) const {
    const std::optional<RegValue> v = readValue(section, ident);
    return v ? numberOf(*v, ident) : def;
}

void TRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    // Opening and writing are two separate locked changes, unless a RegistryFile::Batch is open on
    // this thread; then both go to the batch's copy.
    TRegistry reg(m_root);
    reg.OpenKey(QStringLiteral("\\") + sectionPath(section).join(QLatin1Char('\\')), true);
    reg.WriteString(ident, value);
}

void TRegIniFile::WriteInteger(const QString& section, const QString& ident, qint32 value) {
    TRegistry reg(m_root);
    reg.OpenKey(QStringLiteral("\\") + sectionPath(section).join(QLatin1Char('\\')), true);
    reg.WriteInteger(ident, value);
}

bool RegistryExchangeInteger(RegRoot root, const QString& key, const QString& name, qint32 from, qint32 to) {
    bool taken = false;
    // The path is absolute and no key is opened. With from 0 and to 1, the first caller finds 0,
    // writes 1 and gets true; the next finds 1 and gets false. A missing key or value also gives
    // false and writes nothing.
    const QStringList path = splitKeyPath(key);
    RegistryFile::modify([&](RegTree& tree) {
        RegKey* k = tree.find(root, path);
        if (!k)
            return false;
        RegValue* v = k->findValue(name);
        if (!v)
            return false;
        if (v->type != RegValue::Type::Integer)
            wrongType(name);
        if (v->number != from)
            return false;
        v->number = to;
        taken = true;
        return true;
    });
    return taken;
}
