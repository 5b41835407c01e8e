/*
 * Maxima are not stored: each read computes them from the device's signals over a period set by
 * the device clock and the last zeroing. `period` gives that span, `quarterHourMaximum` and
 * `peaks` scan it with `Signal::integral`, and the older and newer packers lay the results out
 * behind a time stamp. `installMaxima` defines these objects in the store for the current period
 * and for the period offset by `kPrevious`. The only state they share is `maximaZeroedAt`, which
 * the zeroing write sets.
 */
#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"

#include <cmath>
#include <limits>

// Maxima (command 18): the largest quarter-hour averages and the largest minute and second peaks
// of the current and the previous period, in the older form (values, then times) or the newer
// form (value and time pairs), with names, column titles, hints and the zeroing write.
namespace elvor::sim::view {

namespace {

using namespace viewbytes;

constexpr quint8 kMaxima = 18;
// Added to a subcode, this selects the previous period instead of the current one.
constexpr quint32 kPrevious = 0x04000000;

struct Peak {
    double value = 0;
    qint64 at = 0;      // device second; 0 while nothing has been recorded
};

// Maps a device second to midnight on the 1st of its month, e.g. 15 March 10:00 gives 1 March
// 00:00.
qint64 monthStart(qint64 t)
{
    const QDate d = fromDeviceSeconds(t).date();
    return deviceSeconds(QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)));
}

// The span a period's registers cover: from the later of its start and the last zeroing.
struct Period {
    qint64 from;
    qint64 to;
};

// The current period runs to now. The previous period always ends at the current month's start, so
// a zeroing in the current month leaves it untouched.
Period period(const ViewDevice &d, bool previous)
{
    const qint64 now = d.now();
    const qint64 current = monthStart(now);
    if (!previous)
        return {std::max(current, d.maximaZeroedAt), now};
    // current - 1 is the last second of the previous month, so this is that month's start.
    const qint64 before = monthStart(current - 1);
    const bool zeroedWithin = d.maximaZeroedAt >= before && d.maximaZeroedAt < current;
    return {zeroedWithin ? d.maximaZeroedAt : before, current};
}

// A second's peak above its minute's average, the same for the same minute on every read.
double burst(qint64 minuteStart, int row)
{
    // Mixes the minute and the row into 64 bits, so each row gets its own peaks that repeat on
    // every read. The result lies in 0 to 0.999.
    quint64 x = quint64(minuteStart) * 0x9E3779B97F4A7C15ull + quint64(row + 1) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return double(x % 1000) / 1000.0;
}

Peak quarterHourMaximum(const Signal &s, Period p)
{
    Peak best;
    // A failed input reports NaN with time 0, which packs as "has not occurred".
    if (s.failed)
        return {std::numeric_limits<double>::quiet_NaN(), 0};
    // Rounds up to a quarter-hour boundary: a `from` of 1000 gives 1800. Only quarters that end by
    // `to` count. With none, the register stays at value 0 and time 0.
    const qint64 first = (p.from + 899) / 900 * 900;
    for (qint64 q = first; q + 900 <= p.to; q += 900) {
        const double v = s.integral(q, q + 900) / 900;
        // The time stored is the end of the quarter, so the first quarter found always replaces
        // the empty register.
        if (best.at == 0 || v > best.value)
            best = {v, q + 900};
    }
    return best;
}

// Largest minute average and largest one-second value of the period.
std::pair<Peak, Peak> peaks(const Signal &s, Period p, int row)
{
    Peak minute, second;
    if (s.failed) {
        const Peak none{std::numeric_limits<double>::quiet_NaN(), 0};
        return {none, none};
    }
    const qint64 first = (p.from + 59) / 60 * 60;
    for (qint64 m = first; m + 60 <= p.to; m += 60) {
        const double v = s.integral(m, m + 60) / 60;
        if (minute.at == 0 || v > minute.value)
            minute = {v, m + 60};
        const double b = burst(m, row);
        // The second's peak is the minute average raised by up to 6%: b = 0.5 gives v × 1.03 at
        // second 30 of the minute.
        const double sv = v * (1 + 0.06 * b);
        if (second.at == 0 || sv > second.value)
            second = {sv, m + qint64(b * 60)};
    }
    return {minute, second};
}

