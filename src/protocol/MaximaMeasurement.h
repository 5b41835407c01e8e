#pragma once

#include "device/MaximaReader.h"
#include "model/Maxima.h"

#include <QList>
#include <QString>

namespace elvor {

class DeviceCommands;

// One row of the maxima window's grids: the register's name, the value as read, the expected
// value as typed and the error in per cent.
struct MaximumRow {
    QString name;
    QString value;
    QString expected;
    QString error;
};

// The maxima measurement: reads the quarter-hour maxima and the minute and second peaks (in the
// layout the device answers with, older or newer), keeps the expected values the technician
// types and computes the error of each register.
class MaximaMeasurement {
public:
    explicit MaximaMeasurement(DeviceCommands &commands);

    QString serial = QStringLiteral("xxxxxxxx");
    QString type = QStringLiteral("820 xxxxxx");

    // Opening: names of the registers, then read and evaluate.
    void prepare();
    // Reads and evaluates; the expected values typed so far stay. A failure part way through
    // leaves the rows as they were before.
    void read();
    // Zeroes the maxima and peaks, then reads again.
    void zero();
    // Evaluates every row again. An expected value that is no number stops the evaluation there
    // with InputError; the rows before it keep their new errors and that row's error is cleared.
    void evaluate();

    QList<MaximumRow> &maxima() { return maxima_; }
    QList<MaximumRow> &minutePeaks() { return minutes_; }
    QList<MaximumRow> &secondPeaks() { return seconds_; }
    PkTime zeroedAt() const { return zeroed_; }
    PkTime readAt() const { return time_; }
    QString countText() const;

    // Writes sections Max, MinS, SecS and their numbered rows into the ".mit" file of the device
    // in the folder, keeping every other section. Returns the file's path.
    QString save(const QString &folder) const;

private:
    DeviceCommands &commands_;
    MaximaReader reader_;
    QStringList maximaNames_, peakNames_;
    QList<MaximumRow> maxima_, minutes_, seconds_;
    PkTime zeroed_ = 0, time_ = 0;
};

// The error of one register: value / expected × 100 − 100, or −100 for an expected value of 0.
// An empty expected text counts as "0" and is set to it. Throws InputError for a text that is no
// number.
QString maximumError(double value, QString &expected);

} // namespace elvor
