// General device records: A/D converter configuration (0), flow-meter correction (1), balance
// layout (7), device settings and their text lists (9), status and battery record (11), LAN (20).

#include "sim/content/ArchiveContent.h"
#include "sim/content/ConfigDetail.h"

#include <array>
#include <vector>

namespace elvor::sim::content {

namespace {

// ---- A/D converter configuration -------------------------------------------------------------

struct AdInput {
    bool current;   // current loop (mA); otherwise a resistance thermometer (ohm)
    float offset;
    float gain;
};

// A 12-input board answers a record that is neither the 3- nor the 6-input length, so the
// calibration dialog of the older board does not take it, while the parameter file still finds
// (length - 4) / 20 inputs in it.
const std::vector<AdInput> adInputs29 = {
    {true, 0.0012f, 30.0f},  {true, -0.0008f, 30.0f},   {false, 0.0210f, 329.64f},
    {false, -0.0150f, 329.64f}, {true, 0.0004f, 30.0f},  {true, 0.0000f, 30.0f},
    {false, 0.0090f, 329.64f}, {false, 0.0030f, 329.64f}, {true, -0.0011f, 30.0f},
    {true, 0.0007f, 30.0f},  {false, -0.0040f, 329.64f}, {false, 0.0120f, 329.64f},
};
// Six inputs of a water circuit: thermometers on inputs 1, 2, 4, 5, current loops on 3 and 6.
const std::vector<AdInput> adInputs20 = {
    {false, 0.0183f, 179.49f}, {false, -0.0121f, 179.49f}, {true, 0.0010f, 30.0f},
    {false, 0.0070f, 179.49f}, {false, 0.0002f, 179.49f},  {true, -0.0006f, 30.0f},
};

constexpr int MediumWater = 0;
constexpr int MediumGas = 3;   // a gas circuit: the parameter file then reads the gas record

QByteArray adConfig(Profile profile)
{
    const auto &inputs = profile == Profile::Elvor29 ? adInputs29 : adInputs20;
    RecordBuilder r;
    r.u8(0)                                                    // display does not flash on DRDY
        .u8(profile == Profile::Elvor29 ? MediumGas : MediumWater)
        .u16(0x4000 | 2000);                                   // 24-bit words, filter 2000
    for (const AdInput &in : inputs) {
        const int gainIndex = in.current ? 1 : 3;
        r.u8(1)                                                // enabled
            .u8(in.current ? 1 : 0)
            .u8(0)
            .u8(4 * gainIndex)
            .u32(in.current ? 0x7FF2A0 : 0x7FE810)             // zero-scale register
            .u32(in.current ? 0x5A3C10 : 0x6B0F44)             // full-scale register
            .f32(in.offset)
            .f32(in.gain);
    }
    return r.take();
}

// ---- flow-meter correction ---------------------------------------------------------------------

constexpr int CorrectionMaxPoints = 16;

QByteArray correctionCurve(Profile profile)
{
    // Set values in m3/h, then the meter's error in % at each; a NaN error marks an unused point.
    const std::vector<std::pair<float, float>> points29 = {
        {10.0f, 0.85f}, {50.0f, 0.32f}, {100.0f, 0.05f}, {200.0f, -0.12f}, {400.0f, nanFloat()}};
    const std::vector<std::pair<float, float>> points20 = {
        {5.0f, 1.10f}, {25.0f, 0.40f}, {80.0f, -0.20f}};
    const auto &points = profile == Profile::Elvor29 ? points29 : points20;
    RecordBuilder r;
    for (const auto &p : points)
        r.f32(p.first);
    for (const auto &p : points)
        r.f32(p.second);
    return r.take();
}

// ---- balance layout ----------------------------------------------------------------------------

QByteArray balanceLayout()
{
    // Storing hour, then the year, month, day, hour and quarter-hour record counts; the
    // quarter-hours take what is left of 4000 records.
    return RecordBuilder().u32(6).u32(3).u32(27).u32(72).u32(200).u32(4000 - 3 - 27 - 72 - 200).take();
}

// ---- device settings ---------------------------------------------------------------------------

struct SettingsRow {
    int agingOffset;
    int tempCompIndex;
    quint32 ticksPerSecond;
    int flags;          // bit 0 summer/winter time, bit 1 menu rotation
    int contrast;
    int backlightSecs;  // -1: always on
    double refreshSecs, scrollSecs, balanceSecs, rotationDelaySecs, rotationPeriodSecs;
};

const SettingsRow settings29 = {3, 1, 1000, 0x03, 0, 300, 1.0, 0.25, 2.0, 30.0, 5.0};
const SettingsRow settings20 = {-2, 2, 100, 0x01, 2, -1, 2.0, 0.5, 4.0, 60.0, 10.0};

QByteArray deviceSettings(Profile profile, quint32 lastClockSetting)
{
    const SettingsRow &s = profile == Profile::Elvor29 ? settings29 : settings20;
    const auto ticks = [&](double secs) { return quint32(secs * s.ticksPerSecond + 0.5); };
    return RecordBuilder()
        .i8(s.agingOffset)
        .u8(s.tempCompIndex)
        .u16(0)
        .u32(s.ticksPerSecond)
        .u32(lastClockSetting)
        .u8(0)                         // display language: the first of the list
        .u8(0)                         // text encoding: the first of the list
        .u8(s.flags)
        .i8(s.contrast)
        .u32(s.backlightSecs < 0 ? 0xFFFFFFFFu : ticks(s.backlightSecs))
        .u32(ticks(s.refreshSecs))
        .u32(ticks(s.scrollSecs))
        .u32(ticks(s.balanceSecs))
        .u32(ticks(s.rotationDelaySecs))
        .u32(ticks(s.rotationPeriodSecs))
        .take();
}

QStringList displayLanguages(Profile profile)
{
    if (profile == Profile::Elvor29)
        return {QStringLiteral("Čeština"), QStringLiteral("English"), QStringLiteral("Deutsch"),
                QStringLiteral("Polski"), QStringLiteral("Slovenčina")};
    return {QStringLiteral("Čeština"), QStringLiteral("English")};
}

QStringList textEncodings(Profile profile)
{
    if (profile == Profile::Elvor29)
        return {QStringLiteral("Win1250 (East Europe)"), QStringLiteral("Win1251 (Cyrillic)")};
    return {QStringLiteral("Win1250 (East Europe)")};
}

// ---- status and battery record -------------------------------------------------------------------

const QStringList statusValueNames = {
    QStringLiteral("Stavové slovo"), QStringLiteral("Příčiny zastavení"),
    QStringLiteral("Min. napětí baterie"), QStringLiteral("Teplota při min. napětí"),
    QStringLiteral("Čas min. napětí")};

// ---- LAN ----------------------------------------------------------------------------------------

constexpr quint32 ipv4(int a, int b, int c, int d)
{
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

QByteArray lanRecord()
{
    return RecordBuilder()
        .u32(ipv4(192, 168, 1, 50))
        .u32(ipv4(255, 255, 255, 0))
        .u32(ipv4(192, 168, 1, 1))
        .u32(ipv4(192, 168, 1, 1))     // kept by the device, not shown: name servers
        .u32(ipv4(8, 8, 8, 8))
        .zeros(16)
        .bytes(QByteArray::fromHex("001ec0123456"))
        .zeros(2)
        .take();
}

} // namespace

void installDeviceSettings(ObjectStore &store, Profile profile, SimClock &clock)
{
    const qint64 installedAt = deviceSeconds(clock.now());
    const ObjectStore *s = &store;

    // A/D configuration: the calibration writes it back whole, under the metrological password.
    const QByteArray ad = adConfig(profile);
    defineRecord(store, 0, 0, ad, exactLength(store, int(ad.size()))).writeLock = 12;

    // Flow-meter correction curve: N set values then N errors; any whole number of points.
    defineRecord(store, 1, 0x01000000, correctionCurve(profile),
                 [s](const QByteArray &w, const QByteArray &) {
                     if (w.isEmpty() || w.size() % 8 != 0 || w.size() > 8 * CorrectionMaxPoints)
                         refuseLength(*s, int(w.size()), 8 * CorrectionMaxPoints);
                     return w;
                 })
        .writeLock = 12;

    // Balance layout: only the storing hour is the user's; it must be an hour of the day.
    defineRecord(store, 7, 0x70000000, balanceLayout(), [s](const QByteArray &w, const QByteArray &) {
        if (w.size() != 24)
            refuseLength(*s, int(w.size()), 24);
        if (getU32(w, 0) > 23)
            refuseValue(*s, QStringLiteral("hodina ukládání %1").arg(getU32(w, 0)));
        return w;
    });

    // Device settings: stored as sent, the tick rate and the time of the last clock setting
    // included, so a writer that does not send the device's own values back shows.
    const quint32 lastClockSetting = pkTimeFromSeconds(installedAt - 2 * 86400 - 3 * 3600);
    defineRecord(store, 9, 0, deviceSettings(profile, lastClockSetting), exactLength(store, 40),
                 displayLanguages(profile));
    defineReadOnly(store, 9, 0x40000000, textBytes(store, textEncodings(profile)),
                   textEncodings(profile));

    // Status and battery record; its status word moves with the clock like the archives' one.
    SimObject &status = defineReadOnly(store, 11, 0, {}, statusValueNames);
    const QByteArray statusNames = textBytes(store, statusValueNames);
    const quint32 batteryTime = pkTimeFromSeconds(installedAt - 41 * 86400 + 4 * 3600 + 17 * 60);
    const SimClock *c = &clock;
    status.read = [c, statusNames, batteryTime](const ReadArgs &a) {
        if (a.stream)
            return statusNames;
        return RecordBuilder()
            .u32(simulatedStatusWord(deviceSeconds(c->now())))
            .u32(0x00000005)           // stop causes 0 and 2 were recorded once
            .f32(3.312f)
            .f32(-4.5f)
            .u32(batteryTime)
            .take();
    };
    status.write = [s](const WriteArgs &) {
        refuse(*s, RcNotAllowed, QStringLiteral("Nulování diagnostiky vyžaduje servisní propojku"));
    };
    status.writable = true;

    // LAN settings: the newer device only.
    if (profile == Profile::Elvor29)
        defineRecord(store, 20, 0, lanRecord(), exactLength(store, 44));
    else
        store.setNotPresent(20, 0, 16);
}

} // namespace elvor::sim::content
