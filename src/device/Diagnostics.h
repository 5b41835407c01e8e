#pragma once

#include "model/DiagnosticRecords.h"

#include <QStringList>
#include <QVector>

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
    static constexpr quint32 StackSubcode = 0x03000000u;
    // The log is asked for from its first to at most this many records.
    static constexpr qint32 EventLogRecords = 4096;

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
    // One line of the event log page: the time as text and the event's name (an index the device
    // lists no name for is shown as "?" and the index).
    struct EventRow {
        QString time;
        QString event;
    };
    // The stack and registers dump (the rows the page shows); link and device errors pass on.
    QList<DiagnosticStackRow> readStack();
    // The whole event log; a transfer that ends inside a record throws InputError.
    QList<EventRow> readEvents(const Names &names);
    // The page as a grid for the CSV and XLS export: a heading row, then one row per event.
    static QVector<QStringList> eventGrid(const QList<EventRow> &rows);

    // Clears the diagnostics (the device accepts it only with its service jumper set).
    void reset();

private:
    DeviceCommands &commands_;
};

} // namespace elvor
