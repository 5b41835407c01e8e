/*
 * Drives a DataCollection second by second. runCollection waits for each next whole second, asks
 * the collection whether a cycle is due, runs the cycle, and hands a CycleReport to the callback.
 */
#include "collect/CollectionRunner.h"

#include "base/Errors.h"
#include "collect/DataCollection.h"

namespace elvor {

namespace {

QDateTime wholeSecond(const QDateTime &t)
{
    // Drops the milliseconds, so 10:00:00.400 becomes 10:00:00.
    return t.addMSecs(-(t.time().msec()));
}

} // namespace

QString reportTimeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("d.M.yyyy H:mm:ss"));
}

RunSummary runCollection(DataCollection &collection, CollectionWaiter &waiter, const RunLimits &limits,
                         const std::function<void(const CycleReport &)> &report)
{
    RunSummary summary;
    // The end is fixed once, from the start. Started at 10:00:00.400 with seconds 5, the end is
    // 10:00:05.400: the tick 10:00:05 is still checked and 10:00:06 stops the run.
    const QDateTime end = limits.seconds >= 0 ? collection.now().addSecs(limits.seconds) : QDateTime();
    while (limits.cycles < 0 || summary.cycles < limits.cycles) {
        const QDateTime tick = wholeSecond(collection.now()).addSecs(1);
        if (end.isValid() && tick > end)
            break;
        if (!waiter.waitUntil(tick)) {
            summary.interrupted = true;
            break;
        }
        // A second without a due cycle does not count toward the cycle limit.
        if (!collection.due())
            continue;
        CycleReport r;
        r.at = wholeSecond(collection.now());
        // A cycle that throws ElvorError or std::exception counts as failed, with the exception's
        // message as the reason. Exceptions of other types leave the run.
        try {
            const CycleOutcome outcome = collection.runCycle();
            r.ok = outcome.complete();
            r.reason = outcome.failures.join(QStringLiteral("; "));
        } catch (const ElvorError &e) {
            r.reason = e.message();
        } catch (const std::exception &e) {
            r.reason = QString::fromLocal8Bit(e.what());
        }
        ++summary.cycles;
        if (!r.ok)
            ++summary.failed;
        if (report)
            report(r);
    }
    return summary;
}

} // namespace elvor
