#include "sim/content/ViewModel.h"

#include "sim/content/ViewBytes.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace elvor::sim::view {

namespace {
// A longer step between two looks at the clock is taken as the clock being set, not as time the
// device spent working: sums and operating times do not jump with a clock setting.
constexpr qint64 kLongestStepSecs = 31 * 86400;
constexpr qint64 kNeverCleared = std::numeric_limits<qint64>::min() / 2;

// Seconds of [a, b) during which a condition that is on for `duration` seconds from `offset` in
// every `period` is on.
qint64 periodicOverlap(qint64 a, qint64 b, qint64 period, qint64 offset, qint64 duration)
{
    if (b <= a || period <= 0)
        return 0;
    qint64 total = 0;
    qint64 k = (a - offset) / period - 1;
    for (qint64 start = k * period + offset; start < b; start += period) {
        const qint64 from = std::max(a, start);
        const qint64 to = std::min(b, start + duration);
        if (to > from)
            total += to - from;
    }
    return total;
}
} // namespace

double Signal::at(qint64 t) const
{
    if (failed)
        return std::numeric_limits<double>::quiet_NaN();
    return base + swing * std::sin(2 * std::numbers::pi * double(t) / periodSecs + phase);
}

double Signal::integral(qint64 a, qint64 b) const
{
    if (failed || b <= a)
        return 0;
    const double w = 2 * std::numbers::pi / periodSecs;
    // Relative times keep the cosines accurate however far the clock is from its epoch.
    const double ta = std::fmod(double(a), periodSecs);
    const double tb = ta + double(b - a);
    return base * double(b - a) - swing / w * (std::cos(w * tb + phase) - std::cos(w * ta + phase));
}

ViewDevice::ViewDevice(const ViewTables &t, SimClock &c, const ObjectStore &s)
    : tables(t), clock(c), store(s)
{
    for (const ConstRow &r : t.user)
        user.push_back(r.value);
    for (const ConstRow &r : t.metrological)
        metrological.push_back(r.value);
    for (const SumRow &r : t.sums)
        sums.push_back(r.initial);
    for (const SumRow &r : t.userSums)
        userSums.push_back(r.initial);
    for (const TimeRow &r : t.operatingTimes)
        operatingSecs.push_back(r.initialSecs);
    startedAt = now();
    updatedAt_ = startedAt;
    // The maxima were last zeroed at the start of the current month.
    const QDate today = clock.now().date();
    maximaZeroedAt = viewbytes::deviceSeconds(QDateTime(QDate(today.year(), today.month(), 1),
                                                        QTime(0, 0)));
    diagnosticsClearedAt = kNeverCleared;
}

qint64 ViewDevice::now() const
{
    return viewbytes::deviceSeconds(clock.now());
}

void ViewDevice::update()
{
    const qint64 t = now();
    const qint64 from = updatedAt_;
    updatedAt_ = t;
    if (t <= from || t - from > kLongestStepSecs)
        return;
    auto advance = [&](const std::vector<SumRow> &rows, std::vector<double> &values) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const SumRow &r = rows[i];
            if (r.channel == NoChannel)
                continue;
            if (r.onlyWhileFailed != NoChannel && !tables.channels[r.onlyWhileFailed].failed)
                continue;
            values[i] += r.perUnit * tables.channels[r.channel].integral(from, t);
        }
    };
    advance(tables.sums, sums);
    advance(tables.userSums, userSums);

    bool anyFailed = false;
    for (const Signal &s : tables.channels)
        anyFailed = anyFailed || s.failed;
    for (size_t i = 0; i < tables.operatingTimes.size(); ++i) {
        const TimeRow &r = tables.operatingTimes[i];
        qint64 add = 0;
        if (r.kind == TimeKind::Work)
            add = t - from;
        else if (r.kind == TimeKind::Fault)
            add = anyFailed ? t - from : 0;
        else if (r.diagnostic >= 0) {
            const DiagRow &d = tables.diagnostics[size_t(r.diagnostic)];
            add = periodicOverlap(from, t, d.periodSecs, d.offsetSecs, d.durationSecs);
        }
        // The counters are 32-bit seconds on the device and wrap like its own.
        operatingSecs[i] += quint32(add);
    }
}

void ViewDevice::zeroSums()
{
    update();
    std::fill(sums.begin(), sums.end(), 0.0);
}

bool ViewDevice::conditionOn(const DiagRow &row, qint64 t) const
{
    switch (row.kind) {
    case DiagKind::WhileFailed:
        return row.channel != NoChannel && tables.channels[row.channel].failed;
    case DiagKind::Periodic:
        return periodicOverlap(t, t + 1, row.periodSecs, row.offsetSecs, row.durationSecs) > 0;
    case DiagKind::OnceBeforeStart:
        return t == startedAt - row.offsetSecs;
    }
    return false;
}

bool ViewDevice::latched(const DiagRow &row, qint64 since, qint64 until) const
{
    // Was the condition on at some second s with since < s <= until?
    if (until <= since)
        return false;
    switch (row.kind) {
    case DiagKind::WhileFailed:
        return conditionOn(row, until);
    case DiagKind::Periodic:
        return periodicOverlap(std::max(since + 1, until - 2 * row.periodSecs), until + 1,
                               row.periodSecs, row.offsetSecs, row.durationSecs) > 0;
    case DiagKind::OnceBeforeStart: {
        const qint64 at = startedAt - row.offsetSecs;
        return since < at && at <= until;
    }
    }
    return false;
}

QStringList ViewDevice::diagnosticMessages() const
{
    const qint64 t = now();
    QStringList lines;
    for (const DiagRow &r : tables.diagnostics) {
        if (latched(r, diagnosticsClearedAt, t))
            lines << QString::fromUtf8(r.text);
    }
    return lines;
}

quint32 ViewDevice::statusWord() const
{
    // Low half: the messages in the list; high half: how often the list was cleared. So the word
    // changes whenever the list does, also when a cleared message comes back.
    const qint64 t = now();
    quint32 mask = 0;
    for (const DiagRow &r : tables.diagnostics) {
        if (latched(r, diagnosticsClearedAt, t))
            mask |= r.bit;
    }
    return (quint32(diagnosticsClears) << 16) | (mask & 0xFFFF);
}

QByteArray ViewDevice::text(const QStringList &lines) const
{
    return store.encodeText(lines.join(QStringLiteral("\r\n")));
}

QStringList utf8Lines(const std::vector<const char *> &lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

SimObject &defineTextAndBytes(ObjectStore &store, quint8 code, quint32 subcode,
                              std::function<QByteArray()> text, std::function<QByteArray()> bytes)
{
    SimObject &o = store.define(code, subcode);
    o.read = [text = std::move(text), bytes = std::move(bytes)](const ReadArgs &args) {
        return args.stream ? text() : bytes();
    };
    return o;
}

void refuse(quint8 returnCode)
{
    throw DeviceReturn{returnCode, {}};
}

} // namespace elvor::sim::view
