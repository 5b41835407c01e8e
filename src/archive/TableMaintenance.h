#pragma once

#include "archive/dbf/DbfTable.h"

#include <QDateTime>
#include <functional>

namespace elvor {

// The field the viewer treats as the row's time: field 0 when it is named CAS_ELVOR, else the
// last date-time field; -1 when the table has none (it then cannot be maintained by period).
int timeFieldOf(const DbfTable &table);

// The period "vše": start and end both unset (0).
bool isWholeTablePeriod(const QDateTime &start, const QDateTime &end);

// Deletes every row whose field 0 date-time t lies within start <= t <= end (both bounds
// included; a period whose start equals its end deletes the rows of exactly that instant).
// Date-times are compared by their wall-clock date and time. Returns the number of rows
// deleted. Raises a TableError when field 0 is not a date-time.
qint64 deleteRowsInPeriod(DbfTable &table, const QDateTime &start, const QDateTime &end,
                          const std::function<void(qint64 done, qint64 total)> &progress = {});

// Deletes the table file itself (the period "vše"); the table must be closed.
void deleteTableFile(const QString &path);

} // namespace elvor
