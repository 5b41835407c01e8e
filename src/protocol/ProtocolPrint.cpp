/*
 * Builds the printed protocol as lines of plain text, HTML or CSV. Each section is first laid out
 * as a ReportGrid of cells: the header, the circuit tables, sums and maxima summaries from the mit
 * file, current outputs, conclusion and note. A format-specific function then renders the grid:
 * the txt functions pad cells to a fixed width and draw rules, htmlGrid emits a table, and csvGrid
 * joins quoted cells. assembleProtocol fixes the order and filters tables through the print
 * switches, whose bit index printSwitchOf computes; savePrintFile writes the result atomically.
 */
#include "protocol/ProtocolPrint.h"

#include "base/Errors.h"
#include "base/Folders.h"
#include "base/IniFile.h"
#include "base/TextRegistry.h"
#include "protocol/DatFile.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolHeader.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/ProtocolTables.h"

#include <QFileInfo>
#include <QSaveFile>

namespace elvor {

namespace {

// Default texts of the TDProtTisk group, fetched by key through text(). Headings have a plain and
// an Html variant, so assembleProtocol can pick one per format.
const TextRegistration texts{
    {"TDProtTisk", "Zadani", "Zadaní:"},
    {"TDProtTisk", "NamereneHodnoty", "Naměřené hodnoty %1.okruh : "},
    {"TDProtTisk", "NamereneHodnotyHtml", "Naměřené hodnoty %1.okruh:"},
    {"TDProtTisk", "Sumy", "Sumy : "},
    {"TDProtTisk", "SumyHtml", "Sumy:"},
    {"TDProtTisk", "Maxima", "Maxima : "},
    {"TDProtTisk", "MaximaHtml", "Maxima:"},
    {"TDProtTisk", "Vystupy", "Proudové výstupy : "},
    {"TDProtTisk", "VystupyHtml", "Proudové výstupy:"},
    {"TDProtTisk", "Zaver", "Závěr : "},
    {"TDProtTisk", "ZaverHtml", "Závěr :"},
    {"TDProtTisk", "Poznamka", "Poznámka : "},
    {"TDProtTisk", "PoznamkaHtml", "Poznámka :"},
    {"TDProtTisk", "Sestaveni", "Sestavení : "},
    {"TDProtTisk", "Mereni", "Měření:"},
    {"TDProtTisk", "ZacatekMereni", "Začátek měření"},
    {"TDProtTisk", "KonecMereni", "Konec měření"},
    {"TDProtTisk", "CasMereni", "Čas měření"},
    {"TDProtTisk", "ZadanyCas", "Žádaný čas měř."},
    {"TDProtTisk", "Suma", "Suma"},
    {"TDProtTisk", "PocatecniSuma", "Počáteční suma"},
    {"TDProtTisk", "KonecnaSuma", "Konečná suma"},
    {"TDProtTisk", "ZmerenyPrir", "Změřený přír."},
    {"TDProtTisk", "ZadanyPrir", "Žádaný přír."},
    {"TDProtTisk", "ChybaProc", "Chyba %"},
    {"TDProtTisk", "ProvCas", "Prov.čas"},
    {"TDProtTisk", "MpCas", "M.p. čas"},
    {"TDProtTisk", "Nazev", "Název"},
    {"TDProtTisk", "ZmereneMaximum", "Změřené maximum"},
    {"TDProtTisk", "ZadaneMaximum", "Žádané maximum"},
    {"TDProtTisk", "ZmerenaMinSpicka", "Změřená min špička"},
    {"TDProtTisk", "ZadanaMinSpicka", "Žádaná min.špička"},
    {"TDProtTisk", "ZmerenaSecSpicka", "Změřená sec špička"},
    {"TDProtTisk", "ZadanaSecSpicka", "Žádaná sec.špička"},
    {"TDProtTisk", "Prutok", "Průtok"},
    {"TDProtTisk", "Tlak", "Tlak"},
    {"TDProtTisk", "Mer", "Měř."},
    {"TDProtTisk", "Signal", "Signál"},
    {"TDProtTisk", "Zad", "žad"},
    {"TDProtTisk", "Mer2", "měř"},
    {"TDProtTisk", "Chyba", "chyba [%]"},
    {"TDProtTisk", "Min", "min"},
    {"TDProtTisk", "Max", "max"},
    {"TDProtTisk", "Serie", "Série %1"},
    {"TDProtTisk", "Vystup4", "4÷20 mA"},
    {"TDProtTisk", "Vystup0", "0÷20 mA"},
    {"TDProtTisk", "Az", " až "},
    {"TDProtTisk", "SaveFailed", "Soubor \"%1\" nelze uložit: %2"},
    {"TDProtTisk", "NeniTabulkaP1", "Protokol nemá tabulku p1_1."},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("TDProtTisk"), QLatin1String(key));
}

QString number(double v)
{
    // Absent values print as empty cells. Others use up to 10 significant digits, so 12.5 prints
    // as "12.5" and 0.0000001 as "1e-07".
    return isAbsent(v) ? QString() : QString::number(v, 'g', 10);
}

// Right-aligned to the width; a longer text is kept whole.
QString pad(const QString &t, int w)
{
    return t.rightJustified(w, QLatin1Char(' '));
}

QString padLeftAligned(const QString &t, int w)
{
    return t.leftJustified(w, QLatin1Char(' '));
}

QString rule(int length)
{
    // Clamped at zero, so a grid with no columns yields an empty rule.
    return QString(qMax(0, length), QLatin1Char('='));
}

QString htmlEscape(const QString &t)
{
    return t.toHtmlEscaped();
}

// Fills one quantity's cells, starting at column first. A direct quantity gets reference and
// measured; MinMax mode gets lower limit, measured and upper limit; otherwise it gets reference,
// measured and either "Error" or the deviation with three decimals. plus adds to the quantity's
// own decimals, so 2 decimals with plus 1 print 3.
void triple(ReportGrid &g, int row, int first, const ProtocolValue &v, CheckMode mode, int plus)
{
    const int decimals = v.desc.decimals + plus;
    const int precision = computedPrecision(plus);
    const auto fmt = [&](double x) { return isAbsent(x) ? QString() : fixedText(x, precision, decimals); };
    if (v.desc.kind == QuantityKind::Direct) {
        g.set(first, row, fmt(v.reference));
        // Only the measured cell is given the value's key along with its text.
        g.set(first + 1, row, v.measuredText, v.key);
        return;
    }
    if (mode == CheckMode::MinMax) {
        // Limits are left blank when the check could not derive them.
        g.set(first, row, v.check.limitsKnown ? fmt(v.check.lower) : QString());
        g.set(first + 1, row, v.measuredText, v.key);
        g.set(first + 2, row, v.check.limitsKnown ? fmt(v.check.upper) : QString());
        return;
    }
    g.set(first, row, fmt(v.reference));
    g.set(first + 1, row, v.measuredText, v.key);
    if (v.check.error)
        g.set(first + 2, row, QStringLiteral("Error"));
    else if (v.check.judged)
        g.set(first + 2, row, fixedText(v.check.deviation, 8, 3));
}

// Each row of a sums table is a series. It has a label in column 0 and up to six inputs as
// name/value pairs in columns 1 to 6, three per grid row over two rows, so input 4 lands at row+1,
// column 3. Then comes one grid row per value, with its heading in column 7 and the triple in
// columns 8 to 10.
ReportGrid sumsTableGrid(const ProtocolTable &t, int plus)
{
    ReportGrid g(11, 1);
    int row = 1;
    int series = 0;
    for (const ProtocolRow &r : t.rows) {
        g.set(0, row, text("Serie").arg(++series));
        for (int i = 0; i < r.inputs.size() && i < 6; ++i) {
            const ProtocolInput &in = r.inputs[i];
            const int rr = row + i / 3, c = 1 + 2 * (i % 3);
            g.set(c, rr, in.desc.signalPrefix + QStringLiteral(" = "), QString());
            g.set(c + 1, rr, number(in.set) + QLatin1Char(' ') + in.desc.unit);
        }
        // Both input rows are skipped before the values, even when the series has three inputs or
        // fewer.
        row += 2;
        for (const ProtocolValue &v : r.values) {
            g.set(7, row, v.desc.heading);
            triple(g, row, 8, v, CheckMode::Normal, plus);
            // An empty reference cell shows "-", so the value row never looks blank there.
            if (g.text(8, row).isEmpty())
                g.set(8, row, QStringLiteral("-"));
            ++row;
        }
    }
    return g;
}

} // namespace

