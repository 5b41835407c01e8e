#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace elvor {

class DataCollection;

// Where the unattended collection waits between the seconds it checks: the command line waits
// on the event loop (and a termination request), tests on a clock they move themselves.
class CollectionWaiter {
public:
    virtual ~CollectionWaiter() = default;
    // Returns when the clock has reached `when`, or false at once when the run is to end.
    virtual bool waitUntil(const QDateTime &when) = 0;
};

struct CycleReport {
    QDateTime at;      // the PC time of the cycle, whole seconds
    bool ok = false;
    QString reason;    // why it failed (no row, or a row with failure markers)
};

struct RunLimits {
    int cycles = -1;        // stop after this many cycles (-1: no limit)
    qint64 seconds = -1;    // stop when this much time has passed since the start (-1: no limit)
};

struct RunSummary {
    int cycles = 0;
    int failed = 0;
    bool interrupted = false;
};

// Runs a started collection the way the main window's timer does: the due check once per new
// second, a cycle when it is due, until a limit is reached or the waiter ends the run. A run
// ended by the waiter ends between two cycles, so the row of a cycle is always finished.
RunSummary runCollection(DataCollection &collection, CollectionWaiter &waiter, const RunLimits &limits,
                         const std::function<void(const CycleReport &)> &report);

// "D.M.YYYY H:MM:SS".
QString reportTimeText(const QDateTime &t);

} // namespace elvor
