/*
 * Builds test frames by hand, sends them through the device link's transaction and turns the reply
 * into display rows. The last control byte sent is kept so the alternating short-frame entry can
 * switch between 0x7B and 0x5B. Errors are caught into the Outcome together with whatever bytes
 * arrived.
 */
#include "link/CommTest.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "link/LinkError.h"

#include <QtEndian>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"LangStr", "SpatnySubcode", "Subcode musí mít osm šestnáctkových číslic: \"%1\""},
};

struct MbusEntry {
    const char *text;
    // An entry with c 0 takes its C from the frame sent before, through mbusControl().
    quint8 c;   // 0: the alternating entry
};
constexpr MbusEntry kMbus[] = {
    {"SND_NKE", 0x40},      {"SND_UD (73)", 0x73},  {"SND_UD (53)", 0x53},  {"SND_UD2 (7B)", 0x7B},
    {"SND_UD2 (5B)", 0x5B}, {"SND_UD2 (7B/5B)", 0}, {"SND_UD1 (7A)", 0x7A}, {"SND_UD1 (5A)", 0x5A},
};

quint32 le32At(const QByteArray &b, int offset)
{
    quint32 v = 0;
    // Bytes missing past the end of the buffer count as zero. Example: bytes 01 02 03 04 at the
    // offset give 0x04030201.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | (offset + i < b.size() ? quint8(b.at(offset + i)) : 0u);
    return v;
}

} // namespace

QStringList CommTest::ciTexts()
{
    QStringList out;
    // Code 0 gives "0xC0 (XADConfig)", code 26 "0xDA (XWorkload)".
    for (int code = 0; code < CommandCount; ++code)
        out << QStringLiteral("0x") + QString::number(0xC0 + code, 16).toUpper() + QStringLiteral(" (")
                   + QLatin1String(commandName(quint8(code))) + QLatin1Char(')');
    return out;
}

QStringList CommTest::mbusTexts()
{
    QStringList out;
    for (const MbusEntry &e : kMbus)
        out << QLatin1String(e.text);
    return out;
}

quint32 CommTest::parseSubcode(const QString &text)
{
    const QString t = text.trimmed();
    // Surrounding blanks are ignored; "1234abcd" passes, "1234abc" or "0x1234ab" throws.
    bool ok = t.size() == 8;
    for (const QChar c : t)
        ok = ok && isHexKey(c);
    if (!ok)
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("SpatnySubcode")).arg(text));
    return t.toUInt(nullptr, 16);
}

QByteArray CommTest::mbusPlusFrame(Function function, int ciIndex, quint32 subcode) const
{
    QByteArray f;
    // L is 7: C, A, CI and the four Subcode bytes.
    f.append(char(0x68)).append(char(7)).append(char(7)).append(char(0x68));
    f.append(char(function == Function::Read ? 0x60 : 0x40));
    f.append(char(link_.stationAddress()));
    // An out-of-range list index is clamped to the first or last command.
    f.append(char(0xC0 + qBound(0, ciIndex, CommandCount - 1)));
    char raw[4];
    qToLittleEndian(subcode, raw);
    f.append(raw, 4);
    // The checksum covers the 7 bytes from C up to the last Subcode byte.
    f.append(char(DeviceLink::frameChecksum(f.constData() + 4, 7) & 0xFF));
    f.append(char(0x16));
    return f;
}

quint8 CommTest::mbusControl(int index) const
{
    const MbusEntry &e = kMbus[qBound(0, index, int(std::size(kMbus)) - 1)];
    if (e.c)
        return e.c;
    // The first use, with no frame sent yet, gives 0x7B.
    return lastC_ == 0x7B ? 0x5B : 0x7B;
}

QByteArray CommTest::mbusFrame(int index) const
{
    const quint8 c = mbusControl(index);
    const quint8 a = link_.stationAddress();
    QByteArray f;
    // Example: C 0x40 to address 5 gives checksum 0x45.
    f.append(char(0x10)).append(char(c)).append(char(a)).append(char((c + a) & 0xFF)).append(char(0x16));
    return f;
}

CommTest::Outcome CommTest::send(const QByteArray &frame)
{
    Outcome o;
    o.sent = frame;
    // A short frame, starting with 0x10, holds C at byte 1; a long frame holds it at byte 4.
    // Frames of four bytes or fewer leave 0.
    lastC_ = frame.size() > 4 ? quint8(frame.at(frame.at(0) == 0x10 ? 1 : 4)) : 0;
    try {
        link_.transact(frame);
    } catch (const DeviceError &e) {
        o.error = e.message();
        o.returnCode = e.returnCode();
    } catch (const ElvorError &e) {
        o.error = e.message();
    }
    // Shown whether the transaction succeeded or not: the bytes as they came.
    o.received = link_.receiveBuffer();
    // A short or empty answer gives zero for the missing bytes.
    o.subcode = le32At(o.received, 7);
    o.time = le32At(o.received, 11);
    return o;
}

QString CommTest::hexByte(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

QString CommTest::sentText(const QByteArray &frame)
{
    QByteArray t(16, ' ');
    // Only the first 16 bytes are shown; longer frames are cut.
    for (int i = 0; i < qMin<qsizetype>(16, frame.size()); ++i)
        if (quint8(frame.at(i)) > 31)
            t[i] = frame.at(i);
    return QString::fromLatin1(t);
}

QStringList CommTest::receivedRowTexts(const QByteArray &bytes)
{
    QStringList rows;
    // At most 16 rows, so bytes past the 256th are not shown.
    for (qsizetype at = 0; at < bytes.size() && rows.size() < 16; at += 16) {
        QByteArray t(16, ' ');
        for (int i = 0; i < 16 && at + i < bytes.size(); ++i) {
            const char c = bytes.at(at + i);
            t[i] = quint8(c) < 32 ? '.' : c;
        }
        rows << QString::fromLatin1(t);
    }
    return rows;
}

} // namespace elvor
