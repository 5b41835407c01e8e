#pragma once

#include "model/DiagnosticRecords.h"

#include <QStringList>

namespace elvor {

class DeviceCommands;

// The device's diagnostics: the names of every row come from the device, so nothing here knows
// the firmware's counters.
class Diagnostics {
public:
    static constexpr quint32 StatusSubcode = 0x00000000u;
    static constexpr quint32 ErrorRecordSubcode = 0x10000000u;
    static constexpr quint32 CounterSubcode = 0x20000000u;
    static constexpr quint32 EventSubcode = 0x30000000u;
    static constexpr quint32 StopCauseSubcode = 0x40000000u;
    static constexpr quint32 ErrorNamesSubcode = 0x40000000u;   // of command 13

    struct Names {
        QStringList counters;
        QStringList status;
        QStringList errors;
        QStringList stopCauses;
        QStringList events;
    };
    // One row of the window's grid: name, value (a time or a status value), count.
    struct Row {
        QString name;
        QString value;
        QString count;
    };
    struct Snapshot {
        QList<Row> rows;            // counters, then the status values, then the errors
        QList<bool> stopped;        // per stop-cause name
        DiagnosticStatus status;
        PkTime clock = 0;
    };

    explicit Diagnostics(DeviceCommands &commands) : commands_(commands) {}

    // The five name lists; link and device errors pass on.
    Names readNames();
    // Counters, status, errors (read whole, so that 32 messages of 8 bytes each fit), the clock.
    // A counter row without a name, or a name without a counter, is shown as far as both go.
    Snapshot refresh(const Names &names);
    // Clears the diagnostics (the device accepts it only with its service jumper set).
    void reset();

private:
    DeviceCommands &commands_;
};

} // namespace elvor