quint32 packPeakTime(const Peak &p)
{
    // An empty register sends time 0 rather than a packed date.
    return p.at == 0 ? 0 : packDeviceSeconds(p.at);
}

// Every byte form of the maxima starts with the pkTime of the reading.
QByteArray stamp(const ViewDevice &d)
{
    QByteArray out;
    appendU32(out, packDeviceSeconds(d.now()));
    return out;
}

// Newer form: after the stamp, each row adds its f32 value and its pk time.
QByteArray pairs(const ViewDevice &d, const std::vector<Peak> &list)
{
    QByteArray out = stamp(d);
    for (const Peak &p : list) {
        appendFloat(out, float(p.value));
        appendU32(out, packPeakTime(p));
    }
    return out;
}

std::vector<Peak> quarterHours(const ViewDevice &d, bool previous)
{
    const Period p = period(d, previous);
    std::vector<Peak> out;
    for (const MaxRow &r : d.tables.maxima)
        out.push_back(quarterHourMaximum(d.tables.channels[r.channel], p));
    return out;
}

std::pair<std::vector<Peak>, std::vector<Peak>> minuteAndSecondPeaks(const ViewDevice &d,
                                                                      bool previous)
{
    const Period p = period(d, previous);
    std::vector<Peak> minutes, seconds;
    for (size_t i = 0; i < d.tables.peaks.size(); ++i) {
        // The row index goes to `burst`, so two rows on one channel still peak at different
        // seconds.
        const auto [m, s] = peaks(d.tables.channels[d.tables.peaks[i].channel], p, int(i));
        minutes.push_back(m);
        seconds.push_back(s);
    }
    return {minutes, seconds};
}

// Older form: after the stamp, all values, then all times, in row order.
QByteArray olderQuarterHours(const ViewDevice &d, bool previous)
{
    const std::vector<Peak> q = quarterHours(d, previous);
    QByteArray out = stamp(d);
    for (const Peak &p : q)
        appendFloat(out, float(p.value));
    for (const Peak &p : q)
        appendU32(out, packPeakTime(p));
    return out;
}

// Layout: minute values, second values, minute times, second times.
QByteArray olderPeaks(const ViewDevice &d, bool previous)
{
    const auto [minutes, seconds] = minuteAndSecondPeaks(d, previous);
    QByteArray out = stamp(d);
    for (const auto *list : {&minutes, &seconds})
        for (const Peak &p : *list)
            appendFloat(out, float(p.value));
    for (const auto *list : {&minutes, &seconds})
        for (const Peak &p : *list)
            appendU32(out, packPeakTime(p));
    return out;
}

} // namespace

