#pragma once

#include "config/OutputRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace elvor {

class DeviceCommands;

// Where an output record was read: its form and Subcode, which the write goes back to.
struct OutputSource {
    int position = 0;                 // 0..3 (the menus count from 1)
    RecordForm form = RecordForm::Newer;
    quint32 subcode() const { return outputSubcode(position, form); }
};

// What the current output dialog reads.
struct CurrentOutputContent {
    OutputSource source;
    CurrentOutputRecord record;
    QStringList variables;            // instantaneous variables (command 25, Subcode 0x40000000)
};

// What the user edits in the current output dialog.
struct CurrentOutputChoice {
    int variable = 0;
    double min = 0;
    double max = 0;
    bool inverse = false;
};

// What the pulse output dialog reads.
struct PulseOutputContent {
    OutputSource source;
    PulseOutputRecord record;
    QStringList sums;                 // command 21, Subcode 0
    QStringList messages;             // error messages (command 13, Subcode 0x40000000)
};

// What the user edits in the pulse output dialog. The mode decides which controls are in use,
// but every value is written whatever the mode.
struct PulseOutputChoice {
    int sum = 0;
    double increment = 0;
    double widthSeconds = 0;
    int mode = PulseOutputRecord::Off;
    bool opening = false;             // active polarity "rozepnutím"
    QList<bool> ticked;               // error message i switches the output (i < 32 count)
};

namespace OutputLimits {
constexpr double MinRangeMax = 0.0001;          // the upper range value is at least this
constexpr double MinIncrement = 0.000001;
constexpr double MaxIncrement = 100000000.0;
constexpr double MinWidth = 0.1;                // seconds
constexpr double MaxWidth = 0.9;
} // namespace OutputLimits

// The current (4 to 20 mA) and pulse outputs. Output 0 of older firmware has only the older
// records at Subcode 0; for the other positions a read error passes on, and the current output
// menu then opens the pulse output dialog instead.
class OutputSettings {
public:
    static constexpr quint32 VariablesSubcode = 0x40000000u;
    static constexpr quint32 SumsSubcode = 0;
    static constexpr quint32 MessagesSubcode = 0x40000000u;

    explicit OutputSettings(DeviceCommands &commands) : commands_(commands) {}

    CurrentOutputContent readCurrent(int position);
    PulseOutputContent readPulse(int position);

    // The record with the choice: throws InputError "Zakazany rozsah!" when Min is not below Max
    // (as the record holds it, in single precision). The slope is (P20mA - P4mA) / (Max - Min),
    // negative for the inverse characteristic.
    static CurrentOutputRecord applied(const CurrentOutputRecord &record, const CurrentOutputChoice &choice);
    static PulseOutputRecord applied(const PulseOutputRecord &record, const PulseOutputChoice &choice);
    // Writes the record back to where it was read; nothing is written when the range is refused.
    CurrentOutputRecord write(const CurrentOutputContent &content, const CurrentOutputChoice &choice);
    PulseOutputRecord write(const PulseOutputContent &content, const PulseOutputChoice &choice);

    // The dialogs' views of a record.
    static CurrentOutputChoice choiceOf(const CurrentOutputRecord &record);
    static PulseOutputChoice choiceOf(const PulseOutputRecord &record, int messageCount);
    // Pulse width in seconds: pulseWidth / TimeUnit (0 without a time unit).
    static double widthSeconds(const PulseOutputRecord &record);
    // "Nastavení je použitelné pro průtok/výkon %g xx/hod   (max. %g xx/hod)." with 3000 and
    // 3600 pulses an hour.
    static QString recommendation(double increment);

private:
    DeviceCommands &commands_;
};

// "Proudový výstup 2" and "Impulsní výstup 2" for position 1.
QString currentOutputCaption(int position);
QString pulseOutputCaption(int position);
// The mode list ("Vypnut", "Impulsy", "Chybový stav") and the polarity list.
QStringList pulseModeTexts();
QStringList polarityTexts();

} // namespace elvor
