/*
 * Turns one measurement point of a circuit into the inputs to apply and the quantities to check,
 * reading plan values from the circuit's DatFile sections. prepare must run first: it fills
 * inputs_ and rows_, which setCalibrator, setVariable, calibratorValues, read and
 * insertIntoProtocol then work on. read fills each row's value, error and inside flag from a
 * MeasurementSource, and insertIntoProtocol writes those readings into the Mer section. outputs
 * and saveOutputs work on the PromIout section apart from any point. The sums helpers read
 * calibrator temperatures straight from the file, without a prepared point.
 */
#include "protocol/ProtocolMeasurement.h"

#include "base/TextRegistry.h"
#include "protocol/ProtocolTexts.h"

#include <algorithm>
#include <cmath>

namespace elvor {

namespace {
// Registers the caption format under the DProtMer group; %1 is the circuit and %2 the point.
const TextRegistration kTexts{
    {"DProtMer", "CaptionBod", "Protokol - měření : %1. okruh, Měření č.: %2"},
};

// Below these the measurement window treats a signal or set value as missing.
constexpr double MissingSignal = -9998;
// Lookups pass defaults below these thresholds (-9999 for signals and set values, -9999999999 for
// references), so a key missing from the file compares as missing.
constexpr double MissingReference = -999999998;

// Picks an input's calibrator from its set-value prefix. t and tp go to calibrator 1 and tk and tv
// to 2, the same pairing sumsCalibratorValues uses; any other prefix gets none.
int defaultCalibrator(const QString &prefix)
{
    if (prefix == QLatin1String("t") || prefix == QLatin1String("tp"))
        return 1;
    if (prefix == QLatin1String("tk") || prefix == QLatin1String("tv"))
        return 2;
    return 0;
}
} // namespace

const QStringList &measurementPrefixes()
{
    static const QStringList l{
        QStringLiteral("t"),  QStringLiteral("tp"), QStringLiteral("tv"), QStringLiteral("tk"), QStringLiteral("pr"),
        QStringLiteral("Q"),  QStringLiteral("Qn"), QStringLiteral("Qm"), QStringLiteral("Qk"), QStringLiteral("P"),
        QStringLiteral("PD"), QStringLiteral("Pk"), QStringLiteral("M"),  QStringLiteral("Mk"), QStringLiteral("Z"),
        QStringLiteral("K"),  QStringLiteral("Dt"),
    };
    return l;
}

// The number is the prefix's list position plus one, so "tp" at index 1 gives "Prom2"; a prefix
// not in the list gives "Prom0".
QString variableKeyOf(const QString &prefix)
{
    return QStringLiteral("Prom%1").arg(measurementPrefixes().indexOf(prefix) + 1);
}

ProtocolMeasurement::ProtocolMeasurement(DatFile &dat, QList<int> measurements)
    : dat_(dat), measurements_(std::move(measurements))
{
}

void ProtocolMeasurement::prepare(int n, int p)
{
    circuit_ = n;
    point_ = p;
    // A circuit outside 1..size of the configured list gets measurement type 0.
    const int m = n >= 1 && n <= measurements_.size() ? measurements_.at(n - 1) : 0;
    definition_ = TableDefinition::read(dat_, n, m);
    family_ = familyOfPoint(p, definition_.mereni);
    const int first = firstPointOf(p);

    inputs_.clear();
    // The signal is looked up at point p first. When it is missing, both signal and set come from
    // the table's first point, because set is read at in.point after the fallback.
    for (const InputSpec &desc : inputsOf(family_, definition_)) {
        MeasurementInput in;
        in.desc = desc;
        in.point = p;
        in.signal = dat_.number(sigSection(n), desc.signalPrefix + QString::number(p), -9999);
        if (in.signal < MissingSignal) {
            in.point = first;
            in.signal = dat_.number(sigSection(n), desc.signalPrefix + QString::number(first), -9999);
        }
        in.set = dat_.number(zadSection(n), desc.setPrefix + QString::number(in.point), -9999);
        // An input missing both values is dropped; an input missing only one keeps that one as
        // AbsentValue.
        if (in.signal < MissingSignal && in.set < MissingSignal)
            continue;
        if (in.signal < MissingSignal)
            in.signal = AbsentValue;
        if (in.set < MissingSignal)
            in.set = AbsentValue;
        // Calibrators are reset from the prefix on every prepare, so earlier setCalibrator choices
        // do not survive.
        in.calibrator = defaultCalibrator(desc.setPrefix);
        inputs_ << in;
    }

    rows_.clear();
    // A water table measures supply and return temperatures, or one temperature when the plan
    // has no supply temperature.
    const bool twoTemperatures = dat_.has(zadSection(n), QStringLiteral("tp%1").arg(p)) ||
                                 dat_.has(zadSection(n), QStringLiteral("tp%1").arg(first));
    for (const QuantitySpec &desc : quantitiesOf(family_, definition_)) {
        // In a water table the direct "t" row is skipped when a supply temperature exists; when
        // none exists, every other direct row is skipped.
        if (family_ == TableFamily::Water && desc.kind == QuantityKind::Direct &&
            (desc.prefix == QLatin1String("t")) == twoTemperatures)
            continue;
        MeasurementRow row;
        row.desc = desc;
        row.point = p;
        // Direct quantities take their reference from the plan (Zad) section and computed ones
        // from the Kph section, with the same first-point fallback.
        const QString section = desc.kind == QuantityKind::Direct ? zadSection(n) : kphSection(n);
        row.reference = dat_.number(section, desc.prefix + QString::number(p), -9999999999.0);
        if (row.reference < MissingReference) {
            row.point = first;
            row.reference = dat_.number(section, desc.prefix + QString::number(first), -9999999999.0);
        }
        if (row.reference < MissingReference)
            row.reference = AbsentValue;
        row.tolerance = desc.fixedTolerance ? *desc.fixedTolerance : toleranceOf(dat_, n, desc.prefix, p);
        // The variable comes from the Promenne key of the prefix, which every table of the circuit
        // shares.
        row.variable = dat_.text(promenneSection(n), variableKeyOf(desc.prefix)).trimmed();
        rows_ << row;
    }
}

QString ProtocolMeasurement::caption() const
{
    return protMerText("CaptionBod").arg(circuit_).arg(point_);
}

void ProtocolMeasurement::setCalibrator(int row, int calibrator)
{
    // A calibrator outside 0..2 is stored as 0; a row out of range is ignored.
    if (row >= 0 && row < inputs_.size())
        inputs_[row].calibrator = calibrator >= 0 && calibrator <= 2 ? calibrator : 0;
}

void ProtocolMeasurement::setVariable(int row, const QString &variable)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row].variable = variable.trimmed();
    rows_[row].hasValue = false;
    dat_.setText(promenneSection(circuit_), variableKeyOf(rows_[row].desc.prefix),
                 variable.trimmed().isEmpty() ? QStringLiteral("???") : variable.trimmed());
}

