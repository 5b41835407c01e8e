// Serial lines (command 8): the line record in its four generations, its companion objects, the
// baud rate lists and the M-Bus and Modbus telegram item lists.

#include "sim/content/ConfigContent.h"
#include "sim/content/ConfigDetail.h"

#include <array>

namespace elvor::sim::content {

namespace {

const QStringList baudRatesA = {
    QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),  QStringLiteral("2400"),
    QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
    QStringLiteral("57600"), QStringLiteral("115200")};
const QStringList baudRatesB = {
    QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
    QStringLiteral("19200"), QStringLiteral("38400")};

struct Line {
    int speed;       // index into the line's baud rate list
    int address;
    int parity;      // 0 none, 1 odd, 2 even, 3 ignore
    int byteOrder;   // Modbus byte order 0 to 3
    int mbus;        // maximum M-Bus telegram length (255: maximum)
    int mbusPlus;    // maximum M-Bus+ telegram length (0xFFFF: maximum)
    int modbus;      // maximum Modbus telegram length (0xFFFF: maximum)
};

// Line A carries the PC's connection; the device reports that in the records that have a flag.
constexpr int PcLine = 0;
const std::array<Line, 4> lines = {{
    {5, 1, 0, 3, 128, 256, 256},
    {7, 2, 2, 0, 64, 256, 0xFFFF},
    {5, 3, 1, 1, 128, 256, 128},
    {4, 4, 0, 2, 64, 256, 64},
}};
// Line B of the 24-byte record picks from its own list; the third block is the device's own.
const Line line24B = {3, 2, 2, 0, 64, 0xFFFF, 0xFFFF};
const Line line24Internal = {5, 1, 0, 0, 255, 0xFFFF, 0xFFFF};
constexpr int UartMemory = 1024;   // total of the four M-Bus+ lengths of the 8-byte record
constexpr int BufferBase = 0x0100;   // base pointer of the 16-byte record
constexpr int MaxStationAddress = 250;   // 251 to 255 are reserved and broadcast addresses

QByteArray record4()
{
    const Line &a = lines[0];
    return RecordBuilder().u8(a.speed).u8(a.address).u8(a.parity).u8(0).take();
}

QByteArray record8()
{
    RecordBuilder r;
    for (int n = 0; n < 4; ++n)
        r.u8(lines[n].address)
            .u8(lines[n].speed | (n == PcLine ? 0x20 : 0) | (lines[n].parity << 6));
    return r.take();
}

QByteArray record16()
{
    const Line &a = lines[0];
    return RecordBuilder()
        .u8(a.speed)
        .u8(a.address)
        .u8(a.parity | (a.byteOrder << 4))
        .u8(0)
        .u16(BufferBase + a.mbusPlus)
        .u16(BufferBase + a.mbus)
        .u16(BufferBase + a.modbus)
        .u16(0)
        .u16(BufferBase)
        .u16(0)
        .take();
}

QByteArray block24(const Line &l, bool pc)
{
    return RecordBuilder()
        .u8(l.speed)
        .u8(l.address)
        .u8(l.parity | (pc ? 0x04 : 0) | (l.byteOrder << 4))
        .u8(l.mbus)
        .u16(l.mbusPlus)
        .u16(l.modbus)
        .take();
}

QByteArray record24()
{
    return block24(lines[0], true) + block24(line24B, false) + block24(line24Internal, false);
}

// Where each generation keeps a line's speed and address, which baud list the speed indexes,
// and the bit with which the device reports the PC's line (offset -1: none).
struct LineField {
    int speedOffset;
    int speedMask;
    int addressOffset;
    const QStringList *rates;
    int pcFlagOffset;
    int pcFlagMask;
};

std::vector<LineField> lineFields(int length)
{
    switch (length) {
    case 4:
        return {{0, 0xFF, 1, &baudRatesA, -1, 0}};
    case 8: {
        std::vector<LineField> f;
        for (int n = 0; n < 4; ++n)
            f.push_back({2 * n + 1, 0x1F, 2 * n, &baudRatesA, 2 * n + 1, 0x20});
        return f;
    }
    case 16:
        return {{0, 0xFF, 1, &baudRatesA, -1, 0}};
    case 24:
        return {{0, 0xFF, 1, &baudRatesA, 2, 0x04}, {8, 0xFF, 9, &baudRatesB, 10, 0x04}};
    default:
        return {};
    }
}

void markNotPresent(ObjectStore &store, quint8 code, quint32 subcode)
{
    SimObject &o = store.define(code, subcode);
    o = SimObject{};
    o.notPresent = 16;
}

// The PC writes the record whole. The device takes a station address it can answer on and a speed
// of its list; the flag that says which line the PC is on is its own report, not a setting.
RecordCheck lineRecordCheck(const ObjectStore &store, int length)
{
    const ObjectStore *s = &store;
    return [s, length](const QByteArray &w, const QByteArray &held) {
        if (w.size() != length)
            refuseLength(*s, int(w.size()), length);
        QByteArray kept = w;
        const auto fields = lineFields(length);
        for (size_t n = 0; n < fields.size(); ++n) {
            const LineField &f = fields[n];
            const int speed = getU8(w, f.speedOffset) & f.speedMask;
            if (speed >= f.rates->size())
                refuseValue(*s, QStringLiteral("rychlost linky %1").arg(QChar(u'A' + int(n))));
            if (getU8(w, f.addressOffset) > MaxStationAddress)
                refuseValue(*s, QStringLiteral("adresa linky %1").arg(QChar(u'A' + int(n))));
            if (f.pcFlagOffset >= 0) {
                const quint8 b = getU8(kept, f.pcFlagOffset);
                putU8(kept, f.pcFlagOffset,
                      quint8((b & ~f.pcFlagMask) | (getU8(held, f.pcFlagOffset) & f.pcFlagMask)));
            }
        }
        return kept;
    };
}

QByteArray uartLengths()
{
    RecordBuilder r;
    for (const Line &l : lines)
        r.u16(l.mbusPlus);
    return r.u16(UartMemory).take();
}

void installCompanions8(ObjectStore &store)
{
    const ObjectStore *s = &store;
    RecordBuilder orders, mbus;
    for (const Line &l : lines) {
        orders.u8(l.byteOrder);
        mbus.u8(l.mbus);
    }
    defineRecord(store, 8, 0x10000000, orders.take(), [s](const QByteArray &w, const QByteArray &) {
        if (w.size() != 4)
            refuseLength(*s, int(w.size()), 4);
        for (int n = 0; n < 4; ++n)
            if (getU8(w, n) > 3)
                refuseValue(*s, QStringLiteral("pořadí bajtů linky %1").arg(QChar(u'A' + n)));
        return w;
    });
    // The total is the device's memory: it is sent back unchanged and the four lengths must use
    // it exactly.
    defineRecord(store, 8, 0x20000000, uartLengths(), [s](const QByteArray &w, const QByteArray &held) {
        if (w.size() != 10)
            refuseLength(*s, int(w.size()), 10);
        const int total = getU16(held, 8);
        int sum = 0;
        for (int n = 0; n < 4; ++n)
            sum += getU16(w, 2 * n);
        if (sum != total)
            refuseValue(*s, QStringLiteral("součet délek telegramů %1 B, paměť UART %2 B").arg(sum).arg(total));
        QByteArray kept = w;
        putU16(kept, 8, quint16(total));
        return kept;
    });
    defineRecord(store, 8, 0x30000000, mbus.take());
}

// ---- telegram lists ----------------------------------------------------------------------------

const QStringList publishable = {
    QStringLiteral("Q1\tTeplo\tGJ"),          QStringLiteral("V1\tObjem\tm3"),
    QStringLiteral("M1\tHmotnost\tt"),        QStringLiteral("Qm1\tHmotnostní průtok\tt/h"),
    QStringLiteral("Qv1\tObjemový průtok\tm3/h"), QStringLiteral("T1\tTeplota přívod\t°C"),
    QStringLiteral("T2\tTeplota zpátečka\t°C"), QStringLiteral("dT\tRozdíl teplot\tK"),
    QStringLiteral("P1\tTlak\tMPa"),          QStringLiteral("W\tVýkon\tkW"),
    QStringLiteral("Ro\tHustota\tkg/m3"),     QStringLiteral("US1\tUživatelská suma 1\t-"),
    QStringLiteral("Ubat\tNapětí baterie\tV"), QStringLiteral("Err\tChybové slovo\t-"),
    QStringLiteral("Trtc\tTeplota RTC\t°C"),  QStringLiteral("Tprov\tProvozní čas\ts"),
    QStringLiteral("Tpor\tČas poruchy\ts"),   QStringLiteral("RTC\tDatum a čas\t-"),
    QStringLiteral("maxQm1\tMaximum Qm1\tt/h"), QStringLiteral("maxW\tMaximum výkonu\tkW")};

QByteArray telegram(std::initializer_list<int> items)
{
    RecordBuilder r;
    for (int i : items)
        r.u8(i);
    return r.take();
}

RecordCheck telegramCheck(const ObjectStore &store, int itemCount)
{
    const ObjectStore *s = &store;
    return [s, itemCount](const QByteArray &w, const QByteArray &) {
        for (int i = 0; i < w.size(); ++i)
            if (getU8(w, i) >= itemCount)
                refuseValue(*s, QStringLiteral("položka telegramu %1").arg(getU8(w, i)));
        return w;
    };
}

} // namespace

