/*
 * Generates synthetic data for a collection table. sampleRow derives a time, eight float values
 * and an operating-time string from the row index alone, so equal indexes give equal rows.
 * writeSampleCollectionTable creates a labelled table with a time field and those nine fields,
 * then appends and posts one row per index, reporting progress.
 */
#include "archive/SampleTable.h"

#include "archive/TableLayouts.h"

#include <cmath>

namespace elvor {

SampleRow sampleRow(qint64 i)
{
    SampleRow r;
    // Rows are 10 s apart from a fixed UTC start, so 360 rows make one hour and t counts hours.
    r.time = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 10);
    const double t = double(i) / 360.0;   // hours
    const double flow = 12.5 + 4.0 * std::sin(t / 24.0 * 2 * M_PI) + 0.25 * std::sin(double(i) * 0.7);
    const double supply = 85.0 + 5.0 * std::cos(t / 24.0 * 2 * M_PI);
    const double ret = supply - 18.0 - 2.0 * std::sin(double(i) * 0.13);
    // Each value is passed through float, keeping only single precision.
    r.values[0] = double(float(flow));
    r.values[1] = double(float(supply));
    r.values[2] = double(float(ret));
    r.values[3] = double(float(620.0 + 15.0 * std::sin(double(i) * 0.05)));
    r.values[4] = double(float(1000.0 + double(i) * 0.000127));
    r.values[5] = double(float(52000.0 + double(i) * 0.00347));
    r.values[6] = double(float(flow * (supply - ret) * 1.163));
    r.values[7] = double(float(supply - ret));
    // The operating time starts at 400 days and grows 10 s per row; i = 0 gives " 400 dní
    // 0:00:00".
    const qint64 seconds = 86400LL * 400 + i * 10;
    r.operatingTime = QString::asprintf("%4lld dní %2lld:%02lld:%02lld", seconds / 86400, seconds % 86400 / 3600,
                                        seconds % 3600 / 60, seconds % 60);
    return r;
}

void writeSampleCollectionTable(const QString &path, qint64 rows, const std::function<void(qint64)> &progress)
{
    const QVector<CollectionItem> items{
        {QStringLiteral("Qn1 (m3/h)"), 1}, {QStringLiteral("T1 (°C)"), 1}, {QStringLiteral("T2 (°C)"), 1},
        {QStringLiteral("P1 (kPa)"), 1},   {QStringLiteral("E1 (GJ)"), 2}, {QStringLiteral("V1 (m3)"), 2},
        {QStringLiteral("Výkon (kW)"), 1}, {QStringLiteral("dT (K)"), 1},  {QStringLiteral("Doba provozu"), 10},
    };
    QVector<NamedField> labels;
    const QVector<FieldDef> fields = collectionTableFields(items, &labels);
    createLabelledTable(path, fields, labels);
    DbfTable table;
    table.open(path);
    for (qint64 i = 0; i < rows; ++i) {
        const SampleRow r = sampleRow(i);
        table.append();
        // Field 0 holds the time, fields 1..8 the eight values and field 9 the string, in the
        // order of items after the time field.
        table.setDateTime(0, r.time);
        for (int k = 0; k < 8; ++k)
            table.setFloat(1 + k, r.values[k]);
        table.setString(9, r.operatingTime);
        table.post();
        // Progress is reported every 65536 rows with the count written so far; a final partial
        // block is not reported.
        if (progress && (i + 1) % 65536 == 0)
            progress(i + 1);
    }
}

} // namespace elvor
