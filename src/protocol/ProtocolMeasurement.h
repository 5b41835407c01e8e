#pragma once

#include "protocol/DatFile.h"
#include "protocol/ProtocolTables.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace elvor {

// Where the measurement window gets the device's current value of a variable (by its catalogue
// name). A failed read throws (LinkError, DeviceError or InputError).
class MeasurementSource {
public:
    virtual ~MeasurementSource() = default;
    virtual double read(const QString &variable) = 0;
};

// The calibrators the measurement sets (1 and 2).
class CalibratorSink {
public:
    virtual ~CalibratorSink() = default;
    virtual bool enabled(int calibrator) const = 0;
    // Throws LinkError when the calibrator does not answer.
    virtual void setValue(int calibrator, double value) = 0;
};

// An input of the point: the signal to apply and the set value, and the calibrator (0 none, 1,
// 2) that produces it.
struct MeasurementInput {
    InputSpec desc;
    int point = 0;           // the point the values were taken from (after the fallback)
    double signal = AbsentValue;
    double set = AbsentValue;
    int calibrator = 0;
};

// A quantity of the point: its reference, tolerance, device variable and last reading.
struct MeasurementRow {
    QuantitySpec desc;
    int point = 0;           // after the fallback; the key written is prefix + point
    double reference = AbsentValue;
    double tolerance = AbsentValue;
    QString variable;        // catalogue name; empty: none assigned
    bool hasValue = false;
    double value = 0;
    double error = 0;
    bool inside = true;

    bool assigned() const { return !variable.isEmpty() && variable != QLatin1String("???"); }
    // A name the selector left unknown ("???..."): shown as "?".
    bool unknownVariable() const { return variable.startsWith(QLatin1String("???")); }
    QString key() const { return desc.prefix + QString::number(point); }
};

// A current output of the device and the set and measured current the user typed.
struct MeasurementOutput {
    int output = 1;
    QString name, variable, unit;
    int saved = 0;
    QString setText, measuredText;
};

// The key prefixes a circuit can assign device variables to, in the order of the keys
// Promenne{n}/Prom1, Prom2, ...: the variable of a quantity is the same in every table.
const QStringList &measurementPrefixes();
QString variableKeyOf(const QString &prefix);

// The temperatures a sums point (circuit n, point i from 301) asks of the calibrators: calibrator 1
// the medium temperature t{i}, or the supply tp{i} when there is none; calibrator 2 the
// condensate temperature tk{i}, or the return tv{i}. A value below -299 is not sent; with whole
// temperatures the value is rounded.
QList<QPair<int, double>> sumsCalibratorValues(const DatFile &dat, int circuit, int point, bool wholeTemperatures);
// Sends them to the enabled calibrators. Throws what the sink throws.
void applySumsCalibrators(const DatFile &dat, int circuit, int point, bool wholeTemperatures, CalibratorSink &sink);

// The logic of the measurement window: for point p of circuit n it lists the inputs to apply
// (with the fallback of a missing signal or set value to the first point of the table), sets
// the calibrators, reads the device's values of the assigned variables, judges them against the
// protocol tolerances and inserts them into the protocol as measured values.
class ProtocolMeasurement {
public:
    // measurements: the measurement type of circuits 1..4 (from the configuration).
    ProtocolMeasurement(DatFile &dat, QList<int> measurements);

    void setWholeTemperatures(bool on) { wholeTemperatures_ = on; }
    bool wholeTemperatures() const { return wholeTemperatures_; }

    // Builds the rows of point p of circuit n (a changed circuit keeps nothing of the old one).
    void prepare(int circuit, int point);
    int circuit() const { return circuit_; }
    int point() const { return point_; }
    TableFamily family() const { return family_; }
    const TableDefinition &definition() const { return definition_; }
    double k() const { return effectiveToleranceFactor(definition_.tol); }
    // "Protokol - měření : 1. okruh, Měření č.: 151".
    QString caption() const;

    const QList<MeasurementInput> &inputs() const { return inputs_; }
    const QList<MeasurementRow> &rows() const { return rows_; }
    void setCalibrator(int inputRow, int calibrator);
    // Assigns a device variable to a row and stores it in Promenne{n} (empty or "???": none).
    void setVariable(int row, const QString &variable);

    // The values sent to the calibrators: (calibrator, value); absent set values are not sent,
    // with whole temperatures they are rounded.
    QList<QPair<int, double>> calibratorValues() const;
    // Sends them to the enabled calibrators. Throws what the sink throws.
    void applyCalibrators(CalibratorSink &sink) const;
    // Reads every assigned variable; on a failure nothing changes and the error propagates.
    void read(MeasurementSource &source);
    // Writes the last readings into Mer{n} (prefix + point); returns how many. The caller saves.
    int insertIntoProtocol();

    // Current outputs (PromIout, Iout).
    QList<MeasurementOutput> outputs() const;
    void setOutputVariable(int output, const QString &variable);
    void setOutputUnit(int output, const QString &unit);
    // For each output with both values typed appends a point (PocetIout grows by one); returns
    // the outputs saved. The caller saves the file.
    QList<int> saveOutputs(const QList<MeasurementOutput> &typed);

private:
    DatFile &dat_;
    QList<int> measurements_;
    bool wholeTemperatures_ = false;
    int circuit_ = 0, point_ = 0;
    TableFamily family_ = TableFamily::Pressure;
    TableDefinition definition_;
    QList<MeasurementInput> inputs_;
    QList<MeasurementRow> rows_;
};

} // namespace elvor
