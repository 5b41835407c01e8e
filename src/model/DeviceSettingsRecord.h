#pragma once

#include "base/Errors.h"
#include "model/PkTime.h"

#include <QByteArray>

namespace elvor {

// The device's general settings (command 9 XConfig, Subcode 0): exactly 40 bytes, little-endian.
// Decoding keeps the record as read, so that bytes the program does not know (offsets 2-3) go
// back to the device unchanged; encoding writes the known fields over that copy.
struct DeviceSettingsRecord {
    static constexpr int Size = 40;
    static constexpr quint32 AlwaysOn = 0xFFFFFFFFu;   // backlight never switches off

    qint8 rtcCorrection = 0;          // 0: aging offset of the clock, -128..127
    quint8 compensationIndex = 0;     // 1: temperature compensation period 64/128/256/512 s
    quint32 ticksPerSecond = 0;       // 4: T, the device timer's rate (the device's own)
    PkTime lastClockSetting = 0;      // 8: the device's own
    quint8 language = 0;              // 12: index into the device's language list
    quint8 encoding = 0;              // 13: index into the device's encoding list
    bool summerTime = false;          // 14 bit 0
    bool menuRotation = false;        // 14 bit 1
    qint8 contrast = 0;               // 15: -10..10
    quint32 backlight = 0;            // 16: ticks, AlwaysOn
    quint32 refreshPeriod = 0;        // 20: ticks
    quint32 scrollPeriod = 0;         // 24: ticks
    quint32 balancePeriod = 0;        // 28: ticks
    quint32 rotationDelay = 0;        // 32: ticks
    quint32 rotationPeriod = 0;       // 36: ticks

    // Any other length than 40 bytes throws InputError "Přijata neočekávana délka dat".
    static DeviceSettingsRecord decode(const QByteArray &bytes);
    QByteArray encode() const;

    const QByteArray &raw() const { return raw_; }

private:
    QByteArray raw_ = QByteArray(Size, '\0');
};

// "Přijata neočekávana délka dat": a reply of a settings dialog that does not have the length the
// dialog expects. The text is the dialog's language section's `Str1` (the device settings dialog's
// by default), with the same Czech default for every dialog.
InputError unexpectedLengthError(const QString &section = QStringLiteral("SetElvorBox"));

} // namespace elvor
