// Configuration and archive objects of the virtual ELVOR device.
//
// "text" = answered to a stream read (bit 31) as CR LF lines in the device code page; where a
// Subcode also holds a record, a block read gets the record. "W" = written back whole with the
// same command and Subcode and read back as kept. N = number of operating pages (line count of
// 12/0x44000000; 12 on ELVOR 29, 10 on ELVOR 20 unless the display content says otherwise).
// ELVOR 29 = newer records, ELVOR 20 = older forms; "16"/"52" = not-present return code.
//
// | Cmd | Subcode | Form, length | Access | ELVOR 29 | ELVOR 20 |
// |---|---|---|---|---|---|
// | 0 | 0 | A/D configuration, 4 + 20 × inputs | W same length, metrological password | 244 B (12 inputs, medium 3 gas) | 124 B (6 inputs, medium 0 water) |
// | 1 | 0x01000000 | flow-meter correction, N set values then N errors (floats) | W 8 to 128 B, metrological password | 5 points, one NaN | 3 points |
// | 2..5 | 0 (+ record number) | archive block 1..4 records, (2 + variables) × 4 B each; params from / to | read; write without data = erase | see archive below | |
// | 6 | 0 | `ArchiveConfig` 168 B (stream read: `ArchiveNames`) | W; byte 167 stays the device's | format version 2 | format version 1 |
// | 6 | 0x04000000 | group calculation types, 16 B (list × 4) | read | 15 groups | 12 groups |
// | 6 | 0x08000000 | memory-cost table, 16 B | read | | |
// | 6 | 0x10000000 | `ArchiveVariableList` | W: v2 2 × Σ counts, v1 248 B | 38 B (19 variables) | 248 B (11 used) |
// | 6 | 0x14/15/16/17000000 | column types of block 1..4, 1 B per column | read | | |
// | 6 | 0x18000000 / 0x1C000000 | archive EEPROM / RAM size, 4 B | read | 262144 / 1024 | 65536 / 256 |
// | 6 | 0x24000000 | period unit names, text | read | 13 units | 8 units |
// | 6 | 0x28..0x2B000000 / 0x2C..0x2F000000 | column group names / column names, text | read | | |
// | 6 | 0x30..0x33000000 | sub-value lists 0..3, text | read | | |
// | 6 | 0x40000000 | group names, text (empty line: hidden group 5) | read | | |
// | 6 | 0x60000000 + g | item names of group g, text | read | | |
// | 6 | 0x80000000 | `ArchiveNames`, text | W as sent (also as a text written to Subcode 0) | 5 lines | empty |
// | 7 | 0x70000000 | balance layout, 6 × u32 = 24 B | W, storing hour 0..23 | | |
// | 8 | 0 | serial line record (text: baud rates of line A) | W same length; address ≤ 250, speed in list; PC-line flag is the device's | 24 B (A, B, internal) | 8 B (A..D) |
// | 8 | 0x01000000 | baud rates of line B, text | read | present | 16 |
// | 8 | 0x10000000 / 0x20000000 / 0x30000000 | byte orders 4 B / M-Bus+ lengths + UART total 10 B / M-Bus lengths 4 B | W (lengths must sum to the total) | 16 | present |
// | 8 | 0x40000000 + L | M-Bus telegram of line L, 1 B per item (stream read of L = 0: item catalogue, text) | W, items < catalogue size | lines A..D (C empty); 20 items | lines A..D (D empty); 14 items |
// | 8 | 0x60000000 + L | Modbus telegram of line L | W | lines A..D (B empty) | 16 |
// | 9 | 0 | device settings 40 B (text: display languages) | W 40 B, stored as sent (tick rate and last clock setting too) | T = 1000 | T = 100 |
// | 9 | 0x40000000 | text encodings, text | read | 2 | 1 |
// | 11 | 0 | status and battery record 20 B (text: 5 names) | read; write refused 22 (service jumper) | | |
// | 12 | 0x42000000 | page catalogue for the user menus, text, N lines | read | | |
// | 12 | 0x10/0x20/0x30000000 | user menu 1/2/3, XOR form N + 2 B | W, walk checked | present; 12/0 is 16 | 0x10000000 is 52 |
// | 12 | 0 / 0x20 / 0x30000000 | user menu 1/2/3, pair form 2N + 2 B | W, chain checked | | present |
// | 12 | 0x44000000 | operating pages, text (only when the display content has not set it) | read | | |
// | 13 | 0x40000000 | error message flags, 1 B per message (text: the messages) | W same count; read-only messages keep their flags | 16 messages | 12 messages |
// | 13 | 0x20000000 | read-only mask, 4 B | read | bits 0, 13, 14 | bit 0 |
// | 14 | 0 | change list, 40 B per change, newest first (text: 8 parameter labels) | write 32 B = set parameters (adds a change), metrological password | method 4 | method 2 |
// | 14 | 0x01000000 | current parameters 40 B (text: method name) | write of 0 B = empty the list, metrological password | | |
// | 15 | 0x08..0x0B000000 | pulse output, newer 20 B | W | outputs 3, 4 (1, 2: 16) | 16 |
// | 15 | 0 | pulse output, older 20 B | W | 16 | present |
// | 16 | 0x08000000 | display encodings, text | read | 2 | 1 |
// | 16 | 0x18000000 + encoding | circuit name, two CR LF lines | WriteStreamLong, kept as sent, read at 0x18000000 | | |
// | 17 | 0x08..0x0B000000 | current output, newer 28 B | W; converter value (8) is the device's | outputs 1, 2 (3, 4: 16) | 16 |
// | 17 | 0x48..0x4B000000 | D/A calibration write of the newer record | write: constants, forced value (8), force mark 128 (24) | outputs 1, 2 | 16 |
// | 17 | 0 | current output, older 28 B | W; converter value (24) and forced state (23) are the device's | 16 | present |
// | 17 | 0x40000000 | D/A calibration write of the older record | write: constants, force mark 1 (23), forced value (24) | 16 | present |
// | 20 | 0 | LAN 44 B | W 44 B | present | 16 |
//
// Archive blocks (records at aligned multiples of the period since 30 days before start-up):
//
// | Block | ELVOR 29 | ELVOR 20 |
// |---|---|---|
// | 1 | every 15 min, 4096 cyclic: status word, Qm1, T1, T2, W | every 15 min, 1024 cyclic: status word, Qm1, T1, T2 |
// | 2 | hourly, 2048 cyclic: Qm1 min/max, P1, Ubat, dT, time of max Qm1 | hourly, 512 not cyclic (full): P1, max W, time of max W |
// | 3 | daily at 06:00 (synchronised), 512 cyclic: Q1, V1, Q1 increment, date-time, operating time | daily at 00:00, 128 cyclic: Q1, date-time, operating time |
// | 4 | status-word trigger (hourly here), 256 cyclic: status word, fault time, Qv1 | switched off, condition Qm1 > 5.0: Qv1 |
//
// Column 0 is the record's pkTime (type 3), column 1 the operating-time counter (type 1); the
// variables follow in list order: status word type 2, date-time and times of maxima type 3,
// operating times type 1, everything else a float (type 0). Condition and status triggers are
// modelled as one record an hour, power-on as one record when the block starts recording.
//
// Refusals: 20 wrong length, 21 a value the device cannot take, 22 not allowed in this state;
// each with a short Czech device text.

