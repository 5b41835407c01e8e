/*
 * Converts the 40-byte gas-composition records to and from bytes and derives, from the
 * compressibility method, how the dialog and the change archive table present the eight
 * parameters. The name and label helpers go through knownMethod into fixed per-method tables
 * indexed by method − 1, so codes outside 1..9 get method 1's layout. For the archive table,
 * gasArchiveFieldNames names the columns, gasMethodOfFields recovers the method from those names,
 * and gasArchiveFieldVisible and gasArchiveRow decide what each column shows.
 */
#include "model/GasRecord.h"

#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "model/Bytes.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"PlynArchiv", "NazevKompresibility1", "K = 1"},
    {"PlynArchiv", "NazevKompresibility2", "AGA NX 19 mod"},
    {"PlynArchiv", "NazevKompresibility3", "SGERG 88"},
    {"PlynArchiv", "NazevKompresibility4", "Viriální rozvoj"},
    {"PlynArchiv", "NazevKompresibility5", "Van Der Waals"},
    {"PlynArchiv", "NazevKompresibility6", "Redlich Kwong"},
    {"PlynArchiv", "NazevKompresibility7", "Soave Redlich Kwong"},
    {"PlynArchiv", "NazevKompresibility8", "Peng Robinson"},
    {"PlynArchiv", "NazevKompresibility9", "Peng Robinson Gasem"},
    {"PlynArchiv", "Zapsal1_10Char", "Bez Hesla"},
    {"PlynArchiv", "Zapsal2_10Char", "Uživatel"},
    {"PlynArchiv", "Zapsal3_10Char", "Metrolog"},
    {"PlynArchiv", "Zapsal4_10Char", "Default"},
    {"PlynArchiv", "Zapsal5_10Char", "Chyba"},
};

QString archiveText(const QString &key)
{
    return registeredText(QStringLiteral("PlynArchiv"), key);
}

// Record layout: eight floats at 0..28, then the pkTime, then three single bytes; byte 39 is never
// read and encode leaves it zero.
constexpr int TimeOffset = 32;
constexpr int AuthorOffset = 36;
constexpr int MethodOffset = 37;
constexpr int CountOffset = 38;

// Fields 1 to 5 by method 1..9.
const std::array<std::array<const char *, 5>, 9> kMethodFields{{
    {"x1", "x2", "x3", "x4", "Ro_g"},
    {"d", "CO2", "N2", "nic2", "nic3"},
    {"CO2", "H2", "hs", "d", "nic3"},
    {"Tc", "Pc", "Vc", "omega", "Ro_g"},
    {"Tc", "Pc", "nic5", "nic2", "Ro_g"},
    {"Tc", "Pc", "nic6", "nic2", "Ro_g"},
    {"Tc", "Pc", "nic7", "omega", "Ro_g"},
    {"Tc", "Pc", "nic8", "omega", "Ro_g"},
    {"Tc", "Pc", "nic9", "omega", "Ro_g"},
}};

// Labels of edits 1..4 per method; an empty label hides that edit in gasEditRules, so method 5,
// for example, shows only Tc and Pc.
const std::array<std::array<const char *, 4>, 9> kMethodLabels{{
    {"", "", "", ""},
    {"d  [1] ", "CO2 [%]", "N2 [%] ", ""},
    {"CO2 [%]   ", "H2  [%]   ", "hs [MJ/m3]", "d   [1]   "},
    {"Tc [K]", "Pc [MPa]", "Vc [cm3/mol]", "omega [1]"},
    {"Tc [K]", "Pc [MPa]", "", ""},
    {"Tc [K]", "Pc [MPa]", "", ""},
    {"Tc [K]", "Pc [MPa]", "", "omega [1]"},
    {"Tc [K]", "Pc [MPa]", "", "omega [1]"},
    {"Tc [K]", "Pc [MPa]", "", "omega [1]"},
}};

// Maps any code outside 1..9 to 1, so the tables above are always indexed in range.
int knownMethod(int method)
{
    return method >= 1 && method <= GasMethodCount ? method : 1;
}

// Significant digits of fields 1 to 8 in the archive table.
constexpr std::array<int, 8> kArchiveDigits{8, 8, 8, 8, 10, 8, 9, 9};

} // namespace

GasRecord GasRecord::decode(const QByteArray &bytes, qsizetype offset)
{
    // Throws before anything is read, so a short record never yields a partly filled GasRecord.
    requireBytes(bytes, offset, Size);
    const QByteArray r = bytes.mid(offset, Size);
    GasRecord g;
    for (int i = 0; i < GasObjects::ParameterCount; ++i)
        g.params[size_t(i)] = readF32(r, 4 * i);
    g.time = readU32(r, TimeOffset);
    g.author = readU8(r, AuthorOffset);
    g.method = readU8(r, MethodOffset);
    g.count = readU8(r, CountOffset);
    return g;
}

QByteArray GasRecord::encode() const
{
    QByteArray r = parameterBytes();
    // parameterBytes fills offsets 0..31; resize pads to 40 with zeros before the remaining fields
    // are written.
    r.resize(Size, '\0');
    writeU32(r, TimeOffset, time);
    writeU8(r, AuthorOffset, author);
    writeU8(r, MethodOffset, method);
    writeU8(r, CountOffset, count);
    return r;
}

QByteArray GasRecord::parameterBytes() const
{
    QByteArray r;
    for (float v : params)
        appendF32(r, v);
    return r;
}

QList<GasRecord> decodeGasChanges(const QByteArray &bytes)
{
    QList<GasRecord> list;
    // Whole records only: 100 bytes give two records and the last 20 bytes are ignored.
    for (qsizetype at = 0; at + GasRecord::Size <= bytes.size(); at += GasRecord::Size)
        list.append(GasRecord::decode(bytes, at));
    return list;
}

