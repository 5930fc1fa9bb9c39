/*
 * Holds the settings as a tree of keys. Each key keeps its child keys and values in vectors in
 * creation order, plus hash indexes from the upper-cased name to the position, so lookups ignore
 * case while names keep their spelling. RegTree has one fixed top key per root, and find, create
 * and remove walk a list of path segments down from it. toJson writes indented JSON text directly.
 * fromJson parses with QJsonDocument and rebuilds the keys, raising RegistryError through
 * damaged() on any shape it cannot use.
 */
#include "RegistryTree.h"

#include "core/CaseMap.h"
#include "core/NuvixError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

QString indexName(const QString& name) { return CaseMap::upper(name); }

template <typename Vec>
auto findIn(Vec& items, const QHash<QString, qsizetype>& index, const QString& name) -> decltype(&items.front()) {
    // The returned pointer points into the vector, so a later add or removal in the same vector
    // can leave it dangling.
    const auto it = index.constFind(indexName(name));
    return it == index.constEnd() ? nullptr : &items[size_t(*it)];
}

template <typename Vec>
void reindex(const Vec& items, QHash<QString, qsizetype>& index) {
    // Every position after an erased entry shifts down by one, so the whole index is rebuilt; a
    // removal costs time in proportion to the number of siblings.
    index.clear();
    index.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        index.insert(indexName(items[i].name), qsizetype(i));
}

template <typename Vec>
bool removeFrom(Vec& items, QHash<QString, qsizetype>& index, const QString& name) {
    const auto it = index.constFind(indexName(name));
    if (it == index.constEnd())
        return false;
    items.erase(items.begin() + *it);
    reindex(items, index);
    return true;
}

// The file is written as text straight from the tree, laid out as QJsonDocument lays out an
// indented document (object members in name order): building the document first cost more time
// and memory than everything else a change of one value does in a key of many values.
void appendEscaped(QByteArray& out, uchar c) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
        const char hex[] = "0123456789abcdef";
        const char u[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        out.append(u, 6);
    }
    }
}

void appendJsonString(QByteArray& out, const QString& text) {
    out += '"';
    bool ascii = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    // The ASCII test saves the UTF-8 conversion. In the other branch, every byte of a multibyte
    // sequence is 0x80 or more and passes unescaped.
    if (ascii) {  // most names and values: no conversion needed
        for (const QChar ch : text) {
            const uchar c = uchar(ch.unicode());
            if (c >= 0x20 && c != '"' && c != '\\')
                out += char(c);
            else
                appendEscaped(out, c);
        }
    } else {
        for (const char c : text.toUtf8()) {
            if (uchar(c) >= 0x20 && c != '"' && c != '\\')
                out += c;
            else
                appendEscaped(out, uchar(c));
        }
    }
    out += '"';
}

void indent(QByteArray& out, int level) {
    // Four spaces per level, appended in pieces no longer than the literal so any depth works;
    // level 3 gives 12 spaces.
    static const char spaces[] = "                                                                ";
    for (int n = level * 4; n > 0; n -= int(sizeof spaces - 1))
        out.append(spaces, std::min(n, int(sizeof spaces - 1)));
}

// Starts the line of the member `name` at `level`; the caller writes its value.
void beginMember(QByteArray& out, int level, const char* name) {
    indent(out, level);
    out += '"';
    // The name is written unescaped, so only fixed member names are passed.
    out += name;
    out += "\": ";
}

// An array member, its `count` elements written by `element(i)` one a line at `level + 1`.
template <typename Element>
void appendArray(QByteArray& out, int level, const char* name, size_t count, Element element) {
    beginMember(out, level, name);
    out += "[\n";
    for (size_t i = 0; i < count; ++i) {
        indent(out, level + 1);
        element(i);
        // No comma follows the last element. An empty array still gets its opening line and an
        // indented closing bracket.
        out += i + 1 < count ? ",\n" : "\n";
    }
    indent(out, level);
    out += ']';
}

