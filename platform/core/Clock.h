#pragma once
// The current moment, behind an interface so tests can fix it.
#include <QDateTime>
#include <memory>

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
};

namespace Clock {
IClock& instance();
void install(std::shared_ptr<IClock> clock);  // nullptr restores the system clock
inline QDateTime now() { return instance().now(); }
}  // namespace Clock
