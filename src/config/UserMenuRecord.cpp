/*
 * Keeps a user menu record as the raw bytes the device sent and reads or rewrites its links in
 * place, in the XOR or pair form fixed at construction. decode takes the bytes unchanged after a
 * length check. walk and available read the menu out of them, and setEntries writes a new order
 * back, so encode returns what was read, apart from the links setEntries rewrote.
 */
#include "config/UserMenuRecord.h"

#include "base/Errors.h"
#include "model/Bytes.h"

#include <QSet>

namespace elvor {

// Only menu 1 differs between the forms (0x10000000 XOR, 0 pairs); menus 2 and 3 give 0x20000000
// and 0x30000000 in both.
quint32 UserMenuRecord::subcode(Form form, int menu)
{
    if (menu == 1)
        return form == Form::Xor ? 0x10000000u : 0u;
    return quint32(menu) * 0x10000000u;
}

int UserMenuRecord::recordLength(Form form, int entries)
{
    return form == Form::Xor ? entries + 2 : 2 * entries + 2;
}

int UserMenuRecord::maxEntries(Form form)
{
    // 253 + 2 = 255 bytes in the XOR form and 2 * 126 + 2 = 254 in the pair form; 127 pairs would
    // need 256.
    return form == Form::Xor ? 253 : 126;
}

UserMenuRecord::UserMenuRecord(Form form, int entries)
    : form_(form), bytes_(recordLength(form, qMax(0, entries)), '\0')
{
    // All-zero bytes already are an empty XOR menu; the pair form also needs the predecessor byte
    // of every entry at 255.
    if (form_ == Form::Pairs)
        for (int e = 1; e <= qMax(0, entries); ++e)
            writeU8(bytes_, 2 * e + 1, 255);
}

UserMenuRecord UserMenuRecord::decode(const QByteArray &bytes, Form form)
{
    if (bytes.size() < 2 || (form == Form::Pairs && bytes.size() % 2 != 0))
        throw InputError(QStringLiteral("Záznam menu uživatel má neplatnou délku %1 B").arg(bytes.size()));
    UserMenuRecord r(form, 0);
    r.bytes_ = bytes;
    return r;
}

int UserMenuRecord::entryCount() const
{
    return form_ == Form::Xor ? int(bytes_.size()) - 2 : int(bytes_.size()) / 2 - 1;
}

UserMenuRecord::Walk UserMenuRecord::walk(int lastEntry) const
{
    const int n = entryCount();
    const int last = qMin(n, lastEntry);
    Walk w;
    QSet<int> used;
    // Takes an entry only once and only within 1..last; a refusal clears `intact` and ends the
    // walk, so it runs at most `last` steps.
    auto take = [&](int e) {
        if (e < 1 || e > last || used.contains(e)) {
            w.intact = false;
            return false;
        }
        used.insert(e);
        w.entries.append(e);
        return true;
    };
    if (form_ == Form::Xor) {
        // Byte 0 is first XOR last and byte N + 1 is last, so their XOR is the first entry.
        // Example: menu 3, 1 stores byte 0 = 2, byte N + 1 = 1, byte 3 = 1, byte 1 = 3; the walk
        // takes 3, then 0 XOR 1 = 1, then 3 XOR 3 = 0, the end.
        const int first = readU8(bytes_, 0) ^ readU8(bytes_, n + 1);
        if (readU8(bytes_, n + 1) == readU8(bytes_, 0)) {
            // Equal bytes: an empty menu, whose bytes are both 0; other equal bytes lost the first entry.
            w.intact = readU8(bytes_, 0) == 0;
            return w;
        }
        int prev = 0;
        for (int cur = first; cur != 0;) {
            if (!take(cur))
                break;
            const int next = prev ^ readU8(bytes_, cur);
            prev = cur;
            cur = next;
        }
        return w;
    }
    // Byte 0 is the first entry and byte 2e the successor of e; a successor of 0 ends the list,
    // and a byte 0 of 0 is an intact empty menu.
    for (int cur = readU8(bytes_, 0); cur != 0; cur = readU8(bytes_, 2 * cur))
        if (!take(cur))
            break;
    return w;
}

QList<int> UserMenuRecord::available() const
{
    const int n = entryCount();
    QList<int> out;
    if (form_ == Form::Pairs) {
        for (int e = 1; e <= n; ++e)
            if (readU8(bytes_, 2 * e + 1) == 255)
                out.append(e);
        return out;
    }
    // The XOR form has no marker for absent entries, so whatever the full walk does not reach is
    // available.
    const QList<int> in = entries();
    for (int e = 1; e <= n; ++e)
        if (!in.contains(e))
            out.append(e);
    return out;
}

void UserMenuRecord::setEntries(const QList<int> &a)
{
    const int n = entryCount();
    QSet<int> seen;
    for (int e : a) {
        // Every entry is checked before any byte changes, so a throw leaves the record as it was.
        if (e < 1 || e > n || seen.contains(e))
            throw InputError(QStringLiteral("Položka %1 nepatří do menu o %2 položkách").arg(e).arg(n));
        seen.insert(e);
    }
    const qsizetype count = a.size();
    if (form_ == Form::Xor) {
        writeU8(bytes_, 0, count ? quint8(a.last() ^ a.first()) : 0);
        writeU8(bytes_, n + 1, count ? quint8(a.last()) : 0);
        for (qsizetype i = 0; i < count; ++i) {
            const int prev = i > 0 ? a[i - 1] : 0, next = i + 1 < count ? a[i + 1] : 0;
            writeU8(bytes_, a[i], quint8(prev ^ next));
        }
        return;
    }
    bytes_.fill('\0');
    for (int e = 1; e <= n; ++e)
        writeU8(bytes_, 2 * e + 1, 255);
    if (count) {
        writeU8(bytes_, 0, quint8(a.first()));
        writeU8(bytes_, 1, quint8(a.last()));
    }
    for (qsizetype i = 0; i < count; ++i) {
        writeU8(bytes_, 2 * a[i], quint8(i + 1 < count ? a[i + 1] : 0));
        // The first entry gets predecessor 0 and the last successor 0; writing a predecessor
        // replaces the 255, so available() no longer lists the entry.
        writeU8(bytes_, 2 * a[i] + 1, quint8(i > 0 ? a[i - 1] : 0));
    }
}

} // namespace elvor
