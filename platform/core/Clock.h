#pragma once
// The current moment, behind an interface so tests can fix it.
#include <QDateTime>
#include <memory>

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
    // The same moment as a count, without the local time zone a QDateTime of now() works out.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
};

namespace Clock {
IClock& instance();
void install(std::shared_ptr<IClock> clock);  // nullptr restores the system clock
inline QDateTime now() { return instance().now(); }
inline qint64 msecsSinceEpoch() { return instance().msecsSinceEpoch(); }
}  // namespace Clock