// Each circuit owns 11 consecutive switch bits: pressure tables 1 to 6 at 0 to 5, then water,
// flow, condensate, condensate flow and sums at 6 to 10. Circuit 2's water table gives (2-1)*11+6
// = 17, the index of "Voda 2" in printSwitchTexts.
int printSwitchOf(const ProtocolTable &t)
{
    int pos = 0;
    switch (t.family) {
    case TableFamily::Pressure: pos = t.number - 1; break;
    case TableFamily::Water: pos = 6; break;
    case TableFamily::Flow: pos = 7; break;
    case TableFamily::Condensate: pos = 8; break;
    case TableFamily::CondensateFlow: pos = 9; break;
    case TableFamily::Sums: pos = 10; break;
    }
    return (t.circuit - 1) * 11 + pos;
}

QStringList printSwitchTexts()
{
    // The labels follow printSwitchOf's layout: four blocks of 11 for the circuits, then five
    // entries for the overall summaries, outputs, note and conclusion.
    return {QStringLiteral("P1_1 "), QStringLiteral("P2_1"), QStringLiteral("P3_1"), QStringLiteral("P4_1"),
            QStringLiteral("P5_1"), QStringLiteral("P6_1"), QStringLiteral("Voda 1"), QStringLiteral("Průtok1"),
            QStringLiteral("Teplota kondenzátu 1 "), QStringLiteral("Průtok konenzátu 1"), QStringLiteral("Suma 1"),
            QStringLiteral("P1_2 "), QStringLiteral("P2_2"), QStringLiteral("P3_2"), QStringLiteral("P4_2"),
            QStringLiteral("P5_2"), QStringLiteral("P6_2"), QStringLiteral("Voda 2"), QStringLiteral("Průtok2"),
            QStringLiteral("Teplota kondenzátu 2"), QStringLiteral("Průtok kondenzátu 2"), QStringLiteral("Suma 2"),
            QStringLiteral("P1_3"), QStringLiteral("P2_3"), QStringLiteral("P3_3"), QStringLiteral("P4_3"),
            QStringLiteral("P5_3"), QStringLiteral("P6_3"), QStringLiteral("Voda 3"), QStringLiteral("Průtok 3"),
            QStringLiteral("Teplota kondenzátu 3"), QStringLiteral("Průtok kondenzátu 3"), QStringLiteral("Suma 3"),
            QStringLiteral("P1_4"), QStringLiteral("P2_4"), QStringLiteral("P3_4"), QStringLiteral("P4_4"),
            QStringLiteral("P5_4"), QStringLiteral("P6_4"), QStringLiteral("Voda 4"), QStringLiteral("Průtok 4"),
            QStringLiteral("Teplota kondenzátu 4"), QStringLiteral("Průtok kondezátu 4"), QStringLiteral("Suma 4"),
            QStringLiteral("Sumy (celkové)"), QStringLiteral("Maxima (celkové)"), QStringLiteral("Proudové Výstupy "),
            QStringLiteral("Poznámka"), QStringLiteral("Závěr")};
}

