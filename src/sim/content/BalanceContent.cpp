// The balance archive (command 7), as the virtual device holds it.
//
// | Subcode | Form | ELVOR 29 | ELVOR 20 |
// |---|---|---|---|
// | 0x70000000 | bytes: layout, 6 × u32: storing hour, records of years, months, days, hours, quarter-hours; write exactly 24 bytes (else 20), hour 0..23 (else 21) | 6 h; 3, 14, 40, 50, 96 | 0 h; 2, 12, 31, 48, 96 |
// | p × 0x10000000 + f × 0x01000000 | stream of records: pk + N sums in format f (as command 21); parameter 1 (if sent): only records after it, parameter 2: only records up to it | f 0..6 | f 0..2; 3..6 absent 17 |
//
// p is the page: 0 years, 1 months, 2 days, 3 hours, 4 quarter-hours. The records are the
// snapshots of the sums of command 21 at the ends of the periods up to the device clock, oldest
// first, as many as the layout gives the page. Days, months and years end at the storing hour.
// N is the number of sums of command 21. A write of the layout repartitions the memory: the
// pages then hold as many records as the new counts say.

#include "sim/content/BalanceContent.h"

#include "sim/content/ConfigCodec.h"
#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"

#include <algorithm>
#include <vector>

namespace elvor::sim {

namespace {

using namespace viewbytes;

constexpr quint32 kLayoutSubcode = 0x70000000;
constexpr int kPages = 5;
constexpr int kMaxRecords = 2000;

QByteArray defaultLayout(Profile profile)
{
    const quint32 elvor29[6] = {6, 3, 14, 40, 50, 96};
    const quint32 elvor20[6] = {0, 2, 12, 31, 48, 96};
    const quint32 *v = profile == Profile::Elvor29 ? elvor29 : elvor20;
    QByteArray out;
    for (int i = 0; i < 6; ++i)
        appendU32(out, v[i]);
    return out;
}

// The end of the newest period of page p not after `now`.
QDateTime lastEnd(int page, const QDateTime &now, int hour)
{
    const QDate d = now.date();
    const QTime t = now.time();
    switch (page) {
    case 4:
        return QDateTime(d, QTime(t.hour(), t.minute() / 15 * 15));
    case 3:
        return QDateTime(d, QTime(t.hour(), 0));
    case 2: {
        QDateTime e(d, QTime(hour, 0));
        return e <= now ? e : e.addDays(-1);
    }
    case 1: {
        QDateTime e(QDate(d.year(), d.month(), 1), QTime(hour, 0));
        return e <= now ? e : e.addMonths(-1);
    }
    default: {
        QDateTime e(QDate(d.year(), 1, 1), QTime(hour, 0));
        return e <= now ? e : e.addYears(-1);
    }
    }
}

QDateTime stepBack(int page, const QDateTime &t, int n)
{
    switch (page) {
    case 4: return t.addSecs(-900LL * n);
    case 3: return t.addSecs(-3600LL * n);
    case 2: return t.addDays(-n);
    case 1: return t.addMonths(-n);
    default: return t.addYears(-n);
    }
}

struct BalanceDevice {
    const view::ViewTables &tables;
    SimClock &clock;
    ObjectStore &store;
    std::shared_ptr<BalanceFaults> faults = std::make_shared<BalanceFaults>();
    qint64 reference = deviceSeconds(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));

    double sumAt(size_t i, qint64 t) const
    {
        const view::SumRow &r = tables.sums[i];
        double v = r.initial;
        if (r.channel != view::NoChannel && r.onlyWhileFailed == view::NoChannel)
            v += r.perUnit * tables.channels[r.channel].integral(reference, t);
        return v;
    }

    QByteArray records(int page, int format, const QByteArray &params) const
    {
        QByteArray layout = store.bytes(7, kLayoutSubcode);
        if (layout.size() < 24)
            layout.append(QByteArray(24 - layout.size(), '\0'));
        const int hour = int(u32At(layout, 0) % 24);
        const int count = int(qMin<quint32>(u32At(layout, 4 + 4 * page), kMaxRecords));
        const QDateTime newest = lastEnd(page, clock.now(), hour);
        const bool hasFrom = params.size() >= 4;
        const bool hasTo = params.size() >= 8;
        const quint32 from = hasFrom ? u32At(params, 0) : 0;
        const quint32 to = hasTo ? u32At(params, 4) : 0xFFFFFFFFu;

        std::vector<QByteArray> recs;
        for (int k = count - 1; k >= 0; --k) {
            const QDateTime at = stepBack(page, newest, k);
            quint32 pk = packTime(at);
            if (hasFrom && pk <= from)
                continue;
            if (hasTo && pk > to)
                continue;
            if (faults->badTime && recs.empty())
                pk &= ~(31u << 17);   // day 0 of the month
            QByteArray rec;
            appendU32(rec, pk);
            const qint64 secs = deviceSeconds(at);
            for (size_t i = 0; i < tables.sums.size(); ++i)
                view::appendSumValue(rec, sumAt(i, secs), format, tables.sums[i].digits);
            recs.push_back(rec);
        }
        if (faults->outOfOrder && recs.size() >= 2) {
            const size_t half = recs.size() / 2;
            std::rotate(recs.begin(), recs.begin() + qsizetype(half), recs.end());
        }
        QByteArray out;
        for (const QByteArray &r : recs)
            out += r;
        if (faults->partialRecord && !recs.empty())
            out.chop(recs.back().size() / 2);
        return out;
    }
};

} // namespace

std::shared_ptr<BalanceFaults> installBalanceObjects(ObjectStore &store, Profile profile, SimClock &clock)
{
    auto device = std::make_shared<BalanceDevice>(BalanceDevice{view::viewTables(profile), clock, store});

    // The configuration content holds a layout record of the same rules; a whole device takes
    // this one, whose counts its records follow.
    SimObject &layout = store.define(7, kLayoutSubcode);
    layout = SimObject{};
    layout.bytes = defaultLayout(profile);
    layout.writable = true;
    layout.write = [&store](const WriteArgs &args) {
        // The device takes its whole layout record and nothing else; it never pads or cuts one.
        if (args.data.size() != 24)
            content::refuseLength(store, int(args.data.size()), 24);
        if (u32At(args.data, 0) > 23)
            content::refuseValue(store, QStringLiteral("hodina ukládání %1").arg(u32At(args.data, 0)));
        store.define(7, kLayoutSubcode).bytes = args.data;
    };

    const int recordWidths[4] = {4, 4, 8, 10};
    for (int p = 0; p < kPages; ++p) {
        for (int f = 0; f <= 6; ++f) {
            const quint32 sub = (quint32(p) << 28) | (quint32(f) << 24);
            SimObject &o = store.define(7, sub);
            if (f > device->tables.highestSumFormat) {
                o.notPresent = 17;
                continue;
            }
            o.recordSize = 4 + int(device->tables.sums.size()) * recordWidths[f % 4];
            o.read = [device, p, f](const ReadArgs &args) { return device->records(p, f, args.params); };
        }
    }
    return device->faults;
}

} // namespace elvor::sim
