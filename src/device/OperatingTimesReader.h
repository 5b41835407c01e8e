#pragma once

#include "model/OperatingTimes.h"

namespace elvor {

class DeviceCommands;

// The names of the counters, units cut off.
QStringList readOperatingTimeNames(DeviceCommands &commands);
// Hints of the counters; empty when the device has none (return code 16 or 52).
TextObject readOperatingTimeHints(DeviceCommands &commands);
QList<quint32> readOperatingTimes(DeviceCommands &commands);
// The setting dialog's device side: it takes only a record of two counters (work time and error
// time, 8 bytes) or three (and a second error time, 12 bytes) and writes back as many as it read.
class OperatingTimeSetting {
public:
    explicit OperatingTimeSetting(DeviceCommands &commands) : commands_(commands) {}

    // Reads the counters; another length throws "Nepodařilo se načíst časy".
    QList<quint32> read();
    const QList<quint32> &counters() const { return counters_; }
    // Writes one counter per edit text (as many as were read; texts beyond are ignored). A text
    // that still reads exactly as the counter was shown stands for the counter as read, so a
    // counter beyond 9999 days, which the ten digits cannot hold, is written back unchanged. Every
    // text is converted before anything is sent; before a successful read nothing can be written
    // and the read error is raised.
    void write(const QStringList &texts);

private:
    DeviceCommands &commands_;
    QList<quint32> counters_;
};

} // namespace elvor
