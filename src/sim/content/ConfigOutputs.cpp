// Current outputs (command 17) and pulse outputs (command 15), in the newer records at
// 0x08000000 + n * 0x01000000 and the older single-output records at Subcode 0.

#include "sim/content/ConfigDetail.h"

#include <vector>

namespace elvor::sim::content {

namespace {

enum class Form { Newer, Older };

// Offsets of the current output record in its two forms.
struct CurrentLayout {
    int p4mA, p20mA, daValue, min, max, tangent, variable;
    int forceFlag;      // the device's "forced" state, reported in the older record only
};
constexpr CurrentLayout currentNewer = {0, 4, 8, 12, 16, 20, 24, -1};
constexpr CurrentLayout currentOlder = {0, 4, 24, 8, 12, 16, 20, 23};

const CurrentLayout &layoutOf(Form f) { return f == Form::Newer ? currentNewer : currentOlder; }

struct CurrentOutput {
    float p4mA, p20mA, min, max;
    bool inverse;
    int variable;       // index into the instantaneous variables
};

// While nothing forces it, the converter sits at this share of the span.
constexpr float SteadyShare = 0.37f;

float steadyDaValue(const QByteArray &rec, const CurrentLayout &l)
{
    const float p4 = getF32(rec, l.p4mA), p20 = getF32(rec, l.p20mA);
    return p4 + (p20 - p4) * SteadyShare;
}

QByteArray currentRecord(const CurrentOutput &o, Form form)
{
    const CurrentLayout &l = layoutOf(form);
    QByteArray rec(28, '\0');
    const float tangent = (o.p20mA - o.p4mA) / (o.max - o.min) * (o.inverse ? -1.0f : 1.0f);
    putF32(rec, l.p4mA, o.p4mA);
    putF32(rec, l.p20mA, o.p20mA);
    putF32(rec, l.min, o.min);
    putF32(rec, l.max, o.max);
    putF32(rec, l.tangent, tangent);
    putU8(rec, l.variable, quint8(o.variable));
    putF32(rec, l.daValue, steadyDaValue(rec, l));
    return rec;
}

struct PulseOutput {
    quint32 timeUnit, pulseWidth;
    float increment;
    quint32 errMask;
    int sumIndex, mode;
    bool opening;       // active polarity: the contact opens
};

QByteArray pulseRecord(const PulseOutput &o, Form form)
{
    if (form == Form::Newer)
        return RecordBuilder()
            .u32(o.timeUnit)
            .u32(o.pulseWidth)
            .f32(o.increment)
            .u32(o.errMask)
            .u8(o.sumIndex)
            .u8(o.mode | (o.opening ? 4 : 0))
            .zeros(2)
            .take();
    return RecordBuilder()
        .u32(o.errMask)
        .u32(o.pulseWidth)
        .f32(o.increment)
        .u8(o.sumIndex)
        .u8(o.mode)
        .u8(o.opening ? 1 : 0)
        .u8(0)
        .u32(o.timeUnit)
        .take();
}

void markNotPresent(ObjectStore &store, quint8 code, quint32 subcode)
{
    SimObject &o = store.define(code, subcode);
    o = SimObject{};
    o.notPresent = 16;
}

// The configuration dialog writes the whole record back; the converter value and the forced state
// in it are the device's report, so a configuration write cannot force the output or move it.
void defineCurrentOutput(ObjectStore &store, quint32 readSubcode, quint32 calibrationSubcode,
                         const CurrentOutput &o, Form form)
{
    const CurrentLayout l = layoutOf(form);
    const ObjectStore *s = &store;
    SimObject &rec = defineRecord(store, 17, readSubcode, currentRecord(o, form),
                                  [s, l](const QByteArray &w, const QByteArray &held) {
                                      if (w.size() != 28)
                                          refuseLength(*s, int(w.size()), 28);
                                      QByteArray kept = w;
                                      kept.replace(l.daValue, 4, held.mid(l.daValue, 4));
                                      if (l.forceFlag >= 0)
                                          putU8(kept, l.forceFlag, getU8(held, l.forceFlag));
                                      return kept;
                                  });
    SimObject *recPtr = &rec;

    // The D/A calibration writes its own view of the record: the two constants, a forced value
    // and a force mark (128 in the newer form, 1 in the older). The variable, range and slope
    // of the output are not touched, so forcing never disturbs the configuration.
    SimObject &cal = store.define(17, calibrationSubcode);
    cal = SimObject{};
    cal.writable = true;
    cal.read = [recPtr](const ReadArgs &) { return recPtr->bytes; };
    cal.write = [s, recPtr, form, l](const WriteArgs &w) {
        if (w.data.size() != 28)
            refuseLength(*s, int(w.data.size()), 28);
        QByteArray &held = recPtr->bytes;
        held.replace(l.p4mA, 4, w.data.mid(l.p4mA, 4));
        held.replace(l.p20mA, 4, w.data.mid(l.p20mA, 4));
        const bool forced = form == Form::Newer ? (getU8(w.data, 24) & 0x80) != 0 : getU8(w.data, 23) == 1;
        const int forcedValueAt = form == Form::Newer ? 8 : 24;
        putF32(held, l.daValue, forced ? getF32(w.data, forcedValueAt) : steadyDaValue(held, l));
        if (l.forceFlag >= 0)
            putU8(held, l.forceFlag, forced ? 1 : 0);
    };
}

} // namespace

void installOutputs(ObjectStore &store, Profile profile)
{
    if (profile == Profile::Elvor29) {
        // Positions 1 and 2 are current outputs, 3 and 4 pulse outputs, all in the newer records.
        defineCurrentOutput(store, 0x08000000, 0x48000000,
                            {0.1012f, 0.9034f, 0.0f, 100.0f, false, 3}, Form::Newer);
        defineCurrentOutput(store, 0x09000000, 0x49000000,
                            {0.0998f, 0.8987f, 20.0f, 150.0f, true, 5}, Form::Newer);
        defineRecord(store, 15, 0x0A000000,
                     pulseRecord({1000, 100, 0.01f, 0, 0, 1, false}, Form::Newer));
        defineRecord(store, 15, 0x0B000000,
                     pulseRecord({1000, 500, 1.0f, 0x00000019, 1, 2, true}, Form::Newer));
        for (quint32 sub : {0x0A000000u, 0x0B000000u, 0x4A000000u, 0x4B000000u, 0u, 0x40000000u})
            markNotPresent(store, 17, sub);
        for (quint32 sub : {0x08000000u, 0x09000000u, 0u})
            markNotPresent(store, 15, sub);
    } else {
        // Older firmware: one output position, answered in both older records only.
        defineCurrentOutput(store, 0, 0x40000000, {0.1005f, 0.9012f, 0.0f, 50.0f, false, 1},
                            Form::Older);
        defineRecord(store, 15, 0, pulseRecord({100, 20, 0.1f, 0x00000003, 0, 1, false}, Form::Older));
        for (quint32 n = 0; n < 4; ++n) {
            markNotPresent(store, 17, 0x08000000u + n * 0x01000000u);
            markNotPresent(store, 17, 0x48000000u + n * 0x01000000u);
            markNotPresent(store, 15, 0x08000000u + n * 0x01000000u);
        }
    }
}

} // namespace elvor::sim::content
