/*
 * Implements the collection's cycle grid and the chart redraw throttle.
 */
#include "collect/CollectionSchedule.h"

namespace elvor {

void CollectionSchedule::start(const QDateTime &now, int periodSeconds)
{
    period_ = qMax(0, periodSeconds);
    countdown_ = 1;
    // The grid runs on whole seconds, the seconds at which the timer asks.
    next_ = now.addMSecs(-now.time().msec());
}

bool CollectionSchedule::due(const QDateTime &now, bool enabled, bool busy)
{
    if (countdown_ > 0)
        --countdown_;
    if (!enabled || busy)
        return false;
    return countdown_ <= 0 || now >= next_;
}

void CollectionSchedule::beginCycle()
{
    // A failed cycle had already moved the grid in its own beginCycle, so the retry, starting with
    // countdown -1, does not move it again. Example: with period 10 from 12:00:00, next becomes
    // 12:00:10 and the countdown 11.
    if (countdown_ >= 0)
        next_ = next_.addSecs(period_);
    countdown_ = period_ + 1;
}

QString CollectionSchedule::countdownText(int seconds)
{
    const int t = qMax(0, seconds);
    return QString::asprintf(" %2d:%02d:%02d ", t / 3600, t % 3600 / 60, t % 60);
}

bool GraphRefreshGate::due(const QDateTime &now)
{
    // With the last redraw at 10:00:00, 10:00:01.5 gives false and 10:00:02 gives true.
    if (last_.isValid() && now >= last_ && last_.msecsTo(now) < IntervalMs)
        return false;
    if (last_.isValid() && now < last_) {
        last_ = now;
        return false;
    }
    last_ = now;
    return true;
}

} // namespace elvor