void installSerialLines(ObjectStore &store, Profile profile)
{
    installSerialLineRecord(store, profile == Profile::Elvor29 ? 24 : 8);

    // Telegram lists: one list per UART of the device; the older device has no Modbus
    // telegrams.
    const QStringList items = profile == Profile::Elvor29 ? publishable : publishable.mid(0, 14);
    const int itemCount = int(items.size());
    const RecordCheck check = telegramCheck(store, itemCount);
    if (profile == Profile::Elvor29) {
        defineRecord(store, 8, 0x40000000, telegram({0, 1, 2, 3, 4}), check, items);
        defineRecord(store, 8, 0x41000000, telegram({5, 6}), check);
        defineRecord(store, 8, 0x42000000, QByteArray(), check);
        defineRecord(store, 8, 0x43000000, telegram({17, 18, 19}), check);
        defineRecord(store, 8, 0x60000000, telegram({0, 3, 4, 5, 6, 8, 9, 13}), check);
        defineRecord(store, 8, 0x61000000, QByteArray(), check);
        defineRecord(store, 8, 0x62000000, telegram({9, 1}), check);
        defineRecord(store, 8, 0x63000000, telegram({14}), check);
    } else {
        defineRecord(store, 8, 0x40000000, telegram({0, 1, 3, 5, 6}), check, items);
        defineRecord(store, 8, 0x41000000, telegram({0, 9}), check);
        defineRecord(store, 8, 0x42000000, telegram({2}), check);
        defineRecord(store, 8, 0x43000000, QByteArray(), check);
        markNotPresent(store, 8, 0x60000000);
        markNotPresent(store, 8, 0x61000000);
    }
}

} // namespace elvor::sim::content

