#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace elvor {

class DeviceCommands;

// The device's Ethernet settings (command 20, Subcode 0). Only the three addresses are edited;
// every other byte goes back as it was read.
struct LanRecord {
    static constexpr quint8 Command = 20;
    static constexpr quint32 Subcode = 0;
    static constexpr int Size = 44;

    QByteArray bytes = QByteArray(Size, '\0');

    // A reply of another length throws InputError "delka test".
    static LanRecord decode(const QByteArray &reply);
    // First octet in the most significant byte.
    quint32 ip() const;
    quint32 mask() const;
    quint32 gateway() const;
    void setAddresses(quint32 ip, quint32 mask, quint32 gateway);
    // "%x %x %x %x %x %x" of bytes 36 to 41.
    QString macText() const;

    bool operator==(const LanRecord &) const = default;
};

// "192.168.1.10"
QString ipv4Text(quint32 address);
// Four decimal octets 0..255 separated by dots; throws InputError naming the text otherwise.
quint32 parseIpv4(const QString &text);

LanRecord readLan(DeviceCommands &commands);
void writeLan(DeviceCommands &commands, const LanRecord &record);

// The correction curve of a flow meter (command 1, Subcode 0x01000000): N set values in m3/h,
// then the N errors in % at them, as floats.
struct CorrectionPoint {
    quint32 setValue = 0;   // float bits, so that a NaN goes back as it came
    quint32 error = 0;
    bool operator==(const CorrectionPoint &) const = default;
};
struct CorrectionCurve {
    static constexpr quint8 Command = 1;
    static constexpr quint32 Subcode = 0x01000000u;

    QList<CorrectionPoint> points;

    // N = length / 8; a trailing part that does not make a point is ignored.
    static CorrectionCurve decode(const QByteArray &bytes);
    QByteArray encode() const;
    // A cell as the grid shows it: "  %9.9f", "NAN" for a NaN.
    static QString cellText(quint32 bits);
    // A cell as typed, trimmed: "NAN" is the NaN pattern, anything else a decimal number with
    // the locale's separator. Throws InputError otherwise.
    static quint32 parseCell(const QString &text);
    // What the grid lets through: digits, ",", "-", ".", backspace, tab, Enter and Escape.
    static bool acceptsKey(QChar c);

    bool operator==(const CorrectionCurve &) const = default;
};

CorrectionCurve readCorrection(DeviceCommands &commands);
void writeCorrection(DeviceCommands &commands, const CorrectionCurve &curve);

} // namespace elvor
