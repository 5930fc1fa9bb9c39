/*
 * Serves address book entries from a map keyed by file name, in place of real address book files.
 * OpenWabFile records every name asked for and remembers the matching file, or none.
 * ListWabEntries then gives one entry per stored property list, with its index as the entry ID,
 * and ReadWabEntry turns that ID back into the index. ReadWabEntry calls beforeRead first, so a
 * test can throw in the middle of an import. The static helpers build text and number properties.
 */
#pragma once
// Address book files for the contacts import's tests: each file name holds a list of entries,
// each entry its properties in order.
#include "WabSource.h"
#include "core/NuvixError.h"

#include <QStringList>
#include <QtEndian>
#include <functional>
#include <map>

class FakeWab : public IWabSource {
public:
    bool available = true;
    std::map<QString, std::vector<std::vector<TWabProperty>>> files;
    std::function<void(int entry)> beforeRead;
    // Every name passed to OpenWabFile, found or not, in call order; tests compare it to see which
    // files an import tried.
    QStringList opened;

    bool Available() const override { return available; }
    bool OpenWabFile(const QString& fileName) override {
        opened << fileName;
        m_open = files.find(fileName);
        return m_open != files.end();
    }
    std::vector<TWabEntry> ListWabEntries() override {
        std::vector<TWabEntry> out;
        // A name not in files, or no open call yet, gives an empty list rather than an error.
        for (size_t i = 0; m_open != files.end() && i < m_open->second.size(); ++i)
            out.push_back({QStringLiteral("entry %1").arg(i), QByteArray::number(qulonglong(i))});
        return out;
    }
    std::vector<TWabProperty> ReadWabEntry(const QByteArray& entryId) override {
        // Relies on the last OpenWabFile having found its file; at() throws std::out_of_range for
        // an index past that file's entries.
        const int i = entryId.toInt();
        if (beforeRead)
            beforeRead(i);
        return m_open->second.at(size_t(i));
    }

    static TWabProperty text(quint32 tag, const QByteArray& s) {
        TWabProperty p;
        p.tag = tag;
        p.bytes = s;
        return p;
    }
    static TWabProperty number(quint32 tag, qint64 v) {
        TWabProperty p;
        p.tag = tag;
        p.integer = v;
        return p;
    }

private:
    // files.end() means no file is open; files is declared first, so it is built before this
    // initializer reads it.
    std::map<QString, std::vector<std::vector<TWabProperty>>>::iterator m_open = files.end();
};

// Property tags of the string properties the tests use.
enum : quint32 {
    TagDisplayName = 0x3001001E,
    TagEmail = 0x3003001E,
    TagComment = 0x3004001E,
    TagGivenName = 0x3A06001E,
    TagSurname = 0x3A11001E,
    TagBusinessPhone = 0x3A08001E,
    TagHomePhone = 0x3A09001E,
    TagMobilePhone = 0x3A1C001E,
    TagBusinessFax = 0x3A24001E,
    TagCompany = 0x3A16001E,
    TagTitle = 0x3A17001E,
    TagDepartment = 0x3A18001E,
    TagCountry = 0x3A26001E,
    TagLocality = 0x3A27001E,
    TagState = 0x3A28001E,
    TagStreet = 0x3A29001E,
    TagPostalCode = 0x3A2A001E,
    TagHomeCity = 0x3A59001E,
    TagHomePostalCode = 0x3A5B001E,
    TagHomeState = 0x3A5C001E,
    TagHomeStreet = 0x3A5D001E,
    TagBirthday = 0x3A420040,
    TagAnniversary = 0x3A410040,
    TagObjectType = 0x0FFE0003,
};
