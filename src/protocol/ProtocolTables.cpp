/*
 * Describes and builds the tables of a protocol from its DAT file. Table definitions, global
 * tolerances and circuit headers are read from per-circuit sections, each named by a base plus the
 * circuit number. quantitiesOf and inputsOf turn a definition into column specs. buildTable then
 * reads each point's reference from Zad or KPH, its tolerance from Tol and its measured text from
 * Mer, and checks it. Point numbers are shared across families through family bases, and
 * familyOfPoint, firstPointOf and pressureTableOf map a number back. The remaining functions read
 * and write the header, conclusion, note, measured entries and current-output points in the same
 * file.
 */
#include "protocol/ProtocolTables.h"

#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "protocol/ProtocolTexts.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

namespace elvor {

namespace {

// Default texts of the DProtokol group: table captions, column headings and units. TabTlak takes
// the pressure table number, then the circuit number.
const TextRegistration kTexts{
    {"DProtokol", "TabTlak", "p%1_%2"},
    {"DProtokol", "TSPrutok1", "Průtok_1"}, {"DProtokol", "TSPrutok2", "Průtok_2"},
    {"DProtokol", "TSPrutok3", "Průtok 3"}, {"DProtokol", "TSPrutok4", "Průtok 4"},
    {"DProtokol", "TSVoda1", "Voda 1"}, {"DProtokol", "TSVoda2", "Voda 2"},
    {"DProtokol", "TSVoda3", "Voda 3"}, {"DProtokol", "TSVoda4", "Voda 4"},
    {"DProtokol", "TSKond1", "Kond_1"}, {"DProtokol", "TSKond2", "Kond._2"},
    {"DProtokol", "TSKond3", "Kond_3"}, {"DProtokol", "TSKond4", "Kond_4"},
    {"DProtokol", "TSPrutK1", "Průt. kond.1"}, {"DProtokol", "TSPrutK2", "Průt. kond.2"},
    {"DProtokol", "TSPrutK3", "Prut. Kond.3"}, {"DProtokol", "TSPrutK4", "Průt. kond.4"},
    {"DProtokol", "TSSumy1", "Sumy 1"}, {"DProtokol", "TSSumy2", "Sumy 2"},
    {"DProtokol", "TSSumy3", "Sumy 3"}, {"DProtokol", "TSSumy4", "Sumy 4"},
    {"DProtokol", "HTlak", "Tlak"},
    {"DProtokol", "HTeplota", "teplota"},
    {"DProtokol", "HTeplKond", "Tepl.kond"},
    {"DProtokol", "HTPred", "T-před."},
    {"DProtokol", "HTVrat", "T-vrat."},
    {"DProtokol", "HPrutok", "Průtok"},
    {"DProtokol", "HPrutokNizsi", "dp nižší"},
    {"DProtokol", "HPrutokKond", "Průtok kond."},
    {"DProtokol", "HQn", "Qn [m3/h]"},
    {"DProtokol", "HQ", "Q [m3/h]"},
    {"DProtokol", "HQm", "Qm [t/h]"},
    {"DProtokol", "HZ", "Z [1]"},
    {"DProtokol", "HK", "K [1]"},
    {"DProtokol", "HP", "P [%1]"},
    {"DProtokol", "HPk", "Pk [%1]"},
    {"DProtokol", "HPD", "PD [%1]"},
    {"DProtokol", "HMk", "Qmk [t/h]"},
    {"DProtokol", "HDt", "Dt [°C]"},
    {"DProtokol", "HSumE", "E  [%1]"},
    {"DProtokol", "HSumM", "M  [t]"},
    {"DProtokol", "HSumEk", "Ek [%1]"},
    {"DProtokol", "HSumMk", "Mk [t]"},
    {"DProtokol", "HSumED", "ED [%1]"},
    {"DProtokol", "HSumVn", "Vn  [m3]"},
    {"DProtokol", "HSumV", "V  [m3]"},
    {"DProtokol", "JStC", "°C"},
    {"DProtokol", "JMPa", "MPa"},
    {"DProtokol", "JProc", "%"},
    {"DProtokol", "JM3h", "m3/h"},
    {"DProtokol", "JTh", "t/h"},
    {"DProtokol", "JT", "t"},
    {"DProtokol", "JM3", "m3"},
    {"DProtokol", "JJedna", "1"},
    {"DProtokol", "JmA", "mA"},
};

// Shorthand for protocolText, used for every heading and unit below.
QString t(const char *key) { return protocolText(key); }

// Section name of circuit n: base Tab and n 2 give Tab2.
QString section(const char *base, int n) { return QLatin1String(base) + QString::number(n); }

// Spec of a direct quantity, whose reference makeValue reads from Zad and checks with checkDirect;
// head puts it once in the table head instead of in each row.
QuantitySpec direct(const QString &prefix, const QString &heading, const QString &unit, int decimals, bool head = false)
{
    QuantitySpec s;
    s.prefix = prefix;
    s.heading = heading;
    s.unit = unit;
    s.kind = QuantityKind::Direct;
    s.decimals = decimals;
    s.headOnly = head;
    return s;
}

// Spec of a computed quantity, whose reference is read from KPH and checked with checkComputed.
// wet lets a point's Mokro flag mark it, and fixed replaces the Tol lookup with a constant
// tolerance.
QuantitySpec computed(const QString &prefix, const QString &heading, const QString &unit, int decimals,
                      bool wet = false, std::optional<double> fixed = std::nullopt)
{
    QuantitySpec s;
    s.prefix = prefix;
    s.heading = heading;
    s.unit = unit;
    s.kind = QuantityKind::Computed;
    s.decimals = decimals;
    s.wet = wet;
    s.fixedTolerance = fixed;
    return s;
}

// Measurement code 6 switches a flow table to Qn, Q and Qm columns.
bool isGas(int mereni) { return mereni == 6; }

} // namespace

// Lower-case family names; familyFromName maps them back.
QString familyName(TableFamily family)
{
    switch (family) {
    case TableFamily::Pressure: return QStringLiteral("pressure");
    case TableFamily::Water: return QStringLiteral("water");
    case TableFamily::Flow: return QStringLiteral("flow");
    case TableFamily::Condensate: return QStringLiteral("condensate");
    case TableFamily::CondensateFlow: return QStringLiteral("condensate-flow");
    case TableFamily::Sums: return QStringLiteral("sums");
    }
    return QString();
}

// Matching is case-sensitive; a name that none of the six families produces gives nullopt.
std::optional<TableFamily> familyFromName(const QString &name)
{
    for (TableFamily f : {TableFamily::Pressure, TableFamily::Water, TableFamily::Flow, TableFamily::Condensate,
                          TableFamily::CondensateFlow, TableFamily::Sums})
        if (familyName(f) == name)
            return f;
    return std::nullopt;
}

// Point number of row r (counted from 1) in table q of a family. Pressure tables hold 20 points
// each, so r 3 of table 2 is 23. Water points are r itself, and the other families add their base,
// using the lower-range base for the cascade half.
int pointIndex(TableFamily family, int r, int q, bool lowerRange)
{
    switch (family) {
    case TableFamily::Pressure: return 20 * (q - 1) + r;
    case TableFamily::Water: return r;
    case TableFamily::Flow: return (lowerRange ? FlowLowerBase : FlowBase) + r;
    case TableFamily::Condensate: return CondensateBase + r;
    case TableFamily::CondensateFlow: return (lowerRange ? CondensateFlowLowerBase : CondensateFlowBase) + r;
    case TableFamily::Sums: return SumsBase + r;
    }
    return r;
}

// First point of the block that holds p, for lookups keyed by a block's first point: 157 gives
// 151, and 35 gives 21. Any number outside the listed ranges, including 1..20, gives 1.
int firstPointOf(int p)
{
    if (p >= 101 && p <= 120) return 101;
    if (p >= 151 && p <= 199) return 151;
    if (p >= 201 && p <= 220) return 201;
    if (p >= 251 && p <= 299) return 251;
    if (p >= 21 && p <= 40) return 21;
    if (p >= 41 && p <= 60) return 41;
    if (p >= 61 && p <= 80) return 61;
    if (p >= 81 && p <= 100) return 81;
    return 1;
}

// Tested from the highest base down, so a family's base is the last point below that family.
// Points at or below FlowBase belong to water for measurement codes 4 and 5, and to pressure
// otherwise.
TableFamily familyOfPoint(int p, int measurement)
{
    if (p > SumsBase) return TableFamily::Sums;
    if (p > CondensateFlowBase) return TableFamily::CondensateFlow;
    if (p > CondensateBase) return TableFamily::Condensate;
    if (p > FlowBase) return TableFamily::Flow;
    return measurement == 4 || measurement == 5 ? TableFamily::Water : TableFamily::Pressure;
}

// Pressure tables hold 20 points each, clamped to 1..MaxPressureTables: p 45 gives 44/20 + 1 = 3.
int pressureTableOf(int p)
{
    return std::clamp((p - 1) / 20 + 1, 1, MaxPressureTables);
}

// Number after the leading letters of a key: Qn15 gives 15. A key of letters only, or one with a
// non-numeric tail, gives -1.
int pointOfKey(const QString &key)
{
    int i = 0;
    while (i < key.size() && key.at(i).isLetter())
        ++i;
    bool ok = false;
    const int n = key.mid(i).toInt(&ok);
    return ok ? n : -1;
}

// Leading letters of a key: Qn15 gives Qn. A key that starts with a digit gives an empty prefix.
QString prefixOfKey(const QString &key)
{
    int i = 0;
    while (i < key.size() && key.at(i).isLetter())
        ++i;
    return key.left(i);
}

QString tabSection(int n) { return section("Tab", n); }
QString zadSection(int n) { return section("Zad", n); }
QString sigSection(int n) { return section("Sig", n); }
QString kphSection(int n) { return section("KPH", n); }
QString tolSection(int n) { return section("Tol", n); }
QString merSection(int n) { return section("Mer", n); }
QString protokolSection(int n) { return section("Protokol", n); }
QString promenneSection(int n) { return section("Promenne", n); }

// Reads the Tab section of circuit n. Counts are clamped: pressure tables to MaxPressureTables,
// point counts to 20, sum series to 99. Column counts, DM precisions and Tol are taken as stored,
// and Mereni falls back to measurementFallback when absent.
TableDefinition TableDefinition::read(const DatFile &dat, int n, int measurementFallback)
{
    TableDefinition d;
    const QString s = tabSection(n);
    d.circuit = n;
    d.pocTlak = std::clamp(dat.integer(s, QStringLiteral("PocTlak"), 0), 0, MaxPressureTables);
    d.pocTepl = std::clamp(dat.integer(s, QStringLiteral("PocTepl"), 0), 0, 20);
    d.pocPrut = std::clamp(dat.integer(s, QStringLiteral("PocPrut"), 0), 0, 20);
    d.pocTeplK = std::clamp(dat.integer(s, QStringLiteral("PocTeplK"), 0), 0, 20);
    d.pocPrutK = std::clamp(dat.integer(s, QStringLiteral("PocPrutK"), 0), 0, 20);
    d.pocSeriiSum = std::clamp(dat.integer(s, QStringLiteral("PocSeriiSum"), 0), 0, 99);
    d.pocetSum = dat.integer(s, QStringLiteral("PocetSum"), 0);
    d.sloupcu = dat.integer(s, QStringLiteral("Sloupcu"), 2);
    d.sloupcuQ = dat.integer(s, QStringLiteral("SloupcuQ"), 2);
    d.sloupcuQK = dat.integer(s, QStringLiteral("SloupcuQK"), 3);
    d.kaskada = dat.flag(s, QStringLiteral("Kaskada"), false);
    d.kaskadaK = dat.flag(s, QStringLiteral("KaskadaK"), false);
    d.mereni = dat.integer(s, QStringLiteral("Mereni"), measurementFallback);
    d.dm1 = dat.integer(s, QStringLiteral("DM1"), 3);
    d.dm2 = dat.integer(s, QStringLiteral("DM2"), 3);
    d.dm3 = dat.integer(s, QStringLiteral("DM3"), 3);
    d.dm11 = dat.integer(s, QStringLiteral("DM11"), 3);
    d.dm12 = dat.integer(s, QStringLiteral("DM12"), 3);
    d.tol = dat.number(s, QStringLiteral("Tol"), DefaultToleranceFactor);
    d.udpJ = dat.text(s, QStringLiteral("UdpJ"));
    d.upJ = dat.text(s, QStringLiteral("UpJ"));
    d.utJ = dat.text(s, QStringLiteral("UtJ"));
    d.utkJ = dat.text(s, QStringLiteral("UtkJ"));
    d.udpkJ = dat.text(s, QStringLiteral("UdpkJ"));
    d.jVyk = dat.text(s, QStringLiteral("jVyk"), QStringLiteral("GJ/h"));
    d.jenerg = dat.text(s, QStringLiteral("jenerg"), QStringLiteral("GJ"));
    return d;
}

// These tolerances are kept once, in Tab1, whichever circuit is shown.
GlobalTolerances GlobalTolerances::read(const DatFile &dat)
{
    GlobalTolerances g;
    const QString s = tabSection(1);
    g.tolDispp = dat.number(s, QStringLiteral("TolDispp"), 0.001);
    g.tolIout = dat.number(s, QStringLiteral("TolIOUT"), 0.2);
    g.tolI = dat.number(s, QStringLiteral("TolI"), DefaultToleranceFactor);
    g.zRozsahu = dat.flag(s, QStringLiteral("zRozsahu"), true);
    g.zRozsahuIout = dat.flag(s, QStringLiteral("zRozsahuIout"), true);
    return g;
}

// Columns of a table in display order. Which ones appear depends on the measurement code and
// Sloupcu, and their decimals come from the definition's DM fields.
QList<QuantitySpec> quantitiesOf(TableFamily family, const TableDefinition &d)
{
    const QString C = t("JStC"), MPa = t("JMPa");
    QList<QuantitySpec> q;
    switch (family) {
    case TableFamily::Pressure:
        q << direct(QStringLiteral("pr"), t("HTlak"), MPa, 4, true);
        // Codes 1 and 2 add the head temperature column tk after the pressure.
        if (d.mereni == 1 || d.mereni == 2)
            q << direct(QStringLiteral("tk"), t("HTeplKond"), C, 3, true);
        q << direct(QStringLiteral("t"), t("HTeplota"), C, 3);
        // Codes above 3 give Qn, Q and Z, with a fixed Z tolerance of -0.2 when Sloupcu is 4 and
        // -0.1 otherwise; 4 columns also add K at -0.2. Lower codes give P (except for code 3) and
        // M, both able to be wet.
        if (d.mereni > 3) {
            const double z = d.sloupcu == 4 ? -0.2 : -0.1;
            q << computed(QStringLiteral("Qn"), t("HQn"), t("JM3h"), d.dm1)
              << computed(QStringLiteral("Q"), t("HQ"), t("JM3h"), d.dm2)
              << computed(QStringLiteral("Z"), t("HZ"), t("JJedna"), 6, false, z);
            if (d.sloupcu == 4)
                q << computed(QStringLiteral("K"), t("HK"), t("JJedna"), 6, false, -0.2);
        } else {
            if (d.mereni != 3)
                q << computed(QStringLiteral("P"), t("HP").arg(d.jVyk), d.jVyk, d.dm1, true);
            q << computed(QStringLiteral("M"), t("HQm"), t("JTh"), d.dm2, true);
        }
        break;
    case TableFamily::Water:
        // All three temperatures are listed; buildTable later keeps either t alone or tp and tv,
        // depending on the plan's keys.
        q << direct(QStringLiteral("tp"), t("HTPred"), C, 3) << direct(QStringLiteral("tv"), t("HTVrat"), C, 3)
          << direct(QStringLiteral("t"), t("HTeplota"), C, 3)
          << computed(QStringLiteral("P"), t("HP").arg(d.jVyk), d.jVyk, d.dm1)
          << computed(QStringLiteral("M"), t("HQm"), t("JTh"), d.dm2)
          << computed(QStringLiteral("Dt"), t("HDt"), C, d.dm3, false, -0.2);
        break;
    case TableFamily::Flow:
        if (isGas(d.mereni))
            q << computed(QStringLiteral("Qn"), t("HQn"), t("JM3h"), d.dm1)
              << computed(QStringLiteral("Q"), t("HQ"), t("JM3h"), d.dm2)
              << computed(QStringLiteral("Qm"), t("HQm"), t("JTh"), d.dm3);
        else
            q << computed(QStringLiteral("P"), t("HP").arg(d.jVyk), d.jVyk, d.dm1, true)
              << computed(QStringLiteral("M"), t("HQm"), t("JTh"), d.dm2, true);
        break;
    case TableFamily::Condensate:
        // Only the pressure stands in the head; every computed column here may be marked wet.
        q << direct(QStringLiteral("pr"), t("HTlak"), MPa, 4, true) << direct(QStringLiteral("t"), t("HTeplota"), C, 3)
          << computed(QStringLiteral("P"), t("HP").arg(d.jVyk), d.jVyk, d.dm1, true)
          << computed(QStringLiteral("M"), t("HQm"), t("JTh"), d.dm2, true)
          << computed(QStringLiteral("Pk"), t("HPk").arg(d.jVyk), d.jVyk, d.dm11, true)
          << computed(QStringLiteral("Mk"), t("HMk"), t("JTh"), d.dm12, true);
        break;
    case TableFamily::CondensateFlow:
        q << computed(QStringLiteral("PD"), t("HPD").arg(d.jVyk), d.jVyk, d.dm1)
          << computed(QStringLiteral("Pk"), t("HPk").arg(d.jVyk), d.jVyk, d.dm11)
          << computed(QStringLiteral("Mk"), t("HMk"), t("JTh"), d.dm12);
        break;
    case TableFamily::Sums:
        // Seven candidate columns; buildTable drops each one that has no key at any series point.
        // ED and Vn use DM1 as precision, and V uses DM2.
        q << computed(QStringLiteral("P"), t("HSumE").arg(d.jenerg), d.jenerg, d.dm1)
          << computed(QStringLiteral("M"), t("HSumM"), t("JT"), d.dm2)
          << computed(QStringLiteral("Pk"), t("HSumEk").arg(d.jenerg), d.jenerg, d.dm11)
          << computed(QStringLiteral("Mk"), t("HSumMk"), t("JT"), d.dm12)
          << computed(QStringLiteral("PD"), t("HSumED").arg(d.jenerg), d.jenerg, d.dm1)
          << computed(QStringLiteral("Qn"), t("HSumVn"), t("JM3"), d.dm1)
          << computed(QStringLiteral("Q"), t("HSumV"), t("JM3"), d.dm2);
        break;
    }
    return q;
}

// The four temperatures and the pressure are always offered. Next comes dph (plus dpL for a
// cascade), except in condensate flow tables. Then dphk (plus dpLk) follows for condensate tables
// or measurement codes 1 and 2. Both flow signals share set prefix Q, and both condensate ones
// share Qk.
QList<InputSpec> inputsOf(TableFamily family, const TableDefinition &d)
{
    const QString C = t("JStC");
    auto in = [](const char *sig, const char *set, const QString &caption, const QString &unit, bool temp) {
        return InputSpec{QLatin1String(sig), QLatin1String(set), caption, unit, temp};
    };
    QList<InputSpec> l;
    l << in("t", "t", t("HTeplota"), C, true) << in("tp", "tp", t("HTPred"), C, true)
      << in("tv", "tv", t("HTVrat"), C, true) << in("tk", "tk", t("HTeplKond"), C, true)
      << in("pr", "pr", t("HTlak"), t("JMPa"), false);
    if (family != TableFamily::CondensateFlow) {
        l << in("dph", "Q", t("HPrutok"), d.udpJ, false);
        if (d.kaskada)
            l << in("dpL", "Q", t("HPrutokNizsi"), d.udpJ, false);
    }
    if (family == TableFamily::Condensate || family == TableFamily::CondensateFlow || d.mereni == 1 || d.mereni == 2) {
        l << in("dphk", "Qk", t("HPrutokKond"), d.udpkJ, false);
        if (d.kaskadaK)
            l << in("dpLk", "Qk", t("HPrutokNizsi"), d.udpkJ, false);
    }
    return l;
}

// Tries the point's own key first, then points 1, 201 and 251: prefix P at point 157 tries P157,
// P1, P201, P251. Returns AbsentValue when none of them is present.
double toleranceOf(const DatFile &dat, int n, const QString &prefix, int point)
{
    const QString s = tolSection(n);
    for (int p : {point, 1, 201, 251}) {
        const double v = dat.number(s, prefix + QString::number(p));
        if (!isAbsent(v))
            return v;
    }
    return AbsentValue;
}

// Head values come first, then each row's values in order.
QList<ProtocolValue> ProtocolTable::judged() const
{
    QList<ProtocolValue> out;
    for (const ProtocolValue &v : head)
        if (v.check.judged)
            out << v;
    for (const ProtocolRow &r : rows)
        for (const ProtocolValue &v : r.values)
            if (v.check.judged)
                out << v;
    return out;
}

// For measurement code m: every pressure table up to PocTlak, flow for 0 and 2..6, water for 4 and
// 5, condensate and condensate flow for 1 and 2, and always the sums table.
QList<TableId> visibleTables(int m, const TableDefinition &d)
{
    QList<TableId> l;
    for (int q = 1; q <= d.pocTlak; ++q)
        l << TableId{TableFamily::Pressure, q};
    if (m == 0 || (m >= 2 && m <= 6))
        l << TableId{TableFamily::Flow, 1};
    if (m == 4 || m == 5)
        l << TableId{TableFamily::Water, 1};
    if (m == 1 || m == 2)
        l << TableId{TableFamily::Condensate, 1} << TableId{TableFamily::CondensateFlow, 1};
    l << TableId{TableFamily::Sums, 1};
    return l;
}

// Pressure captions come from TabTlak with the table and circuit numbers; every other caption uses
// the object name as its text key, for example TSVoda2.
QString tableCaption(TableId id, int n)
{
    const QByteArray key = tableObjectName(id, n).toLatin1();
    if (id.family == TableFamily::Pressure)
        return t("TabTlak").arg(id.number).arg(n);
    return t(key.constData());
}

// Only pressure names carry the table number: table 3 of circuit 1 is TSTlak3_1.
QString tableObjectName(TableId id, int n)
{
    switch (id.family) {
    case TableFamily::Pressure: return QStringLiteral("TSTlak%1_%2").arg(id.number).arg(n);
    case TableFamily::Water: return QStringLiteral("TSVoda%1").arg(n);
    case TableFamily::Flow: return QStringLiteral("TSPrutok%1").arg(n);
    case TableFamily::Condensate: return QStringLiteral("TSKond%1").arg(n);
    case TableFamily::CondensateFlow: return QStringLiteral("TSPrutK%1").arg(n);
    case TableFamily::Sums: return QStringLiteral("TSSumy%1").arg(n);
    }
    return QString();
}

namespace {

// The key is prefix plus point, for example Qn21. A measured text that fails to parse sets error
// and skips the check. An empty text leaves measured at its default and still runs the check.
ProtocolValue makeValue(const DatFile &dat, const TableDefinition &d, const QuantitySpec &desc, int point,
                        CheckMode mode)
{
    const int n = d.circuit;
    ProtocolValue v;
    v.desc = desc;
    v.point = point;
    v.key = desc.prefix + QString::number(point);
    // Direct quantities take their reference from Zad and computed ones from KPH, both under the
    // same key.
    v.reference = dat.number(desc.kind == QuantityKind::Direct ? zadSection(n) : kphSection(n), v.key);
    // A fixed tolerance from the spec wins over the Tol lookup.
    v.tolerance = desc.fixedTolerance ? *desc.fixedTolerance : toleranceOf(dat, n, desc.prefix, point);
    // Wet needs both a wet-capable spec and Mokro<point> equal to 1 in KPH.
    v.wet = desc.wet && dat.integer(kphSection(n), QStringLiteral("Mokro%1").arg(point), 0) == 1;
    // Trimmed before parsing, so whitespace alone counts as no measurement.
    v.measuredText = dat.text(merSection(n), v.key).trimmed();
    if (!v.measuredText.isEmpty()) {
        double m = 0;
        if (parseMeasured(v.measuredText, m))
            v.measured = m;
        else
            v.check.error = true;
    }
    if (v.check.error)
        return v;
    if (desc.kind == QuantityKind::Direct)
        v.check = checkDirect(v.reference, v.measured, v.tolerance);
    else
        v.check = checkComputed(mode, v.reference, v.measured, v.tolerance, d.tol, v.wet);
    return v;
}

// Signal comes from Sig and set from Zad, each under its own prefix plus point; either may come
// back absent.
ProtocolInput makeInput(const DatFile &dat, int n, const InputSpec &desc, int point)
{
    ProtocolInput in;
    in.desc = desc;
    in.point = point;
    in.signal = dat.number(sigSection(n), desc.signalPrefix + QString::number(point));
    in.set = dat.number(zadSection(n), desc.setPrefix + QString::number(point));
    return in;
}

// True when any point has prefix+point in Zad, KPH or Mer; this decides which optional columns a
// table shows.
bool anyKey(const DatFile &dat, int n, const QString &prefix, const QList<int> &points)
{
    for (int p : points) {
        const QString key = prefix + QString::number(p);
        if (dat.has(zadSection(n), key) || dat.has(kphSection(n), key) || dat.has(merSection(n), key))
            return true;
    }
    return false;
}

} // namespace

// Builds the point list and the columns kept for this plan. Head values and head inputs are read
// once, then one row per point holds the inputs not already in the head and the values of every
// non-head column.
ProtocolTable buildTable(const DatFile &dat, const TableDefinition &d, TableId id, CheckMode mode)
{
    ProtocolTable tb;
    tb.family = id.family;
    tb.circuit = d.circuit;
    tb.number = id.number;
    tb.caption = tableCaption(id, d.circuit);
    tb.objectName = tableObjectName(id, d.circuit);
    // Sums compare increments with what was expected: no min/max band is kept for them.
    tb.mode = id.family == TableFamily::Sums ? CheckMode::Normal : mode;
    tb.k = effectiveToleranceFactor(d.tol);

    // Pressure tables take their point count from PocTepl, as water tables do.
    int count = 0;
    switch (id.family) {
    case TableFamily::Pressure:
    case TableFamily::Water: count = d.pocTepl; break;
    case TableFamily::Flow: count = d.pocPrut; break;
    case TableFamily::Condensate: count = d.pocTeplK; break;
    case TableFamily::CondensateFlow: count = d.pocPrutK; break;
    case TableFamily::Sums: count = d.pocSeriiSum; break;
    }
    QList<int> points;
    for (int r = 1; r <= count; ++r)
        points << pointIndex(id.family, r, id.number);
    // A cascade doubles the point list, with the lower-range points after the main ones: 3 points
    // give main r 1..3, then lower r 1..3.
    const bool lower = (id.family == TableFamily::Flow && d.kaskada) || (id.family == TableFamily::CondensateFlow && d.kaskadaK);
    if (lower)
        for (int r = 1; r <= count; ++r)
            points << pointIndex(id.family, r, id.number, true);

    // Head values and most head inputs are read at the table's first main point, for example 21
    // for pressure table 2.
    const int first = pointIndex(id.family, 1, id.number);
    for (const QuantitySpec &q : quantitiesOf(id.family, d)) {
        // Tables whose quantities depend on the plan: a water table with one temperature uses
        // t, with two tp and tv; sums show the quantities that have an expected increment.
        if (id.family == TableFamily::Water && q.kind == QuantityKind::Direct) {
            // When any point has a tp key, the water table keeps tp and tv and drops t; otherwise
            // it keeps t and drops both.
            const bool two = anyKey(dat, d.circuit, QStringLiteral("tp"), points);
            if ((q.prefix == QLatin1String("t")) == two)
                continue;
        }
        // A sums column with no key for any series is left out entirely.
        if (id.family == TableFamily::Sums && !anyKey(dat, d.circuit, q.prefix, points))
            continue;
        tb.quantities << q;
        if (q.headOnly)
            tb.head << makeValue(dat, d, q, first, tb.mode);
    }
    for (const InputSpec &in : inputsOf(id.family, d)) {
        // In a pressure table, flow inputs (Q or Qk) enter the head read at point 1, whatever the
        // table number, and only when set or signal is present. pr and tk always enter the head at
        // the first point.
        if (id.family == TableFamily::Pressure && (in.setPrefix == QLatin1String("Q") || in.setPrefix == QLatin1String("Qk"))) {
            const ProtocolInput pi = makeInput(dat, d.circuit, in, 1);
            if (!isAbsent(pi.set) || !isAbsent(pi.signal))
                tb.headInputs << pi;
        } else if (id.family == TableFamily::Pressure && (in.setPrefix == QLatin1String("pr") || in.setPrefix == QLatin1String("tk"))) {
            tb.headInputs << makeInput(dat, d.circuit, in, first);
        } else if ((id.family == TableFamily::Flow || id.family == TableFamily::CondensateFlow || id.family == TableFamily::Condensate)
                   && (in.setPrefix != QLatin1String("Q") && in.setPrefix != QLatin1String("Qk"))
                   && !(id.family == TableFamily::Condensate && in.setPrefix == QLatin1String("t"))) {
            // Reference conditions of a flow table stand once in its head.
            const ProtocolInput pi = makeInput(dat, d.circuit, in, first);
            if (!isAbsent(pi.set) || !isAbsent(pi.signal))
                tb.headInputs << pi;
        }
    }
    // Inputs whose signal prefix matches a head input are skipped in rows; the others appear only
    // when set or signal exists.
    for (int p : points) {
        ProtocolRow row;
        row.point = p;
        for (const InputSpec &in : inputsOf(id.family, d)) {
            bool headInput = false;
            for (const ProtocolInput &h : tb.headInputs)
                headInput |= h.desc.signalPrefix == in.signalPrefix;
            if (headInput)
                continue;
            const ProtocolInput pi = makeInput(dat, d.circuit, in, p);
            if (!isAbsent(pi.set) || !isAbsent(pi.signal))
                row.inputs << pi;
        }
        for (const QuantitySpec &q : tb.quantities)
            if (!q.headOnly)
                row.values << makeValue(dat, d, q, p, tb.mode);
        tb.rows << row;
    }
    return tb;
}

// Column data comes from PromIout, and point data from Iout as Zad<k>_<i> and Mer<k>_<i>. Every
// column gets as many points as the largest clamped count of any output, so shorter outputs are
// padded with points read from keys beyond their own count.
OutputsTable buildOutputs(const DatFile &dat, CheckMode mode, bool fourTo20, const QList<OutputRange> &ranges)
{
    // The tolerances are global, so all outputs share one factor and one tolerance.
    const GlobalTolerances g = GlobalTolerances::read(dat);
    OutputsTable o;
    o.fourTo20 = fourTo20;
    o.mode = mode;
    o.k = effectiveToleranceFactor(g.tolI);
    o.tolerance = outputTolerance(g.tolIout, g.zRozsahuIout, fourTo20);
    const QString prom = QStringLiteral("PromIout"), iout = QStringLiteral("Iout");
    for (int k = 1; k <= OutputCount; ++k) {
        OutputColumn c;
        c.output = k;
        c.name = dat.text(prom, QStringLiteral("Nout%1").arg(k));
        // An output beyond the passed ranges gets a default OutputRange; a stored UOut unit
        // overrides the range's unit.
        const OutputRange range = k - 1 < ranges.size() ? ranges.at(k - 1) : OutputRange{};
        c.unit = dat.text(prom, QStringLiteral("UOut%1").arg(k), range.unit);
        c.low = range.low;
        c.high = range.high;
        c.rangeKnown = range.known;
        c.count = std::clamp(dat.integer(prom, QStringLiteral("PocetIout%1").arg(k), 0), 0, MaxOutputPoints);
        o.rows = std::max(o.rows, c.count);
        o.outputs << c;
    }
    for (OutputColumn &c : o.outputs) {
        for (int i = 1; i <= o.rows; ++i) {
            OutputPoint p;
            p.point = i;
            p.setText = dat.text(iout, QStringLiteral("Zad%1_%2").arg(c.output).arg(i)).trimmed();
            p.measuredText = dat.text(iout, QStringLiteral("Mer%1_%2").arg(c.output).arg(i)).trimmed();
            double v = 0;
            if (parseMeasured(p.setText, v))
                p.set = v;
            // A parsed set value below -990 becomes AbsentValue, so that point is not checked.
            if (p.set < -990)
                p.set = AbsentValue;
            if (!p.measuredText.isEmpty()) {
                if (parseMeasured(p.measuredText, v))
                    p.measured = v;
                else
                    p.check.error = true;
            }
            if (!p.check.error && !isAbsent(p.set))
                p.check = checkComputed(mode, p.set, p.measured, o.tolerance, o.k, false);
            c.points << p;
        }
    }
    return o;
}

// The three dates default to today in the current locale's format. Teplota1 defaults to 20,
// Vlhkost1 to 55, and UredniZnacka to the year minus 2000. OvereniZeme is clamped to 0..1.
CircuitHeader CircuitHeader::read(const DatFile &dat, int n, const QDate &today)
{
    CircuitHeader h;
    const QString s = protokolSection(n);
    const QString todayText = Locale::current().formatDate(today);
    auto text = [&](const char *key, const QString &def = QString()) { return dat.text(s, QLatin1String(key), def); };
    h.datumPrijeti = text("DatumPrijeti", todayText);
    h.datumMereni = text("DatumMereni", todayText);
    h.datumVystaveni = text("DatumVystaveni", todayText);
    h.cisloKalibrace = text("CisloKalibrace");
    h.cisloOvereni = text("CisloOvereni");
    h.protokol = text("Protokol");
    h.pps = text("PPS");
    h.zakaznik = text("Zakaznik");
    for (int e = 1; e <= 8; ++e)
        h.etalony << dat.text(s, QStringLiteral("Etalon%1").arg(e));
    h.umisteni = text("Umisteni");
    h.teplota = text("Teplota1", QStringLiteral("20"));
    h.vlhkost = text("Vlhkost1", QStringLiteral("55"));
    h.uredniZnacka = text("UredniZnacka", QString::number(today.year() - 2000));
    h.overeniZeme = std::clamp(dat.integer(s, QStringLiteral("OvereniZeme"), 0), 0, 1);
    h.metrolog = text("Metrolog");
    h.poznamka = text("Poznamka");
    h.midNasledne = dat.flag(s, QStringLiteral("MIDnasledne"), false);
    return h;
}

// Writes every field under the key that read uses. MIDnasledne is stored as 1 or 0, and all eight
// Etalon keys are written, empty where the list is shorter.
void CircuitHeader::write(DatFile &dat, int n) const
{
    const QString s = protokolSection(n);
    auto put = [&](const char *key, const QString &v) { dat.setText(s, QLatin1String(key), v); };
    put("DatumPrijeti", datumPrijeti);
    put("DatumMereni", datumMereni);
    put("DatumVystaveni", datumVystaveni);
    put("CisloKalibrace", cisloKalibrace);
    put("CisloOvereni", cisloOvereni);
    put("MIDnasledne", midNasledne ? QStringLiteral("1") : QStringLiteral("0"));
    put("Protokol", protokol);
    put("PPS", pps);
    put("Zakaznik", zakaznik);
    for (int e = 1; e <= 8; ++e)
        dat.setText(s, QStringLiteral("Etalon%1").arg(e), etalony.value(e - 1));
    put("Umisteni", umisteni);
    put("Teplota1", teplota);
    put("Vlhkost1", vlhkost);
    put("UredniZnacka", uredniZnacka);
    dat.setInteger(s, QStringLiteral("OvereniZeme"), overeniZeme);
    put("Metrolog", metrolog);
    put("Poznamka", poznamka);
}

// Reads count lines keyed Radek0 upward.
static QStringList readLines(const DatFile &dat, const QString &section, int count)
{
    QStringList l;
    for (int r = 0; r < count; ++r)
        l << dat.text(section, QStringLiteral("Radek%1").arg(r));
    return l;
}

// The conclusion stores its line count in Pocet, clamped here to 0..10000.
QStringList readConclusion(const DatFile &dat)
{
    const QString s = QStringLiteral("Zaver");
    return readLines(dat, s, std::clamp(dat.integer(s, QStringLiteral("Pocet"), 0), 0, 10000));
}

// Erasing the section first keeps lines beyond the new count from surviving; Pocet is then stored
// with the lines.
void writeConclusion(DatFile &dat, const QStringList &lines)
{
    const QString s = QStringLiteral("Zaver");
    dat.eraseSection(s);
    dat.setInteger(s, QStringLiteral("Pocet"), int(lines.size()));
    for (int r = 0; r < lines.size(); ++r)
        dat.setText(s, QStringLiteral("Radek%1").arg(r), lines.at(r));
}

// The note has no count key: lines are read while Radek<count> exists, so the first gap ends the
// note.
QStringList readNote(const DatFile &dat)
{
    const QString s = QStringLiteral("Poznamka");
    int count = 0;
    while (dat.has(s, QStringLiteral("Radek%1").arg(count)))
        ++count;
    return readLines(dat, s, count);
}

// Erasing first stops a shorter note from keeping old trailing lines, which readNote would
// otherwise pick up.
void writeNote(DatFile &dat, const QStringList &lines)
{
    const QString s = QStringLiteral("Poznamka");
    dat.eraseSection(s);
    for (int r = 0; r < lines.size(); ++r)
        dat.setText(s, QStringLiteral("Radek%1").arg(r), lines.at(r));
}

// A blank entry removes the key instead of storing empty text; any other text is stored trimmed.
void setMeasured(DatFile &dat, int n, const QString &key, const QString &text)
{
    if (text.trimmed().isEmpty())
        dat.remove(merSection(n), key);
    else
        dat.setText(merSection(n), key, text.trimmed());
}

// Same rule as setMeasured, under the Iout key Mer<output>_<point>.
void setOutputMeasured(DatFile &dat, int output, int point, const QString &text)
{
    const QString key = QStringLiteral("Mer%1_%2").arg(output).arg(point);
    if (text.trimmed().isEmpty())
        dat.remove(QStringLiteral("Iout"), key);
    else
        dat.setText(QStringLiteral("Iout"), key, text.trimmed());
}

void clearCircuitResults(DatFile &dat, int n)
{
    dat.eraseSection(merSection(n));
}

// Besides erasing Iout, sets each output's point count to 0, so appendOutputPoint starts again at
// 1.
void clearOutputResults(DatFile &dat)
{
    dat.eraseSection(QStringLiteral("Iout"));
    for (int k = 1; k <= OutputCount; ++k)
        dat.setInteger(QStringLiteral("PromIout"), QStringLiteral("PocetIout%1").arg(k), 0);
}

// Appends point i, the stored count (clamped to 0..MaxOutputPoints) plus 1, for output k. Set and
// measured text are written trimmed, and i is stored as the new count and returned.
int appendOutputPoint(DatFile &dat, int k, const QString &setText, const QString &measuredText)
{
    const QString prom = QStringLiteral("PromIout");
    const QString countKey = QStringLiteral("PocetIout%1").arg(k);
    const int i = std::clamp(dat.integer(prom, countKey, 0), 0, MaxOutputPoints) + 1;
    dat.setText(QStringLiteral("Iout"), QStringLiteral("Zad%1_%2").arg(k).arg(i), setText.trimmed());
    dat.setText(QStringLiteral("Iout"), QStringLiteral("Mer%1_%2").arg(k).arg(i), measuredText.trimmed());
    dat.setInteger(prom, countKey, i);
    return i;
}

// Reads time<SumsBase+series> from Zad; an absent, zero, negative or NaN value gives 2 minutes.
double sumsDurationMinutes(const DatFile &dat, int n, int series)
{
    const double v = dat.number(zadSection(n), QStringLiteral("time%1").arg(SumsBase + series));
    return isAbsent(v) || !(v > 0) ? 2.0 : v;
}

// Stores the save time under Mereni in the DAT section, in the current locale's date-time format.
void stampSave(DatFile &dat, const QDateTime &now)
{
    dat.setText(QStringLiteral("DAT"), QStringLiteral("Mereni"), Locale::current().formatDateTime(now));
}

} // namespace elvor