namespace elvor::sim {

int pcLineAddressOffset(const QByteArray &record)
{
    switch (record.size()) {
    case 4:
    case 16:
        return 1;
    case 8:
        for (int n = 0; n < 4; ++n)
            if (quint8(record[2 * n + 1]) & 0x20)
                return 2 * n;
        return -1;
    case 24:
        for (int n = 0; n < 2; ++n)
            if (quint8(record[8 * n + 2]) & 0x04)
                return 8 * n + 1;
        return -1;
    default:
        return -1;
    }
}

bool installSerialLineRecord(ObjectStore &store, int length)
{
    using namespace content;
    QByteArray record;
    switch (length) {
    case 4: record = record4(); break;
    case 8: record = record8(); break;
    case 16: record = record16(); break;
    case 24: record = record24(); break;
    default: return false;
    }
    defineRecord(store, 8, 0, record, lineRecordCheck(store, length), baudRatesA);
    if (length == 24)
        defineReadOnly(store, 8, 0x01000000, textBytes(store, baudRatesB), baudRatesB);
    else
        markNotPresent(store, 8, 0x01000000);
    if (length == 8) {
        installCompanions8(store);
    } else {
        markNotPresent(store, 8, 0x10000000);
        markNotPresent(store, 8, 0x20000000);
        markNotPresent(store, 8, 0x30000000);
    }
    return true;
}

} // namespace elvor::sim
