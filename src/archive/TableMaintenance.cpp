/*
 * Row maintenance by time period for one table: it picks the field that holds a row's time, tells
 * the whole-table period from a bounded one, deletes the rows whose field 0 lies in a bounded
 * period, and removes a table file. Callers use isWholeTablePeriod to choose between
 * deleteRowsInPeriod and deleteTableFile.
 */
#include "archive/TableMaintenance.h"

#include "base/TextRegistry.h"

#include "base/Texts.h"

#include <QFile>

namespace elvor {

namespace {

// Registered at static initialisation, so registeredText below can find it; %1 takes the table
// path.
const TextRegistration kMessageTexts{
    {"LangStr", "DbfBezCasu", "Tabulka \"%1\" nemá pole datum a čas."},
};

} // namespace

int timeFieldOf(const DbfTable &table)
{
    // A CAS_ELVOR field 0 wins even when it is a plain Date; elsewhere only DateTime fields count.
    // For example, fields CAS_ELVOR (Date), T1 (DateTime) and T2 (DateTime) give 0, and renaming
    // field 0 gives 2.
    if (table.fieldCount() > 0 && table.field(0).name.compare(u"CAS_ELVOR", Qt::CaseInsensitive) == 0
        && (table.field(0).type == FieldType::DateTime || table.field(0).type == FieldType::Date))
        return 0;
    for (int i = table.fieldCount() - 1; i >= 0; --i)
        if (table.field(i).type == FieldType::DateTime)
            return i;
    return -1;
}

bool isWholeTablePeriod(const QDateTime &start, const QDateTime &end)
{
    return !start.isValid() && !end.isValid();
}

qint64 deleteRowsInPeriod(DbfTable &table, const QDateTime &start, const QDateTime &end,
                          const std::function<void(qint64, qint64)> &progress)
{
    // Deletion always keys on field 0, whatever timeFieldOf would choose.
    if (table.fieldCount() == 0
        || (table.field(0).type != FieldType::DateTime && table.field(0).type != FieldType::Date))
        throw TableError(registeredText(QStringLiteral("LangStr"), QStringLiteral("DbfBezCasu")).arg(table.path()));
    // Only a period with both bounds set deletes anything; a period with one bound unset deletes
    // nothing.
    if (!start.isValid() || !end.isValid())
        return 0;
    // (Julian day, milliseconds) pairs compare as wall-clock times whatever the time zone.
    const auto key = [](qint64 day, int ms) { return day * 86400000 + ms; };
    // Each instant becomes one number, so a single comparison orders date and time together: day 2
    // at 00:00:01 gives 2*86400000+1000 = 172801000.
    const qint64 from = key(start.date().toJulianDay(), start.time().msecsSinceStartOfDay());
    const qint64 to = key(end.date().toJulianDay(), end.time().msecsSinceStartOfDay());
    const DbfField field = table.field(0);
    return table.deleteRowsIf(
        [&](const char *record) {
            qint64 day = 0;
            int ms = 0;
            // Rows whose field 0 cannot be read as a date-time are kept.
            if (!DbfTable::fieldDateTime(field, record, &day, &ms))
                return false;
            const qint64 t = key(day, ms);
            return from <= t && t <= to;
        },
        progress);
}

void deleteTableFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw TableError(tableMessage("DbfNelzeSmazat").arg(path));
}

} // namespace elvor