// Lays a non-sums table out on a fixed frame. Rows 0 to 5 hold the head, rows 6 and 7 the column
// headings, and row 8 onward one row per point. Columns 0 to 3 are the signal/set pairs of the
// first two inputs, and each shown quantity takes three columns from column 4.
ReportGrid protocolTableGrid(const ProtocolTable &t, int plus)
{
    if (t.family == TableFamily::Sums)
        return sumsTableGrid(t, plus);
    QList<QuantitySpec> columns;
    // Head-only quantities are left out of the point columns.
    for (const QuantitySpec &q : t.quantities)
        if (!q.headOnly)
            columns << q;
    // Two quantities give 4 + 6 = 10 columns; a pressure table is widened to at least 10 because
    // its head writes up to column 8.
    int n = 4 + 3 * int(columns.size());
    if (t.family == TableFamily::Pressure)
        n = qMax(n, 10);
    ReportGrid g(n, 8 + int(t.rows.size()));

    // Head: what stands once for the whole table.
    if (t.family == TableFamily::Pressure) {
        // In the pressure head, Q and Qk fill columns 0 to 2 of rows 0 and 2, and pr and tk fill
        // columns 4 to 8 of the same rows. An input with neither value is skipped.
        for (const ProtocolInput &in : t.headInputs) {
            if (isAbsent(in.set) && isAbsent(in.signal))
                continue;
            if (in.desc.setPrefix == QLatin1String("Q")) {
                g.set(0, 0, text("Prutok"));
                g.set(1, 0, number(in.set) + QStringLiteral(" %"));
                g.set(2, 0, number(in.signal) + QLatin1Char(' ') + in.desc.unit);
            } else if (in.desc.setPrefix == QLatin1String("Qk")) {
                g.set(0, 2, in.desc.caption);
                g.set(1, 2, number(in.set) + QStringLiteral(" %"));
                g.set(2, 2, number(in.signal) + QLatin1Char(' ') + in.desc.unit);
            } else if (in.desc.setPrefix == QLatin1String("pr")) {
                g.set(4, 0, text("Tlak"));
                g.set(5, 0, number(in.signal) + QStringLiteral(" mA"));
                g.set(7, 0, number(in.set));
                g.set(8, 0, in.desc.unit);
            } else if (in.desc.setPrefix == QLatin1String("tk")) {
                g.set(4, 2, in.desc.caption);
                g.set(5, 2, number(in.signal) + QStringLiteral(" mA"));
                g.set(6, 2, number(in.set));
                g.set(8, 2, in.desc.unit);
            }
        }
        int row = 1;
        // Head values are labelled and placed on every second row (1, 3, 5), between the input
        // rows.
        for (const ProtocolValue &v : t.head) {
            g.set(0, row, text("Mer"));
            g.set(1, row, v.measuredText, v.key);
            row += 2;
        }
    } else {
        // Other families list at most six head inputs, one per head row, as caption, set value and
        // unit in columns 4 to 6.
        for (int i = 0; i < t.headInputs.size() && i < 6; ++i) {
            const ProtocolInput &in = t.headInputs[i];
            g.set(4, i, in.desc.caption);
            g.set(5, i, number(in.set));
            g.set(6, i, in.desc.unit);
        }
    }

    // Headings.
    g.set(0, 6, text("Signal"));
    // Row 6 puts each quantity heading over its middle (measured) column. Row 7 names the
    // sub-columns by quantity kind and check mode, matching what triple fills.
    for (int j = 0; j < columns.size(); ++j) {
        const int c = 4 + 3 * j;
        g.set(c + 1, 6, columns[j].heading);
        if (columns[j].kind == QuantityKind::Direct) {
            g.set(c, 7, text("Zad"));
            g.set(c + 1, 7, text("Mer2"));
        } else if (t.mode == CheckMode::MinMax) {
            g.set(c, 7, text("Min"));
            g.set(c + 1, 7, text("Mer2"));
            g.set(c + 2, 7, text("Max"));
        } else {
            g.set(c, 7, text("Zad"));
            g.set(c + 1, 7, text("Mer2"));
            g.set(c + 2, 7, text("Chyba"));
        }
    }
    // Input captions and units are taken from the first point and head the columns for every
    // point.
    if (!t.rows.isEmpty()) {
        const QList<ProtocolInput> &inputs = t.rows.first().inputs;
        for (int i = 0; i < inputs.size() && i < 2; ++i) {
            g.set(1 + 2 * i, 6, inputs[i].desc.caption);
            g.set(1 + 2 * i, 7, QLatin1Char('[') + inputs[i].desc.unit + QLatin1Char(']'));
            g.set(2 * i, 7, text("Signal"));
        }
    }

    // Points.
    for (int r = 0; r < t.rows.size(); ++r) {
        const ProtocolRow &row = t.rows[r];
        const int gr = 8 + r;
        // The signal goes to the even column and the set value to the odd one, so the second input
        // fills columns 2 and 3.
        for (int i = 0; i < row.inputs.size() && i < 2; ++i) {
            g.set(2 * i, gr, number(row.inputs[i].signal));
            g.set(1 + 2 * i, gr, number(row.inputs[i].set));
        }
        // Values beyond the number of shown columns are dropped.
        for (int j = 0; j < row.values.size() && j < columns.size(); ++j)
            triple(g, gr, 4 + 3 * j, row.values[j], t.mode, plus);
    }
    return g;
}

