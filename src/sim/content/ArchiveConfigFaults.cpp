/*
 * Injects archive-related faults into a device's object store, either by wrapping the read or
 * write handler of an existing object or by rewriting an object outright. applyArchiveFaults
 * splits a comma-separated list and passes each entry to applyArchiveFault, which parses "name" or
 * "name:number" and applies one change. Names it cannot apply are returned in a list. Because
 * wrapRead layers its change over the previous handler, faults applied to the same object stack in
 * the order given.
 */
#include "sim/content/ArchiveConfigFaults.h"

#include <functional>

namespace elvor::sim {

namespace {

using Change = std::function<QByteArray(const ReadArgs &, QByteArray)>;

// Every read of the object passes through `change`.
bool wrapRead(ObjectStore &store, quint8 code, quint32 subcode, Change change)
{
    // A missing object makes the fault report false, so applyArchiveFaults lists it as unknown.
    SimObject *o = store.find(code, subcode);
    if (!o)
        return false;
    const ReadHandler old = o->read;
    // Kept as a pointer, so an object without its own read handler yields its stored bytes as they
    // are at each read, not as they were when wrapped.
    const QByteArray *bytes = &o->bytes;
    o->read = [old, bytes, change](const ReadArgs &a) { return change(a, old ? old(a) : *bytes); };
    return true;
}

// With onlyEmpty, only writes without data are refused; writes with data still reach the earlier
// handler, or replace the stored bytes if there is none.
bool refuseWrites(ObjectStore &store, quint8 code, quint32 subcode, quint8 rc, bool onlyEmpty = false)
{
    SimObject *o = store.find(code, subcode);
    if (!o)
        return false;
    const WriteHandler old = o->write;
    SimObject *self = o;
    o->write = [old, self, rc, onlyEmpty](const WriteArgs &w) {
        if (!onlyEmpty || w.data.isEmpty())
            throw DeviceReturn{rc, QByteArray("Zapis odmitnut")};
        if (old)
            old(w);
        else
            self->bytes = w.data;
    };
    return true;
}

QByteArray dropLastLine(const QByteArray &text)
{
    QByteArray t = text;
    if (t.endsWith("\r\n"))
        t.chop(2);
    const qsizetype at = t.lastIndexOf("\r\n");
    // For "a\r\nb\r\n": the chop gives "a\r\nb", the last break is at 1, and the result is
    // "a\r\n". A single line gives an empty result.
    return at < 0 ? QByteArray() : t.left(at + 2);
}

Change cutTo(int size)
{
    return [size](const ReadArgs &, QByteArray b) -> QByteArray { return b.left(size); };
}

void setGroups(ObjectStore &store, int count)
{
    // Group names are read as text: keep the device's names, add or drop at the end.
    QByteArray text;
    SimObject *names = store.find(6, 0x40000000);
    // Only a read handler is consulted. An object holding plain bytes yields empty text here, so
    // every group name is generated.
    const QByteArray original = names && names->read ? names->read(ReadArgs{0x40000000, {}, true}) : QByteArray();
    QList<QByteArray> lines = original.split('\n');
    QList<QByteArray> kept;
    for (QByteArray l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        kept << l;
    }
    // A trailing "\r\n" leaves an empty last element after the split.
    if (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    while (kept.size() > count)
        kept.removeLast();
    for (int g = int(kept.size()); g < count; ++g) {
        kept << QByteArray("Skupina ") + QByteArray::number(g);
        // Each added group also gets a text object at 0x60000000 plus g in the top byte. For
        // example, g = 14 gives subcode 0x6E000000.
        store.setText(6, 0x60000000u + quint32(g) * 0x01000000u, {QStringLiteral("X%1 [-]").arg(g)});
    }
    for (const QByteArray &l : kept)
        text += l + "\r\n";
    SimObject &o = store.define(6, 0x40000000);
    // Resetting the object drops any read handler, so later reads return exactly this text.
    o = SimObject{};
    o.bytes = text;
}

} // namespace

bool applyArchiveFault(ObjectStore &store, const QString &fault)
{
    const QString name = fault.section(u':', 0, 0).trimmed();
    bool ok = true;
    // "name:abc" fails the parse and the fault is rejected. Without a colon, arg is -1 and the
    // return code defaults to 22. With "refuse-config-write:5", the code is 5.
    const int arg = fault.contains(u':') ? fault.section(u':', 1).toInt(&ok) : -1;
    if (!ok)
        return false;
    const quint8 rc = quint8(arg < 0 ? 22 : arg);
    if (name == QLatin1String("short-variable-list"))
        return wrapRead(store, 6, 0x10000000, [](const ReadArgs &, QByteArray b) -> QByteArray { return b.left(qMax<qsizetype>(0, b.size() - 2)); });
    if (name == QLatin1String("long-variable-list"))
        return wrapRead(store, 6, 0x10000000, [](const ReadArgs &, QByteArray b) -> QByteArray { return b + QByteArray::fromHex("0040"); });
    if (name == QLatin1String("short-column-names") || name == QLatin1String("short-column-groups")) {
        const quint32 base = name == QLatin1String("short-column-names") ? 0x2C000000u : 0x28000000u;
        // Wraps the four subcodes base, base+0x01000000, base+0x02000000 and base+0x03000000. On
        // the first missing one it returns false, but the objects already wrapped stay wrapped.
        for (quint32 b = 0; b < 4; ++b)
            if (!wrapRead(store, 6, base + (b << 24), [](const ReadArgs &, QByteArray t) -> QByteArray { return dropLastLine(t); }))
                return false;
        return true;
    }
    if (name == QLatin1String("short-config"))
        return wrapRead(store, 6, 0, [](const ReadArgs &a, QByteArray b) -> QByteArray { return a.stream ? b : b.left(167); });
    if (name == QLatin1String("short-cost-table"))
        return wrapRead(store, 6, 0x08000000, cutTo(15));
    if (name == QLatin1String("short-calc-types"))
        return wrapRead(store, 6, 0x04000000, cutTo(15));
    if (name == QLatin1String("short-memory-size"))
        return wrapRead(store, 6, 0x18000000, cutTo(2));
    if (name == QLatin1String("short-ram-size"))
        return wrapRead(store, 6, 0x1C000000, cutTo(2));
    if (name == QLatin1String("refuse-config-write"))
        return refuseWrites(store, 6, 0, rc);
    if (name == QLatin1String("refuse-list-write"))
        return refuseWrites(store, 6, 0x10000000, rc);
    if (name == QLatin1String("refuse-erase")) {
        // Refuses only empty writes on codes 2 to 5, leaving writes with data working.
        for (quint8 code = 2; code <= 5; ++code) {
            if (!refuseWrites(store, code, 0, rc, true))
                return false;
        }
        return true;
    }
    if (name == QLatin1String("no-extended-sums") || name == QLatin1String("no-double-sums")) {
        // no-extended-sums marks only the objects of field 3 in codes 21 and 24; no-double-sums
        // marks fields 2 and 3.
        const int top = name == QLatin1String("no-extended-sums") ? 3 : 2;
        for (quint8 code : {quint8(21), quint8(24)})
            for (int f = top; f <= 3; ++f)
                store.setNotPresent(code, quint32(f) << 24, 17);
        return true;
    }
    if (name == QLatin1String("bad-sums-time")) {
        for (int f = 1; f <= 3; ++f)
            wrapRead(store, 21, quint32(f) << 24, [](const ReadArgs &, QByteArray b) -> QByteArray {
                if (b.size() >= 4) {
                    // The first four bytes are read as a little-endian 32-bit value and written
                    // back in the same order.
                    quint32 t = quint32(quint8(b[0])) | quint32(quint8(b[1])) << 8 | quint32(quint8(b[2])) << 16
                        | quint32(quint8(b[3])) << 24;
                    // Month field (bits 22..25 in the packed time) set to 13.
                    t = (t & ~(0xFu << 22)) | (13u << 22);
                    for (int i = 0; i < 4; ++i)
                        b[i] = char((t >> (8 * i)) & 0xFF);
                }
                return b;
            });
        return true;
    }
    if (name == QLatin1String("fifteen-groups")) { setGroups(store, 15); return true; }
    if (name == QLatin1String("sixteen-groups")) { setGroups(store, 16); return true; }
    if (name == QLatin1String("fourteen-groups")) { setGroups(store, 14); return true; }
    return false;
}

QStringList applyArchiveFaults(ObjectStore &store, const QString &faults)
{
    QStringList unknown;
    // Entries are trimmed and empty ones are skipped.
    for (const QString &f : faults.split(u',', Qt::SkipEmptyParts))
        if (!applyArchiveFault(store, f.trimmed()))
            unknown << f.trimmed();
    return unknown;
}

} // namespace elvor::sim
