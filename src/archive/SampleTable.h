#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace elvor {

// A collection table (with its label file) of plausible values: a row every 10 s from
// 2024-01-01 00:00:00, eight measured quantities and an operating-time text. Used by
// `elvorctl table make-sample` for tests and measurements. Rows are appended through the
// engine, each posted as the collection posts them.
void writeSampleCollectionTable(const QString &path, qint64 rows,
                                const std::function<void(qint64 done)> &progress = {});

// The values of sample row i, so that readers can check what they read.
struct SampleRow {
    QDateTime time;
    double values[8];
    QString operatingTime;
};
SampleRow sampleRow(qint64 i);

} // namespace elvor
