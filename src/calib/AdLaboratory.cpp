/*
 * Translates between the older board's configuration record and the laboratory panel. view turns
 * the filter word, DRDY flag, registers and gains into values and scroll positions. applied checks
 * the typed texts and builds a changed copy. withCommand copies the record with a command in one
 * input's mode byte. Only reread, save and runCommand use the link.
 */
#include "calib/AdLaboratory.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "calib/AdDevice.h"

#include <cmath>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"KalAD820D", "ChybaFiltr", "Filtr musí být celé číslo 0 až 4095."},
    {"KalAD820D", "ChybaZero", "ZeroScale vstupu %1 musí být celé číslo 0 až 16777215."},
    {"KalAD820D", "ChybaFull", "FullScale vstupu %1 musí být celé číslo 0 až 16777215."},
    {"KalAD820D", "ChybaGain", "Gain vstupu %1 musí být 1, 2, 4, 8, 16, 32, 64 nebo 128."},
    {"KalAD820D", "ChybaVstup", "Vstup %1 převodník nemá."},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("KalAD820D"), QLatin1String(key));
}

constexpr quint8 GainBits = 0x1C;
constexpr quint8 CommandBits = 0xE0;
constexpr quint16 UnipolarBit = 0x8000;
constexpr quint16 WordLengthBit = 0x4000;
constexpr quint16 CurrentBoostBit = 0x2000;
constexpr quint16 FilterBits = 0x0FFF;

int rounded(double v)
{
    return int(std::lround(v));
}

// Accepts only a whole number from 0 to max after trimming, so "-1", "1.5" and an empty text fail.
// value is written even on failure, so callers use it only when this returns true.
bool whole(const QString &text, qint64 max, qint64 &value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 && value <= max;
}

} // namespace

AdLaboratory::View AdLaboratory::view(const AdConfigRecord &record)
{
    View v;
    const quint16 word = record.filterWord();
    v.filter = word & FilterBits;
    // Maps the filter's 0 to 4095 onto the scroll bar in steps of 40: 4095 / 40 = 102.4, rounded
    // to 102.
    v.filterScroll = rounded(double(v.filter) / FilterStep);
    v.currentBoost = word & CurrentBoostBit;
    v.wordLength24 = word & WordLengthBit;
    v.unipolar = word & UnipolarBit;
    v.drdy = record.flags() & 1u;
    for (int i = 0; i < record.inputCount(); ++i) {
        Input in;
        in.enabled = record.inputEnabled(i);
        in.zero = record.zeroScale(i) & RegisterMax;
        in.full = record.fullScale(i) & RegisterMax;
        const quint8 gainByte = record.modeByte(i) & GainBits;
        // The masked byte is 0, 4, ..., 28, so gainByte / 4 is an exponent from 0 to 7; a byte of
        // 12 gives 2^3 = 8.
        in.gain = rounded(std::pow(2.0, gainByte / 4.0));
        in.zeroScroll = rounded(double(in.zero) / ScaleStep);
        in.fullScroll = rounded(double(in.full) / ScaleStep);
        // 3.57 stretches the byte's 0 to 28 over the scroll bar: 28 × 3.57 = 99.96, rounded to
        // 100.
        in.gainScroll = rounded(gainByte * 3.57);
        v.inputs.append(in);
    }
    return v;
}

int AdLaboratory::gainOfScroll(int position)
{
    // Undoes the gain scroll by rounding position / 14.3 to an exponent clamped to 0 to 7. 57
    // gives 3.99, rounded to 4, a gain of 16; 100 gives 6.99, a gain of 128.
    return 1 << std::clamp(rounded(position / 14.3), 0, 7);
}

AdConfigRecord AdLaboratory::applied(const AdConfigRecord &record, const Typed &typed)
{
    AdConfigRecord r = record;
    qint64 filter = 0;
    if (!whole(typed.filter, FilterMax, filter))
        throw InputError(text("ChybaFiltr"));
    // Clears the filter and the three flag bits, then puts the typed filter in. Bits outside
    // those, such as bit 12, keep the record's values.
    quint16 word = quint16((record.filterWord() & ~(FilterBits | UnipolarBit | WordLengthBit | CurrentBoostBit)) | filter);
    if (typed.unipolar)
        word |= UnipolarBit;
    if (typed.wordLength24)
        word |= WordLengthBit;
    if (typed.currentBoost)
        word |= CurrentBoostBit;
    r.setFilterWord(word);
    r.setFlags(quint8((record.flags() & ~1u) | (typed.drdy ? 1u : 0u)));
    // Runs over the shorter of the record's inputs and the typed ones. Extra typed inputs are
    // ignored, and untyped record inputs keep their values.
    for (int i = 0; i < record.inputCount() && i < typed.inputs.size(); ++i) {
        const TypedInput &in = typed.inputs.at(i);
        const QString n = QString::number(i + 1);
        qint64 zero = 0, full = 0, gain = 0;
        if (!whole(in.zero, RegisterMax, zero))
            throw InputError(text("ChybaZero").arg(n));
        if (!whole(in.full, RegisterMax, full))
            throw InputError(text("ChybaFull").arg(n));
        // 4 × log2(gain) is a whole even-spaced step only for powers of two; any other gain would
        // set bits below the gain field.
        if (!whole(in.gain, 128, gain) || gain < 1 || (gain & (gain - 1)) != 0)
            throw InputError(text("ChybaGain").arg(n));
        r.setInputEnabled(i, in.enabled);
        r.setZeroScale(i, quint32(zero));
        r.setFullScale(i, quint32(full));
        // Finds log2 of the checked power of two: for a gain of 8, index climbs to 3 and the mode
        // byte becomes 12. This also clears every other bit of the old byte.
        int index = 0;
        while ((1 << index) < gain)
            ++index;
        r.setModeByte(i, quint8(4 * index));
    }
    return r;
}

const QList<AdLaboratory::Mode> &AdLaboratory::modes()
{
    static const QList<Mode> list{
        {"Button6", "self", 0x20},
        {"Button7", "zero-system", 0x40},
        {"Button8", "full-system", 0x60},
        {"Button9", "system-offset", 0x80},
        {"Button10", "background", 0xA0},
        {"Button11", "zero-self", 0xC0},
        {"Button12", "full-self", 0xE0},
    };
    return list;
}

AdConfigRecord AdLaboratory::withCommand(const AdConfigRecord &record, int input, quint8 bits)
{
    if (input < 0 || input >= record.inputCount() || input >= CommandInputs)
        throw InputError(text("ChybaVstup").arg(input + 1));
    AdConfigRecord r = record;
    // The bits are masked to 5 to 7 before the OR, so a mode value cannot reach the gain bits;
    // bits already set in the byte stay set.
    r.setModeByte(input, quint8(record.modeByte(input) | (bits & CommandBits)));
    return r;
}

AdConfigRecord AdLaboratory::reread()
{
    return readAd820DRecord(commands_);
}

AdConfigRecord AdLaboratory::save(const AdConfigRecord &record, const Typed &typed)
{
    // applied throws before anything is written, so a bad field leaves the device untouched.
    const AdConfigRecord r = applied(record, typed);
    writeAd820DRecord(commands_, r);
    return r;
}

void AdLaboratory::runCommand(const AdConfigRecord &record, int input, quint8 bits)
{
    writeAd820DRecord(commands_, withCommand(record, input, bits));
}

} // namespace elvor
