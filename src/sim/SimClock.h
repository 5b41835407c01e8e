#pragma once

#include <QDateTime>

namespace elvor::sim {

// The virtual device's real-time clock: the PC's local time plus an offset that a clock write
// changes. Tests can freeze it.
class SimClock {
public:
    QDateTime now() const
    {
        return frozen_.isValid() ? frozen_ : QDateTime::currentDateTime().addSecs(offsetSecs_);
    }
    void set(const QDateTime &deviceTime)
    {
        if (frozen_.isValid())
            frozen_ = deviceTime;
        else
            offsetSecs_ = QDateTime::currentDateTime().secsTo(deviceTime);
    }
    void freeze(const QDateTime &at) { frozen_ = at; }
    void advance(qint64 secs)
    {
        if (frozen_.isValid())
            frozen_ = frozen_.addSecs(secs);
        else
            offsetSecs_ += secs;
    }

private:
    qint64 offsetSecs_ = 0;
    QDateTime frozen_;
};

} // namespace elvor::sim
