#pragma once

#include "model/DeviceSettingsRecord.h"
#include "model/PkTime.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace elvor {

class DeviceCommands;

// The backlight choices of the device settings dialog for a device timer of T ticks per
// second: "vypnuto" (0 ticks), 1 min, 2 min, ... up to the longest time a 32-bit tick count
// holds (S = 0xFFFFFFFF div T seconds, M = S div 60 minutes) but at most 15 minutes, then
// "zapnuto" (0xFFFFFFFF, always on).
class BacklightList {
public:
    static constexpr int MaxMinuteEntries = 15;

    explicit BacklightList(quint32 ticksPerSecond);

    quint32 largestSeconds() const { return largestSeconds_; }   // S (0 when T is 0)
    quint32 largestMinutes() const { return largestSeconds_ / 60; }   // M
    int minuteEntries() const { return minuteEntries_; }
    int count() const { return minuteEntries_ + 2; }
    int lastIndex() const { return minuteEntries_ + 1; }
    QStringList texts() const;

    // The entry of a stored backlight time: 0xFFFFFFFF the last entry, any other value the entry
    // round(value / (T × 60)). A value that rounds beyond the minute entries (or any value but 0
    // with T = 0) has no entry: -1, and the dialog then writes the stored value back unchanged
    // rather than turning it into another time.
    int indexOf(quint32 ticks) const;
    // The stored value of an entry: 0xFFFFFFFF for the last, else T × 60 × index. No value for
    // an index that is not in the list.
    std::optional<quint32> ticksOf(int index) const;

private:
    quint32 ticksPerSecond_;
    quint32 largestSeconds_;
    int minuteEntries_;
};

// A period stored in ticks, shown in seconds (value / T); T = 0 shows 0.
double ticksToSeconds(quint32 ticks, quint32 ticksPerSecond);
// Seconds typed back into ticks: round(seconds × T), kept within 32 bits.
quint32 secondsToTicks(double seconds, quint32 ticksPerSecond);

// The device clock as the dialog's two fields show it: "%2d:%2.2d:%2.2d" and "%2d.%2.2d.%4.4d"
// (a year field of 0 is shown as year 0, as every device date is).
QString clockTimeText(PkTime t);
QString clockDateText(PkTime t);
// The weekday list index (0 "Neděle" .. 6 "Sobota") of a date; -1 when day, month or year is 0
// or the date does not exist.
int weekdayIndex(int day, int month, int year);
// The weekday of a device clock, or -1 when its day, month or year field is 0 (the list then
// keeps what it showed).
int weekdayIndex(PkTime t);
// The weekday of the date text of the date field ("12.9.2013"), or -1 while it is not a complete
// date.
int weekdayIndexOfText(const QString &dateText);
// The weekday list texts Den1..Den7.
QStringList weekdayTexts();

// The battery part of the status record (command 11, Subcode 0): the lowest voltage measured,
// the temperature at that moment and when it happened.
struct BatteryState {
    float voltage = 0;       // offset 8, V
    float temperature = 0;   // offset 12, °C
    PkTime time = 0;         // offset 16

    // Throws InputError when the record is too short for these fields.
    static BatteryState decode(const QByteArray &record);
    QString voltageText() const;       // "Min.U bat %5.3f V"
    QString temperatureText() const;   // "Tmin %5.2f °C"
    QString timeText() const;          // PkTimeToText
};

// What the device settings dialog reads when it opens.
struct ElvorSettingsContent {
    QStringList languages;                  // code 9, Subcode 0, text
    QStringList encodings;                  // code 9, Subcode 0x40000000, text
    DeviceSettingsRecord record;            // code 9, Subcode 0, 40 bytes
    std::optional<BatteryState> battery;    // code 11, Subcode 0; none when it cannot be read
    PkTime clock = 0;                       // code 22, Subcode 0
};

// The device side of the device settings dialog.
class ElvorSettings {
public:
    static constexpr quint32 EncodingsSubcode = 0x40000000u;
    static constexpr quint32 LastClockSettingSubcode = 0x40000000u;

    explicit ElvorSettings(DeviceCommands &commands) : commands_(commands) {}

    // Reads everything the dialog shows. Device and link errors pass on (the dialog does not
    // open), as does a settings record of the wrong length; a battery record that cannot be read
    // only leaves `battery` empty.
    ElvorSettingsContent read();
    // Writes the record back whole (code 9, Subcode 0, 40 bytes). The clock is not touched.
    void writeRecord(const DeviceSettingsRecord &record);
    // Sets the device clock (code 22, Subcode 0) and reads back the time of the last clock
    // setting (code 22, Subcode 0x40000000), which must be 4 bytes ("Přijata neočekávana délka
    // dat" otherwise).
    PkTime setClock(PkTime value);
    // The same from the dialog's typed fields: malformed text throws the conversion error before
    // anything is sent.
    PkTime setClock(const QString &timeText, const QString &dateText);

private:
    DeviceCommands &commands_;
};

} // namespace elvor
