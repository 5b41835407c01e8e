#pragma once

#include <QByteArray>

namespace elvor {

// Output n (0..3) answers in the newer records at 0x08000000 + n × 0x01000000; output 0 of older
// firmware only in the older record at Subcode 0. Both records have the same length in both
// forms; only the field offsets differ.
enum class RecordForm { Newer, Older };

constexpr quint32 newerOutputSubcode(int n) { return 0x08000000u + quint32(n) * 0x01000000u; }
constexpr quint32 OlderOutputSubcode = 0;
inline quint32 outputSubcode(int n, RecordForm form)
{
    return form == RecordForm::Newer ? newerOutputSubcode(n) : OlderOutputSubcode;
}

// A 4 to 20 mA output (command 17, 28 bytes).
class CurrentOutputRecord {
public:
    static constexpr int Size = 28;

    explicit CurrentOutputRecord(RecordForm form = RecordForm::Newer);
    // Throws InputError ("Přijata neočekávana délka dat") unless the reply is 28 bytes.
    static CurrentOutputRecord decode(const QByteArray &bytes, RecordForm form);
    QByteArray encode() const { return bytes_; }
    RecordForm form() const { return form_; }

    float p4mA() const;           // converter value that gives 4 mA (calibration)
    void setP4mA(float v);
    float p20mA() const;          // converter value that gives 20 mA
    void setP20mA(float v);
    float converterValue() const; // what the converter puts out now; the device's report
    float min() const;            // variable value mapped to 4 mA
    void setMin(float v);
    float max() const;            // variable value mapped to 20 mA
    void setMax(float v);
    float tangent() const;        // (P20mA - P4mA) / (Max - Min); negative: inverse
    void setTangent(float v);
    quint8 variable() const;      // index into the instantaneous variables
    void setVariable(quint8 v);

    // Offsets of the fields in the record's form.
    struct Layout {
        int p4mA, p20mA, converterValue, min, max, tangent, variable;
    };
    static const Layout &layout(RecordForm form);

private:
    RecordForm form_;
    QByteArray bytes_;
};

// A pulse or switching output (command 15, 20 bytes).
class PulseOutputRecord {
public:
    static constexpr int Size = 20;
    enum Mode { Off = 0, Pulses = 1, ErrorState = 2 };

    explicit PulseOutputRecord(RecordForm form = RecordForm::Newer);
    // Throws InputError ("Přijata neočekávana délka dat") unless the reply is 20 bytes.
    static PulseOutputRecord decode(const QByteArray &bytes, RecordForm form);
    QByteArray encode() const { return bytes_; }
    RecordForm form() const { return form_; }

    quint32 timeUnit() const;     // ticks per second of the pulse width
    void setTimeUnit(quint32 v);
    quint32 pulseWidth() const;   // ticks
    void setPulseWidth(quint32 v);
    float increment() const;      // quantity per pulse
    void setIncrement(float v);
    quint32 errWordBitMask() const;   // bit i: error message i switches the output
    void setErrWordBitMask(quint32 v);
    quint8 index() const;         // the sum whose increments are counted
    void setIndex(quint8 v);
    // The mode (0..2) and the active polarity (true: the contact opens), whichever form holds
    // them: bits 0-1 and bit 2 of one byte in the newer record, two bytes in the older one.
    int mode() const;
    bool opening() const;
    void setMode(int mode, bool opening);

    // The raw bytes that hold them: `mode` of the newer record (offset 17), `rezim` and
    // `inverted` of the older one (offsets 13 and 14). -1 where the form has no such byte.
    struct Layout {
        int timeUnit, pulseWidth, increment, errWordBitMask, index, mode, rezim, inverted;
    };
    static const Layout &layout(RecordForm form);

private:
    RecordForm form_;
    QByteArray bytes_;
};

} // namespace elvor
