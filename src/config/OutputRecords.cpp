/*
 * Wraps the raw bytes of the current-output and pulse-output records and gives typed access to
 * their fields in either record form. Each record keeps the form it was read in and its bytes
 * exactly as received. Each getter and setter looks up its field offset in that form's Layout and
 * reads or writes in place. As a result, encode returns the received bytes with only the edited
 * fields changed. Only decode checks the length; the constructors start from a zero-filled record
 * of the right size.
 */
#include "config/OutputRecords.h"

#include "base/Errors.h"
#include "model/Bytes.h"
#include "model/DeviceSettingsRecord.h"

namespace elvor {

namespace {

// Field offsets in Layout member order (p4mA, p20mA, converterValue, min, max, tangent, variable).
// The older form keeps the same fields but moves converterValue to the end.
const CurrentOutputRecord::Layout currentNewer{0, 4, 8, 12, 16, 20, 24};
const CurrentOutputRecord::Layout currentOlder{0, 4, 24, 8, 12, 16, 20};
// Offsets in member order (timeUnit, pulseWidth, increment, errWordBitMask, index, mode, rezim,
// inverted), with -1 for a byte the form lacks.
const PulseOutputRecord::Layout pulseNewer{0, 4, 8, 12, 16, 17, -1, -1};
const PulseOutputRecord::Layout pulseOlder{16, 4, 8, 0, 12, -1, 13, 14};

// The settings windows' own words (section SetELVOR) for a record of the wrong length.
InputError unexpectedLength()
{
    return unexpectedLengthError(QStringLiteral("SetELVOR"));
}

} // namespace

const CurrentOutputRecord::Layout &CurrentOutputRecord::layout(RecordForm form)
{
    return form == RecordForm::Newer ? currentNewer : currentOlder;
}

// A zero-filled record of Size bytes, so every offset in both layouts is readable before any
// decode.
CurrentOutputRecord::CurrentOutputRecord(RecordForm form) : form_(form), bytes_(Size, '\0') {}

CurrentOutputRecord CurrentOutputRecord::decode(const QByteArray &bytes, RecordForm form)
{
    if (bytes.size() != Size)
        throw unexpectedLength();
    CurrentOutputRecord r(form);
    // Keeps the reply whole, including bytes no accessor covers, so writing the record back
    // resends them unchanged.
    r.bytes_ = bytes;
    return r;
}

float CurrentOutputRecord::p4mA() const { return readF32(bytes_, layout(form_).p4mA); }
void CurrentOutputRecord::setP4mA(float v) { writeF32(bytes_, layout(form_).p4mA, v); }
float CurrentOutputRecord::p20mA() const { return readF32(bytes_, layout(form_).p20mA); }
void CurrentOutputRecord::setP20mA(float v) { writeF32(bytes_, layout(form_).p20mA, v); }
float CurrentOutputRecord::converterValue() const { return readF32(bytes_, layout(form_).converterValue); }
float CurrentOutputRecord::min() const { return readF32(bytes_, layout(form_).min); }
void CurrentOutputRecord::setMin(float v) { writeF32(bytes_, layout(form_).min, v); }
float CurrentOutputRecord::max() const { return readF32(bytes_, layout(form_).max); }
void CurrentOutputRecord::setMax(float v) { writeF32(bytes_, layout(form_).max, v); }
float CurrentOutputRecord::tangent() const { return readF32(bytes_, layout(form_).tangent); }
void CurrentOutputRecord::setTangent(float v) { writeF32(bytes_, layout(form_).tangent, v); }
quint8 CurrentOutputRecord::variable() const { return readU8(bytes_, layout(form_).variable); }
void CurrentOutputRecord::setVariable(quint8 v) { writeU8(bytes_, layout(form_).variable, v); }

const PulseOutputRecord::Layout &PulseOutputRecord::layout(RecordForm form)
{
    return form == RecordForm::Newer ? pulseNewer : pulseOlder;
}

PulseOutputRecord::PulseOutputRecord(RecordForm form) : form_(form), bytes_(Size, '\0') {}

PulseOutputRecord PulseOutputRecord::decode(const QByteArray &bytes, RecordForm form)
{
    if (bytes.size() != Size)
        throw unexpectedLength();
    PulseOutputRecord r(form);
    r.bytes_ = bytes;
    return r;
}

quint32 PulseOutputRecord::timeUnit() const { return readU32(bytes_, layout(form_).timeUnit); }
void PulseOutputRecord::setTimeUnit(quint32 v) { writeU32(bytes_, layout(form_).timeUnit, v); }
quint32 PulseOutputRecord::pulseWidth() const { return readU32(bytes_, layout(form_).pulseWidth); }
void PulseOutputRecord::setPulseWidth(quint32 v) { writeU32(bytes_, layout(form_).pulseWidth, v); }
float PulseOutputRecord::increment() const { return readF32(bytes_, layout(form_).increment); }
void PulseOutputRecord::setIncrement(float v) { writeF32(bytes_, layout(form_).increment, v); }
quint32 PulseOutputRecord::errWordBitMask() const { return readU32(bytes_, layout(form_).errWordBitMask); }
void PulseOutputRecord::setErrWordBitMask(quint32 v) { writeU32(bytes_, layout(form_).errWordBitMask, v); }
quint8 PulseOutputRecord::index() const { return readU8(bytes_, layout(form_).index); }
void PulseOutputRecord::setIndex(quint8 v) { writeU8(bytes_, layout(form_).index, v); }

// Uses the offsets 17, 13 and 14 directly rather than the Layout entries, so changing those
// entries does not move these accessors.
int PulseOutputRecord::mode() const
{
    return form_ == RecordForm::Newer ? readU8(bytes_, 17) & 0x03 : readU8(bytes_, 13);
}

bool PulseOutputRecord::opening() const
{
    return form_ == RecordForm::Newer ? (readU8(bytes_, 17) & 0x04) != 0 : readU8(bytes_, 14) != 0;
}

void PulseOutputRecord::setMode(int mode, bool opening)
{
    if (form_ == RecordForm::Newer) {
        // Rewrites the whole byte, with bits 3 to 7 zero. Example: mode 2 with opening gives 0x02
        // | 0x04 = 0x06; the mode is masked to two bits.
        writeU8(bytes_, 17, quint8((mode & 0x03) | (opening ? 4 : 0)));
    } else {
        // The older form stores the mode unmasked and the polarity as 0 or 1 in its own byte.
        writeU8(bytes_, 13, quint8(mode));
        writeU8(bytes_, 14, opening ? 1 : 0);
    }
}

} // namespace elvor