// Each current output takes three columns, 3k to 3k+2. Row 0 holds name, range and unit, row 1 the
// signal range, row 2 the sub-headings, row 3 stays empty, and point i goes to row 4+i.
ReportGrid outputsGrid(const OutputsTable &o)
{
    const int n = 3 * OutputCount;
    ReportGrid g(n, 4 + o.rows);
    for (int k = 0; k < o.outputs.size() && k < OutputCount; ++k) {
        const OutputColumn &out = o.outputs[k];
        const int c = 3 * k;
        g.set(c, 0, out.name);
        // The range is shown, joined with the Az text, only when it is known.
        if (out.rangeKnown) {
            g.set(c + 1, 0, number(out.low) + text("Az") + number(out.high));
            g.set(c + 2, 0, out.unit);
        }
        g.set(c, 1, o.fourTo20 ? text("Vystup4") : text("Vystup0"));
        g.set(c, 2, text("Zad"));
        g.set(c + 1, 2, text("Mer2"));
        g.set(c + 2, 2, o.mode == CheckMode::MinMax ? text("Max") : text("Chyba"));
        for (int i = 0; i < out.points.size(); ++i) {
            const OutputPoint &p = out.points[i];
            // A point with no set value, or a set value below -990, leaves its row blank in that
            // output's columns.
            if (isAbsent(p.set) || p.set < -990)
                continue;
            g.set(c, 4 + i, p.setText);
            g.set(c + 1, 4 + i, p.measuredText);
            if (p.check.error)
                g.set(c + 2, 4 + i, QStringLiteral("Error"));
            else if (p.check.judged)
                g.set(c + 2, 4 + i, fixedText(p.check.deviation, 8, 3));
        }
    }
    return g;
}