QString gasMethodName(int method)
{
    if (method < 1 || method > GasMethodCount)
        return {};
    return archiveText(QStringLiteral("NazevKompresibility%1").arg(method));
}

QString gasAuthorText(int code)
{
    // Starts at key 5 so every code not listed below falls through to it.
    int key = 5;
    switch (code) {
    case 0: key = 1; break;
    case 1: key = 2; break;
    case 2: key = 3; break;
    case 3:
    case 255: key = 4; break;
    default: break;
    }
    return archiveText(QStringLiteral("Zapsal%1_10Char").arg(key));
}

QStringList gasArchiveFieldNames(int method)
{
    QStringList names{QStringLiteral("DatCas")};
    // Method 3, for example, gives DatCas, CO2, H2, hs, d, nic3, mi_g, kappa, Suht.c, Zmenil.
    for (const char *n : kMethodFields[size_t(knownMethod(method) - 1)])
        names.append(QString::fromLatin1(n));
    names << QStringLiteral("mi_g") << QStringLiteral("kappa") << QStringLiteral("Suht.c") << QStringLiteral("Zmenil");
    return names;
}

QStringList gasArchiveLabels(int method)
{
    QStringList labels;
    for (const char *l : kMethodLabels[size_t(knownMethod(method) - 1)])
        labels.append(QString::fromLatin1(l));
    return labels;
}

bool gasArchiveFieldVisible(int field, int method)
{
    // Fields 1 and 2 are shown only for methods 2..9, so method 1's x1 and x2 stay hidden. Unlike
    // the name functions, an unknown method is not mapped to 1 here, so it hides all of fields 1
    // to 5.
    const bool real = method >= 2 && method <= GasMethodCount;
    switch (field) {
    case 1:
    case 2: return real;
    case 3: return method >= 2 && method <= 4;
    case 4: return method == 3 || method == 4 || (method >= 7 && method <= 9);
    case 5: return method == 1 || (method >= 4 && method <= 9);
    // Fields 0 and 6..9 are visible for any method; a number outside 0..9 is not.
    default: return field >= 0 && field < GasArchiveFields::Count;
    }
}

int gasMethodOfFields(const QString &field1, const QString &field3)
{
    // "CO2" is looked for in field 1 only after "d", as the device's tool does: no method has
    // both in its first field.
    if (field1.contains(QLatin1String("d")))
        return 2;
    if (field1.contains(QLatin1String("CO2")))
        return 3;
    // Field 3 decides among methods 4..9; a name matching none of these, such as method 1's x3,
    // gives method 1.
    static const std::array<std::pair<const char *, int>, 6> byField3{
        {{"Vc", 4}, {"nic5", 5}, {"nic6", 6}, {"nic7", 7}, {"nic8", 8}, {"nic9", 9}}};
    for (const auto &[name, method] : byField3)
        if (field3.contains(QLatin1String(name)))
            return method;
    return 1;
}

QStringList gasArchiveRow(const GasRecord &record)
{
    QStringList row{PkTimeToText(record.time)};
    for (int i = 0; i < GasObjects::ParameterCount; ++i)
        row.append(Locale::current().formatDigits(record.params[size_t(i)], kArchiveDigits[size_t(i)]));
    row.append(gasAuthorText(record.author));
    return row;
}

std::array<GasEditRule, GasObjects::ParameterCount> gasEditRules(int method, const QStringList &labels)
{
    std::array<GasEditRule, GasObjects::ParameterCount> r{};
    // Parameters 5..8 keep these ranges for every method; only their enabled flag changes below.
    r[4] = {true, true, 1e-08, 1000, 7};
    r[5] = {true, true, 1e-06, 100, 5};
    r[6] = {true, true, 1e-05, 100, 5};
    r[7] = {true, true, 1e-05, 1000, 5};
    auto firstFour = [&r](std::array<std::pair<double, double>, 4> ranges, bool restEnabled) {
        for (size_t i = 0; i < 4; ++i)
            r[i] = {true, true, ranges[i].first, ranges[i].second, 4};
        for (size_t i = 4; i < 8; ++i)
            r[i].enabled = restEnabled;
    };
    // Method 2's fourth range {0, 0} means no limit (see GasEditRule::limited). Methods 2 and 3
    // disable parameters 5..8 and methods 4..9 enable them; method 1 and unknown codes get four
    // disabled, unlimited edits while 5..8 stay enabled.
    if (method == 2)
        firstFour({{{0.554, 0.75}, {0, 15}, {0, 15}, {0, 0}}}, false);
    else if (method == 3)
        firstFour({{{0, 30}, {0, 20}, {20, 48}, {0.55, 0.9}}}, false);
    else if (method >= 4 && method <= GasMethodCount)
        firstFour({{{0, 1000}, {0.001, 200}, {0, 0}, {0, 0}}}, true);
    else
        for (size_t i = 0; i < 4; ++i)
            r[i] = {false, true, 0, 0, 4};
    // Runs last, so a missing label overrides every rule above; a label list shorter than eight
    // hides the edits past its end, since value() returns an empty string there.
    for (size_t i = 0; i < r.size(); ++i)
        if (labels.value(qsizetype(i)).isEmpty())
            r[i].visible = false;
    return r;
}

QString gasReferenceText(double temperature, double pressure)
{
    // For 15 and 0.101325 this gives "[ t =  15.000 °C  pa =  0.1013250 MPa abs ]"; the missing
    // value -1000 prints as "-1000.000".
    return QString::asprintf("[ t = %7.3f °C  pa = %10.7f MPa abs ]", temperature, pressure);
}

} // namespace elvor