QList<QPair<int, double>> sumsCalibratorValues(const DatFile &dat, int circuit, int point, bool wholeTemperatures)
{
    const QString zad = zadSection(circuit);
    // pick reads the first key and falls back to the second when the first is below -299.
    const auto pick = [&](const char *first, const char *second) {
        const double v = dat.number(zad, QLatin1String(first) + QString::number(point));
        return v < -299 ? dat.number(zad, QLatin1String(second) + QString::number(point)) : v;
    };
    QList<QPair<int, double>> l;
    const double values[2] = {pick("t", "tp"), pick("tk", "tv")};
    // The calibrator number is the array index plus one; a value at or below -300 is not sent.
    for (int c = 0; c < 2; ++c)
        if (values[c] > -300)
            l << qMakePair(c + 1, wholeTemperatures ? std::round(values[c]) : values[c]);
    return l;
}

void applySumsCalibrators(const DatFile &dat, int circuit, int point, bool wholeTemperatures, CalibratorSink &sink)
{
    for (const auto &[calibrator, value] : sumsCalibratorValues(dat, circuit, point, wholeTemperatures))
        if (sink.enabled(calibrator))
            sink.setValue(calibrator, value);
}

QList<QPair<int, double>> ProtocolMeasurement::calibratorValues() const
{
    QList<QPair<int, double>> l;
    for (const MeasurementInput &in : inputs_) {
        // Inputs with no calibrator or with an absent set value are not sent.
        if (in.calibrator == 0 || isAbsent(in.set))
            continue;
        l << qMakePair(in.calibrator, wholeTemperatures_ ? std::round(in.set) : in.set);
    }
    return l;
}