// Reads the sum measurements from the mit INI file, with Sum/PorM giving their count. Each MSum{m}
// section adds two rows of start/stop and duration, then one row per sum counted by Pocet. Two
// more rows of operating times follow when MerProvCas is set and PrCStart exists. A missing MSum
// section adds no rows.
ReportGrid sumsSummaryGrid(const IniFile &mit)
{
    ReportGrid g(7, 1);
    const char *heads[] = {"Suma", "", "PocatecniSuma", "KonecnaSuma", "ZmerenyPrir", "ZadanyPrir", "ChybaProc"};
    for (int c = 0; c < 7; ++c)
        g.set(c, 0, c == 1 ? QStringLiteral("M") : text(heads[c]));
    int row = 1;
    const int count = mit.readInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 0);
    for (int m = 1; m <= count; ++m) {
        const QString s = QStringLiteral("MSum") + QString::number(m);
        if (!mit.hasSection(s))
            continue;
        g.set(0, row, text("Mereni"));
        g.set(2, row, QString::number(m));
        g.set(3, row, text("ZacatekMereni"));
        g.set(4, row, mit.readString(s, QStringLiteral("StartMer")));
        g.set(5, row, text("KonecMereni"));
        g.set(6, row, mit.readString(s, QStringLiteral("StopMer")));
        ++row;
        g.set(3, row, text("CasMereni"));
        g.set(4, row, mit.readString(s, QStringLiteral("SkutecCasMereni")));
        g.set(5, row, text("ZadanyCas"));
        g.set(6, row, mit.readString(s, QStringLiteral("ZadanyCasMereni")));
        ++row;
        const int sums = mit.readInt(s, QStringLiteral("Pocet"), 0);
        for (int j = 1; j <= sums; ++j) {
            const QString n = QString::number(j);
            g.set(0, row, mit.readString(s, QStringLiteral("Name") + n));
            g.set(1, row, mit.readBool(s, QStringLiteral("Pocitat") + n, false) ? QStringLiteral("M") : QStringLiteral("-"));
            g.set(2, row, mit.readString(s, QStringLiteral("Start") + n));
            g.set(3, row, mit.readString(s, QStringLiteral("Stop") + n));
            g.set(4, row, mit.readString(s, QStringLiteral("Zmerena") + n));
            g.set(5, row, mit.readString(s, QStringLiteral("Zadana") + n));
            g.set(6, row, mit.readString(s, QStringLiteral("Chyba") + n));
            ++row;
        }
        if (mit.readBool(s, QStringLiteral("MerProvCas"), false) && mit.hasKey(s, QStringLiteral("PrCStart"))) {
            g.set(0, row, text("ProvCas"));
            g.set(2, row, mit.readString(s, QStringLiteral("PrCStart")));
            g.set(3, row, mit.readString(s, QStringLiteral("PrCStop")));
            g.set(4, row, mit.readString(s, QStringLiteral("PrCPrir")));
            ++row;
            g.set(0, row, text("MpCas"));
            g.set(2, row, mit.readString(s, QStringLiteral("ErCStart")));
            g.set(3, row, mit.readString(s, QStringLiteral("ErCStop")));
            g.set(4, row, mit.readString(s, QStringLiteral("ErCPrir")));
            g.set(5, row, mit.readString(s, QStringLiteral("ErOcekavany")));
            ++row;
        }
    }
    return g;
}

// Stacks up to three blocks, from the Max, MinS and SecS sections. A block with a positive Pocet
// gets a heading row and then one row per numbered section (Max1, Max2, ...); a block without a
// count adds nothing.
ReportGrid maximaSummaryGrid(const IniFile &mit)
{
    ReportGrid g(4, 0);
    int row = 0;
    const struct {
        const char *section, *measured, *expected;
    } parts[] = {{"Max", "ZmereneMaximum", "ZadaneMaximum"},
                 {"MinS", "ZmerenaMinSpicka", "ZadanaMinSpicka"},
                 {"SecS", "ZmerenaSecSpicka", "ZadanaSecSpicka"}};
    for (const auto &p : parts) {
        const QString word = QLatin1String(p.section);
        const int count = mit.readInt(word, QStringLiteral("Pocet"), 0);
        if (count <= 0)
            continue;
        g.set(0, row, text("Nazev"));
        g.set(1, row, text(p.measured));
        g.set(2, row, text(p.expected));
        g.set(3, row, text("ChybaProc"));
        ++row;
        for (int i = 1; i <= count; ++i) {
            const QString s = word + QString::number(i);
            g.set(0, row, mit.readString(s, QStringLiteral("Name")));
            g.set(1, row, mit.readString(s, QStringLiteral("Hodnota")));
            g.set(2, row, mit.readString(s, QStringLiteral("Zadana")));
            g.set(3, row, mit.readString(s, QStringLiteral("Chyba")));
            ++row;
        }
    }
    return g;
}

