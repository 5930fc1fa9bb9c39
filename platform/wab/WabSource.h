#pragma once
// Windows Address Book (.wab) files as the contacts import reads them: open a file (the empty
// name is the user's default address book), list its people and distribution lists, and read
// every property of one entry. The .wab format has no published description and no reader on
// this system, so the source in use here reports itself as not available; tests give a fake.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Property types (the low 16 bits of a property tag).
enum TWabPropType : quint16 {
    PT_I2 = 2,
    PT_LONG = 3,
    PT_R4 = 4,
    PT_DOUBLE = 5,
    PT_ERROR = 10,
    PT_BOOLEAN = 11,
    PT_STRING8 = 30,
    PT_UNICODE = 31,
    PT_SYSTIME = 64,
    PT_BINARY = 258,
};

// One property of an entry: its tag and its value in the field its type uses.
struct TWabProperty {
    quint32 tag = 0;
    qint64 integer = 0;     // PT_I2, PT_LONG, PT_BOOLEAN, PT_ERROR
    double real = 0.0;      // PT_R4, PT_DOUBLE
    quint64 fileTime = 0;   // PT_SYSTIME: 100-ns intervals since 1601-01-01 UTC
    QByteArray bytes;       // PT_STRING8 (the file's ANSI code page), PT_BINARY, anything else

    quint16 type() const { return quint16(tag & 0xFFFF); }
    quint16 id() const { return quint16(tag >> 16); }
};

// One listed entry: its display name and its entry identifier.
struct TWabEntry {
    QString displayName;
    QByteArray entryId;
};

class IWabSource {
public:
    virtual ~IWabSource() = default;
    // Whether address book files can be read at all on this system.
    virtual bool Available() const = 0;
    // Closes the file open so far and opens `fileName` (empty: the default address book).
    virtual bool OpenWabFile(const QString& fileName) = 0;
    // The people and distribution lists of the open file's root container, in its order.
    virtual std::vector<TWabEntry> ListWabEntries() = 0;
    // Every property of one entry, in the order the file gives them. Raises NuvixError on failure.
    virtual std::vector<TWabProperty> ReadWabEntry(const QByteArray& entryId) = 0;
};

// The source of this system: not available, opens nothing.
class UnavailableWabSource : public IWabSource {
public:
    bool Available() const override { return false; }
    bool OpenWabFile(const QString&) override { return false; }
    std::vector<TWabEntry> ListWabEntries() override { return {}; }
    std::vector<TWabProperty> ReadWabEntry(const QByteArray&) override { return {}; }
};

std::shared_ptr<IWabSource> NewSystemWabSource();
