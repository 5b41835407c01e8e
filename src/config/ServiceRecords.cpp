/*
 * Converts two service objects between device bytes and editable values and moves them through
 * DeviceCommands. The 44-byte LAN record is edited in place at fixed offsets. The correction curve
 * is decoded into points and encoded back. The IPv4 helpers turn the record's 32-bit addresses
 * into dotted text and back.
 */
#include "config/ServiceRecords.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "link/DeviceCommands.h"
#include "model/Bytes.h"
#include "model/Catalogue.h"

#include <algorithm>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetElvorLan", "DelkaTest", "delka test"},
    {"SetElvorLan", "SpatnaAdresa", "Neplatná adresa: %s"},
};

constexpr int IpOffset = 0;
constexpr int MaskOffset = 4;
constexpr int GatewayOffset = 8;
constexpr int MacOffset = 36;
constexpr int MacSize = 6;

QString lanText(const char *key)
{
    return registeredText(QStringLiteral("SetElvorLan"), QString::fromLatin1(key));
}

} // namespace

LanRecord LanRecord::decode(const QByteArray &reply)
{
    // Only a reply of exactly 44 bytes is kept, so each fixed offset used below lies inside it.
    if (reply.size() != Size)
        throw InputError(lanText("DelkaTest"));
    LanRecord r;
    r.bytes = reply;
    return r;
}

quint32 LanRecord::ip() const { return readU32(bytes, IpOffset); }
quint32 LanRecord::mask() const { return readU32(bytes, MaskOffset); }
quint32 LanRecord::gateway() const { return readU32(bytes, GatewayOffset); }

void LanRecord::setAddresses(quint32 ip, quint32 mask, quint32 gateway)
{
    writeU32(bytes, IpOffset, ip);
    writeU32(bytes, MaskOffset, mask);
    writeU32(bytes, GatewayOffset, gateway);
}

QString LanRecord::macText() const
{
    requireBytes(bytes, MacOffset, MacSize);
    QStringList parts;
    // Hex without padding: bytes 0x00 and 0x1A show as "0" and "1a".
    for (int i = 0; i < MacSize; ++i)
        parts.append(QString::number(quint8(bytes.at(MacOffset + i)), 16));
    return parts.join(u' ');
}

QString ipv4Text(quint32 address)
{
    // Example: 0xC0A8010A gives 192.168.1.10.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

quint32 parseIpv4(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    quint32 address = 0;
    bool good = parts.size() == 4;
    for (const QString &p : parts) {
        bool ok = false;
        const uint octet = p.toUInt(&ok);
        // Digits only: toUInt alone would take "+1" and " 1".
        good = good && ok && octet <= 255 && !p.isEmpty() && p.size() <= 3
               && std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); });
        address = (address << 8) | (octet & 0xFF);
    }
    if (!good)
        throw InputError(formatText(lanText("SpatnaAdresa"), {text}));
    return address;
}

LanRecord readLan(DeviceCommands &commands)
{
    return LanRecord::decode(commands.readBlock(LanRecord::Command, LanRecord::Subcode));
}

void writeLan(DeviceCommands &commands, const LanRecord &record)
{
    commands.writeBlock(LanRecord::Command, LanRecord::Subcode, record.bytes);
}

CorrectionCurve CorrectionCurve::decode(const QByteArray &bytes)
{
    CorrectionCurve c;
    // Set values fill the first half and errors the second. From 40 bytes, 5 points are read: set
    // values from bytes 0-19 and errors from 20-39. From 44 bytes the same 5 points are read and
    // the last 4 bytes are dropped.
    const qsizetype n = bytes.size() / 8;
    for (qsizetype i = 0; i < n; ++i)
        c.points.append({readU32(bytes, 4 * i), readU32(bytes, 4 * (n + i))});
    return c;
}

QByteArray CorrectionCurve::encode() const
{
    // Writes both halves in the order decode reads them, so a decoded curve encodes to its first
    // 8N bytes.
    QByteArray out;
    for (const CorrectionPoint &p : points)
        appendU32(out, p.setValue);
    for (const CorrectionPoint &p : points)
        appendU32(out, p.error);
    return out;
}

QString CorrectionCurve::cellText(quint32 bits)
{
    return formatVariableValue(floatFromBits(bits));
}

quint32 CorrectionCurve::parseCell(const QString &text)
{
    return parseVariableValue(text);
}

bool CorrectionCurve::acceptsKey(QChar c)
{
    return c.isDigit() || c == u',' || c == u'-' || c == u'.' || c == u'\b' || c == u'\t' || c == u'\r'
           || c == QChar(0x1B);
}

CorrectionCurve readCorrection(DeviceCommands &commands)
{
    return CorrectionCurve::decode(commands.readBlock(CorrectionCurve::Command, CorrectionCurve::Subcode));
}

void writeCorrection(DeviceCommands &commands, const CorrectionCurve &curve)
{
    commands.writeBlock(CorrectionCurve::Command, CorrectionCurve::Subcode, curve.encode());
}

} // namespace elvor