// Renders a table grid as fixed-width lines, each cell right-aligned to w. Head rows 0 to 5 have
// no bars; from row 6, a "|" precedes each cell and closes the line, giving columns*(w+1)+1
// characters, the rule length (10 columns at w 8 give 91). Rules go under the head, under the
// headings row 7 and at the end. Head lines holding only spaces are dropped, and a cell longer
// than w widens its line past the rule.
QStringList txtProtocolTable(const ReportGrid &g, int w)
{
    QStringList out;
    const QString r = rule(g.columns() * (w + 1) + 1);
    for (int row = 0; row < g.rows(); ++row) {
        QString line;
        for (int c = 0; c < g.columns(); ++c) {
            if (row >= 6)
                line += QLatin1Char('|');
            line += pad(g.text(c, row), w);
        }
        if (row >= 6)
            line += QLatin1Char('|');
        if (!line.trimmed().isEmpty())
            out << line;
        if (row == 5 || row == 7)
            out << r;
    }
    out << r;
    return out;
}

// The first two columns have fixed widths 8 and 2, the rest w each. A line is 1+8+1+2+1 plus
// (n-2)*(w+1) characters, which equals n + (n-2)*w + 11, the rule length; 7 columns at w 10 give
// 68. A rule opens the table and precedes each measurement's first row, found by its label text.
QStringList txtSumsSummary(const ReportGrid &g, int w)
{
    QStringList out;
    const int n = g.columns();
    const QString r = rule(n + (n - 2) * w + 11);
    for (int row = 0; row < g.rows(); ++row) {
        QString line = QLatin1Char('|') + pad(g.text(0, row), 8) + QLatin1Char('|') + pad(g.text(1, row), 2) + QLatin1Char('|');
        for (int c = 2; c < n; ++c)
            line += pad(g.text(c, row), w) + QLatin1Char('|');
        if (row == 0 || line.contains(text("Mereni")))
            out << r;
        out << line;
    }
    out << r;
    return out;
}

// Like the sums summary, but with one fixed 8-wide column, so lines are n + (n-1)*w + 9 long.
// Rules enclose only the first row; later block headings print as plain rows.
QStringList txtMaximaSummary(const ReportGrid &g, int w)
{
    QStringList out;
    const int n = g.columns();
    const QString r = rule(n + (n - 1) * w + 9);
    for (int row = 0; row < g.rows(); ++row) {
        QString line = QLatin1Char('|') + pad(g.text(0, row), 8) + QLatin1Char('|');
        for (int c = 1; c < n; ++c)
            line += pad(g.text(c, row), w) + QLatin1Char('|');
        if (row == 0 || row == 1)
            out << r;
        out << line;
    }
    out << r;
    return out;
}

QStringList txtOutputs(const ReportGrid &g, int w)
{
    QStringList out;
    const QString r = rule(g.columns() * (w + 1) + 1);
    for (int row = 0; row < g.rows(); ++row) {
        // Row 3, empty in outputsGrid, is replaced by a rule between the heading rows and the
        // points.
        if (row == 0 || row == 3)
            out << r;
        if (row == 3)
            continue;
        QString line;
        for (int c = 0; c < g.columns(); ++c) {
            // In row 0 the unit cells of the first four outputs (columns 2, 5, 8, 11) are
            // left-aligned, so the unit sits next to the range.
            const bool left = row == 0 && (c == 2 || c == 5 || c == 8 || c == 11);
            line += QLatin1Char('|') + (left ? padLeftAligned(g.text(c, row), w) : pad(g.text(c, row), w));
        }
        out << line + QLatin1Char('|');
    }
    out << r;
    return out;
}

// Each cell is escaped and wrapped in a size 2 font. For HTML output, assembleProtocol later
// passes every line through finishHtmlLine, which raises the size and replaces the grey
// background.
QStringList htmlGrid(const ReportGrid &g, bool frame)
{
    QStringList out;
    out << QStringLiteral("<table bgcolor=#C0C0C0 border=%1 cellspacing=0 cellpadding=2>").arg(frame ? 1 : 0);
    for (int row = 0; row < g.rows(); ++row) {
        QString line = QStringLiteral("<tr>");
        for (int c = 0; c < g.columns(); ++c)
            line += QStringLiteral("<td><font size=2>") + htmlEscape(g.text(c, row)) + QStringLiteral("</font></td>");
        out << line + QStringLiteral("</tr>");
    }
    out << QStringLiteral("</table>");
    return out;
}

