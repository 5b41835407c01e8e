// The archive: configuration and names (command 6), the catalogue of archivable items the PC
// builds its selector from (command 6), and the records of the four blocks (commands 2 to 5).
//
// Records are not stored one by one. A block holds one record per archive period while it is
// enabled; the records a read returns are computed from the clock, the block's configuration and
// the times since which the block has been recording, so the archive grows as the clock runs and
// an erase only moves the start. Values are smooth functions of the record's time, so the same
// record reads the same every time.

#include "sim/content/ArchiveContent.h"
#include "sim/content/ConfigDetail.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace elvor::sim::content {

namespace {

// ---- catalogue ------------------------------------------------------------------------------

// Group kinds as the PC derives them: with exactly 15 groups a fixed table, otherwise the number
// of the group. Kinds 12 to 14 exist for archiving only.
int kindOfGroup(int group, int groupCount)
{
    static const int fixed[15] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 8, 14, 9, 10, 11};
    return groupCount == 15 && group >= 0 && group < 15 ? fixed[group] : group;
}

struct ItemDef {
    const char16_t *name;
    double base;   // sums: increase per hour; others: the mean value
    double amp;    // daily swing
};

struct KindDef {
    const char16_t *group;   // empty: the group is not shown
    int list;                // sub-value list 0 to 3
    std::vector<ItemDef> items;
};

KindDef kindDef(int kind)
{
    switch (kind) {
    case 0: return {u"Sumy", 2, {{u"Q1 [GJ]", 0.85, 0}, {u"V1 [m3]", 12.5, 0}, {u"M1 [t]", 12.4, 0}}};
    case 1: return {u"Uživatelské sumy", 2, {{u"US1 [-]", 0.5, 0}, {u"US2 [-]", 2.0, 0}}};
    case 2: return {u"Systémové proměnné", 1, {{u"Ubat [V]", 3.6, 0.01}, {u"Trtc [°C]", 24.0, 3.0}}};
    case 3: return {u"Pomocné proměnné", 1, {{u"dT [K]", 30.0, 4.0}, {u"Ro [kg/m3]", 970.0, 3.0}}};
    case 4:
        return {u"Okamžité proměnné", 1,
                {{u"Qm1 [t/h]", 12.0, 4.0}, {u"Qv1 [m3/h]", 12.5, 4.0}, {u"T1 [°C]", 85.0, 10.0},
                 {u"T2 [°C]", 55.0, 6.0}, {u"P1 [MPa]", 0.6, 0.05}, {u"W [kW]", 450.0, 150.0}}};
    case 5: return {u"", 0, {}};   // user constants are not archived by this device
    case 6: return {u"Maxima", 3, {{u"Qm1 [t/h]", 16.5, 1.0}, {u"W [kW]", 610.0, 40.0}}};
    case 12: return {u"Čtvrthodinová maxima", 3, {{u"Qm1 [t/h]", 15.0, 2.0}, {u"W [kW]", 580.0, 60.0}}};
    case 7: return {u"Průměry", 0, {{u"Qm1 [t/h]", 12.0, 3.0}, {u"T1 [°C]", 85.0, 8.0}}};
    case 13: return {u"Čtvrthodinové průměry", 0, {{u"Qm1 [t/h]", 12.0, 3.5}, {u"T1 [°C]", 85.0, 9.0}}};
    case 8: return {u"Špičky", 0, {{u"Qm1 [t/h]", 14.0, 4.0}}};
    case 14: return {u"Minutové špičky", 0, {{u"Qm1 [t/h]", 13.5, 4.0}}};
    case 9: return {u"Datum a čas", 0, {{u"cas [pktime]", 0, 0}}};
    case 10: return {u"Provozní časy", 0, {{u"Tprov [s]", 0, 0}, {u"Tpor [s]", 0, 0}}};
    case 11: return {u"Stavové slovo", 0, {{u"err_word [4B]", 0, 0}}};
    default: return {u"", 0, {}};
    }
}

struct SubValueList {
    QStringList names;
    QStringList suffixes;   // added to a column name so that the sub-values of one item differ
};

