/*
 * Turns a comma-separated fault list into FaultItems and applies them to the requests of a virtual
 * device. Each item is a kind name, an optional ":value" and an optional selector: "#N" or "#N-M"
 * by request number, or "@P" as a probability. The Kinds table gives each kind its name and the
 * bounds of its value. A FaultInjector counts requests. For each request, next decides which items
 * strike and folds silence, device error and delay into RequestFaults, leaving the other kinds as
 * corruptions that corrupt applies one at a time to the reply frame already built. Rate draws come
 * from a seeded splitmix64, so one seed repeats the same faults.
 */
#include "sim/FaultPlan.h"

#include "base/Errors.h"
#include "sim/DeviceFrames.h"

#include <QStringList>

namespace elvor::sim {

namespace {

// The name as written in a fault list, whether a ":value" is forbidden, allowed or needed, and the
// inclusive bounds of that value.
struct KindInfo {
    FaultKind kind;
    const char *name;
    enum { None, Optional, Required } argument;
    int minArg;
    int maxArg;
};

// The table's order is the order knownNames lists the names in.
constexpr KindInfo Kinds[] = {
    {FaultKind::Silence, "silence", KindInfo::None, 0, 0},
    {FaultKind::BadFcs, "bad-fcs", KindInfo::None, 0, 0},
    {FaultKind::OtherStation, "other-station", KindInfo::None, 0, 0},
    {FaultKind::WrongStart, "wrong-start", KindInfo::None, 0, 0},
    {FaultKind::LengthMismatch, "length-mismatch", KindInfo::None, 0, 0},
    {FaultKind::Truncated, "truncated", KindInfo::Optional, 0, 4096},
    {FaultKind::Slow, "slow", KindInfo::Optional, 0, 600000},
    {FaultKind::DeviceError, "device-error", KindInfo::Required, 0, 255},
    {FaultKind::StuckContinuation, "stuck-continuation", KindInfo::Optional, 1, 0x7FFFFFFF},
    {FaultKind::ZeroErrorText, "zero-error-text", KindInfo::None, 0, 0},
    {FaultKind::BalanceOutOfOrder, "balance-out-of-order", KindInfo::None, 0, 0},
    {FaultKind::BalancePartialRecord, "balance-partial-record", KindInfo::None, 0, 0},
    {FaultKind::BalanceBadTime, "balance-bad-time", KindInfo::None, 0, 0},
};

const KindInfo &infoOf(FaultKind kind)
{
    for (const KindInfo &k : Kinds) {
        if (k.kind == kind)
            return k;
    }
    // A kind missing from the table falls back to the first entry.
    return Kinds[0];
}

QString knownNames()
{
    QStringList names;
    for (const KindInfo &k : Kinds)
        names.append(QString::fromLatin1(k.name));
    return names.join(QStringLiteral(", "));
}

[[noreturn]] void fail(const QString &item, const QString &why)
{
    throw InputError(QStringLiteral("Fault \"%1\": %2").arg(item, why));
}

quint64 requestNumber(const QString &item, const QString &text)
{
    bool ok = false;
    const quint64 n = text.toULongLong(&ok);
    // Zero is rejected because next numbers requests from 1.
    if (!ok || n == 0)
        fail(item, QStringLiteral("\"%1\" is not a request number (1, 2, ...)").arg(text));
    return n;
}

FaultItem parseItem(const QString &item)
{
    FaultItem f;
    QString rest = item;
    // The selector follows the name and value: in "truncated:16#3-5" the range is "3-5" and
    // "truncated:16" remains to be parsed.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (hash >= 0 && at >= 0)
        fail(item, QStringLiteral("choose either #N (by request number) or @P (by rate), not both"));
    if (hash >= 0) {
        const QString range = rest.mid(hash + 1);
        rest.truncate(hash);
        const qsizetype dash = range.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            f.first = f.last = requestNumber(item, range);
        } else {
            f.first = requestNumber(item, range.left(dash));
            f.last = requestNumber(item, range.mid(dash + 1));
            if (f.last < f.first)
                fail(item, QStringLiteral("the range %1 ends before it starts").arg(range));
        }
    } else if (at >= 0) {
        const QString rateText = rest.mid(at + 1);
        rest.truncate(at);
        bool ok = false;
        const double rate = rateText.toDouble(&ok);
        // The negated range test also rejects NaN.
        if (!ok || !(rate >= 0.0 && rate <= 1.0))
            fail(item, QStringLiteral("the rate \"%1\" must be a number from 0 to 1").arg(rateText));
        f.rate = rate;
    }

