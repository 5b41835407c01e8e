#pragma once

#include "protocol/DatFile.h"
#include "protocol/ProtocolChecks.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace elvor {

// The table families of a verification protocol and the numbering of their points. The index
// ranges keep the tables of one circuit apart in the sections Zad, Sig, KPH, Tol and Mer:
//
// | family              | points                                                  |
// |---------------------|---------------------------------------------------------|
// | pressure table q    | 20(q-1)+1 .. 20(q-1)+20 (q = 1..6; its pressure at the first) |
// | water               | 1 ..                                                    |
// | flow                | 151 .., lower differential-pressure range 171 ..        |
// | condensate          | 201 ..                                                  |
// | condensate flow     | 251 .., lower range 271 ..                              |
// | sums                | 301 .. (one per series)                                 |
enum class TableFamily { Pressure, Water, Flow, Condensate, CondensateFlow, Sums };

constexpr int MaxPressureTables = 6;
constexpr int FlowBase = 150, FlowLowerBase = 170, CondensateBase = 200, CondensateFlowBase = 250,
              CondensateFlowLowerBase = 270, SumsBase = 300;

// "pressure", "water", "flow", "condensate", "condensate-flow", "sums".
QString familyName(TableFamily family);
std::optional<TableFamily> familyFromName(const QString &name);

// The point index of row r (1-based) of a table (q: the pressure table number).
int pointIndex(TableFamily family, int r, int q = 1, bool lowerRange = false);
// The first point of the table a point belongs to, where a missing signal, set value or
// reference of a point is taken from: 101..120 -> 101, 151..199 -> 151, 201..220 -> 201,
// 251..299 -> 251, 21..40 -> 21, 41..60 -> 41, 61..80 -> 61, 81..100 -> 81, otherwise 1.
int firstPointOf(int point);
// The family of a point of a circuit (a liquid circuit's points below 151 are water points).
TableFamily familyOfPoint(int point, int measurement);
// Pressure table of a point 1..120 (1..6).
int pressureTableOf(int point);

// The digits at the end of a key after its leading letters ("pr21" -> 21); -1 without digits.
int pointOfKey(const QString &key);
QString prefixOfKey(const QString &key);

// Section names of circuit n.
QString tabSection(int n);
QString zadSection(int n);
QString sigSection(int n);
QString kphSection(int n);
QString tolSection(int n);
QString merSection(int n);
QString protokolSection(int n);
QString promenneSection(int n);

// The table definition of circuit n (section Tab{n}).
struct TableDefinition {
    int circuit = 1;
    int pocTlak = 0, pocTepl = 0, pocPrut = 0, pocTeplK = 0, pocPrutK = 0, pocSeriiSum = 0, pocetSum = 0;
    int sloupcu = 2, sloupcuQ = 2, sloupcuQK = 3;
    bool kaskada = false, kaskadaK = false;
    int mereni = 0;            // the circuit's measurement kind when Tab{n} has none
    int dm1 = 3, dm2 = 3, dm3 = 3, dm11 = 3, dm12 = 3;
    double tol = DefaultToleranceFactor;   // k
    QString udpJ, upJ, utJ, utkJ, udpkJ, jVyk, jenerg;

    static TableDefinition read(const DatFile &dat, int circuit, int measurementFallback);
};

// Global tolerances of section Tab1.
struct GlobalTolerances {
    double tolDispp = 0.001;
    double tolIout = 0.2;
    double tolI = DefaultToleranceFactor;
    bool zRozsahu = true;
    bool zRozsahuIout = true;
    static GlobalTolerances read(const DatFile &dat);
};

// One quantity of a table: a direct measurement (compared with its set value in Zad) or a
// computed one (compared with its conventional true value in KPH).
enum class QuantityKind { Direct, Computed };
struct QuantitySpec {
    QString prefix;          // key prefix in Mer, Zad/KPH and Tol
    QString heading;         // "Qm [t/h]"
    QString unit;            // unit shown beside values in the measurement window
    QuantityKind kind = QuantityKind::Computed;
    int decimals = 3;        // before the protocol's extra decimals
    std::optional<double> fixedTolerance;   // Z, K, Dt; otherwise from Tol{n}
    bool wet = false;        // uses KPH{n}/Mokro{i}
    bool headOnly = false;   // measured once per table, at its first point (pressure, condensate temperature)
};

// An input of a point: the signal to apply (Sig) and the set value (Zad).
struct InputSpec {
    QString signalPrefix;    // in Sig
    QString setPrefix;       // in Zad
    QString caption;
    QString unit;
    bool temperature = false;   // calibrator temperatures may be rounded to whole degrees
};

// The quantities measured in a table of the family, in column order.
QList<QuantitySpec> quantitiesOf(TableFamily family, const TableDefinition &def);
// The inputs that may stand at a point of the family (those without a signal and a set value
// are left out by the callers).
QList<InputSpec> inputsOf(TableFamily family, const TableDefinition &def);

// The tolerance of a quantity at a point: Tol{n}/x{point}, else x1, x201, x251 (absent: -999).
double toleranceOf(const DatFile &dat, int circuit, const QString &prefix, int point);

