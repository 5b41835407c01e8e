/*
 * Reads and writes the collection configuration, which lives in an INI file with a parameter
 * section and an item section. Also supplies the period rules: limits per unit, clamping, and
 * conversion to seconds.
 */
#include "collect/CollectionConfig.h"

#include "base/Folders.h"
#include "base/IniFile.h"

#include <QFileInfo>

namespace elvor {

namespace {

const QString kParams = QStringLiteral("ParSberuDat");
const QString kItems = QStringLiteral("Polozky");
constexpr int MaxNameLength = 60;

bool knownUnit(int unit) { return unit >= int(PeriodUnit::Off) && unit <= int(PeriodUnit::Hours); }

} // namespace

// Any value outside the four units falls to the default branch, which allows 1 to 59.
PeriodLimits periodLimits(int unit)
{
    switch (PeriodUnit(unit)) {
    case PeriodUnit::Off: return {0, 0};
    case PeriodUnit::Hours: return {1, 23};
    case PeriodUnit::Minutes:
    case PeriodUnit::Seconds:
    default: return {1, 59};
    }
}

int clampPeriod(int unit, int value)
{
    const PeriodLimits l = periodLimits(unit);
    return qBound(l.minimum, value, l.maximum);
}

// Unit Minutes with value 5 gives 300. No clamping happens here.
int periodSeconds(int unit, int value)
{
    switch (PeriodUnit(unit)) {
    case PeriodUnit::Off: return 0;
    case PeriodUnit::Minutes: return value * 60;
    case PeriodUnit::Hours: return value * 3600;
    case PeriodUnit::Seconds:
    default: return value;
    }
}

CollectionConfig CollectionConfig::read(const QString &path)
{
    const IniFile ini(path);
    CollectionConfig c;
    c.dbfFile = ini.readString(kParams, QStringLiteral("DbfFile"), DocumentsFolder() + QStringLiteral("default.dbf"));
    c.unit = ini.readInt(kParams, QStringLiteral("JednPer"), int(PeriodUnit::Seconds));
    if (!knownUnit(c.unit))
        c.unit = int(PeriodUnit::Seconds);
    // The unit is settled first because the clamp depends on it: unit Hours with Perioda 30 gives
    // 23.
    c.period = clampPeriod(c.unit, ini.readInt(kParams, QStringLiteral("Perioda"), 10));
    const int count = qBound(0, ini.readInt(kParams, QStringLiteral("Polozek"), 0), MaxItems);
    for (int i = 1; i <= count; ++i)
        c.items << ini.readString(kItems, QStringLiteral("P_%1").arg(i)).left(MaxNameLength);
    return c;
}

void CollectionConfig::write(const QString &path) const
{
    IniFile ini(path);
    ini.writeString(kParams, QStringLiteral("DbfFile"), dbfFile);
    ini.writeInt(kParams, QStringLiteral("Perioda"), period);
    ini.writeInt(kParams, QStringLiteral("JednPer"), unit);
    ini.writeInt(kParams, QStringLiteral("Polozek"), items.size());
    // The section is erased first so that keys beyond the new count, left over from a longer list,
    // do not remain.
    ini.eraseSection(kItems);
    for (int i = 0; i < items.size(); ++i)
        ini.writeString(kItems, QStringLiteral("P_%1").arg(i + 1), items.at(i));
    ini.save(path);
}

QString withConfigExtension(const QString &path)
{
    const QFileInfo f(path);
    // A bare name gets no directory, while an explicit "./" is kept. So "data.dbf" gives
    // "data.iNet", "./data.dbf" gives "./data.iNet", and "a/b.x.dbf" gives "a/b.x.iNet".
    const QString dir = f.path() == QLatin1String(".") && !path.startsWith(QLatin1String("./")) ? QString() : f.path() + u'/';
    return dir + f.completeBaseName() + QStringLiteral(".iNet");
}

} // namespace elvor