void installMaxima(ObjectStore &store, const std::shared_ptr<ViewDevice> &device)
{
    const ViewTables &t = device->tables;
    QStringList maximaNames, maximaHints, peakNames, peakHints;
    for (const MaxRow &r : t.maxima) {
        maximaNames << QString::fromUtf8(r.name);
        maximaHints << QString::fromUtf8(r.hint);
    }
    for (const MaxRow &r : t.peaks) {
        peakNames << QString::fromUtf8(r.name);
        peakHints << QString::fromUtf8(r.hint);
    }
    store.setText(kMaxima, 0x60000000, t.maximaTitles);
    store.setText(kMaxima, 0x48000000, t.minutePeakTitles);
    store.setText(kMaxima, 0x50000000, t.secondPeakTitles);
    store.setText(kMaxima, 0x20000000, maximaNames);
    store.setText(kMaxima, 0x10000000, peakNames);

    // The hints are the text forms of the current period's value objects.
    const quint8 hintsMissing = t.maximaHintsMissing;
    // The refusal is thrown when the hints are read, not at install. The encoded text is captured
    // once.
    auto hintText = [hintsMissing](QByteArray text) {
        return [hintsMissing, text]() {
            if (hintsMissing)
                refuse(hintsMissing);
            return text;
        };
    };
    // Encoded once, at install, with the store's code page.
    const QByteArray maximaHintText = store.encodeText(maximaHints.join(QStringLiteral("\r\n")));
    const QByteArray peakHintText = store.encodeText(peakHints.join(QStringLiteral("\r\n")));

    // Zeroing: the PC sends one byte (the maxima view) or none (the maxima measurement); the
    // byte's value means nothing.
    auto zero = [device](const WriteArgs &args) {
        // Zero or one byte is accepted; anything longer answers 2.
        if (args.data.size() > 1)
            refuse(kWrongLength);
        // The current period restarts here. Its registers stay empty until the first complete
        // quarter hour or minute after now.
        device->maximaZeroedAt = device->now();
    };

    for (const bool previous : {false, true}) {
        const quint32 a = previous ? kPrevious : 0;
        // Sends the period's start: the zeroing time, or the month start when that is later.
        auto zeroedAt = [device, previous]() {
            QByteArray out;
            appendU32(out, packDeviceSeconds(period(*device, previous).from));
            return out;
        };
        // Used for text reads that this form does not answer.
        auto noText = []() -> QByteArray { refuse(16); };

        // Older form: the zeroing time is read at the subcode `a` itself.
        if (!t.newerMaxima) {
            SimObject &z = store.define(kMaxima, a);
            z.read = [zeroedAt](const ReadArgs &) { return zeroedAt(); };
            defineTextAndBytes(store, kMaxima, a + 0x21000000,
                               previous ? std::function<QByteArray()>(noText)
                                        : hintText(maximaHintText),
                               [device, previous]() { return olderQuarterHours(*device, previous); });
            store.define(kMaxima, a + 0x19000000).read = [device, previous](const ReadArgs &) {
                return olderPeaks(*device, previous);
            };
            // In the older form `a + 0x02000000` answers 16.
            store.setNotPresent(kMaxima, a + 0x02000000, 16);
            if (previous) {
                store.setNotPresent(kMaxima, a + 0x11000000, 16);
            } else {
                // Second peaks travel inside 0x19000000 here, so the byte read of 0x11000000
                // answers 16 and only its hints are readable.
                defineTextAndBytes(store, kMaxima, a + 0x11000000, hintText(peakHintText),
                                   noText);
                // Only the current period's subcode 0 takes the zeroing write.
                z.writable = true;
                z.write = zero;
            }
            continue;
        }

        // Newer form: the zeroing time moved to a + 0x02000000; a itself answers 16 to a read,
        // which is how the PC learns the form, and subcode 0 still takes the zeroing write.
        if (previous) {
            store.setNotPresent(kMaxima, a, 16);
        } else {
            SimObject &z = store.define(kMaxima, a);
            // The read refuses, but the zeroing write still lands on this object.
            z.read = [](const ReadArgs &) -> QByteArray { refuse(16); };
            z.writable = true;
            z.write = zero;
        }
        store.define(kMaxima, a + 0x02000000).read = [zeroedAt](const ReadArgs &) {
            return zeroedAt();
        };
        defineTextAndBytes(store, kMaxima, a + 0x21000000,
                           previous ? std::function<QByteArray()>(noText)
                                    : hintText(maximaHintText),
                           [device, previous]() {
                               return pairs(*device, quarterHours(*device, previous));
                           });
        defineTextAndBytes(store, kMaxima, a + 0x11000000,
                           previous ? std::function<QByteArray()>(noText)
                                    : hintText(peakHintText),
                           [device, previous]() {
                               // `.second` is the second peaks; 0x19000000 below sends `.first`,
                               // the minute peaks.
                               return pairs(*device, minuteAndSecondPeaks(*device, previous).second);
                           });
        store.define(kMaxima, a + 0x19000000).read = [device, previous](const ReadArgs &) {
            return pairs(*device, minuteAndSecondPeaks(*device, previous).first);
        };
    }
}

} // namespace elvor::sim::view
