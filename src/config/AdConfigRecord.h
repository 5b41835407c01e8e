#pragma once

#include <QByteArray>

namespace elvor {

// The A/D configuration record (command 0, Subcode 0): a 4-byte header, then 20 bytes per input.
// The calibration dialog of the older board takes 64 bytes (3 inputs) or 124 bytes (6 inputs);
// newer boards answer other lengths, and the parameter file still finds (length - 4) / 20
// inputs in them. Bytes beyond the whole inputs and every byte the program does not interpret go
// back as read.
class AdConfigRecord {
public:
    static constexpr quint8 Command = 0;
    static constexpr quint32 Subcode = 0;
    static constexpr int HeaderSize = 4;
    static constexpr int InputSize = 20;
    static constexpr quint8 MediumGas = 3;   // the device then keeps a user gas composition

    // A header and `inputs` inputs, all zero.
    explicit AdConfigRecord(int inputs = 0);
    // Throws InputError when the record is shorter than its header.
    static AdConfigRecord decode(const QByteArray &bytes);
    QByteArray encode() const { return bytes_; }
    int inputCount() const { return (int(bytes_.size()) - HeaderSize) / InputSize; }
    // Keeps the header and the first inputs, adds zero inputs or drops the last ones.
    void resize(int inputs);

    quint8 flags() const;              // bit 0: the display flashes on each converter data-ready
    void setFlags(quint8 v);
    quint8 medium() const;             // medium / range detected by the device (0..6)
    quint16 filterWord() const;        // bits 0-11 filter, 13 current boost, 14 24-bit words, 15 unipolar
    void setFilterWord(quint16 v);

    // Input i (0-based).
    bool inputEnabled(int i) const;
    void setInputEnabled(int i, bool on);
    bool currentInput(int i) const;    // current loop (mA); otherwise a resistance input (ohm)
    quint8 modeByte(int i) const;      // bits 2-4: 4 × gain index, bits 5-7: calibration command
    void setModeByte(int i, quint8 v);
    quint32 zeroScale(int i) const;
    quint32 fullScale(int i) const;
    void setZeroScale(int i, quint32 v);
    void setFullScale(int i, quint32 v);
    float offset(int i) const;
    void setOffset(int i, float v);
    float gain(int i) const;
    void setGain(int i, float v);

    static int offsetAt(int i) { return HeaderSize + InputSize * i + 12; }
    static int gainAt(int i) { return HeaderSize + InputSize * i + 16; }

private:
    int at(int i, int field) const;
    QByteArray bytes_;
};

} // namespace elvor
