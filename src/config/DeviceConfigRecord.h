#pragma once

#include "model/PkTime.h"

#include <QByteArray>

namespace elvor {

// The device's general settings (command 9, Subcode 0): exactly 40 bytes. Times are in device
// ticks; ticksPerSecond() gives their unit. Bytes 2 and 3 have no meaning for the program and go
// back as they were read.
class DeviceConfigRecord {
public:
    static constexpr int Size = 40;
    static constexpr quint32 BacklightAlwaysOn = 0xFFFFFFFFu;

    // All zero.
    DeviceConfigRecord();
    // Throws InputError ("Přijata neočekávana délka dat") unless the reply is exactly 40 bytes.
    static DeviceConfigRecord decode(const QByteArray &bytes);
    QByteArray encode() const { return bytes_; }

    qint8 agingOffset() const;                 // RTC correction, -128..127
    void setAgingOffset(qint8 v);
    quint8 temperatureCompensation() const;    // index 0..3: 64, 128, 256, 512 s
    void setTemperatureCompensation(quint8 v);
    quint32 ticksPerSecond() const;
    PkTime lastClockSetting() const;
    quint8 language() const;                   // index into the text object 9/0
    void setLanguage(quint8 v);
    quint8 textEncoding() const;               // index into the text object 9/0x40000000
    void setTextEncoding(quint8 v);
    quint8 flags() const;                      // bit 0 summer time, bit 1 menu rotation
    void setFlags(quint8 v);
    bool summerTime() const { return flags() & 0x01; }
    bool menuRotation() const { return flags() & 0x02; }
    qint8 contrast() const;                    // -10..10
    void setContrast(qint8 v);
    quint32 backlight() const;                 // ticks; BacklightAlwaysOn
    void setBacklight(quint32 v);
    quint32 refreshPeriod() const;
    void setRefreshPeriod(quint32 v);
    quint32 scrollPeriod() const;
    void setScrollPeriod(quint32 v);
    quint32 balancePeriod() const;
    void setBalancePeriod(quint32 v);
    quint32 menuRotationDelay() const;
    void setMenuRotationDelay(quint32 v);
    quint32 menuRotationPeriod() const;
    void setMenuRotationPeriod(quint32 v);

    bool operator==(const DeviceConfigRecord &) const = default;

private:
    QByteArray bytes_;
};

} // namespace elvor
