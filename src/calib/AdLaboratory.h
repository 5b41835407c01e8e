#pragma once

#include "config/AdConfigRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace elvor {

class DeviceCommands;

// The laboratory panel of the older A/D board: the converter's registers as the record holds
// them, the scroll bar positions that stand for them, the record as the technician typed it, and
// the converter's own calibration commands.
class AdLaboratory {
public:
    static constexpr int ScaleStep = 167772;   // one scroll step of a zero- or full-scale register
    static constexpr int FilterStep = 40;      // one scroll step of the filter value
    static constexpr int ScaleScroll = 100;    // the scroll bars' maxima
    static constexpr int GainScroll = 100;
    static constexpr int FilterScroll = 102;
    static constexpr quint32 RegisterMax = 0xFFFFFF;   // the registers hold 24 bits
    static constexpr int FilterMax = 4095;             // bits 0 to 11 of the filter word
    static constexpr int CommandInputs = 3;            // "vstup 1" to "vstup 3"

    struct Input {
        bool enabled = false;
        quint32 zero = 0;
        quint32 full = 0;
        int gain = 1;
        int zeroScroll = 0;
        int fullScroll = 0;
        int gainScroll = 0;
    };
    struct View {
        int filter = 0;
        int filterScroll = 0;
        bool drdy = false;
        bool unipolar = false;
        bool currentBoost = false;
        bool wordLength24 = false;
        QList<Input> inputs;
    };
    // The panel as the record stands. The gain comes from the gain bits (2 to 4) of the mode
    // byte alone, so that a command left in bits 5 to 7 cannot make it look a thousand times
    // larger.
    static View view(const AdConfigRecord &record);

    // Scroll bar positions turned into values.
    static quint32 scaleOfScroll(int position) { return quint32(position) * ScaleStep; }
    static int gainOfScroll(int position);
    static int filterOfScroll(int position) { return position * FilterStep; }

    // What the panel's edits and check boxes hold.
    struct TypedInput {
        bool enabled = false;
        QString zero;
        QString full;
        QString gain;
    };
    struct Typed {
        QString filter;
        bool drdy = false;
        bool unipolar = false;
        bool wordLength24 = true;
        bool currentBoost = false;
        QList<TypedInput> inputs;   // one per input of the record
    };
    // The record with the typed values: the filter (0 to 4095) into bits 0 to 11 of the filter
    // word, the three flags into bits 13 to 15 (bit 12 kept), DRDY into bit 0 of byte 0; per input
    // the enabled bit, both registers (0 to 16777215) and the mode byte 4 × log2(gain) for a
    // gain of 1, 2, 4, ... 128 (the command bits cleared). Anything else throws InputError naming
    // the field, and nothing is changed.
    static AdConfigRecord applied(const AdConfigRecord &record, const Typed &typed);

    // The converter calibration commands, by button.
    struct Mode {
        const char *button;
        const char *name;   // for the command line
        quint8 bits;
    };
    static const QList<Mode> &modes();
    // The record to send for a command: the mode bits ORed into the input's mode byte; the
    // record itself stays as it was. Throws InputError for an input beyond the record or the
    // three the command group offers.
    static AdConfigRecord withCommand(const AdConfigRecord &record, int input, quint8 bits);

    explicit AdLaboratory(DeviceCommands &commands) : commands_(commands) {}
    // "Nacti A/D konfig + HW registry"; a record of another length than 64 or 124 bytes throws.
    AdConfigRecord reread();
    // "Uloz A/D konfig do EEPROM_0 a nastav A/D": the typed record is written at its own length
    // and returned; a refused write passes on and the caller's record stays.
    AdConfigRecord save(const AdConfigRecord &record, const Typed &typed);
    // A calibration command on input (0-based), written at the record's own length.
    void runCommand(const AdConfigRecord &record, int input, quint8 bits);

private:
    DeviceCommands &commands_;
};

} // namespace elvor
