#include "sim/content/SimContent.h"

namespace elvor::sim {

void installViewObjects(ObjectStore &, Profile, SimClock &) {}

} // namespace elvor::sim