    QString name = rest;
    QString argText;
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        name = rest.left(colon);
        argText = rest.mid(colon + 1);
    }
    const KindInfo *info = nullptr;
    for (const KindInfo &k : Kinds) {
        // Names in the table differ, so at most one entry matches.
        if (name == QLatin1String(k.name))
            info = &k;
    }
    if (!info)
        fail(item, QStringLiteral("unknown fault \"%1\" (known: %2)").arg(name, knownNames()));
    f.kind = info->kind;
    // A colon with nothing after it fails toInt, so "slow:" is rejected rather than taken as
    // having no value.
    if (colon >= 0) {
        if (info->argument == KindInfo::None)
            fail(item, QStringLiteral("%1 takes no value").arg(name));
        bool ok = false;
        const int value = argText.toInt(&ok);
        if (!ok || value < info->minArg || value > info->maxArg)
            fail(item, QStringLiteral("the value \"%1\" of %2 must be a whole number from %3 to %4")
                           .arg(argText, name).arg(info->minArg).arg(info->maxArg));
        f.argument = value;
    } else if (info->argument == KindInfo::Required) {
        fail(item, QStringLiteral("%1 needs a value, for example %1:16").arg(name));
    }
    return f;
}

} // namespace

bool FaultPlan::has(FaultKind kind) const
{
    for (const FaultItem &f : items_) {
        if (f.kind == kind)
            return true;
    }
    return false;
}

QString FaultPlan::kindName(FaultKind kind)
{
    return QString::fromLatin1(infoOf(kind).name);
}

FaultPlan FaultPlan::parse(const QString &text)
{
    FaultPlan faultList;
    // Blank text gives an empty plan, which injects nothing.
    if (text.trimmed().isEmpty())
        return faultList;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString item = part.trimmed();
        // An empty item, as in "silence,,bad-fcs" or after a trailing comma, rejects the whole
        // list.
        if (item.isEmpty())
            throw InputError(QStringLiteral("Fault list \"%1\" has an empty item").arg(text));
        faultList.items_.append(parseItem(item));
    }
    return faultList;
}

QString FaultPlan::toString() const
{
    QStringList parts;
    for (const FaultItem &f : items_) {
        QString s = kindName(f.kind);
        // A negative argument is written without a value.
        if (f.argument >= 0)
            s += QLatin1Char(':') + QString::number(f.argument);
        if (f.selectedByNumber()) {
            s += QLatin1Char('#') + QString::number(f.first);
            if (f.last != f.first)
                s += QLatin1Char('-') + QString::number(f.last);
        } else if (f.selectedByRate()) {
            s += QLatin1Char('@') + QString::number(f.rate);
        }
        parts.append(s);
    }
    return parts.join(QLatin1Char(','));
}

FaultInjector::FaultInjector(FaultPlan faultList, quint64 seed)
{
    reset(std::move(faultList), seed);
}

void FaultInjector::reset(FaultPlan faultList, quint64 seed)
{
    faults_ = std::move(faultList);
    // The seed becomes the generator state and the request count starts again, so the same list
    // and seed give the same faults for the same requests.
    state_ = seed;
    count_ = 0;
}

