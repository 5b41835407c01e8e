#pragma once

#include <QString>
#include <QStringList>

namespace elvor {

// The unit of the collection period, as the ".iNet" file stores it (JednPer).
enum class PeriodUnit : int { Off = 0, Seconds = 1, Minutes = 2, Hours = 3 };

struct PeriodLimits {
    int minimum = 0;
    int maximum = 0;
};
// " sec" and " min" 1 to 59, " hod" 1 to 23; " off" has no value (0 to 0).
PeriodLimits periodLimits(int unit);
// The value moved into the limits of the unit (an unknown unit counts as seconds).
int clampPeriod(int unit, int value);
// 0 for " off", v for " sec", v * 60 for " min", v * 3600 for " hod".
int periodSeconds(int unit, int value);

// A collection configuration file (".iNet"): the table, the period and the items in collection
// order, each by its catalogue name.
struct CollectionConfig {
    static constexpr int MaxItems = 511;

    QString dbfFile;
    int period = 10;
    int unit = int(PeriodUnit::Seconds);
    QStringList items;

    int periodSeconds() const { return elvor::periodSeconds(unit, period); }

    // Missing keys give the defaults (the table: "default.dbf" in the documents folder). A unit
    // outside 0..3 counts as seconds and the value is moved into the unit's limits; at most 511
    // items are taken, each cut to 60 characters. A file that exists but cannot be read throws
    // InputError.
    static CollectionConfig read(const QString &path);
    // Keys of other sections stay; the item section is erased and rewritten so that it holds
    // exactly the items. Atomic; throws InputError and leaves the old file on failure.
    void write(const QString &path) const;
};

// The configuration file's name with its extension changed to ".iNet".
QString withConfigExtension(const QString &path);

} // namespace elvor
