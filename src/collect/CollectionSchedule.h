#pragma once

#include <QDateTime>
#include <QString>

namespace elvor {

// When the collection's cycles run. The main window asks once per new second of the PC clock.
// The cycles stay on the grid that starts at the switch-on (start + k * period), however long a
// cycle takes, because the next time is advanced by the period rather than set from the clock.
// The countdown forces a cycle when the clock never reaches the next time (a clock set back);
// after a failed cycle it is -1, so the next second tries again without moving the grid.
class CollectionSchedule {
public:
    // Switch-on: countdown 1, next time now.
    void start(const QDateTime &now, int periodSeconds);
    // The check of one second: the countdown runs down by one; then a cycle is due (when not
    // disabled or busy) once the countdown is spent or now has reached the next time.
    bool due(const QDateTime &now, bool enabled, bool busy);
    // A cycle begins: after a successful one the grid moves on by one period.
    void beginCycle();
    void cycleFailed() { countdown_ = -1; }

    int countdown() const { return countdown_; }
    QDateTime nextTime() const { return next_; }
    int periodSeconds() const { return period_; }

    // The indicator's caption while collecting: " %2d:%2.2d:%2.2d " of the seconds left.
    static QString countdownText(int seconds);

private:
    int countdown_ = 1;
    int period_ = 0;
    QDateTime next_;
};

// The viewer's chart of the collected table is redrawn after a cycle at most once in 2 seconds:
// drawing a long table can take longer than a short period leaves between the cycles.
class GraphRefreshGate {
public:
    static constexpr qint64 IntervalMs = 2000;
    // Counting starts anew (the settings were loaded, the collection switched on).
    void reset(const QDateTime &now) { last_ = now; }
    // True, and now remembered, when the interval has passed since the last redraw (or none
    // was counted yet); a clock set back starts the count anew.
    bool due(const QDateTime &now);

private:
    QDateTime last_;
};

} // namespace elvor
