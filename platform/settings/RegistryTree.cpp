#include "RegistryTree.h"

#include "core/CaseMap.h"
#include "core/NuvixError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

template <typename Vec>
auto findByName(Vec& items, const QString& name) -> decltype(&items.front()) {
    for (auto& item : items)
        if (CaseMap::sameIgnoringCase(item.name, name))
            return &item;
    return nullptr;
}

QJsonObject keyToJson(const RegKey& key) {
    QJsonArray values;
    for (const RegValue& v : key.values) {
        QJsonObject o{{"name", v.name}};
        if (v.type == RegValue::Type::String) {
            o["type"] = "string";
            o["data"] = v.text;
        } else {
            o["type"] = "integer";
            o["data"] = v.number;
        }
        values.append(o);
    }
    QJsonArray keys;
    for (const RegKey& k : key.keys)
        keys.append(keyToJson(k));
    return QJsonObject{{"name", key.name}, {"values", values}, {"keys", keys}};
}

[[noreturn]] void damaged(const QString& why) {
    throw RegistryError(QStringLiteral("The settings file is damaged: %1").arg(why));
}

RegKey keyFromJson(const QJsonObject& o, int depth) {
    if (depth > 64)
        damaged(QStringLiteral("keys nested too deeply"));
    RegKey key;
    if (!o.value("name").isString())
        damaged(QStringLiteral("a key without a name"));
    key.name = o.value("name").toString();
    for (const QJsonValue& jv : o.value("values").toArray()) {
        const QJsonObject vo = jv.toObject();
        RegValue v;
        v.name = vo.value("name").toString();
        const QString type = vo.value("type").toString();
        if (type == QLatin1String("string")) {
            v.type = RegValue::Type::String;
            v.text = vo.value("data").toString();
        } else if (type == QLatin1String("integer")) {
            v.type = RegValue::Type::Integer;
            const double d = vo.value("data").toDouble();
            if (d < -2147483648.0 || d > 2147483647.0)
                damaged(QStringLiteral("integer value %1 out of range").arg(v.name));
            v.number = qint32(d);
        } else {
            damaged(QStringLiteral("value %1 has unknown type \"%2\"").arg(v.name, type));
        }
        if (!key.findValue(v.name))
            key.values.push_back(std::move(v));
    }
    for (const QJsonValue& jk : o.value("keys").toArray()) {
        RegKey child = keyFromJson(jk.toObject(), depth + 1);
        if (!key.findKey(child.name))
            key.keys.push_back(std::move(child));
    }
    return key;
}

}  // namespace

RegKey* RegKey::findKey(const QString& n) { return findByName(keys, n); }
const RegKey* RegKey::findKey(const QString& n) const { return findByName(keys, n); }
RegValue* RegKey::findValue(const QString& n) { return findByName(values, n); }
const RegValue* RegKey::findValue(const QString& n) const { return findByName(values, n); }

RegKey& RegKey::addKey(const QString& n) {
    if (RegKey* k = findKey(n))
        return *k;
    keys.push_back(RegKey{n, {}, {}});
    return keys.back();
}

bool RegKey::removeKey(const QString& n) {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const RegKey& k) { return CaseMap::sameIgnoringCase(k.name, n); });
    if (it == keys.end())
        return false;
    keys.erase(it);
    return true;
}

RegValue& RegKey::setValue(const QString& n) {
    if (RegValue* v = findValue(n))
        return *v;
    values.push_back(RegValue{n, RegValue::Type::String, {}, 0});
    return values.back();
}

bool RegKey::removeValue(const QString& n) {
    auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return CaseMap::sameIgnoringCase(v.name, n); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

RegTree::RegTree() {
    for (RegRoot r : {RegRoot::CurrentUser, RegRoot::LocalMachine, RegRoot::ClassesRoot})
        root(r).name = rootName(r);
}

const RegKey* RegTree::find(RegRoot r, const QStringList& path) const {
    const RegKey* key = &root(r);
    for (const QString& seg : path) {
        key = key->findKey(seg);
        if (!key)
            return nullptr;
    }
    return key;
}

RegKey* RegTree::find(RegRoot r, const QStringList& path) {
    return const_cast<RegKey*>(std::as_const(*this).find(r, path));
}

RegKey& RegTree::create(RegRoot r, const QStringList& path) {
    RegKey* key = &root(r);
    for (const QString& seg : path)
        key = &key->addKey(seg);
    return *key;
}

bool RegTree::remove(RegRoot r, const QStringList& path) {
    if (path.isEmpty())
        return false;
    RegKey* parent = find(r, path.mid(0, path.size() - 1));
    return parent && parent->removeKey(path.last());
}

QByteArray RegTree::toJson() const {
    QJsonArray roots_;
    for (const RegKey& r : roots)
        roots_.append(keyToJson(r));
    QJsonObject doc{{"format", "nuvix-settings"}, {"version", 1}, {"roots", roots_}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

RegTree RegTree::fromJson(const QByteArray& json) {
    RegTree tree;
    if (json.trimmed().isEmpty())
        return tree;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (doc.isNull() || !doc.isObject())
        damaged(err.errorString());
    for (const QJsonValue& jr : doc.object().value("roots").toArray()) {
        RegKey r = keyFromJson(jr.toObject(), 0);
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
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString rootName(RegRoot r) {
    switch (r) {
    case RegRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RegRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    return {};
}