#include "sim/content/ConfigDetail.h"
#include "sim/content/SimContent.h"

namespace elvor::sim {

namespace content {

SimObject &defineRecord(ObjectStore &store, quint8 code, quint32 subcode, const QByteArray &record,
                        const RecordCheck &check, const std::optional<QStringList> &text)
{
    SimObject &o = store.define(code, subcode);
    o = SimObject{};
    o.bytes = record;
    o.writable = true;
    SimObject *self = &o;   // map nodes stay where they are while the store lives
    if (text) {
        const QByteArray textB = textBytes(store, *text);
        o.read = [self, textB](const ReadArgs &a) { return a.stream ? textB : self->bytes; };
    }
    const RecordCheck accept = check ? check : exactLength(store, int(record.size()));
    o.write = [self, accept](const WriteArgs &w) { self->bytes = accept(w.data, self->bytes); };
    return o;
}

SimObject &defineReadOnly(ObjectStore &store, quint8 code, quint32 subcode, const QByteArray &record,
                          const std::optional<QStringList> &text)
{
    SimObject &o = store.define(code, subcode);
    o = SimObject{};
    o.bytes = record;
    if (text) {
        const QByteArray textB = textBytes(store, *text);
        SimObject *self = &o;
        o.read = [self, textB](const ReadArgs &a) { return a.stream ? textB : self->bytes; };
    }
    return o;
}

RecordCheck exactLength(const ObjectStore &store, int length)
{
    const ObjectStore *s = &store;
    return [s, length](const QByteArray &w, const QByteArray &) {
        if (w.size() != length)
            refuseLength(*s, int(w.size()), length);
        return w;
    };
}

} // namespace content

void installConfigObjects(ObjectStore &store, Profile profile, SimClock &clock)
{
    content::installDeviceSettings(store, profile, clock);
    content::installSerialLines(store, profile);
    content::installOutputs(store, profile);
    content::installMenusNamesMessages(store, profile);
    content::installGasComposition(store, profile, clock);
    content::installArchive(store, profile, clock);
}

} // namespace elvor::sim
