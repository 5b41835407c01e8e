#pragma once

// Small tables for the viewer's tests.

#include "archive/TableLayouts.h"
#include "archive/dbf/DbfTable.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace testing {

// 2024-03-09 hh:mm:ss as stored (wall-clock time).
inline QDateTime at(int h, int m, int s = 0, int day = 9)
{
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s), Qt::UTC);
}

// CAS_ELVOR, Q (float, label "Průtok (m3/h)"), N (integer, no label), TXT (string 20); row i
// holds Q = i + 0.5, N = i, TXT = "r<i>".
inline void writeTimedTable(const QString &path, const QVector<QDateTime> &times)
{
    using namespace elvor;
    createLabelledTable(path,
                        {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("Q")),
                         FieldDef::integerField(QStringLiteral("N")), FieldDef::stringField(QStringLiteral("TXT"), 20)},
                        {{QStringLiteral("Q"), QStringLiteral("Průtok (m3/h)")}, {QStringLiteral("TXT"), QStringLiteral("Poznámka")}});
    DbfTable t;
    t.open(path);
    int i = 0;
    for (const QDateTime &time : times) {
        t.append();
        t.setDateTime(0, time);
        t.setFloat(1, i + 0.5);
        t.setInteger(2, i);
        t.setString(3, QStringLiteral("r%1").arg(i));
        t.post();
        ++i;
    }
}

// A table wider than a worksheet: integer fields N1 … N<count>, one row holding 1 … count.
inline void writeWideTable(const QString &path, int count)
{
    using namespace elvor;
    QVector<FieldDef> fields;
    for (int i = 1; i <= count; ++i)
        fields.append(FieldDef::integerField(QStringLiteral("N%1").arg(i)));
    DbfTable::create(path, fields);
    DbfTable t;
    t.open(path);
    t.append();
    for (int i = 0; i < count; ++i)
        t.setInteger(i, i + 1);
    t.post();
}

// The N values of the rows left in a table.
inline QVector<int> remainingN(const QString &path)
{
    elvor::DbfTable t;
    t.open(path, elvor::DbfTable::OpenMode::ReadOnly);
    QVector<int> out;
    for (t.first(); !t.eof(); t.next())
        out.append(t.asInteger(2));
    return out;
}

} // namespace testing