const std::array<SubValueList, 4> &subValueLists()
{
    static const std::array<SubValueList, 4> lists = {{
        {{QStringLiteral("hodnota")}, {QString()}},
        {{QStringLiteral("průměr"), QStringLiteral("minimum"), QStringLiteral("maximum")},
         {QStringLiteral("prum"), QStringLiteral("min"), QStringLiteral("max")}},
        {{QStringLiteral("stav"), QStringLiteral("přírůstek")}, {QString(), QStringLiteral("prir")}},
        {{QStringLiteral("hodnota"), QStringLiteral("čas dosažení")}, {QString(), QStringLiteral("cas")}},
    }};
    return lists;
}

// RAM bytes one archived item costs, by list * 4 + sub-value (the calculation-type byte of a
// group is its list * 4, so the PC's index (type AND 0x0F) + sub-value lands here).
const QByteArray costTable = QByteArray::fromHex("04000000" "0c080800" "04080000" "08040000");

struct Group {
    QString name;
    int kind;
    int list;
    std::vector<ItemDef> items;
};

std::vector<Group> catalogue(Profile profile)
{
    const int count = profile == Profile::Elvor29 ? 15 : 12;
    std::vector<Group> groups;
    for (int g = 0; g < count; ++g) {
        const int kind = kindOfGroup(g, count);
        const KindDef d = kindDef(kind);
        groups.push_back({QString::fromUtf16(d.group), kind, d.list, d.items});
    }
    return groups;
}

int groupOfKind(const std::vector<Group> &groups, int kind)
{
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].kind == kind)
            return int(g);
    return -1;
}

// ---- configuration --------------------------------------------------------------------------

constexpr int ConfigSize = 168;
constexpr int BlockSize = 40;
constexpr int FixedListEntries = 124;   // the list of format versions 0 and 1
constexpr int MaxBlockVariables = 57;
const std::array<qint32, 12> recordCounts = {0, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                             32768};

constexpr int FlagEnabled = 0x01, FlagCyclic = 0x04, FlagSync = 0x10;

struct VarRef {
    int kind, item, sub;
};

struct BlockDef {
    int flags;
    int trigger;        // 0 period, 1 conditions, 2 status word, 3 power-on
    int periodValue;
    int unit;
    qint32 records;
    quint32 statusMask;
    bool conditionA;    // Qm1 > 5.0
    std::vector<VarRef> vars;
};

struct ProfileDef {
    quint32 memory, ram;
    int formatVersion;
    int startHour;
    QStringList names;
    std::array<BlockDef, 4> blocks;
};

ProfileDef profileDef(Profile profile)
{
    if (profile == Profile::Elvor29)
        return {262144, 1024, 2, 6,
                {QStringLiteral("Výměníková stanice"), QStringLiteral("vs_15min"),
                 QStringLiteral("vs_hod"), QStringLiteral("vs_den"), QStringLiteral("vs_stav")},
                {{
                    {FlagEnabled | FlagCyclic, 0, 15, 1, 4096, 0, false,
                     {{11, 0, 0}, {4, 0, 0}, {4, 2, 0}, {4, 3, 0}, {4, 5, 0}}},
                    {FlagEnabled | FlagCyclic, 0, 1, 2, 2048, 0, false,
                     {{4, 0, 1}, {4, 0, 2}, {4, 4, 0}, {2, 0, 0}, {3, 0, 0}, {6, 0, 1}}},
                    {FlagEnabled | FlagCyclic | 0x08 | FlagSync, 0, 1, 3, 512, 0, false,
                     {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {9, 0, 0}, {10, 0, 0}}},
                    {FlagEnabled | FlagCyclic, 2, 1, 2, 256, 0x2C, false,
                     {{11, 0, 0}, {10, 1, 0}, {4, 1, 0}}},
                }}};
    // The older device leaves its names empty, lists its variables in the fixed-length form and
    // has a block that fills up instead of overwriting, and one that is switched off.
    return {65536, 256, 1, 0, {},
            {{
                {FlagEnabled | FlagCyclic, 0, 15, 1, 1024, 0, false,
                 {{11, 0, 0}, {4, 0, 0}, {4, 2, 0}, {4, 3, 0}}},
                {FlagEnabled, 0, 1, 2, 512, 0, false, {{4, 4, 0}, {6, 1, 0}, {6, 1, 1}}},
                {FlagEnabled | FlagCyclic | FlagSync, 0, 1, 3, 128, 0, false,
                 {{0, 0, 0}, {9, 0, 0}, {10, 0, 0}}},
                {0, 1, 1, 2, 32, 0, true, {{4, 1, 0}}},
            }}};
}

