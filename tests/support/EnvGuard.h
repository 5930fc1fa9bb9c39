#pragma once
// Sets environment variables for the life of the object and puts back what was there (or
// removes what was not), so one test's settings never leak into the next.
#include <QByteArray>
#include <QString>
#include <map>
#include <utility>

class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const char* name, const QString& value) { set(name, value); }
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void set(const char* name, const QString& value);
    void unset(const char* name);

private:
    void save(const char* name);
    std::map<QByteArray, std::pair<bool, QByteArray>> m_saved;  // was set, old value
};