// Writes one line per grid row, with cells joined by the separator. Trailing empty cells keep
// their separators. Inside a quoted cell a quote is doubled, so 5" becomes "5""".
QStringList csvGrid(const ReportGrid &g, QChar separator)
{
    QStringList out;
    for (int row = 0; row < g.rows(); ++row) {
        QStringList cells;
        for (int c = 0; c < g.columns(); ++c) {
            QString t = g.text(c, row);
            // A cell holding the separator, a quote or a line break is quoted, so it stays one cell.
            if (t.contains(separator) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')))
                t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            cells << t;
        }
        out << cells.join(separator);
    }
    return out;
}

// Post-processes a finished HTML line. Each listed named entity becomes its numeric reference,
// font size 2 becomes 3, and the six hex digits after the first "table bgcolor=#" become FFFFFF.
QString finishHtmlLine(QString line)
{
    static const std::pair<const char *, const char *> entities[] = {
        {"&igrave;", "&#283;"}, {"&egrave;", "&#269;"}, {"&oslash;", "&#345;"}, {"&ugrave;", "&#367;"},
        {"&Igrave;", "&#282;"}, {"&Egrave;", "&#268;"}, {"&Oslash;", "&#344;"}, {"&Ugrave;", "&#366;"},
    };
    for (const auto &[from, to] : entities)
        while (line.contains(QLatin1String(from)))
            line.replace(QLatin1String(from), QLatin1String(to));
    // The code-page letters š, ž, Š, Ž as numeric references.
    line.replace(QChar(0x0161), QStringLiteral("&#154;"));
    line.replace(QChar(0x017E), QStringLiteral("&#158;"));
    line.replace(QChar(0x0160), QStringLiteral("&#138;"));
    line.replace(QChar(0x017D), QStringLiteral("&#142;"));
    line.replace(QStringLiteral("size=2"), QStringLiteral("size=3"));
    const qsizetype at = line.indexOf(QLatin1String("table bgcolor=#"));
    if (at >= 0) {
        // 15 is the length of "table bgcolor=#", so digits is the index of the first hex digit;
        // qMin keeps the replacement inside a line cut short after the #.
        const qsizetype digits = at + 15;
        line.replace(digits, qMin<qsizetype>(6, line.size() - digits), QStringLiteral("FFFFFF"));
    }
    return line;
}

// Produces the whole printout in a fixed order: header, each circuit's tables, sums and maxima
// summaries, current outputs, conclusion, note and the compile time. The heading, separator and
// grid helpers append to out in the chosen format. sw tests a print-switch bit, and an index
// outside the switch array counts as off.
QStringList assembleProtocol(const ProtocolDocument &doc, const PrintOptions &o)
{
    const bool html = o.format == PrintFormat::Html;
    // Separator option 0 is a comma, 2 a tab, and any other value a semicolon.
    const QChar sep = o.separator == 0 ? QLatin1Char(',') : o.separator == 2 ? QLatin1Char('\t') : QLatin1Char(';');
    QStringList out;
    const auto heading = [&](const char *plain, const char *htmlKey, const QString &arg = QString()) {
        QString t = html ? QStringLiteral("<b>") + text(htmlKey) + QStringLiteral("</b>") : text(plain);
        // The default argument is a null string, which skips arg; an empty but non-null string
        // would still be substituted.
        if (!arg.isNull())
            t = t.arg(arg);
        out << t;
    };
    // Text output separates sections with an empty line, HTML with a horizontal rule.
    const auto separator = [&] { out << (html ? QStringLiteral("<hr>") : QString()); };
    const auto grid = [&](const ReportGrid &g, QStringList (*txt)(const ReportGrid &, int), int w, bool frame) {
        if (o.format == PrintFormat::Txt)
            out << txt(g, w);
        else if (html)
            out << htmlGrid(g, frame);
        else
            out << csvGrid(g, sep);
    };
    const auto sw = [&](int k) { return k >= 0 && k < o.switches.size() && o.switches.testBit(k); };

    if (html)
        out << QStringLiteral("<body bgcolor=\"#FFFFFF\">");
    heading("Zadani", "Zadani");
    const HeaderGrid header = doc.header();
    // Text output uses the header's own lines; the other formats lay the header out as a grid.
    if (o.format == PrintFormat::Txt) {
        out << header.lines();
    } else {
        ReportGrid hg(HeaderGrid::Columns, header.rowCount());
        for (int r = 0; r < header.rowCount(); ++r)
            for (int c = 0; c < HeaderGrid::Columns; ++c)
                hg.set(c, r, header.text(r, c));
        grid(hg, txtProtocolTable, o.tab, false);
    }
    separator();
    for (int c = 1; c <= doc.circuitCount(); ++c) {
        // The circuit heading appears only when there is more than one circuit.
        if (doc.circuitCount() > 1)
            heading("NamereneHodnoty", "NamereneHodnotyHtml", QString::number(c));
        for (const ProtocolTable &t : doc.tables(c, o.mode)) {
            // Tables whose switch bit is off are left out; printSwitchOf places each table in its
            // circuit's 11-bit block.
            if (!sw(printSwitchOf(t)))
                continue;
            grid(protocolTableGrid(t, o.plusDecimals), txtProtocolTable, o.tab, o.frame);
            separator();
        }
    }
    // The summaries need the mit file; when none is set or it does not exist, both are skipped
    // whatever their switches say.
    if (!o.mitFile.isEmpty() && QFileInfo::exists(o.mitFile)) {
        const IniFile mit(o.mitFile);
        if (sw(SwitchSumsSummary)) {
            heading("Sumy", "SumyHtml");
            grid(sumsSummaryGrid(mit), txtSumsSummary, o.tabSums, o.frame);
            separator();
        }
        if (sw(SwitchMaximaSummary)) {
            heading("Maxima", "MaximaHtml");
            grid(maximaSummaryGrid(mit), txtMaximaSummary, o.tab, o.frame);
            separator();
        }
    }
    const ReportGrid outputs = outputsGrid(doc.outputs(o.mode));
    if (outputs.rows() > 3 && sw(SwitchOutputs)) {
        heading("Vystupy", "VystupyHtml");
        grid(outputs, txtOutputs, o.tab, o.frame);
        separator();
    }
    // For conclusion and note lines, text output drops empty lines. Other formats put each line,
    // empty ones included, in its own row of a one-column grid.
    const auto lines = [&](const QStringList &l) {
        if (o.format == PrintFormat::Txt) {
            for (const QString &s : l)
                if (!s.isEmpty())
                    out << s;
        } else {
            ReportGrid g(1, int(l.size()));
            for (int r = 0; r < l.size(); ++r)
                g.set(0, r, l[r]);
            grid(g, txtProtocolTable, o.tab, false);
        }
    };
    if (sw(SwitchConclusion)) {
        heading("Zaver", "ZaverHtml");
        lines(readConclusion(doc.dat));
        separator();
    }
    if (sw(SwitchNote)) {
        heading("Poznamka", "PoznamkaHtml");
        lines(readNote(doc.dat));
        separator();
    }
    // The closing line stamps o.now as day.month.year - hours:minutes:seconds, without leading
    // zeros in day, month and hour.
    out << text("Sestaveni") + o.now.date().toString(QStringLiteral("d.M.yyyy")) + QStringLiteral(" - ")
               + o.now.time().toString(QStringLiteral("H:mm:ss"));
    if (html) {
        out << QStringLiteral("<hr>") << QStringLiteral("<br>");
        // Every line, table rows included, goes through finishHtmlLine, so the entity, font-size
        // and colour rewrites apply to the whole document.
        for (QString &l : out)
            l = finishHtmlLine(l);
    }
    return out;
}

// The file goes beside the last saved print, or beside patPath when none exists. Its name is
// patPath's complete base name, "_d" and today's date as yyyyMMdd, with .HTM, .CSV or .txt by
// format.
QString defaultPrintName(const QString &lastName, const QString &patPath, PrintFormat format, const QDate &today)
{
    const QString folder = lastName.isEmpty() ? QFileInfo(patPath).absolutePath() : QFileInfo(lastName).absolutePath();
    const QString ext = format == PrintFormat::Html ? QStringLiteral(".HTM")
                        : format == PrintFormat::Csv ? QStringLiteral(".CSV")
                                                     : QStringLiteral(".txt");
    return folder + QLatin1Char('/') + QFileInfo(patPath).completeBaseName() + QStringLiteral("_d")
           + today.toString(QStringLiteral("yyyyMMdd")) + ext;
}

// Joins the lines with CRLF, adds a final CRLF and writes UTF-8 through QSaveFile, so the target
// is replaced only on commit. A failed open, a short write or a failed commit throws InputError
// with the path and Qt's error text.
void savePrintFile(const QString &path, const QStringList &lines)
{
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw InputError(text("SaveFailed").arg(path, f.errorString()));
}

// Exports pressure table 1 of circuit 1 as semicolon CSV, whatever the print options. Throws
// InputError when there is no circuit or that table is not visible.
QStringList firstTableCsv(const ProtocolDocument &doc, CheckMode mode, int plusDecimals)
{
    const TableId first{TableFamily::Pressure, 1};
    if (doc.circuitCount() < 1 || !doc.visible(1).contains(first))
        throw InputError(text("NeniTabulkaP1"));
    return csvGrid(protocolTableGrid(doc.table(1, first, mode), plusDecimals), QLatin1Char(';'));
}

// A fixed file name in the user's documents folder.
QString firstTableCsvName()
{
    return DocumentsFolder() + QStringLiteral("SGP1.csv");
}

} // namespace elvor