double FaultInjector::draw()
{
    // splitmix64: the same sequence on every platform and library for a given seed.
    quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits, scaled by 2^-53, give a value from 0 up to but not including 1.
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

RequestFaults FaultInjector::next()
{
    // Counting before selection makes the first request number 1, as "#1" expects.
    ++count_;
    RequestFaults struck;
    for (const FaultItem &f : faults_.items()) {
        bool strikes = true;
        if (f.selectedByNumber())
            strikes = count_ >= f.first && count_ <= f.last;
        else if (f.selectedByRate())
            strikes = draw() < f.rate;   // one draw per item and request keeps runs repeatable
        if (!strikes)
            continue;
        switch (f.kind) {
        case FaultKind::Silence: struck.silence = true; break;
        case FaultKind::DeviceError:
            // When several device-error items strike, the first in the list wins.
            if (struck.deviceError < 0)
                struck.deviceError = f.argument;
            break;
        // Delays add up: "slow:200" and a plain "slow" striking together give 1200 ms.
        case FaultKind::Slow: struck.delayMs += f.argument >= 0 ? f.argument : 1000; break;
        // The other kinds are kept in list order for corrupt.
        default: struck.corruptions.append(f); break;
        }
    }
    return struck;
}

QByteArray FaultInjector::corrupt(const QByteArray &reply, const FaultItem &item)
{
    QByteArray r = reply;
    // Most corruptions touch only long frames, so a one-byte acknowledgement passes unchanged.
    const bool longFrame = r.size() >= 9 && quint8(r[0]) == DeviceFrames::LongStart;
    switch (item.kind) {
    case FaultKind::BadFcs:
        if (longFrame)
            r[r.size() - 2] = char(quint8(r[r.size() - 2]) + 1);
        break;
    case FaultKind::OtherStation:
        if (longFrame) {
            r[5] = char(quint8(r[5]) + 1);
            // The length is read as longFrame writes it, and the checksum is recomputed so that
            // only the station is wrong, but only when the announced length matches the frame
            // size.
            const int length = quint8(r[1]) + (quint8(r[4]) & 7) * 256;
            if (length + 6 == r.size())
                r[r.size() - 2] = char(DeviceFrames::checksum(r.constData() + 4, length));
        }
        break;
    case FaultKind::WrongStart:
        if (!r.isEmpty())
            r[0] = char(0xA5);
        break;
    case FaultKind::LengthMismatch:
        if (longFrame)
            r[2] = char(quint8(r[1]) ^ 0x01);
        break;
    case FaultKind::StuckContinuation:
        // Only answers that carry a continuation (C, A, CI and four bytes), not error replies.
        if (longFrame && r.size() >= 13 && quint8(r[6]) != DeviceFrames::ErrorCi) {
            // A missing or zero value becomes continuation 1.
            const quint32 value = item.argument > 0 ? quint32(item.argument) : 1u;
            for (int i = 0; i < 4; ++i)
                r[7 + i] = char((value >> (8 * i)) & 0xFF);
            const int length = quint8(r[1]) + (quint8(r[4]) & 7) * 256;
            if (length + 6 == r.size())
                r[r.size() - 2] = char(DeviceFrames::checksum(r.constData() + 4, length));
        }
        break;
    case FaultKind::ZeroErrorText:
        // An error reply of C, A, CI, the continuation and the return code only.
        if (longFrame && quint8(r[6]) == DeviceFrames::ErrorCi && quint8(r[1]) == 8 && r.size() == 14) {
            // A 14-byte error frame holds C, A, CI, a 4-byte Subcode and a return code (L 8); the
            // zero byte goes in after the return code, L becomes 9 in both bytes, and the checksum
            // is taken over 9 bytes again.
            r.insert(12, '\0');
            r[1] = r[2] = char(9);
            r[r.size() - 2] = char(DeviceFrames::checksum(r.constData() + 4, 9));
        }
        break;
    case FaultKind::Truncated:
        if (!r.isEmpty())
            r.truncate(item.argument >= 0 ? qMin<qsizetype>(item.argument, r.size() - 1) : r.size() / 2);
        break;
    default:
        break;
    }
    return r;
}

} // namespace elvor::sim
