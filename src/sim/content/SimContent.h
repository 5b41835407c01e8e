#pragma once

#include "sim/ObjectStore.h"
#include "sim/SimClock.h"

namespace elvor::sim {

// The objects a virtual device of the given profile holds besides identity, clock, workload and
// passwords: what the views read (variables, constants, sums, maxima, operating times, display)
// and what configuration dialogs and parameter files read and write.
void installViewObjects(ObjectStore &store, Profile profile, SimClock &clock);
void installConfigObjects(ObjectStore &store, Profile profile, SimClock &clock);

} // namespace elvor::sim