void ProtocolMeasurement::applyCalibrators(CalibratorSink &sink) const
{
    for (const auto &[calibrator, value] : calibratorValues())
        if (sink.enabled(calibrator))
            sink.setValue(calibrator, value);
}

void ProtocolMeasurement::read(MeasurementSource &source)
{
    // Readings go into a copy that replaces rows_ only after every read has succeeded, so an
    // exception from source.read leaves the previous readings intact.
    QList<MeasurementRow> next = rows_;
    for (MeasurementRow &row : next) {
        row.hasValue = false;
        if (!row.assigned() || row.unknownVariable())
            continue;
        row.value = source.read(row.variable);
        row.hasValue = true;
        // With no reference, a reading counts as inside with zero error; an absent tolerance is
        // judged as 0.
        if (isAbsent(row.reference)) {
            row.inside = true;
            row.error = 0;
            continue;
        }
        const double t = isAbsent(row.tolerance) ? 0 : row.tolerance;
        row.error = measurementError(row.value, row.reference, t, definition_.tol);
        row.inside = measurementInside(row.value, row.reference, t, definition_.tol);
    }
    rows_ = next;
}

int ProtocolMeasurement::insertIntoProtocol()
{
    int count = 0;
    for (const MeasurementRow &row : rows_) {
        if (!row.hasValue)
            continue;
        // The value passes through float, so the protocol stores it at single precision, under the
        // prefix plus the point left after the fallback.
        dat_.setNumber(merSection(circuit_), row.key(), double(float(row.value)));
        ++count;
    }
    return count;
}

QList<MeasurementOutput> ProtocolMeasurement::outputs() const
{
    QList<MeasurementOutput> l;
    const QString s = QStringLiteral("PromIout");
    for (int k = 1; k <= OutputCount; ++k) {
        MeasurementOutput o;
        o.output = k;
        o.name = dat_.text(s, QStringLiteral("NOut%1").arg(k));
        o.variable = dat_.text(s, QStringLiteral("IOut%1").arg(k));
        o.unit = dat_.text(s, QStringLiteral("UOut%1").arg(k));
        // The stored point count is clamped to 0..MaxOutputPoints.
        o.saved = std::clamp(dat_.integer(s, QStringLiteral("PocetIout%1").arg(k), 0), 0, MaxOutputPoints);
        l << o;
    }
    return l;
}

void ProtocolMeasurement::setOutputVariable(int k, const QString &variable)
{
    dat_.setText(QStringLiteral("PromIout"), QStringLiteral("IOut%1").arg(k), variable);
    // The variable is written to both the IOut and the SOut key.
    dat_.setText(QStringLiteral("PromIout"), QStringLiteral("SOut%1").arg(k), variable);
}

void ProtocolMeasurement::setOutputUnit(int k, const QString &unit)
{
    dat_.setText(QStringLiteral("PromIout"), QStringLiteral("UOut%1").arg(k), unit);
}

QList<int> ProtocolMeasurement::saveOutputs(const QList<MeasurementOutput> &typed)
{
    QList<int> saved;
    for (const MeasurementOutput &o : typed) {
        // Outputs out of range, or with either text blank, are skipped and left out of the
        // returned list.
        if (o.output < 1 || o.output > OutputCount || o.setText.trimmed().isEmpty() || o.measuredText.trimmed().isEmpty())
            continue;
        appendOutputPoint(dat_, o.output, o.setText, o.measuredText);
        saved << o.output;
    }
    return saved;
}

} // namespace elvor
