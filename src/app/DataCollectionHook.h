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
};

} // namespace elvor
