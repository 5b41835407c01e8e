#pragma once

#include "sim/ObjectStore.h"
#include "sim/SimClock.h"

#include <memory>

namespace elvor::sim {

// Ways in which a device's balance archive can be broken or foreign, switched on by tests:
//   outOfOrder     the records come as a ring buffer is read from its write position: the newer
//                  half first, then the older half
//   partialRecord  the transfer ends in the middle of the last record
//   badTime        the oldest record's time is no date (day 0 of its month)
struct BalanceFaults {
    bool outOfOrder = false;
    bool partialRecord = false;
    bool badTime = false;
};

// The balance archive (command 7): the layout record and the records of the five pages in every
// format the profile has (see BalanceContent.cpp). Returns the faults the content obeys.
std::shared_ptr<BalanceFaults> installBalanceObjects(ObjectStore &store, Profile profile, SimClock &clock);

} // namespace elvor::sim