void appendValue(QByteArray& out, const RegValue& v, int level) {
    // The opening brace follows the indent the caller already wrote. Members come as data, name,
    // type, which is alphabetical order.
    out += "{\n";
    beginMember(out, level + 1, "data");
    if (v.type == RegValue::Type::String)
        appendJsonString(out, v.text);
    else
        out += QByteArray::number(v.number);
    out += ",\n";
    beginMember(out, level + 1, "name");
    appendJsonString(out, v.name);
    out += ",\n";
    beginMember(out, level + 1, "type");
    out += v.type == RegValue::Type::String ? "\"string\"\n" : "\"integer\"\n";
    indent(out, level);
    out += '}';
}

void appendKey(QByteArray& out, const RegKey& key, int level) {
    out += "{\n";
    // Children sit at level + 2 because the array's lines are at level + 1 and each element is one
    // deeper.
    appendArray(out, level + 1, "keys", key.keys.size(), [&](size_t i) { appendKey(out, key.keys[i], level + 2); });
    out += ",\n";
    beginMember(out, level + 1, "name");
    appendJsonString(out, key.name);
    out += ",\n";
    appendArray(out, level + 1, "values", key.values.size(), [&](size_t i) { appendValue(out, key.values[i], level + 2); });
    out += '\n';
    indent(out, level);
    out += '}';
}

[[noreturn]] void damaged(const QString& why) {
    // The file reader catches this, reports the text and reads the file as empty.
    throw RegistryError(QStringLiteral("The settings file is damaged: %1").arg(why));
}

RegKey keyFromJson(const QJsonObject& o, int depth) {
    // Bounds the recursion on a deeply nested file.
    if (depth > 64)
        damaged(QStringLiteral("keys nested too deeply"));
    RegKey key;
    if (!o.value("name").isString())
        damaged(QStringLiteral("a key without a name"));
    key.name = o.value("name").toString();
    for (const QJsonValue& jv : o.value("values").toArray()) {
        const QJsonObject vo = jv.toObject();
        RegValue v;
        // A value without a name gets the empty name, whereas a key without one is refused above.
        v.name = vo.value("name").toString();
        const QString type = vo.value("type").toString();
        if (type == QLatin1String("string")) {
            v.type = RegValue::Type::String;
            v.text = vo.value("data").toString();
            if (v.text.size() > RegValue::MaxTextChars)
                damaged(QStringLiteral("value %1 holds %2 characters, more than the %3 a value may hold")
                            .arg(v.name)
                            .arg(v.text.size())
                            .arg(RegValue::MaxTextChars));
        } else if (type == QLatin1String("integer")) {
            v.type = RegValue::Type::Integer;
            // A missing or non-numeric data reads as 0, and a fraction is cut toward zero, so 3.7
            // is stored as 3.
            const double d = vo.value("data").toDouble();
            if (d < -2147483648.0 || d > 2147483647.0)
                damaged(QStringLiteral("integer value %1 out of range").arg(v.name));
            v.number = qint32(d);
        } else {
            damaged(QStringLiteral("value %1 has unknown type \"%2\"").arg(v.name, type));
        }
        // Among names repeated in any letter case, the first is kept and the later ones are
        // dropped.
        if (!key.findValue(v.name))
            key.setValue(v.name) = std::move(v);
    }
    for (const QJsonValue& jk : o.value("keys").toArray()) {
        RegKey child = keyFromJson(jk.toObject(), depth + 1);
        if (!key.findKey(child.name))
            key.addKey(child.name) = std::move(child);
    }
    return key;
}

}  // namespace

RegKey* RegKey::findKey(const QString& n) { return findIn(keys, keyIndex, n); }
const RegKey* RegKey::findKey(const QString& n) const { return findIn(keys, keyIndex, n); }
RegValue* RegKey::findValue(const QString& n) { return findIn(values, valueIndex, n); }
const RegValue* RegKey::findValue(const QString& n) const { return findIn(values, valueIndex, n); }

