/*
 * Answers value(kind, item) for current device values, reading each device object once until
 * clear() resets bits_. compute chooses the object by kind; each read helper returns early when
 * its bit is set and sets it only after a complete read, so a failure leaves it clear for a retry.
 * value() turns any thrown error into ReadFailedMarker and keeps its message in lastError_. The
 * maxima go through a MaximaReader owned by the cache, so its layout switch survives clear().
 */
#include "device/ValueCache.h"
#include "device/SumsReader.h"

#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/Bytes.h"
#include "model/Catalogue.h"
#include "model/PkTime.h"
#include "model/Sums.h"

#include <bit>
#include <cmath>

namespace elvor {

namespace {

constexpr quint8 SumsCommand = 21;
constexpr quint8 UserSumsCommand = 24;
constexpr quint8 TimesCommand = 22;
constexpr quint32 TimesSubcode = 0x20000000u;
constexpr quint8 ErrorsCommand = 13;
constexpr quint32 StatusWordSubcode = 0x10000000u;

// Asks for 80-bit sums first and steps down to doubles and singles when the device has no such
// format (return codes 16 and 17); values are decoded in the width that answered.
SumReading readFloatSums(DeviceCommands &commands, quint8 code, int &format)
{
    // Always starts at 80-bit, and lowest 1 keeps format 0 from being tried.
    format = 3;
    return withSumFormatFallback(
        format, [&](int f) { return decodeSumValues(commands.readBlock(code, sumValuesSubcode(f)), f); }, 1);
}

double floatAt(const QList<quint32> &bits, int item)
{
    // An item beyond the object gives the marker instead of throwing.
    if (item < 0 || item >= bits.size())
        return ReadFailedMarker;
    return double(floatFromBits(bits.at(item)));
}

double entryAt(const QList<MaximumEntry> &entries, int item)
{
    // Entries the device marks as not present give the marker too.
    if (item < 0 || item >= entries.size() || !entries.at(item).present)
        return ReadFailedMarker;
    return double(floatFromBits(entries.at(item).valueBits));
}

} // namespace

ValueCache::ValueCache(DeviceCommands &commands) : commands_(commands), maxima_(commands) {}

double ValueCache::value(int kind, int item)
{
    try {
        const double v = compute(kind, item);
        lastError_.clear();
        return v;
    } catch (const ElvorError &e) {
        lastError_ = e.message();
        return ReadFailedMarker;
    } catch (const std::exception &e) {
        lastError_ = QString::fromLocal8Bit(e.what());
        return ReadFailedMarker;
    }
}

void ValueCache::readSums()
{
    // The two bits are set together, so the read is skipped only when both are set.
    if ((bits_ & (SumsBit | TimesBit)) == (SumsBit | TimesBit))
        return;
    int format = 3;
    const SumReading r = readFloatSums(commands_, SumsCommand, format);
    // Converted before the other reads, so an impossible date fails before any member changes.
    const QDateTime time = PkTimeToDateTime(r.time);   // an impossible date throws
    const QByteArray times = commands_.readBlock(TimesCommand, TimesSubcode);
    if (times.size() < 8)
        throw InputError(QStringLiteral("Provozní časy mají %1 B, čekáno nejméně 8 B").arg(times.size()));
    const QByteArray status = commands_.readBlock(ErrorsCommand, StatusWordSubcode);
    if (status.size() < 4)
        throw InputError(QStringLiteral("Stavové slovo má %1 B, čekáno 4 B").arg(status.size()));
    // Members are assigned only after all three reads and size checks passed, so a failure keeps
    // the previous values.
    sums_ = sumValuesAsDoubles(r);
    sumsFormat_ = format;
    deviceTime_ = time;
    workTime_ = readU32(times, 0);
    errorTime_ = readU32(times, 4);
    statusWord_ = readU32(status, 0);
    bits_ |= SumsBit | TimesBit;
}

void ValueCache::readUserSums()
{
    if (bits_ & UserSumsBit)
        return;
    int format = 3;
    userSums_ = sumValuesAsDoubles(readFloatSums(commands_, UserSumsCommand, format));
    userSumsFormat_ = format;
    bits_ |= UserSumsBit;
}

void ValueCache::readFloats(quint8 command, quint32 subcode, quint8 bit, QList<quint32> &into)
{
    if (bits_ & bit)
        return;
    into = ValueObject::decode(commands_.readBlock(command, subcode)).bits;
    bits_ |= bit;
}

void ValueCache::readMaxima()
{
    if (bits_ & MaximaBit)
        return;
    maximaReading_ = maxima_.read(false);
    bits_ |= MaximaBit;
}

double ValueCache::compute(int kind, int item)
{
    switch (kind) {
    case 0:
        readSums();
        return item >= 0 && item < sums_.size() ? sums_.at(item) : ReadFailedMarker;
    case 9: case 10: case 11:
        readSums();
        // Kinds 9 and 10 only make sure the sums were read and return 0; the time and counters are
        // read through the getters.
        return kind == 11 ? double(statusWord_) : 0.0;
    case 1:
        readUserSums();
        return item >= 0 && item < userSums_.size() ? userSums_.at(item) : ReadFailedMarker;
    // Kinds 2 to 5 hold 32-bit float patterns, converted per item by floatAt.
    case 2: readFloats(25, 0x01000000u, SystemBit, system_); return floatAt(system_, item);
    case 3: readFloats(25, 0x21000000u, AuxiliaryBit, auxiliary_); return floatAt(auxiliary_, item);
    case 4: readFloats(25, 0x41000000u, InstantBit, instant_); return floatAt(instant_, item);
    case 5: readFloats(10, 0x41000000u, UserConstantsBit, userConstants_); return floatAt(userConstants_, item);
    case 6: readMaxima(); return entryAt(maximaReading_.maxima, item);
    case 7: readMaxima(); return entryAt(maximaReading_.minutePeaks, item);
    case 8: readMaxima(); return entryAt(maximaReading_.secondPeaks, item);
    default:
        // Unknown kinds read nothing.
        return 0.0;
    }
}

} // namespace elvor
