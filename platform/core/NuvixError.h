#pragma once
// The one base of every error the suite raises: engine, mail, settings and file errors all derive
// from it, so each program's top level and every throwing slot catches one type and shows its text.
#include <QString>
#include <stdexcept>

class NuvixError : public std::runtime_error {
public:
    explicit NuvixError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};

// A statement the store engine refused, or a store that cannot be opened.
class StoreError : public NuvixError {
public:
    using NuvixError::NuvixError;
};

// A statement that found the store locked by another connection and gave up waiting for it.
class StoreBusyError : public StoreError {
public:
    using StoreError::StoreError;
};

// A settings-store read or write that failed (missing value, wrong type, unwritable file).
class RegistryError : public NuvixError {
public:
    using NuvixError::NuvixError;
};

// A file that cannot be written or read.
class FileError : public NuvixError {
public:
    using NuvixError::NuvixError;
};