// One measured cell with everything needed to show and judge it.
struct ProtocolValue {
    QuantitySpec desc;
    int point = 0;
    QString key;             // prefix + point, the key under Mer{n}
    double reference = AbsentValue;   // set value (direct) or conventional true value (computed)
    double tolerance = AbsentValue;
    bool wet = false;
    QString measuredText;    // as stored (empty: not measured)
    double measured = AbsentValue;
    CheckResult check;
};

struct ProtocolInput {
    InputSpec desc;
    int point = 0;
    double signal = AbsentValue;
    double set = AbsentValue;
};

struct ProtocolRow {
    int point = 0;
    QList<ProtocolInput> inputs;
    QList<ProtocolValue> values;
};

struct ProtocolTable {
    TableFamily family = TableFamily::Pressure;
    int circuit = 1;
    int number = 1;          // pressure table q; 1 otherwise
    QString caption;         // tab caption ("p1_1", "Průtok_1", "Voda 1", ...)
    QString objectName;      // tab object name ("TSPrutok1", ...)
    CheckMode mode = CheckMode::Normal;
    double k = DefaultToleranceFactor;
    QList<QuantitySpec> quantities;
    QList<ProtocolValue> head;   // head-only values (pressure, condensate temperature)
    QList<ProtocolInput> headInputs;
    QList<ProtocolRow> rows;

    // Every measured value of the table that has a verdict.
    QList<ProtocolValue> judged() const;
};

// Which tables circuit n shows, by the circuit's measurement type (0..3 steam, 4 and 5 liquid,
// 6 gas) and its table definition.
struct TableId {
    TableFamily family;
    int number = 1;
    bool operator==(const TableId &o) const { return family == o.family && number == o.number; }
};
QList<TableId> visibleTables(int measurement, const TableDefinition &def);

// Builds one table from the file.
ProtocolTable buildTable(const DatFile &dat, const TableDefinition &def, TableId id, CheckMode mode);

// Tab captions and object names.
QString tableCaption(TableId id, int circuit);
QString tableObjectName(TableId id, int circuit);

// The current-output test (sections PromIout and Iout).
constexpr int OutputCount = 4;
// More points per output than any test plan has: a count beyond it is a damaged value.
constexpr int MaxOutputPoints = 1000;
struct OutputPoint {
    int point = 0;
    QString setText, measuredText;
    double set = AbsentValue, measured = AbsentValue;
    CheckResult check;
};
struct OutputColumn {
    int output = 1;
    QString name;            // PromIout/Nout{k}
    QString unit;            // PromIout/UOut{k}, default the device's unit
    double low = 0, high = 0;
    bool rangeKnown = false;
    int count = 0;           // PromIout/PocetIout{k}
    QList<OutputPoint> points;
};
struct OutputsTable {
    bool fourTo20 = true;
    double tolerance = 0;
    double k = DefaultToleranceFactor;
    CheckMode mode = CheckMode::Normal;
    QList<OutputColumn> outputs;
    int rows = 0;            // max(PocetIout1..4)
};
struct OutputRange {
    double low = 0, high = 0;
    bool known = false;
    QString unit;
};
OutputsTable buildOutputs(const DatFile &dat, CheckMode mode, bool fourTo20, const QList<OutputRange> &ranges);

// The protocol header of circuit n (section Protokol{n}).
struct CircuitHeader {
    QString datumPrijeti, datumMereni, datumVystaveni;   // dates as stored (short date form)
    QString cisloKalibrace, cisloOvereni, protokol, pps, zakaznik;
    QStringList etalony;     // 8
    QString umisteni;
    QString teplota = QStringLiteral("20");
    QString vlhkost = QStringLiteral("55");
    QString uredniZnacka;
    int overeniZeme = 0;     // 0 "CZ", 1 "SK"
    QString metrolog, poznamka;
    bool midNasledne = false;

    // Absent values take the defaults: the dates today, the official mark the year - 2000.
    static CircuitHeader read(const DatFile &dat, int circuit, const QDate &today);
    void write(DatFile &dat, int circuit) const;
};

// Conclusion (Zaver: Pocet, Radek{r}) and note (Poznamka: Radek{r}).
QStringList readConclusion(const DatFile &dat);
void writeConclusion(DatFile &dat, const QStringList &lines);
QStringList readNote(const DatFile &dat);
void writeNote(DatFile &dat, const QStringList &lines);

// Measured values: an empty text removes the key.
void setMeasured(DatFile &dat, int circuit, const QString &key, const QString &text);
void setOutputMeasured(DatFile &dat, int output, int point, const QString &text);
// Erases Mer{n}, leaving everything else.
void clearCircuitResults(DatFile &dat, int circuit);
// Erases Iout and sets PocetIout1..4 to 0.
void clearOutputResults(DatFile &dat);
// Appends a current-output point: i = PocetIout{k} + 1, Zad{k}_{i}, Mer{k}_{i}, PocetIout{k} = i.
// Returns i.
int appendOutputPoint(DatFile &dat, int output, const QString &setText, const QString &measuredText);
// The duration of sums series s (minutes): Zad{n}/time{300+s}, 2 when absent or unreadable.
double sumsDurationMinutes(const DatFile &dat, int circuit, int series);
// DAT/Mereni = the time of the save.
void stampSave(DatFile &dat, const QDateTime &now);

} // namespace elvor
