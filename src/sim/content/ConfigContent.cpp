#include "sim/content/SimContent.h"

namespace elvor::sim {

void installConfigObjects(ObjectStore &, Profile, SimClock &) {}

} // namespace elvor::sim
