#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace elvor {

class IniFile;

// The application description file (".pat"): how each of up to four measuring circuits of a
// device was configured when its application was put together (medium, design values, sensor
// ranges, flow element, gas composition, decimals). Another tool writes it; the verification
// protocols read it. The meaning of most keys is that tool's; they are kept here as typed
// values with their defaults, by key, in one record per section.

enum class PatType { Text, Integer, Bool, Float };

// One key of a record layout.
struct PatKey {
    QString name;
    PatType type;
    QVariant defaultValue;   // QString, int, bool or double
    int maxLength = 0;       // texts: characters kept (0: all)
    QString defaultFrom;     // the default is the value of this key of the same record
};

// The values of one section as a record layout reads them. Lookups match key names whatever
// their case; asking for a key the layout does not have gives an empty or zero value.
class PatRecord {
public:
    PatRecord() = default;
    PatRecord(const QString &section, const QList<PatKey> &layout, const IniFile &ini);

    QString section() const { return section_; }
    bool has(const QString &key) const;
    QStringList keys() const { return keys_; }
    QVariant value(const QString &key) const;
    QString text(const QString &key) const { return value(key).toString(); }
    int integer(const QString &key) const { return value(key).toInt(); }
    bool flag(const QString &key) const { return value(key).toBool(); }
    double real(const QString &key) const { return value(key).toDouble(); }

private:
    QString section_;
    QStringList keys_;
    QHash<QString, QVariant> values_;   // folded key -> value
};

// Record layouts by kind, for the sections below.
enum class PatRecordKind {
    Device,           // Aplikace-ZD
    Steam,
    Condensate,
    Water,
    Gas,
    GasComposition,
    GasConstants,
    FlowElement,
    LiquidTables,     // Tabulky-Voda
    Outputs,          // Aplikace-O
};
const QList<PatKey> &patLayout(PatRecordKind kind);

enum class CircuitMedium { Steam, Liquid, Gas, Unknown };

struct PatCircuit {
    int number = 1;          // 1..4
    int measurement = 0;     // Mereni1..4, after the indirect-method rule
    CircuitMedium medium = CircuitMedium::Unknown;

    PatRecord steam, condensate, water, gas, gasComposition, gasConstants;
    PatRecord steamElement, condensateElement, waterElement, gasElement;

    bool indirect() const { return measurement == 1; }
    // "1.okruh - PÁRA", "2.okruh - KAPALINA", "3.okruh - PLYN"; "N.okruh" for an unknown kind.
    QString title() const;
};

// Measurement kind 0..3 steam, 4 and 5 liquid, 6 gas; anything else unknown.
CircuitMedium mediumOfMeasurement(int measurement);
// "steam", "liquid", "gas", "unknown".
QString mediumName(CircuitMedium medium);

// Section names of the per-circuit records, circuit 1..4.
QString steamSection(int circuit);
QString condensateSection(int circuit);
QString waterSection(int circuit);
QString gasSection(int circuit);
QString gasCompositionSection(int circuit);
QString gasConstantsSection(int circuit);
QString steamElementSection(int circuit);
QString condensateElementSection(int circuit);
QString waterElementSection(int circuit);
QString gasElementSection(int circuit);

class PatFile {
public:
    static constexpr int MaxCircuits = 4;

    // Reads the file (code page 1250 unless it starts with a UTF-8 byte-order mark). A file that
    // does not exist or cannot be read throws InputError; missing keys take their defaults.
    static PatFile read(const QString &path);
    static PatFile fromIni(const IniFile &ini);
    // The creation stamp DAT/T_PAT of a ".pat" or ".dat" file; empty when absent. The two files
    // of one pair carry the same stamp. Throws InputError like read().
    static QString readTPat(const QString &path);

    QString tPat;
    PatRecord device;        // Aplikace-ZD
    PatRecord liquidTables;  // Tabulky-Voda
    PatRecord outputs;       // Aplikace-O
    // PocOkruhu, or 2 / 1 by Dvouokr when PocOkruhu is absent (255); kept within 0..4.
    int circuitCount = 0;
    QList<PatCircuit> circuits;   // circuitCount records, circuit 1 first

    // For scripts: "circuits=N", then per circuit its number, medium name, measurement kind and
    // title, separated by tabs.
    QStringList circuitListing() const;
};

} // namespace elvor