quint16 itemCode(const std::vector<Group> &groups, const VarRef &v)
{
    const int g = groupOfKind(groups, v.kind);
    return quint16(((g * 16 + groups[size_t(g)].list * 4 + v.sub) << 8) | v.item);
}

// ---- state ----------------------------------------------------------------------------------

constexpr qint64 OpenEnd = std::numeric_limits<qint64>::max();

// The block records at its archive times t with from < t <= to.
struct Interval {
    qint64 from;
    qint64 to;
};

struct ArchiveState {
    const ObjectStore *store;
    const SimClock *clock;
    std::vector<Group> groups;
    QByteArray config;
    QByteArray variables;
    QByteArray names;
    quint32 memory;
    quint32 ram;
    int formatVersion;
    qint64 opBase;       // operating-time counter at `origin`
    qint64 origin;
    std::array<std::vector<Interval>, 4> recording;
    std::array<SimObject *, 4> records{};

    qint64 now() const { return deviceSeconds(clock->now()); }
    QByteArray block(int b) const { return config.mid(b * BlockSize, BlockSize); }
    int variableCount(int b) const { return getU8(config, b * BlockSize + 36); }
    qint32 recordCount(int b) const { return qint32(getU32(config, b * BlockSize + 32)); }
};

struct Column {
    int type;   // 0 float, 1 operating time, 2 status word, 3 packed time
    QString name;
    QString group;
    int kind = -1;
    int item = 0;
    int sub = 0;
    double base = 0, amp = 0;
};

bool decodeItem(const std::vector<Group> &groups, quint16 code, Column &col)
{
    const int hi = code >> 8, lo = code & 0xFF;
    const int g = hi >> 4, sub = hi & 3, item = lo;
    if (g >= int(groups.size()))
        return false;
    const Group &grp = groups[size_t(g)];
    const SubValueList &list = subValueLists()[size_t(grp.list)];
    if ((hi & 0x0C) != grp.list * 4 || sub >= list.names.size() || item >= int(grp.items.size()))
        return false;
    const int kind = grp.kind;
    col.kind = kind;
    col.item = item;
    col.sub = sub;
    col.base = grp.items[size_t(item)].base;
    col.amp = grp.items[size_t(item)].amp;
    col.name = QString::fromUtf16(grp.items[size_t(item)].name);
    if (!list.suffixes[sub].isEmpty())
        col.name += QLatin1Char(' ') + list.suffixes[sub];
    col.group = grp.name;
    col.type = kind == 9 ? 3 : kind == 10 ? 1 : kind == 11 ? 2 : (kind == 6 || kind == 12) && sub == 1 ? 3 : 0;
    return true;
}

std::vector<Column> columnsOf(const ArchiveState &st, int b)
{
    std::vector<Column> cols = {{3, QStringLiteral("rtc [pktime]"), QStringLiteral("Datum a čas")},
                                {1, QStringLiteral("provozní čas [s]"), QStringLiteral("Provozní časy")}};
    int first = 0;
    for (int k = 0; k < b; ++k)
        first += st.variableCount(k);
    for (int i = 0; i < st.variableCount(b); ++i) {
        const int at = 2 * (first + i);
        Column c{0, QStringLiteral("??"), QString()};
        // A list shorter than the counts (the PC writes the configuration before the list) leaves
        // the missing columns unnamed rather than reading past the list.
        if (at + 1 >= st.variables.size() || !decodeItem(st.groups, getU16(st.variables, at), c))
            c = Column{0, QStringLiteral("??"), QString()};
        cols.push_back(c);
    }
    return cols;
}

