#pragma once

#include "model/PkTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace elvor {

class DeviceCommands;
class Locale;

// The device's measured-input values as the simulation shows them: the time of the reading and
// one float per row (the reply's floats after the time, at most 62).
struct AdSimulationValues {
    PkTime time = 0;
    QVector<float> values;
};
AdSimulationValues decodeAdSimulationValues(const QByteArray &reply);
// A value as its cell shows it: two blanks, then fixed notation with nine decimals.
QString formatAdSimulationCell(float value);
// The cells as numbers with the locale's separator; the first that is not a number raises the
// conversion error (InputError) and nothing is sent.
QVector<float> parseAdSimulationCells(const QStringList &cells, const Locale &locale);
// Keeps only what the value cells accept: digits, ',' and '.'.
bool adSimulationKeyAccepted(QChar c);

// Replacing the values the device's A/D converters deliver by typed ones (command 25).
class AdSimulation {
public:
    static constexpr quint32 ValuesSubcode = 0x01000000;
    static constexpr quint32 NamesSubcode = 0x00000000;
    static constexpr quint32 OffSubcode = 0x10000000;

    explicit AdSimulation(DeviceCommands &commands) : commands_(commands) {}
    AdSimulationValues read();
    QStringList names();
    // The values in row order, 4 bytes each, without a time.
    void write(const QVector<float> &values);
    // Ends the simulation: a write without data.
    void off();

private:
    DeviceCommands &commands_;
};

} // namespace elvor
