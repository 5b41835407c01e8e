#pragma once

#include "sim/ObjectStore.h"

#include <QString>
#include <QStringList>

namespace elvor::sim {

// Faults of a foreign or broken device in the objects the archive configuration, the item
// catalogue and the value cache read, switched on by name on a device's store (after its content
// is installed). Each breaks what the PC must check:
//   short-variable-list      the variable list read is one entry shorter than the counts say
//   long-variable-list       ... one entry longer
//   short-column-names       each block's column names lack their last line
//   short-column-groups      each block's column group names lack their last line
//   short-config             the 168-byte configuration arrives with 167 bytes
//   short-cost-table         the memory-cost table has 15 bytes
//   short-calc-types         the group calculation types have 15 bytes
//   short-memory-size        the archive memory size has 2 bytes
//   short-ram-size           the archive RAM size has 2 bytes
//   refuse-config-write[:N]  a write of the configuration is refused with return code N (22)
//   refuse-list-write[:N]    a write of the variable list is refused with return code N (22)
//   refuse-erase[:N]         an erase of any block is refused with return code N (22)
//   no-extended-sums         sums and user sums in the 80-bit format answer 17
//   no-double-sums           ... in the 64-bit format too
//   bad-sums-time            the time stamp of the sums says month 13
//   fifteen-groups / sixteen-groups / fourteen-groups
//                            the catalogue lists that many groups (names "Skupina N" for the
//                            added ones, one item each)
// Returns false for a name it does not know.
bool applyArchiveFault(ObjectStore &store, const QString &fault);
// Comma-separated names; the names not known.
QStringList applyArchiveFaults(ObjectStore &store, const QString &faults);

} // namespace elvor::sim