qint64 periodOf(const QByteArray &blk)
{
    const int trigger = getU8(blk, 1), v = qMax(1, int(getU8(blk, 2))), unit = getU8(blk, 3);
    if (trigger == 3)
        return 0;                 // power-on: one record when the block starts recording
    if (trigger != 0)
        return 3600;              // condition and status triggers: modelled as hourly events
    static const qint64 fixedMinutes[] = {300, 600, 900, 1200, 1800};
    switch (unit) {
    case 0: return v;
    case 1: return qint64(v) * 60;
    case 2: return qint64(v) * 3600;
    case 3: return qint64(v) * 86400;
    case 4: return 7 * 86400;
    case 5: return qint64(v) * 2592000;
    case 6: return 2592000;
    case 7: return qint64(v) * 365 * 86400;
    default: return unit <= 12 ? fixedMinutes[unit - 8] : 3600;
    }
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The archive times of block b now, oldest first, at most its record count: a cyclic block keeps
// the newest, a full block that does not overwrite keeps the oldest.
std::vector<qint64> recordTimes(const ArchiveState &st, int b)
{
    const QByteArray blk = st.block(b);
    const qint64 period = periodOf(blk);
    const qint64 align = (getU8(blk, 0) & FlagSync) && period > 0
        ? (qint64(getU8(st.config, 164)) * 3600) % period : 0;
    const qint64 now = st.now();

    struct Span { qint64 k0; qint64 count; };
    std::vector<Span> spans;
    qint64 total = 0;
    for (const Interval &iv : st.recording[size_t(b)]) {
        const qint64 upper = qMin(iv.to, now);
        Span s{0, 0};
        if (period == 0) {
            s = {iv.from + 1, iv.from + 1 <= upper ? 1 : 0};
        } else if (upper > iv.from) {
            const qint64 k0 = floorDiv(iv.from - align, period) + 1;
            const qint64 k1 = floorDiv(upper - align, period);
            s = {k0, qMax<qint64>(0, k1 - k0 + 1)};
        }
        spans.push_back(s);
        total += s.count;
    }
    const qint64 capacity = qMax<qint64>(0, st.recordCount(b));
    qint64 skip = 0, take = total;
    if (total > capacity) {
        skip = (getU8(blk, 0) & FlagCyclic) ? total - capacity : 0;
        take = capacity;
    }
    std::vector<qint64> times;
    times.reserve(size_t(take));
    for (const Span &s : spans) {
        for (qint64 i = 0; i < s.count && qint64(times.size()) < take; ++i) {
            if (skip > 0) {
                const qint64 jump = qMin(skip, s.count - i);
                skip -= jump;
                i += jump - 1;
                continue;
            }
            times.push_back(period == 0 ? s.k0 : align + (s.k0 + i) * period);
        }
    }
    return times;
}

quint32 floatBits(double v)
{
    const float f = float(v);
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

quint32 columnValue(const ArchiveState &st, const Column &c, qint64 t, qint64 period)
{
    const double day = double(t % 86400) / 86400.0;
    const double wave = c.base + c.amp * qSin(2.0 * M_PI * day + 0.9 * c.item);
    switch (c.kind) {
    case -1: return NanBits;
    case 0:
    case 1: return floatBits(c.sub == 0 ? c.base * double(t) / 3600.0 : c.base * double(period) / 3600.0);
    case 2: case 3: case 4:
        return floatBits(c.sub == 1 ? wave - 0.1 * c.amp : c.sub == 2 ? wave + 0.1 * c.amp : wave);
    case 6: case 12:
        return c.sub == 1 ? pkTimeFromSeconds(t - qMax<qint64>(1, period / 2))
                          : floatBits(c.base + 0.5 * c.amp * (1.0 + qSin(double(t / 86400))));
    case 7: case 13: return floatBits(wave);
    case 8: case 14: return floatBits(wave + 0.2 * c.amp);
    case 9: return pkTimeFromSeconds(t);
    case 10: {
        const qint64 op = st.opBase + (t - st.origin);
        return quint32(c.item == 0 ? op : op / 20);
    }
    case 11: return simulatedStatusWord(t);
    default: return floatBits(0.0);
    }
}

// Records of block b newer than `from` and, when given, not newer than `to` (both packed times).
QByteArray recordsOf(const ArchiveState &st, int b, quint32 from, std::optional<quint32> to)
{
    const std::vector<Column> cols = columnsOf(st, b);
    const qint64 period = periodOf(st.block(b));
    QByteArray out;
    for (qint64 t : recordTimes(st, b)) {
        const quint32 pk = pkTimeFromSeconds(t);
        if (pk == 0xFFFFFFFFu || pk <= from || (to && pk > *to))
            continue;
        RecordBuilder r;
        r.u32(pk).u32(quint32(st.opBase + (t - st.origin)));
        for (size_t i = 2; i < cols.size(); ++i)
            r.u32(columnValue(st, cols[i], t, period));
        out += r.take();
    }
    return out;
}

void refreshRecordSizes(ArchiveState &st)
{
    for (int b = 0; b < 4; ++b)
        if (st.records[size_t(b)])
            st.records[size_t(b)]->recordSize = int(columnsOf(st, b).size()) * 4;
}

// ---- writes -----------------------------------------------------------------------------------

bool looksLikeText(const QByteArray &b)
{
    for (char ch : b) {
        const auto u = quint8(ch);
        if (u < 0x20 && u != '\r' && u != '\n' && u != '\t')
            return false;
    }
    return true;
}

int listCapacity(int formatVersion) { return formatVersion >= 2 ? 127 : FixedListEntries; }

void acceptConfig(ArchiveState &st, const QByteArray &w)
{
    const ObjectStore &s = *st.store;
    qint64 space = 0;
    int variables = 0;
    for (int b = 0; b < 4; ++b) {
        const int at = b * BlockSize;
        const qint32 count = qint32(getU32(w, at + 32));
        const int n = getU8(w, at + 36);
        if (std::find(recordCounts.begin(), recordCounts.end(), count) == recordCounts.end())
            refuseValue(s, QStringLiteral("počet záznamů bloku %1: %2").arg(b + 1).arg(count));
        if (n > MaxBlockVariables)
            refuseValue(s, QStringLiteral("počet proměnných bloku %1: %2").arg(b + 1).arg(n));
        space += qint64(count) * (n * 4 + 10);
        variables += n;
    }
    if (variables > listCapacity(st.formatVersion))
        refuseValue(s, QStringLiteral("celkem %1 proměnných").arg(variables));
    if (space > qint64(st.memory))
        refuse(s, RcInvalidValue,
               QStringLiteral("Nedostatek paměti archivace (%1 B, k dispozici %2 B)").arg(space).arg(st.memory));

    const qint64 now = st.now();
    for (int b = 0; b < 4; ++b) {
        const bool was = getU8(st.config, b * BlockSize) & FlagEnabled;
        const bool is = getU8(w, b * BlockSize) & FlagEnabled;
        auto &rec = st.recording[size_t(b)];
        if (was && !is && !rec.empty() && rec.back().to == OpenEnd)
            rec.back().to = now;
        if (!was && is)
            rec.push_back({now, OpenEnd});
    }
    QByteArray kept = w;
    putU8(kept, 167, quint8(st.formatVersion));   // the list format is the firmware's, not a setting
    st.config = kept;
    refreshRecordSizes(st);
}

void acceptVariables(ArchiveState &st, const QByteArray &w)
{
    const ObjectStore &s = *st.store;
    int used = 0;
    for (int b = 0; b < 4; ++b)
        used += st.variableCount(b);
    const int expected = st.formatVersion >= 2 ? 2 * used : 2 * FixedListEntries;
    if (w.size() != expected)
        refuseLength(s, int(w.size()), expected);
    for (int i = 0; i < used; ++i) {
        Column c;
        if (!decodeItem(st.groups, getU16(w, 2 * i), c))
            refuseValue(s, QStringLiteral("položka archivace %1: 0x%2").arg(i + 1).arg(getU16(w, 2 * i), 4, 16, QLatin1Char('0')));
    }
    st.variables = w;
    refreshRecordSizes(st);
}

void erase(ArchiveState &st, int b)
{
    auto &rec = st.recording[size_t(b)];
    rec.clear();
    if (getU8(st.config, b * BlockSize) & FlagEnabled)
        rec.push_back({st.now(), OpenEnd});
}

// ---- building --------------------------------------------------------------------------------

QByteArray buildConfig(const ProfileDef &p, const std::vector<Group> &groups, quint32 lastChange)
{
    RecordBuilder r;
    for (const BlockDef &b : p.blocks) {
        const int left = groupOfKind(groups, 4);
        r.u8(b.flags).u8(b.trigger).u8(b.periodValue).u8(b.unit);
        if (b.conditionA)
            r.u8(0x03).zeros(2).u8(5).u8(left).u8(0).u8(0).u8(0).f32(5.0f);   // Qm1 > 5.0
        else
            r.zeros(12);
        r.zeros(12)                                                        // condition B unused
            .u32(b.statusMask)
            .i32(b.records)
            .u8(int(b.vars.size()))
            .zeros(3);
    }
    return r.u32(lastChange).u8(p.startHour).u8(0).u8(0).u8(p.formatVersion).take();
}

QByteArray buildVariables(const ProfileDef &p, const std::vector<Group> &groups)
{
    RecordBuilder r;
    int count = 0;
    for (const BlockDef &b : p.blocks)
        for (const VarRef &v : b.vars) {
            r.u16(itemCode(groups, v));
            ++count;
        }
    if (p.formatVersion < 2)
        r.zeros(2 * (FixedListEntries - count));
    return r.take();
}

QStringList periodUnits(Profile profile)
{
    QStringList units = {QStringLiteral("sec"), QStringLiteral("min"), QStringLiteral("hod"),
                         QStringLiteral("den"), QStringLiteral("den v týdnu"), QStringLiteral("měsíc"),
                         QStringLiteral("dne v měsíci"), QStringLiteral("rok")};
    if (profile == Profile::Elvor29)
        units << QStringLiteral("5 min") << QStringLiteral("10 min") << QStringLiteral("15 min")
              << QStringLiteral("20 min") << QStringLiteral("30 min");
    return units;
}

std::optional<quint32> paramAt(const QByteArray &params, int offset)
{
    if (params.size() < offset + 4)
        return std::nullopt;
    return getU32(params, offset);
}

} // namespace

void installArchive(ObjectStore &store, Profile profile, SimClock &clock)
{
    const ProfileDef def = profileDef(profile);
    auto st = std::make_shared<ArchiveState>();
    st->store = &store;
    st->clock = &clock;
    st->groups = catalogue(profile);
    st->memory = def.memory;
    st->ram = def.ram;
    st->formatVersion = def.formatVersion;
    const qint64 installedAt = deviceSeconds(clock.now());
    st->origin = (installedAt / 86400 - 30) * 86400;   // thirty days of history at midnight
    st->opBase = profile == Profile::Elvor29 ? 1234567 : 7654321;
    st->config = buildConfig(def, st->groups, pkTimeFromSeconds(st->origin));
    st->variables = buildVariables(def, st->groups);
    st->names = def.names.isEmpty() ? QByteArray() : textBytes(store, def.names);
    for (int b = 0; b < 4; ++b)
        if (def.blocks[size_t(b)].flags & FlagEnabled)
            st->recording[size_t(b)].push_back({st->origin, OpenEnd});
    const ObjectStore *s = &store;

    // Subcode 0: the 168-byte configuration. Bit 31 of the Subcode reaches the device both as the
    // stream bit and as the names' own Subcode 0x80000000, so a stream read or a text written
    // here is the names; the configuration always holds binary fields (zero bytes at least).
    const auto writeNames = [st](const QByteArray &text) { st->names = text; };
    SimObject &cfg = store.define(6, 0);
    cfg = SimObject{};
    cfg.writable = true;
    cfg.read = [st](const ReadArgs &a) { return a.stream ? st->names : st->config; };
    cfg.write = [st, s, writeNames](const WriteArgs &w) {
        if (w.data.size() == ConfigSize && !looksLikeText(w.data))
            acceptConfig(*st, w.data);
        else if (looksLikeText(w.data))
            writeNames(w.data);
        else
            refuseLength(*s, int(w.data.size()), ConfigSize);
    };
    SimObject &names = store.define(6, 0x80000000);
    names = SimObject{};
    names.writable = true;
    names.read = [st](const ReadArgs &) { return st->names; };
    names.write = [writeNames](const WriteArgs &w) { writeNames(w.data); };

    SimObject &vars = store.define(6, 0x10000000);
    vars = SimObject{};
    vars.writable = true;
    vars.read = [st](const ReadArgs &) { return st->variables; };
    vars.write = [st](const WriteArgs &w) { acceptVariables(*st, w.data); };

    // Sizes, catalogue and unit names.
    defineReadOnly(store, 6, 0x18000000, RecordBuilder().u32(def.memory).take());
    defineReadOnly(store, 6, 0x1C000000, RecordBuilder().u32(def.ram).take());
    defineReadOnly(store, 6, 0x08000000, costTable);
    QByteArray calcTypes(16, '\0');
    QStringList groupNames;
    for (size_t g = 0; g < st->groups.size(); ++g) {
        const Group &grp = st->groups[g];
        calcTypes[int(g)] = char(grp.list * 4);
        groupNames << grp.name;
        QStringList items;
        for (const ItemDef &i : grp.items)
            items << QString::fromUtf16(i.name);
        defineReadOnly(store, 6, 0x60000000u + quint32(g) * 0x01000000u, textBytes(store, items), items);
    }
    defineReadOnly(store, 6, 0x04000000, calcTypes);
    defineReadOnly(store, 6, 0x40000000, textBytes(store, groupNames), groupNames);
    for (int t = 0; t < 4; ++t) {
        const QStringList &l = subValueLists()[size_t(t)].names;
        defineReadOnly(store, 6, 0x30000000u + quint32(t) * 0x01000000u, textBytes(store, l), l);
    }
    const QStringList units = periodUnits(profile);
    defineReadOnly(store, 6, 0x24000000, textBytes(store, units), units);

    // Per block: column types, group names and names, and the records.
    for (int b = 0; b < 4; ++b) {
        const quint32 f = quint32(b) << 24;
        SimObject &types = store.define(6, 0x14000000u | f);
        types = SimObject{};
        types.read = [st, b](const ReadArgs &) {
            QByteArray out;
            for (const Column &c : columnsOf(*st, b))
                out.append(char(c.type));
            return out;
        };
        SimObject &groupsObj = store.define(6, 0x28000000u | f);
        groupsObj = SimObject{};
        groupsObj.read = [st, b](const ReadArgs &) {
            QStringList lines;
            for (const Column &c : columnsOf(*st, b))
                lines << c.group;
            return textBytes(*st->store, lines);
        };
        SimObject &colNames = store.define(6, 0x2C000000u | f);
        colNames = SimObject{};
        colNames.read = [st, b](const ReadArgs &) {
            QStringList lines;
            for (const Column &c : columnsOf(*st, b))
                lines << c.name;
            return textBytes(*st->store, lines);
        };

        // Parameter 1 is the packed time after which records are wanted, parameter 2 the last
        // time wanted; continuation Subcodes (record numbers) reach the same object.
        SimObject &rec = store.define(quint8(2 + b), 0);
        rec = SimObject{};
        rec.itemRange = true;
        rec.writable = true;
        rec.read = [st, s, b](const ReadArgs &a) {
            if (a.params.size() != 0 && a.params.size() != 4 && a.params.size() != 8)
                refuseLength(*s, int(a.params.size()), 8);
            const quint32 from = paramAt(a.params, 0).value_or(0);
            std::optional<quint32> to = paramAt(a.params, 4);
            if (to && *to == 0xFFFFFFFFu)
                to.reset();
            return recordsOf(*st, b, from, to);
        };
        // A write without data is the erase command.
        rec.write = [st, s, b](const WriteArgs &w) {
            if (!w.data.isEmpty())
                refuseLength(*s, int(w.data.size()), 0);
            erase(*st, b);
        };
        st->records[size_t(b)] = &rec;
    }
    refreshRecordSizes(*st);
}

} // namespace elvor::sim::content

namespace elvor::sim {

bool eraseArchiveBlock(ObjectStore &store, int block)
{
    if (block < 1 || block > 4)
        return false;
    SimObject *o = store.find(quint8(1 + block), 0);
    if (!o || !o->write)
        return false;
    o->write(WriteArgs{0, {}});
    return true;
}

quint32 simulatedStatusWord(qint64 deviceSecs)
{
    const qint64 secOfDay = ((deviceSecs % 86400) + 86400) % 86400;
    const qint64 day = deviceSecs / 86400;
    quint32 w = 0;
    if (day % 7 == 3)
        w |= 1u << 2;                         // "Slabá baterie" one day a week
    if (secOfDay >= 2 * 3600 && secOfDay < 3 * 3600)
        w |= 1u << 3;                         // T1 out of range every night from 2 to 3
    if ((deviceSecs / 900) % 16 == 0)
        w |= 1u << 5;                         // pressure out of range 15 minutes every 4 hours
    return w;
}

} // namespace elvor::sim
