/*
 * Reads the application description file into typed records. read and readTPat first check that
 * the path names an existing file. fromIni then builds the device, liquid-table and output
 * records, derives the circuit count, and reads one record per medium and per flow element from
 * each circuit's sections. Each PatRecord walks a fixed layout of keys, reads every key with its
 * type, falls back to the layout's default, and stores values under case-folded names so that
 * lookups ignore case. Layouts are built once and shared, and section names come from per-circuit
 * tables indexed 1 to 4.
 */
#include "model/PatFile.h"

#include "base/IniFile.h"
#include "base/Locale.h"
#include "base/ResourceConsts.h"
#include "base/Texts.h"
#include "base/Errors.h"

#include <QFileInfo>

namespace elvor {

namespace {

PatKey text(const char *name, const char *def, int maxLength = 0)
{
    return {QString::fromUtf8(name), PatType::Text, QString::fromUtf8(def), maxLength, {}};
}
PatKey integer(const char *name, int def)
{
    return {QString::fromUtf8(name), PatType::Integer, def, 0, {}};
}
// The fixed default stays 0 because PatRecord replaces it with the value already read for the
// named key.
PatKey integerFrom(const char *name, const char *defaultFrom)
{
    return {QString::fromUtf8(name), PatType::Integer, 0, 0, QString::fromUtf8(defaultFrom)};
}
PatKey flag(const char *name, bool def)
{
    return {QString::fromUtf8(name), PatType::Bool, def, 0, {}};
}
PatKey real(const char *name, double def)
{
    return {QString::fromUtf8(name), PatType::Float, def, 0, {}};
}
// name1..nameN (or prefix + n + suffix) with one default.
template <typename Make, typename Def>
void numbered(QList<PatKey> &out, const char *prefix, int count, Make make, Def def, const char *suffix = "")
{
    // Numbers run from 1: prefix "Mereni" with count 4 gives Mereni1 to Mereni4, and "Iout" with
    // suffix "min" gives Iout1min to Iout4min.
    for (int n = 1; n <= count; ++n) {
        const QByteArray name = QByteArray(prefix) + QByteArray::number(n) + suffix;
        // The name buffer lives only for this pass, and make turns it into a QString at once, so
        // no pointer to it is kept.
        out.append(make(name.constData(), def));
    }
}

QList<PatKey> deviceLayout()
{
    // PocOkruhu defaults to 255 and Dvouokr to true, the pair fromIni tests for the circuit count,
    // so a file with neither key describes two circuits.
    QList<PatKey> l{
        text("VC", "12345678", 10), integer("RGTYP", 1), text("TYP", "311111", 6),
        flag("Rozklad", true), flag("Password", true), integer("Archivace", 0),
        flag("Industrial", true), flag("DC24V", true), flag("EMC", true), flag("Komfort", true),
        integer("PocOkruhu", 255), flag("Dvouokr", true),
        integer("SerPort", 0), integer("SerPort2", 0), integer("Vystup", 0), integer("Vystup2", 0),
    };
    // Mereni1 to Mereni4 default to 0, which mediumOfMeasurement maps to steam.
    numbered(l, "Mereni", 4, integer, 0);
    l += QList<PatKey>{
        flag("Neprima", false), integer("Pt", 0), real("Km", 1.0), real("Kh", 1.0), real("Atm", 0.1),
        integer("Tabl", 2), real("p", 1.6), real("pvz", 1.6), real("pTB", 1.6),
        text("Tlak Vody", "Voda 1.60 MPa"), text("TlakVodyVZ", "Voda 1.600 MPa"),
        text("TlakVodyTB", "Voda 1.600 MPa"), flag("Cp", false), flag("viskozita", false),
    };
    return l;
}

QList<PatKey> steamLayout()
{
    // GENERGIE must follow GJOULE because its default is GJOULE's stored value; if the order were
    // swapped, the lookup would find nothing and the default would be 0.
    return {
        text("NAZOK", "Para"), text("NAZOK2", "ELVOR 20"), integer("GJOULE", 0), integerFrom("GENERGIE", "GJOULE"),
        real("hmpr", 10.0), real("Qvpr", 1000.0), integer("QnaM", 0), real("tepv", 180.0), real("tlakv", 0.9),
        real("snimtlzac", 0.0), real("snimtlkon", 1.6), integer("abssnim", 1), integer("teplomer", 2),
        real("teplZ", 0.0), real("teplK", 400.0), integer("snimtldvou", 1), integer("lin", 0),
        flag("Kaskada", false), integer("sigprut", 1), real("frekvence", 1000.0), real("konstvod", 100.0),
        flag("reed", true), real("pomerDp", 20.0), flag("SExpanze", false), flag("Odecitat", false),
        real("teplkon", 40.0), real("konsprutkon", 100.0), integer("dmsp", 2), integer("dmsv", 2),
        integer("dmp", 3), integer("dmv", 3), real("vHustota", 0.55), real("vEntalpie", 2.7),
    };
}

QList<PatKey> condensateLayout()
{
    return {
        real("hmpr", 10.0), real("Qvpr", 1000.0), integer("QnaM", 0), real("tepv", 180.0), real("tlakv", 0.9),
        integer("teplomer", 2), real("teplZ", 0.0), real("teplK", 400.0), integer("lin", 0),
        flag("Kaskada", false), integer("sigprut", 0), real("frekvence", 1000.0), real("konstvod", 100.0),
        flag("reed", true), real("pomerDp", 20.0), flag("SExpanze", false), integer("dmsp", 2),
        integer("dmsv", 2), integer("dmp", 3), integer("dmv", 3),
    };
}

QList<PatKey> waterLayout()
{
    return {
        text("NAZOK", "Voda"), text("NAZOK2", "ELVOR 20"), integer("GJOULE", 0), integerFrom("GENERGIE", "GJOULE"),
        real("hmpr", 10.0), real("Qvpr", 10.0), integer("QnaM", 0), real("tepv", 90.0), real("DeltaT", 30.0),
        real("tlakv", 1.6), integer("teplomer", 2), real("teplZ", 0.0), real("teplK", 200.0),
        integer("Predavaci", 1), integer("lin", 0), flag("Kaskada", false), integer("sigprut", 1),
        real("frekvence", 1000.0), real("konstvod", 100.0), flag("reed", true), real("pomerDp", 20.0),
        flag("SExpanze", false), flag("ObousmernyPrutokomer", false), flag("Chlad", false),
        integer("dmsp", 2), integer("dmsv", 2), integer("dmp", 3), integer("dmv", 3),
    };
}

QList<PatKey> gasLayout()
{
    return {
        text("NAZOK", "Plyn"), text("NAZOK2", "ELVOR 20"), text("NazevPlynu", "???"), integer("CisloPlynu", 0),
        real("Qnv", 1000.0), real("Qv", 1000.0), real("Qvpr", 1000.0), real("tepQv", 15.0),
        real("tlakQv", 0.101325), real("tepv", 20.0), real("tlakv", 0.9), real("snimtlzac", 0.0),
        real("snimtlkon", 1.6), integer("abssnim", 0), integer("snimtldvou", 1), integer("teplomer", 2),
        real("teplZ", -50.0), real("teplK", 100.0), integer("lin", 0), flag("Kaskada", false),
        integer("sigprut", 1), real("frekvence", 1000.0), real("konstvod", 100.0), flag("reed", true),
        real("pomerDp", 20.0), flag("SExpanze", false), integer("Kompres", 0), integer("Prepocet", 1),
        real("tn", 15.0), real("pn", 0.101325), flag("Hmotnost", false), real("Ro", 1.0),
        integer("dmsv", 2), integer("dmsvn", 2), integer("dmsm", 2), integer("dmb", 3), integer("dmvn", 3),
        integer("dmm", 3), real("Rvv", 0.0),
    };
}

QList<PatKey> gasCompositionLayout()
{
    QList<PatKey> l{real("dv", 0.6), real("CO2", 0.6), real("N2", 0.6), integer("Mode", 0)};
    // keys() lists keys in layout order, so the 21 Xj keys sit between Mode and HS.
    numbered(l, "Xj", 21, real, 0.0);
    l += QList<PatKey>{real("HS", 0.6), real("RM", 38.0), real("X3", 0.0), real("X5", 0.0)};
    return l;
}

QList<PatKey> gasConstantsLayout()
{
    return {
        real("Tc", 126.0), real("Pc", 3.5), real("Vc", 2000.0), real("Omega", 1.0), real("Mi", 1.0),
        real("Kappa", 1.0), real("ShutK", 100.0), real("Ro", 1.0), integer("Leyd", 0), real("Procenta", 100.0),
    };
}

QList<PatKey> flowElementLayout()
{
    // One layout serves all four flow-element sections of a circuit.
    return {
        integer("TypClony", 0), integer("Medium", 1), real("Rdp", 25.0), real("DPotrubi", 150.0),
        real("dClony", 90.0), real("TxDD", 1e-05), real("Txd", 1.4e-05), integer("UmistT", 1),
        integer("UmistP", 0), flag("KorekcePT", false), real("ShutKons", 164.0), flag("VypKappa", false),
        real("Kappa", 1.36), real("KappaT", 0.0), real("KappaS", 0.101325), flag("VypMi", true),
        real("MiV", 1.034e-05), real("mivT", 0.0), real("mivP", 0.101325), flag("VypRon", false),
        real("Ron", 1.22541), real("RonTn", 15.0), real("RonPn", 0.101325), real("k0", 0.5), real("k1", 0.5),
        real("k2", 0.5),
    };
}

QList<PatKey> liquidTablesLayout()
{
    return {
        real("pvz", 1.6), real("ptb", 1.6), text("Tlak Vody", "Voda 1.60 MPa"), text("TlakvodyTB", "Voda 1.60 MPa"),
        text("TlakVodyVZ", "Voda 1.600 MPa"), text("FileH2o", "VODA1_6.H2o"), integer("Tabl", 2),
    };
}

QList<PatKey> outputsLayout()
{
    QList<PatKey> l{integer("Iout", 1)};
    numbered(l, "IoutS", 4, integer, 1);
    // The unit texts need a length limit of 5, which numbered cannot pass to make, so they get
    // their own loop.
    for (int n = 1; n <= 4; ++n)
        l.append(text(QByteArray("IoutU" + QByteArray::number(n)).constData(), "", 5));
    numbered(l, "Iout", 4, real, 0.0, "min");
    // This gives Iout1 to Iout4, which are separate from the integer key Iout above and from the
    // Iout1min keys.
    numbered(l, "Iout", 4, real, 10.0);
    numbered(l, "Tmin", 4, real, -10.0);
    numbered(l, "Tmax", 4, real, 650.0);
    numbered(l, "Pmin", 2, real, 0.0);
    numbered(l, "Pmax", 2, real, 1.65);
    l.append(flag("Prednastav", true));
    return l;
}

QString fold(const QString &key)
{
    // Folding lets "vc", "VC" and "Vc" reach the same value.
    return key.toCaseFolded();
}

QString sectionOf(const char *const names[4], int circuit)
{
    // Circuit 3 picks names[2]; circuit 0 or 5 gives an empty section name.
    return circuit >= 1 && circuit <= 4 ? QString::fromLatin1(names[circuit - 1]) : QString();
}

// A file that is not there would read as all defaults and describe a device that nobody
// configured: say so instead.
IniFile openExisting(const QString &path)
{
    const QFileInfo info(path);
    // A directory of that name is refused as well, since isFile is checked along with exists.
    if (!info.exists() || !info.isFile()) {
        throw InputError(formatText(platformText("rs_SFOpenError"), {path}) + QStringLiteral(": ") +
                         platformText("rs_SUFileNotFound"));
    }
    return IniFile(path);
}

} // namespace

PatRecord::PatRecord(const QString &section, const QList<PatKey> &layout, const IniFile &ini) : section_(section)
{
    for (const PatKey &k : layout) {
        QVariant def = k.defaultValue;
        // The source key must come earlier in the layout, because value looks only among keys
        // already read. An unread key gives an empty QVariant whose toInt is 0.
        if (!k.defaultFrom.isEmpty())
            def = value(k.defaultFrom);
        QVariant v;
        switch (k.type) {
        case PatType::Text: {
            QString s = ini.readString(section, k.name, def.toString());
            // For example, VC keeps at most 10 characters, so "123456789012" is stored as
            // "1234567890".
            if (k.maxLength > 0)
                s.truncate(k.maxLength);
            v = s;
            break;
        }
        case PatType::Integer:
            v = ini.readInt(section, k.name, def.toInt());
            break;
        case PatType::Bool:
            v = ini.readBool(section, k.name, def.toBool());
            break;
        case PatType::Float: {
            // The describing tool writes the separator of the PC it ran on.
            bool ok = false;
            // Floats are read as text and parsed here instead of with a typed default. A value the
            // parser rejects falls back to the layout default: a steam tepv of "abc" gives 180.0.
            const double d = Locale::current().parseFloatAnySeparator(ini.readString(section, k.name), &ok);
            v = ok ? d : def.toDouble();
            break;
        }
        }
        // keys_ keeps the layout's spelling and order for listing, while values_ is keyed by the
        // folded name, so a layout naming a key twice lists it twice but keeps the later value.
        keys_.append(k.name);
        values_.insert(fold(k.name), v);
    }
}

bool PatRecord::has(const QString &key) const
{
    return values_.contains(fold(key));
}

QVariant PatRecord::value(const QString &key) const
{
    // A key outside the layout gives a default QVariant, so text, integer, flag and real return
    // "", 0, false and 0.0.
    return values_.value(fold(key));
}

const QList<PatKey> &patLayout(PatRecordKind kind)
{
    // Each layout is built on the first call and then shared. The references handed out point at
    // these statics and stay valid for the rest of the program.
    static const QList<PatKey> device = deviceLayout();
    static const QList<PatKey> steam = steamLayout();
    static const QList<PatKey> condensate = condensateLayout();
    static const QList<PatKey> water = waterLayout();
    static const QList<PatKey> gas = gasLayout();
    static const QList<PatKey> composition = gasCompositionLayout();
    static const QList<PatKey> constants = gasConstantsLayout();
    static const QList<PatKey> element = flowElementLayout();
    static const QList<PatKey> tables = liquidTablesLayout();
    static const QList<PatKey> outputs = outputsLayout();
    switch (kind) {
    case PatRecordKind::Device: return device;
    case PatRecordKind::Steam: return steam;
    case PatRecordKind::Condensate: return condensate;
    case PatRecordKind::Water: return water;
    case PatRecordKind::Gas: return gas;
    case PatRecordKind::GasComposition: return composition;
    case PatRecordKind::GasConstants: return constants;
    case PatRecordKind::FlowElement: return element;
    case PatRecordKind::LiquidTables: return tables;
    case PatRecordKind::Outputs: return outputs;
    }
    // Reached only by a kind value outside the listed enumerators.
    return device;
}

CircuitMedium mediumOfMeasurement(int measurement)
{
    // For example, measurement 3 is steam, 5 is liquid, and 7 or -1 is unknown.
    if (measurement >= 0 && measurement <= 3)
        return CircuitMedium::Steam;
    if (measurement == 4 || measurement == 5)
        return CircuitMedium::Liquid;
    if (measurement == 6)
        return CircuitMedium::Gas;
    return CircuitMedium::Unknown;
}

QString mediumName(CircuitMedium medium)
{
    switch (medium) {
    case CircuitMedium::Steam: return QStringLiteral("steam");
    case CircuitMedium::Liquid: return QStringLiteral("liquid");
    case CircuitMedium::Gas: return QStringLiteral("gas");
    case CircuitMedium::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString PatCircuit::title() const
{
    // For example, circuit 2 with a liquid medium gives "2.okruh - KAPALINA".
    const QString n = QString::number(number) + QStringLiteral(".okruh");
    switch (medium) {
    case CircuitMedium::Steam: return n + QStringLiteral(" - PÁRA");
    case CircuitMedium::Liquid: return n + QStringLiteral(" - KAPALINA");
    case CircuitMedium::Gas: return n + QStringLiteral(" - PLYN");
    case CircuitMedium::Unknown: break;
    }
    return n;
}

// Circuits 1 and 2 are named by letters, 3 and 4 by digits.
QString steamSection(int c)
{
    static const char *const s[4] = {"Aplikace-PI", "Aplikace-D", "Aplikace-PARA3", "Aplikace-PARA4"};
    return sectionOf(s, c);
}
QString condensateSection(int c)
{
    static const char *const s[4] = {"Aplikace-V", "Aplikace-K", "Aplikace-KOND3", "Aplikace-KOND4"};
    return sectionOf(s, c);
}
QString waterSection(int c)
{
    static const char *const s[4] = {"Aplikace-M", "Aplikace-N", "Aplikace-VODA3", "Aplikace-VODA4"};
    return sectionOf(s, c);
}
QString gasSection(int c)
{
    static const char *const s[4] = {"Aplikace-G", "Aplikace-S", "Aplikace-PLYN3", "Aplikace-PLYN4"};
    return sectionOf(s, c);
}
QString gasCompositionSection(int c)
{
    static const char *const s[4] = {"Aplikace-GAGA", "Aplikace-SAGA", "Aplikace-AGA3", "Aplikace-AGA4"};
    return sectionOf(s, c);
}
QString gasConstantsSection(int c)
{
    static const char *const s[4] = {"Leyden1", "Leyden2", "Leyden3", "Leyden4"};
    return sectionOf(s, c);
}
QString steamElementSection(int c)
{
    static const char *const s[4] = {"Aplikace-PSE", "Aplikace-DSE", "Aplikace-PARASE3", "Aplikace-PARASE4"};
    return sectionOf(s, c);
}
QString condensateElementSection(int c)
{
    static const char *const s[4] = {"Aplikace-VSE", "Aplikace-KSE", "Aplikace-KONDSE3", "Aplikace-KONDSE4"};
    return sectionOf(s, c);
}
QString waterElementSection(int c)
{
    static const char *const s[4] = {"Aplikace-MSE", "Aplikace-NSE", "Aplikace-VODASE3", "Aplikace-VODASE4"};
    return sectionOf(s, c);
}
QString gasElementSection(int c)
{
    static const char *const s[4] = {"Aplikace-GSE", "Aplikace-SSE", "Aplikace-PLYNSE3", "Aplikace-PLYNSE4"};
    return sectionOf(s, c);
}

PatFile PatFile::read(const QString &path)
{
    // The existence check comes first, so a missing path throws instead of yielding a file of
    // defaults.
    return fromIni(openExisting(path));
}

QString PatFile::readTPat(const QString &path)
{
    // Only the stamp is read; no records are built.
    return openExisting(path).readString(QStringLiteral("DAT"), QStringLiteral("T_PAT"));
}

PatFile PatFile::fromIni(const IniFile &ini)
{
    PatFile f;
    // fromIni makes no existence check and works on any IniFile it is given.
    f.tPat = ini.readString(QStringLiteral("DAT"), QStringLiteral("T_PAT"));
    f.device = PatRecord(QStringLiteral("Aplikace-ZD"), patLayout(PatRecordKind::Device), ini);
    f.liquidTables = PatRecord(QStringLiteral("Tabulky-Voda"), patLayout(PatRecordKind::LiquidTables), ini);
    f.outputs = PatRecord(QStringLiteral("Aplikace-O"), patLayout(PatRecordKind::Outputs), ini);

    // For example, PocOkruhu 255 with Dvouokr false gives 1 circuit. After the clamp, 7 gives 4
    // and -1 gives 0, leaving no circuits.
    int count = f.device.integer(QStringLiteral("PocOkruhu"));
    if (count == 255)
        count = f.device.flag(QStringLiteral("Dvouokr")) ? 2 : 1;
    // The file names at most four circuits' sections; a count beyond them describes nothing.
    f.circuitCount = std::clamp(count, 0, MaxCircuits);

    const bool indirect = f.device.flag(QStringLiteral("Neprima"));
    for (int c = 1; c <= f.circuitCount; ++c) {
        PatCircuit circuit;
        circuit.number = c;
        circuit.measurement = f.device.integer(QStringLiteral("Mereni") + QString::number(c));
        // With Neprima set, measurement 2 in circuit 1 or 2 becomes 1, the value
        // PatCircuit::indirect tests and still steam for mediumOfMeasurement. Circuits 3 and 4
        // keep 2.
        if (indirect && c <= 2 && circuit.measurement == 2)
            circuit.measurement = 1;
        circuit.medium = mediumOfMeasurement(circuit.measurement);
        // All ten records are read for every circuit whatever its medium, and a section the file
        // lacks gives a record of defaults.
        circuit.steam = PatRecord(steamSection(c), patLayout(PatRecordKind::Steam), ini);
        circuit.condensate = PatRecord(condensateSection(c), patLayout(PatRecordKind::Condensate), ini);
        circuit.water = PatRecord(waterSection(c), patLayout(PatRecordKind::Water), ini);
        circuit.gas = PatRecord(gasSection(c), patLayout(PatRecordKind::Gas), ini);
        circuit.gasComposition = PatRecord(gasCompositionSection(c), patLayout(PatRecordKind::GasComposition), ini);
        circuit.gasConstants = PatRecord(gasConstantsSection(c), patLayout(PatRecordKind::GasConstants), ini);
        circuit.steamElement = PatRecord(steamElementSection(c), patLayout(PatRecordKind::FlowElement), ini);
        circuit.condensateElement =
            PatRecord(condensateElementSection(c), patLayout(PatRecordKind::FlowElement), ini);
        circuit.waterElement = PatRecord(waterElementSection(c), patLayout(PatRecordKind::FlowElement), ini);
        circuit.gasElement = PatRecord(gasElementSection(c), patLayout(PatRecordKind::FlowElement), ini);
        // Circuits are appended in order, so circuits[i].number is i + 1.
        f.circuits.append(circuit);
    }
    return f;
}

QStringList PatFile::circuitListing() const
{
    // For example, the lines read "circuits=2", then "1\tsteam\t0\t1.okruh - PÁRA".
    QStringList lines{QStringLiteral("circuits=") + QString::number(circuitCount)};
    for (const PatCircuit &c : circuits) {
        lines.append(QStringList{QString::number(c.number), mediumName(c.medium), QString::number(c.measurement),
                                 c.title()}
                         .join(QLatin1Char('\t')));
    }
    return lines;
}

} // namespace elvor
