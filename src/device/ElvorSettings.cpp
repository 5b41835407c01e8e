/*
 * Converts between the device's stored settings and the texts and indexes of the device settings
 * dialog, and talks to the device for that dialog. BacklightList maps backlight tick counts to
 * list entries and back. Free functions convert ticks to seconds, format the clock and work out
 * weekdays. ElvorSettings::read gathers the text lists, the settings record, the optional battery
 * state and the clock. writeRecord and setClock send changes back.
 */
#include "device/ElvorSettings.h"

#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "link/DeviceCommands.h"
#include "model/Bytes.h"
#include "device/DeviceClock.h"
#include "model/TextObject.h"
#include "device/TextObjectReader.h"

#include <QDate>
#include <QtEndian>
#include <cmath>
#include <limits>

namespace elvor {

namespace {

// Texts for the first and last backlight entries and for the seven weekday names, Sunday first.
const TextRegistration kTexts{
    {"SetElvorBox", "Podsvetleni1", "vypnuto"},
    {"SetElvorBox", "Podsvetleni7", "zapnuto"},
    {"SetElvorBox", "Den1", "Neděle"},
    {"SetElvorBox", "Den2", "Pondělí"},
    {"SetElvorBox", "Den3", "Úterý"},
    {"SetElvorBox", "Den4", "Středa"},
    {"SetElvorBox", "Den5", "Čtvrtek"},
    {"SetElvorBox", "Den6", "Pátek"},
    {"SetElvorBox", "Den7", "Sobota"},
};

QString boxText(const QString &key)
{
    return registeredText(QStringLiteral("SetElvorBox"), key);
}

// A printf number with the PC's decimal separator (only the number's point is replaced: the
// texts around it keep theirs).
QString localNumber(const char *format, double value)
{
    // The format holds nothing but the number, so the only point replaced is the decimal point.
    QString s = QString::asprintf(format, value);
    s.replace(QLatin1Char('.'), Locale::current().decimalSeparator());
    return s;
}

} // namespace

// Example: with T = 10,000,000, S = 429 s and M = 7, giving 7 minute entries; with T = 1000, M =
// 71582 is capped at 15; with T = 0 there are none, and the list is only "vypnuto" and "zapnuto".
BacklightList::BacklightList(quint32 ticksPerSecond)
    : ticksPerSecond_(ticksPerSecond),
      largestSeconds_(ticksPerSecond == 0 ? 0 : 0xFFFFFFFFu / ticksPerSecond),
      minuteEntries_(int(qMin<quint32>(largestSeconds_ / 60, MaxMinuteEntries)))
{
}

QStringList BacklightList::texts() const
{
    // Entries are: off at 0, then n minutes at index n, then always on at lastIndex, so count is
    // minuteEntries + 2.
    QStringList list{boxText(QStringLiteral("Podsvetleni1"))};
    for (int n = 1; n <= minuteEntries_; ++n)
        list.append(QString::number(n) + QStringLiteral(" min"));
    list.append(boxText(QStringLiteral("Podsvetleni7")));
    return list;
}

int BacklightList::indexOf(quint32 ticks) const
{
    // AlwaysOn and 0 are tested before T, so both still find their entry when T is 0.
    if (ticks == DeviceSettingsRecord::AlwaysOn)
        return lastIndex();
    if (ticks == 0)
        return 0;
    if (ticksPerSecond_ == 0)
        return -1;
    // Example with T = 100: 9000 ticks is 1.5 minutes, which std::round takes to entry 2; 100000
    // ticks is 16.7 minutes, which rounds to 17, past the 15 entries, so the result is -1.
    const double minutes = double(ticks) / (double(ticksPerSecond_) * 60.0);
    const double index = std::round(minutes);
    return index <= minuteEntries_ ? int(index) : -1;
}

std::optional<quint32> BacklightList::ticksOf(int index) const
{
    if (index < 0 || index > lastIndex())
        return std::nullopt;
    if (index == lastIndex())
        return DeviceSettingsRecord::AlwaysOn;
    // index <= M, so T × 60 × index <= T × S <= 0xFFFFFFFF.
    return quint32(quint64(ticksPerSecond_) * 60u * quint64(index));
}

double ticksToSeconds(quint32 ticks, quint32 ticksPerSecond)
{
    return ticksPerSecond == 0 ? 0.0 : double(ticks) / double(ticksPerSecond);
}

quint32 secondsToTicks(double seconds, quint32 ticksPerSecond)
{
    // The negated test also sends NaN and negative input to 0. Example: 2.5 s at T = 1000 gives
    // 2500 ticks; anything at or past the 32-bit limit saturates.
    const double ticks = std::round(seconds * double(ticksPerSecond));
    if (!(ticks > 0))
        return 0;
    if (ticks >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(ticks);
}

QString clockTimeText(PkTime t)
{
    const PkTimeFields f = unpackPkTime(t);
    // The hour is space-padded, so 9:05:07 shows as " 9:05:07".
    return QString::asprintf("%2d:%2.2d:%2.2d", f.hour, f.minute, f.second);
}

QString clockDateText(PkTime t)
{
    const PkTimeFields f = unpackPkTime(t);
    return QString::asprintf("%2d.%2.2d.%4.4d", f.day, f.month, f.yearField == 0 ? 0 : f.year());
}

int weekdayIndex(int day, int month, int year)
{
    if (day == 0 || month == 0 || year == 0)
        return -1;
    // A date that does not exist, such as 31.2.2013, gives an invalid QDate and so -1.
    const QDate d(year, month, day);
    if (!d.isValid())
        return -1;
    return d.dayOfWeek() % 7;   // Qt counts Monday 1 .. Sunday 7; the list starts with Sunday
}

int weekdayIndex(PkTime t)
{
    const PkTimeFields f = unpackPkTime(t);
    // The raw year field is tested rather than year(), so a zero field gives -1 whatever year()
    // would return for it.
    if (f.yearField == 0)
        return -1;
    return weekdayIndex(f.day, f.month, f.year());
}

int weekdayIndexOfText(const QString &dateText)
{
    // "12.9.2013" splits into three parts; the trimming accepts the leading space clockDateText
    // puts before a one-digit day, and empty or non-numeric parts give -1.
    const QStringList parts = dateText.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return -1;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return -1;
    }
    return weekdayIndex(v[0], v[1], v[2]);
}

QStringList weekdayTexts()
{
    QStringList list;
    // Den1 is Sunday, so list position n matches the index weekdayIndex returns.
    for (int day = 1; day <= 7; ++day)
        list.append(boxText(QStringLiteral("Den") + QString::number(day)));
    return list;
}

BatteryState BatteryState::decode(const QByteArray &record)
{
    BatteryState b;
    // Fields sit at offsets 8, 12 and 16, so the record needs at least 20 bytes.
    b.voltage = readF32(record, 8);
    b.temperature = readF32(record, 12);
    b.time = readU32(record, 16);
    return b;
}

QString BatteryState::voltageText() const
{
    return QStringLiteral("Min.U bat ") + localNumber("%5.3f", double(voltage)) + QStringLiteral(" V");
}

QString BatteryState::temperatureText() const
{
    return QStringLiteral("Tmin ") + localNumber("%5.2f", double(temperature)) + QStringLiteral(" °C");
}

QString BatteryState::timeText() const
{
    return PkTimeToText(time);
}

ElvorSettingsContent ElvorSettings::read()
{
    ElvorSettingsContent c;
    // The languages text and the settings record share XConfig subcode 0; one is read as a text
    // object and the other as a block.
    c.languages = readTextObject(commands_, XConfig, 0).lines();
    c.encodings = readTextObject(commands_, XConfig, EncodingsSubcode).lines();
    c.record = DeviceSettingsRecord::decode(commands_.readBlock(XConfig, 0));
    // Only ElvorError is caught here; any other exception still aborts the whole read.
    try {
        c.battery = BatteryState::decode(commands_.readBlock(XDiagnostic, 0));
    } catch (const ElvorError &) {
        // Devices without the battery record, or a reply too short for it: the dialog shows the
        // battery group disabled and everything else as usual.
        c.battery.reset();
    }
    c.clock = ReadDeviceClock(commands_);
    return c;
}

void ElvorSettings::writeRecord(const DeviceSettingsRecord &record)
{
    // The record is always sent whole, as encode() builds it.
    commands_.writeBlock(XConfig, 0, record.encode());
}

PkTime ElvorSettings::setClock(PkTime value)
{
    QByteArray b;
    appendU32(b, value);
    // The new time is sent as one 4-byte value.
    commands_.writeBlock(XTime, 0, b);
    // The returned time is what the device reports as its last setting, not the value that was
    // sent.
    const QByteArray last = commands_.readBlock(XTime, LastClockSettingSubcode);
    if (last.size() != 4)
        throw unexpectedLengthError();
    return readU32(last, 0);
}

PkTime ElvorSettings::setClock(const QString &timeText, const QString &dateText)
{
    // packPkTimeText runs before anything is sent, so a typing error leaves the device untouched.
    return setClock(packPkTimeText(timeText, dateText));
}

} // namespace elvor
