#include "Clock.h"

#include <mutex>

namespace {
class SystemClock : public IClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Local time looks the zone file up again on every call; a count needs none.
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
std::mutex g_lock;
std::shared_ptr<IClock> g_clock;
}  // namespace

namespace Clock {
IClock& instance() {
    std::lock_guard guard(g_lock);
    if (!g_clock)
        g_clock = std::make_shared<SystemClock>();
    return *g_clock;
}
void install(std::shared_ptr<IClock> clock) {
    std::lock_guard guard(g_lock);
    g_clock = std::move(clock);
}
}  // namespace Clock
