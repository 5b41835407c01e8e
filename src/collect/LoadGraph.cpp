/*
 * Turns the device's 32-byte workload record into load percentages and keeps a rolling history of
 * 31 samples per series. Each add shifts every series one place towards the oldest and writes the
 * new value at the end, while the idle share and the device time are kept only for the last
 * record.
 */
#include "collect/LoadGraph.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ZatezGraf", "NulovaPerioda", "Přístroj udává nulovou periodu měření zátěže."},
};

// Offsets of the current loads in the record (application, serial lines, idle, A/D, I2C, user).
constexpr int ApplicationAt = 8, SerialAt = 10, IdleAt = 12, AdAt = 14, I2cAt = 16, UserAt = 18;

} // namespace

LoadHistory::Result LoadHistory::add(const QByteArray &record)
{
    // The length is checked before any byte is read, so a short or long record changes nothing.
    if (record.size() != 32)
        return Result::WrongLength;
    const auto *d = reinterpret_cast<const uchar *>(record.constData());
    const quint32 period = qFromLittleEndian<quint32>(d + 4);
    // Thrown before any series moves, so the history stays as it was.
    if (period == 0)
        throw InputError(registeredText(QStringLiteral("ZatezGraf"), QStringLiteral("NulovaPerioda")));
    // Dividing by period / 100 gives percent: a period of 2000 gives divisor 20, and a raw load of
    // 500 gives 25.
    const double divisor = period / 100.0;
    // Idle is left out here; this order must match Series.
    const int offsets[SeriesCount] = {ApplicationAt, SerialAt, AdAt, I2cAt, UserAt};
    for (int s = 0; s < SeriesCount; ++s) {
        Line &l = lines_[s];
        std::rotate(l.begin(), l.begin() + 1, l.end());
        l[Samples - 1] = qFromLittleEndian<quint16>(d + offsets[s]) / divisor;
    }
    idle_ = int(std::lround(qFromLittleEndian<quint16>(d + IdleAt) / divisor));
    time_ = qFromLittleEndian<quint32>(d);
    return Result::Sampled;
}

LoadHistory::Line LoadHistory::newestFirst(int s) const
{
    Line out = lines_.at(s);
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace elvor
