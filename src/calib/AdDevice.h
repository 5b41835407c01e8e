#pragma once

#include "calib/AdCalibration.h"
#include "config/AdConfigRecord.h"

#include <optional>

namespace elvor {

class DeviceCommands;

// The A/D board of the connected device: the older board when the device answers an A/D
// configuration record of 64 bytes (3 inputs) or 124 bytes (6 inputs), the 12-input board
// otherwise.
struct AdBoardInfo {
    AdBoard board = AdBoard::Board829;
    int inputs = 12;
    std::optional<AdConfigRecord> record;   // the older board's record
};

// Reads the record of the older board; throws InputError "Nelze nacist konfiguraci prevodniku!"
// for any other length, device errors pass on.
AdConfigRecord readAd820DRecord(DeviceCommands &commands);
// Writes the record at its own length (64 or 124 bytes).
void writeAd820DRecord(DeviceCommands &commands, const AdConfigRecord &record);
// The board: any failure to read a 64- or 124-byte record means the 12-input board.
AdBoardInfo probeAdBoard(DeviceCommands &commands);
// One reading of the inputs' measured values.
QVector<float> readAdValues(DeviceCommands &commands, const AdBoardInfo &board);

// The units of the older board's inputs: "mA" for a current input, "ohm" otherwise.
QString adUnit(bool current);
// The name of a detected medium (0..7, "ParaKondenzat" too), "??" for any other.
QString adMediumName(int medium);

} // namespace elvor
