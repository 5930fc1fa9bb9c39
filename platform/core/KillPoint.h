#pragma once
// Named points where crash-safety tests kill the process: a test build started with
// NUVIX_KILL_AT=<name> (or <name>:<n> for the n-th time the point is passed) dies there with
// SIGKILL, leaving the store and the servers exactly as a crash would. Other builds compile the
// points away.
#ifdef NUVIX_TEST_HOOKS
#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <csignal>

inline void KillPoint(const char* name) {
    static const QByteArray wanted = qgetenv("NUVIX_KILL_AT");
    if (wanted.isEmpty())
        return;
    const qsizetype colon = wanted.indexOf(':');
    if (wanted.left(colon < 0 ? wanted.size() : colon) != name)
        return;
    static std::atomic_int passes{0};
    const int at = colon < 0 ? 1 : wanted.mid(colon + 1).toInt();
    if (++passes >= at)
        std::raise(SIGKILL);
}
#else
inline void KillPoint(const char*) {}
#endif
