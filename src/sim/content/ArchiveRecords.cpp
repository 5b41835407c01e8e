/*
 * Installs a scripted archive block on an object store. Column types, names and group names become
 * fixed bytes under command 6. The block's record command answers reads from a list of prepared
 * records, four bytes per column. A read filters records by its packed-time parameters, logs the
 * first request of each transfer, and can cut one record short or add a word to another. Series
 * generation fills the list with timed values, optionally with the clock set back or a repeated
 * counter.
 */
#include "sim/content/ArchiveRecords.h"

#include "sim/DeviceTime.h"
#include "sim/VirtualDevice.h"

#include <cstring>
#include <limits>

namespace elvor::sim {

namespace {

// Little-endian, low byte first: 0x01020304 appends 04 03 02 01.
void putU32(QByteArray &out, quint32 v)
{
    const char b[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
    out.append(b, 4);
}

// Reads four little-endian bytes at `at`; answer only calls it when the parameters are long enough
// to hold them.
quint32 u32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

// Joins the lines with CR LF and encodes them with the store's own text encoding.
QByteArray lines(const ObjectStore &store, const QStringList &l)
{
    return store.encodeText(l.join(QStringLiteral("\r\n")));
}

} // namespace

std::shared_ptr<ScriptedArchive> ScriptedArchive::install(ObjectStore &store, int block, const QList<Column> &more)
{
    auto a = std::make_shared<ScriptedArchive>();
    a->store_ = &store;
    // The first two columns are always time and operating counter, which encode fills from r.time
    // and r.counter before any values.
    a->columns_ = {{3, QStringLiteral("rtc [pktime]"), QStringLiteral("Datum a čas")},
                   {1, QStringLiteral("provozní čas [s]"), QStringLiteral("Provozní časy")}};
    for (const Column &c : more)
        a->columns_.push_back(c);
    // Block 1 to 4 goes into bits 24 to 27 of the Subcode, so block 3 gives 0x02000000; its
    // records sit under command 1 + block.
    const quint32 f = quint32(block - 1) << 24;
    QByteArray types;
    QStringList names, groups;
    for (const Column &c : a->columns_) {
        types.append(char(c.type));
        names << c.name;
        groups << c.group;
    }
    SimObject &t = store.define(6, 0x14000000u | f);
    t = SimObject{};
    t.bytes = types;
    SimObject &n = store.define(6, 0x2C000000u | f);
    n = SimObject{};
    n.bytes = lines(store, names);
    SimObject &g = store.define(6, 0x28000000u | f);
    g = SimObject{};
    g.bytes = lines(store, groups);

    SimObject &rec = store.define(quint8(1 + block), 0);
    rec = SimObject{};
    rec.itemRange = true;
    rec.writable = true;
    rec.recordSize = int(a->columns_.size()) * 4;
    // The handlers hold only a weak reference: once the returned pointer is released, a read
    // answers empty and the command does nothing.
    std::weak_ptr<ScriptedArchive> weak = a;
    rec.read = [weak](const ReadArgs &args) {
        const auto self = weak.lock();
        return self ? self->answer(args) : QByteArray();
    };
    // A write carrying data is refused with BadData; an empty write is accepted, and the clearing
    // runs in the command handler.
    rec.write = [](const WriteArgs &w) {
        if (!w.data.isEmpty())
            throw DeviceReturn{DeviceRc::BadData, {}};
    };
    rec.command = [weak] {
        if (const auto self = weak.lock())
            self->clear();
    };
    return a;
}

QByteArray ScriptedArchive::encode(const Record &r) const
{
    QByteArray out;
    putU32(out, r.time);
    putU32(out, r.counter);
    for (size_t i = 2; i < columns_.size(); ++i)
        putU32(out, i - 2 < r.values.size() ? r.values[i - 2] : 0);
    return out;
}

QByteArray ScriptedArchive::answer(const ReadArgs &args)
{
    Request req;
    if (args.params.size() >= 4)
        req.from = u32(args.params, 0);
    if (args.params.size() >= 8)
        req.to = u32(args.params, 4);
    // Continuations of a transfer reach the object with their record numbers as Subcode; only
    // the first request of a transfer is a new request.
    if ((args.subcode & 0x00FFFFFFu) == 0)
        requests_.append(req);
    const quint32 from = req.from.value_or(0);
    // 0xFFFFFFFF as the second parameter means no upper limit.
    const bool hasTo = req.to && *req.to != 0xFFFFFFFFu;
    QByteArray out;
    int index = 0;
    for (const Record &r : records_) {
        // fromInclusive_ decides whether a record exactly at the from time is returned.
        const bool after = fromInclusive_ ? r.time >= from : r.time > from;
        if (!after || (hasTo && r.time > *req.to))
            continue;
        QByteArray bytes = encode(r);
        // index counts only records that pass the filter, so shortAt_ 0 drops the last four bytes
        // of the first returned record.
        if (index == shortAt_)
            bytes.chop(4);
        if (index == longAt_)
            putU32(bytes, 0xDEADBEEFu);
        out += bytes;
        ++index;
    }
    return out;
}

bool ScriptedArchive::setFault(const QString &fault)
{
    const QStringList parts = fault.split(QLatin1Char(':'));
    bool ok = false;
    const int at = parts.value(1).toInt(&ok);
    // The fault must be name:index with a non-negative index, such as short-record:2; otherwise
    // nothing changes and false is returned.
    if (parts.size() != 2 || !ok || at < 0)
        return false;
    if (parts[0] == QLatin1String("short-record"))
        shortAt_ = at;
    else if (parts[0] == QLatin1String("long-record"))
        longAt_ = at;
    else
        return false;
    return true;
}

void ScriptedArchive::appendSeries(const Series &s)
{
    quint32 counter = s.firstCounter;
    quint32 status = 0;
    for (int i = 0; i < s.count; ++i) {
        QDateTime t = s.start.addSecs(qint64(i) * s.periodSecs);
        // From record clockSetBackAt on, each time moves back by setBackSecs, so times can repeat
        // or go backwards.
        if (s.clockSetBackAt >= 0 && i >= s.clockSetBackAt)
            t = t.addSecs(-s.setBackSecs);
        // The counter grows by the period per record, except at equalCounterAt, where it repeats
        // the previous value.
        if (i > 0 && i != s.equalCounterAt)
            counter += quint32(s.periodSecs);
        // Every statusEvery records one of bits 0 to 2 toggles in turn: with statusEvery 4, record
        // 4 toggles bit 1, record 8 bit 2, record 12 bit 0.
        if (s.statusEvery > 0 && i > 0 && i % s.statusEvery == 0)
            status ^= 1u << ((i / s.statusEvery) % 3);
        Record r;
        r.time = packDeviceTime(t);
        r.counter = counter;
        for (size_t c = 2; c < columns_.size(); ++c) {
            switch (columns_[c].type) {
            case 2: r.values.push_back(status); break;
            case 1: r.values.push_back(counter); break;
            case 3: r.values.push_back(r.time); break;
            default: {
                // Float columns get the record index plus a quarter per column, so record 3 in
                // column 2 reads 3.5.
                const float v = float(i) + 0.25f * float(c);
                quint32 bits;
                std::memcpy(&bits, &v, sizeof bits);
                r.values.push_back(bits);
            }
            }
        }
        append(r);
    }
}

bool setArchiveDeviceFault(VirtualDevice &device, const QString &fault)
{
    if (fault == QLatin1String("endless-erase")) {
        // Setting the erase poll count to the largest int keeps an erase from ever finishing.
        device.setErasePolls(std::numeric_limits<int>::max());
        return true;
    }
    return false;
}

} // namespace elvor::sim
