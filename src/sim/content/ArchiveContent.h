#pragma once

#include "sim/ObjectStore.h"

namespace elvor::sim {

// Erases the records of archive block 1 to 4 (commands 2 to 5): afterwards the block holds only
// records newer than the device clock at the moment of the erase. The configuration stays.
// This is what a write without data to the block's command does; the engine polls it to the
// end. Returns false for a block outside 1 to 4 or a store without archive content.
bool eraseArchiveBlock(ObjectStore &store, int block);

// The status word the virtual device shows at a moment given in device seconds (seconds since
// 2000-01-01 00:00:00 on the device calendar): bit i is error message i. The archive's status
// column and the status record of command 11 use it, so both tell the same story.
quint32 simulatedStatusWord(qint64 deviceSecs);

} // namespace elvor::sim