RegKey& RegKey::addKey(const QString& n) {
    // Returns the existing key when the name matches ignoring case, which makes create() a no-op
    // on existing keys. The returned reference lasts only until another key is added here.
    if (RegKey* k = findKey(n))
        return *k;
    keyIndex.insert(indexName(n), qsizetype(keys.size()));
    keys.push_back(RegKey{n, {}, {}, {}, {}});
    return keys.back();
}

bool RegKey::removeKey(const QString& n) { return removeFrom(keys, keyIndex, n); }

RegValue& RegKey::setValue(const QString& n) {
    if (RegValue* v = findValue(n))
        return *v;
    valueIndex.insert(indexName(n), qsizetype(values.size()));
    // A new value starts as an empty string; callers then set its type and data.
    values.push_back(RegValue{n, RegValue::Type::String, {}, 0});
    return values.back();
}

bool RegKey::removeValue(const QString& n) { return removeFrom(values, valueIndex, n); }

RegTree::RegTree() {
    // The names are set here so fromJson can match the file's roots against them.
    for (RegRoot r : {RegRoot::CurrentUser, RegRoot::LocalMachine, RegRoot::ClassesRoot})
        root(r).name = rootName(r);
}

const RegKey* RegTree::find(RegRoot r, const QStringList& path) const {
    // An empty path yields the root key itself.
    const RegKey* key = &root(r);
    for (const QString& seg : path) {
        key = key->findKey(seg);
        if (!key)
            return nullptr;
    }
    return key;
}

RegKey* RegTree::find(RegRoot r, const QStringList& path) {
    // The non-const walk reuses the const one; *this is non-const here.
    return const_cast<RegKey*>(std::as_const(*this).find(r, path));
}

RegKey& RegTree::create(RegRoot r, const QStringList& path) {
    RegKey* key = &root(r);
    for (const QString& seg : path)
        key = &key->addKey(seg);
    return *key;
}

bool RegTree::remove(RegRoot r, const QStringList& path) {
    // The roots themselves can never be removed.
    if (path.isEmpty())
        return false;
    RegKey* parent = find(r, path.mid(0, path.size() - 1));
    return parent && parent->removeKey(path.last());
}

QByteArray RegTree::toJson() const {
    // The top-level members also go in name order: format, roots, version.
    QByteArray out = "{\n    \"format\": \"nuvix-settings\",\n";
    appendArray(out, 1, "roots", std::size(roots), [&](size_t i) { appendKey(out, roots[i], 2); });
    out += ",\n    \"version\": 1\n}\n";
    return out;
}

RegTree RegTree::fromJson(const QByteArray& json) {
    RegTree tree;
    // Whitespace-only content reads as an empty tree, just as a missing file does.
    if (json.trimmed().isEmpty())
        return tree;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // Valid JSON of another shape parses without an error, so its shape is what is named.
    if (doc.isArray())
        damaged(QStringLiteral("it holds a list where its settings belong"));
    if (doc.isNull() || !doc.isObject())
        damaged(err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("it holds no settings"));
    for (const QJsonValue& jr : doc.object().value("roots").toArray()) {
        RegKey r = keyFromJson(jr.toObject(), 0);
        // Roots match ignoring case and take the canonical spelling. An unknown root is ignored,
        // and a repeated one replaces the earlier one.
        for (RegKey& mine : tree.roots)
            if (CaseMap::sameIgnoringCase(mine.name, r.name)) {
                r.name = mine.name;
                mine = std::move(r);
                break;
            }
    }
    return tree;
}

QStringList splitKeyPath(const QString& path) {
    // Empty segments vanish, so doubled, leading or trailing backslashes add no segment; the
    // caller decides whether a leading one means the root.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString rootName(RegRoot r) {
    switch (r) {
    case RegRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RegRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    // Reached only for a value outside the enum's three members.
    return {};
}
