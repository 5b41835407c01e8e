#pragma once

namespace elvor {

// What the main window needs of the periodic data collection: its 100 ms timer asks once per
// new second whether a cycle is due and runs it; the collection indicator switches it on and
// off.
class DataCollectionHook {
public:
    virtual ~DataCollectionHook() = default;
    virtual bool collectionDue() = 0;
    // One cycle; a failure is thrown and colours the indicator red.
    virtual void runCollectionCycle() = 0;
    virtual void setCollecting(bool on) = 0;
    // Whole seconds until the next cycle is forced, shown on the indicator while collecting;
    // -1 when there is nothing to show.
    virtual int secondsToNextCycle() const { return -1; }
};

} // namespace elvor
