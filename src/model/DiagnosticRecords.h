#pragma once

#include "model/PkTime.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace elvor {

// The records of the device's diagnostics (command 11), little-endian.

// Event counters: n = (length div 8) AND 31 counters, first their n counts, then the n times of
// their last occurrence.
struct DiagnosticCounters {
    struct Counter {
        quint32 count = 0;
        PkTime time = 0;
    };
    QList<Counter> counters;
    static DiagnosticCounters decode(const QByteArray &record);
};

// Status record: status word, stop causes (bit b: cause b has occurred), the lowest battery
// voltage measured, the temperature at that moment and its time.
struct DiagnosticStatus {
    static constexpr int Size = 20;
    quint32 status = 0;
    quint32 stopCauses = 0;
    float batteryVoltage = 0;
    float temperature = 0;
    PkTime time = 0;

    // Throws InputError ("Přijata neočekávana délka dat") when shorter than 20 bytes.
    static DiagnosticStatus decode(const QByteArray &record);
    // The five values as the window shows them: two words as eight hexadecimal digits, the voltage
    // with five decimals, the temperature in its shortest form, the time as text.
    QStringList valueTexts() const;
    bool stopped(int cause) const { return cause >= 0 && cause < 32 && (stopCauses >> cause) & 1u; }
};

// Error record: one pair per error message the device lists: the time of the last occurrence
// and the count. A record of another number of pairs than `messages` throws InputError
// "Nelze nacist detaily k chybovym zpravam!" (key NelzeNacistChyby): it would show the counts
// beside the wrong messages.
QList<DiagnosticCounters::Counter> decodeDiagnosticErrors(const QByteArray &record, int messages);

// Event log: records of 5 bytes, the time and the event's index into the event names.
struct DiagnosticEvent {
    PkTime time = 0;
    int index = 0;
};
QList<DiagnosticEvent> decodeDiagnosticEvents(const QByteArray &records);
// The same for a whole log as read: a length that is no multiple of 5 is a transfer that ended
// inside a record and throws InputError ("Přijata neočekávana délka dat") rather than showing a
// log whose last event would be made up of whatever arrived.
QList<DiagnosticEvent> decodeDiagnosticEventLog(const QByteArray &records);

// The dump of the device's stack and registers, 16 bytes a row. The page shows rows 10 to 32
// (the part holding the stack and the saved registers), row 16 marked; a shorter dump shows the
// rows it has, the last one perhaps partly.
struct DiagnosticStackRow {
    int row = 0;
    QString address;   // offset of the row's first byte, four hexadecimal digits
    QString hex;       // the bytes as two hexadecimal digits each, separated by blanks
    QString ascii;     // printable ASCII as it is, anything else as "."
    bool marked = false;
};
struct DiagnosticStack {
    static constexpr int RowBytes = 16;
    static constexpr int FirstRow = 10;
    static constexpr int LastRow = 32;
    static constexpr int MarkedRow = 16;
    static constexpr int Bytes = (LastRow + 1) * RowBytes;
    static QList<DiagnosticStackRow> rows(const QByteArray &dump);
};

} // namespace elvor
