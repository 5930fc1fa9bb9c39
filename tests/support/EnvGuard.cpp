/*
 * Records each variable's state before its first change by set or unset, and the destructor puts
 * those first states back.
 */
#include "EnvGuard.h"

#include <QtGlobal>

EnvGuard::~EnvGuard() {
    for (const auto& [name, saved] : m_saved) {
        // A variable that was set but empty is put back as empty, not removed.
        if (saved.first)
            qputenv(name.constData(), saved.second);
        else
            qunsetenv(name.constData());
    }
}

void EnvGuard::save(const char* name) {
    // Only the first save is kept, so setting one name twice still restores the value from before
    // either set.
    if (!m_saved.count(name))
        m_saved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
}

void EnvGuard::set(const char* name, const QString& value) {
    save(name);
    qputenv(name, value.toUtf8());
}

void EnvGuard::unset(const char* name) {
    save(name);
    qunsetenv(name);
}
