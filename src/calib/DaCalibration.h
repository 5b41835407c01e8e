#pragma once

#include "config/OutputRecords.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace elvor {

class DeviceCommands;

constexpr int DaOutputCount = 4;
constexpr quint8 DaCommand = 17;
// The calibration's own write Subcodes: 0x48000000 + n × 0x01000000 (newer), 0x40000000 (older).
constexpr quint32 daWriteSubcode(int n, RecordForm form)
{
    return form == RecordForm::Newer ? 0x48000000u + quint32(n) * 0x01000000u : 0x40000000u;
}

// The current output record as the D/A calibration sees it: the two constants, the forced value
// and the force mark. In the newer record the mark is bit 7 of byte 24, whose other bits hold the
// output's variable index, so forcing and releasing change only that bit; the older record has
// the mark in byte 23 and the forced value at 24.
class DaRecord {
public:
    static DaRecord decode(const QByteArray &bytes, RecordForm form);   // throws InputError
    QByteArray encode() const { return bytes_; }
    RecordForm form() const { return form_; }

    float constant4() const;
    float constant20() const;
    void setConstants(float c4, float c20);
    bool forced() const;
    float forcedValue() const;
    void force(float value);
    void release();

private:
    RecordForm form_ = RecordForm::Newer;
    QByteArray bytes_;
};

// The two-step correction: the 4 mA constant from the current measured at it, then the 20 mA
// constant using the corrected 4 mA one. Nothing when the constants are equal (no span to
// correct with).
struct DaConstants {
    float c4, c20;
};
std::optional<DaConstants> daCorrect(double c4, double c20, double measured4, double measured20);

// One output under calibration: reads its record (output 1 falls back to the older record),
// forces the selected point, writes the constants, and releases the output again.
class DaCalibration {
public:
    DaCalibration(DeviceCommands &commands, int output);   // output 0..3
    ~DaCalibration();   // releases a forced output; a failure there is swallowed
    DaCalibration(const DaCalibration &) = delete;
    DaCalibration &operator=(const DaCalibration &) = delete;

    int output() const { return output_; }
    // Reads the record. Errors pass on (outputs 2..4 have no older record).
    void read();
    const DaRecord &record() const { return record_; }
    bool loaded() const { return loaded_; }
    // Forces the output to its 4 mA (false) or 20 mA (true) constant.
    void force(bool at20mA);
    // Writes the constants with the output released, then forces the point again.
    void setConstants(float c4, float c20, bool at20mA);
    // Releases the output when it is forced (one write with the mark cleared).
    void release();
    // Leaves the output as it is when this object goes (a command that forces on purpose).
    void detach() { loaded_ = false; }

private:
    void write();
    DeviceCommands &commands_;
    int output_;
    DaRecord record_;
    bool loaded_ = false;
};

// The constants file: sections DA0..DA3 (outputs 1..4), keys i4mA and i20mA.
struct DaConstantsFile {
    std::array<std::optional<DaConstants>, DaOutputCount> outputs;
    // Reads and checks every value first (a number from 0 to 1; missing keys give 0.1 and 0.9).
    // Throws InputError naming the bad key; nothing is sent then.
    static DaConstantsFile read(const QString &path);
    // Atomic; throws InputError.
    void write(const QString &path) const;
};

// Saves the constants of the outputs the device has (it stops at the first output the device
// does not have) and returns how many were saved. Device errors pass on and write no file.
int saveDaConstants(DeviceCommands &commands, const QString &path);
// Loads the constants into the outputs, each record read first so that only the constants and
// the force mark change; the mark is cleared. Returns how many outputs were written. Stops
// quietly at an output the device does not have; other errors pass on (outputs done stay done).
int loadDaConstants(DeviceCommands &commands, const QString &path);

} // namespace elvor
