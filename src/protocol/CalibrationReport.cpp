/*
 * Turns calibration tables kept as cell grids into an XML document of attributes, and chooses
 * which reports the entered numbers call for. ReportGrid holds a visible and a hidden text per
 * cell, grows when written beyond its last row and reads empty outside its bounds.
 * reportTableAttributes derives, per table kind, header attributes, the exported data rows as X0,
 * X1 and so on, and LaTeX column specs. reportXml places these under the root "elvor" in a fixed
 * element order. saveReportXml writes the bytes through QSaveFile and throws InputError when that
 * fails.
 */
#include "protocol/CalibrationReport.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "protocol/LatexText.h"

#include <QSaveFile>
#include <cmath>
#include <pugixml.hpp>

namespace elvor {

namespace {

const TextRegistration texts{
    {"LangStr", "ReportNelzeUlozit", "Soubor \"%1\" nelze uložit: %2"},
};

// The LaTeX row end (two backslashes) is appended after escaping, so it stays markup.
const QString kRowEnd = QStringLiteral("\\\\");

// Every cell text is escaped here before it enters an attribute; markup added around it, such as
// row ends and \hline, is appended afterwards and so left intact.
QString esc(const QString &t)
{
    return latexEscape(t);
}

// Collects pugixml's output into one byte array; each write call appends, so output split over
// several calls arrives whole.
class ByteWriter final : public pugi::xml_writer {
public:
    QByteArray bytes;
    void write(const void *data, size_t size) override
    {
        bytes.append(static_cast<const char *>(data), qsizetype(size));
    }
};

void setAttributes(pugi::xml_node node, const ReportAttributes &attributes)
{
    for (const auto &a : attributes)
        node.append_attribute(a.first.toUtf8().constData()).set_value(a.second.toUtf8().constData());
}

// The exported rows of the first kinds: each row's cells joined with "&", ended with the LaTeX
// row end, numbered by the grid row (a filtered-out row leaves a gap).
struct RowPlan {
    QList<int> leading;   // columns before the run
    // The default to of -1 leaves the run empty; a plan {{1}, 4, 6} exports columns 1, 4, 5 and 6
    // as "a&b&c&d" plus the row end.
    int from = 0, to = -1;   // the run of further columns, each preceded by "&"
};

QString rowText(const ReportGrid &g, int r, const RowPlan &p)
{
    QStringList cells;
    for (int c : p.leading)
        cells << esc(g.text(c, r));
    for (int c = p.from; c <= p.to; ++c)
        cells << esc(g.text(c, r));
    return cells.join(QLatin1Char('&')) + kRowEnd;
}

// Adds one "c|" per added column after the head, treating negative counts as none: head "|c|" with
// 2 gives "|c|c|c|".
QString formatSpec(const QString &head, int added)
{
    return head + QStringLiteral("c|").repeated(qMax(0, added));
}

// Rows up to 7 are kept, and every row is kept when the ratio is 0. A row is also kept when any
// column-1 cell from row 6 down to it is empty. Otherwise its column-1 value, read with a decimal
// comma or point, must parse and reach 100·√(1/ratio). With ratio 4 the bound is 50, so "45,5" is
// dropped and "50" is kept; text that does not parse is dropped.
bool exportedRow(const ReportGrid &g, int r, double ratio)
{
    if (ratio == 0 || r <= 7)
        return true;
    for (int i = 6; i <= r; ++i)
        if (g.text(1, i).isEmpty())
            return true;
    bool ok = false;
    const double q = QString(g.text(1, r)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && q >= 100 * std::sqrt(1 / ratio);
}

// An empty source cell gives an empty value, so the attribute is still written but blank.
QString ifNotEmpty(const QString &cell, const QString &value)
{
    return cell.isEmpty() ? QString() : value;
}

} // namespace

ReportGrid::ReportGrid(int columns, int rows) : columns_(columns), cells_(rows, QVector<ReportCell>(columns)) {}

// Out-of-range reads return an empty string, which lets the attribute builder probe fixed cells of
// grids of any size.
QString ReportGrid::text(int c, int r) const
{
    if (r < 0 || r >= cells_.size() || c < 0 || c >= columns_)
        return {};
    return cells_[r][c].text;
}

QString ReportGrid::hidden(int c, int r) const
{
    if (r < 0 || r >= cells_.size() || c < 0 || c >= columns_)
        return {};
    return cells_[r][c].hidden;
}

// Negative indices and columns at or past the width are ignored; rows grow on demand, so set(2,
// 10, …) on a 5-row grid first resizes it to 11 rows.
void ReportGrid::set(int c, int r, const QString &text, const QString &hidden)
{
    if (r < 0 || c < 0 || c >= columns_)
        return;
    if (r >= cells_.size())
        cells_.resize(r + 1, QVector<ReportCell>(columns_));
    cells_[r][c] = {text, hidden};
}

QString reportTableElement(ReportTableKind kind)
{
    static const char *const names[] = {"tlak1", "tlak2", "tlak3", "tlak4", "tlak5", "tlak6",
                                        "teplota", "prutok", "tkond", "qkond", "suma"};
    return QLatin1String(names[int(kind)]);
}

// Type 4 alone depends on the flow location, with 2 giving "kondenzat"; any type above 6, or a
// negative one, gives "mass".
QString reportApplication(int measurementType, int flowLocation)
{
    switch (measurementType) {
    case 0: return QStringLiteral("para");
    case 1: return QStringLiteral("ipara");
    case 2: return QStringLiteral("paraqk");
    case 3: return QStringLiteral("qpara");
    case 4: return flowLocation == 2 ? QStringLiteral("kondenzat") : QStringLiteral("voda");
    case 5: return QStringLiteral("qvoda");
    case 6: return QStringLiteral("plyn");
    default: return QStringLiteral("mass");
    }
}

// Only kompres 1 with subcodes 0–3 and kompres 2 with subcodes 0–6 name a model; every other pair
// yields "1".
QString reportCompressibility(int kompres, int subcode)
{
    if (kompres == 1) {
        static const char *const modes[] = {"AGA_NX_19", "AGA_NX_19mod", "AGA8_92DC", "SGERG88"};
        if (subcode >= 0 && subcode < 4)
            return QLatin1String(modes[subcode]);
    } else if (kompres == 2) {
        static const char *const leyd[] = {"VirLeyden", "VirBerlin", "VDW", "RK", "SRK", "PR", "PRG"};
        if (subcode >= 0 && subcode < 7)
            return QLatin1String(leyd[subcode]);
    }
    return QStringLiteral("1");
}

ReportAttributes reportTableAttributes(const ReportTable &t)
{
    const ReportGrid &g = t.grid;
    const int n = g.columns();
    const auto C = [&](int c, int r) -> QString { return g.text(c, r); };
    const auto V = [&](int r) -> QString { return C(5, r) + QLatin1Char(' ') + C(6, r); };
    ReportAttributes a{{QStringLiteral("je"), QStringLiteral("ano")}};
    RowPlan plan;
    QString format;
    int iformat = 0;
    bool filtered = false;
    switch (t.kind) {
    case ReportTableKind::Tlak1: case ReportTableKind::Tlak2: case ReportTableKind::Tlak3:
    case ReportTableKind::Tlak4: case ReportTableKind::Tlak5: case ReportTableKind::Tlak6: {
        a << qMakePair(QStringLiteral("Q"), esc(QStringLiteral("Q =") + C(1, 0) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("Qk"), ifNotEmpty(C(1, 2), esc(QStringLiteral("Qk = ") + C(1, 2) + QLatin1Char(' '))));
        a << qMakePair(QStringLiteral("p"), esc(QStringLiteral("p =") + C(7, 0) + QLatin1Char(' ') + C(8, 0) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("tk"),
                       ifNotEmpty(C(6, 2), esc(QStringLiteral("tk = ") + C(6, 2) + QLatin1Char(' ') + C(8, 2) + QLatin1Char(' '))));
        // m is the last exported column. Grids wider than 14 drop their last four columns and
        // others only the last, and an empty cell (8, 6) drops three more. With n = 16 and that
        // cell empty, m = 9: columns 1 and 4..9 give seven cells, the format "|c|" plus six "c|"
        // gives seven columns, and iformat is 7.
        int m = n > 14 ? n - 4 : n - 1;
        if (C(8, 6).isEmpty())
            m -= 3;
        plan = {{1}, 4, m};
        format = formatSpec(QStringLiteral("|c|"), m - 3);
        iformat = m - 2;
        break;
    }
    case ReportTableKind::Teplota:
        a << qMakePair(QStringLiteral("Q"), esc(QStringLiteral("Q =") + C(1, 0) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("Qk"), esc(C(1, 2)));
        plan = {{1, 4}, 7, n - 1};
        format = formatSpec(QStringLiteral("|c|c|"), n - 7);
        iformat = n - 5;
        break;
    case ReportTableKind::Prutok: {
        // A unit in cell (6, 1) containing "MPa" switches the labels to "t =" and "p ="; otherwise
        // "tp =" and "tv =" are used. V joins a row's value and unit from columns 5 and 6.
        const bool mpa = C(6, 1).contains(QLatin1String("MPa"));
        a << qMakePair(QStringLiteral("t"), esc((mpa ? QStringLiteral("t = ") : QStringLiteral("tp = ")) + V(0) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("pt"),
                       ifNotEmpty(C(5, 1), esc((mpa ? QStringLiteral("p = ") : QStringLiteral("tv = ")) + V(1) + QLatin1Char(' '))));
        a << qMakePair(QStringLiteral("Z"), ifNotEmpty(C(5, 2), esc(C(5, 2) + QLatin1Char(' '))));
        a << qMakePair(QStringLiteral("K"), ifNotEmpty(C(5, 3), esc(C(5, 3) + QLatin1Char(' '))));
        int m = n - 1;
        if (C(7, 6).isEmpty())
            m -= 3;
        plan = {{0, 1}, 3, m};
        format = formatSpec(QStringLiteral("|c|c|"), m - 2);
        iformat = m - 1;
        // Only this kind and Qkond pass their data rows through exportedRow with the table's
        // cascade ratio.
        filtered = true;
        break;
    }
    case ReportTableKind::Tkond:
        a << qMakePair(QStringLiteral("Q"), esc(QStringLiteral("Q =") + C(0, 1) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("Qk"), esc(QStringLiteral("Qk =") + C(1, 2) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("t"), esc(QStringLiteral("t =") + C(7, 0) + QLatin1Char(' ') + C(8, 0) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("p"), esc(QStringLiteral("p =") + C(6, 2) + QLatin1Char(' ') + C(8, 2) + QLatin1Char(' ')));
        plan = {{1}, 4, n - 1};
        format = formatSpec(QStringLiteral("|c|"), n - 4);
        iformat = n - 7;
        break;
    case ReportTableKind::Qkond:
        a << qMakePair(QStringLiteral("Q"), esc(QStringLiteral("Q =") + C(0, 1) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("t"), esc(QStringLiteral("t =") + V(0) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("pt"), esc(QStringLiteral("p =") + V(1) + QLatin1Char(' ')));
        a << qMakePair(QStringLiteral("tk"), esc(QStringLiteral("tk =") + V(2) + QLatin1Char(' ')));
        plan = {{1}, 3, n - 1};
        format = formatSpec(QStringLiteral("|c|"), n - 3);
        iformat = n - 2;
        filtered = true;
        break;
    case ReportTableKind::Suma: {
        // Rows are walked from 1. A row with text in column 0 yields one heading spanning four
        // columns, built from that row and the next, with each hidden text (columns 2, 4, 6)
        // placed before its value. A row with text in column 8 yields columns 7 to the last,
        // joined by "&". Keys run X1, X2 and so on in order of appearance. This kind returns early
        // with a fixed format and no iformat.
        int k = 0;
        for (int r = 1; r < g.rows(); ++r) {
            if (!C(0, r).isEmpty()) {
                QString s;
                for (int rr : {r, r + 1})
                    s += g.hidden(2, rr) + C(1, rr) + QLatin1Char(' ') + C(2, rr) + QLatin1Char(' ') + g.hidden(4, rr)
                         + C(3, rr) + QLatin1Char(' ') + C(4, rr) + QLatin1Char(' ') + g.hidden(6, rr) + C(5, rr)
                         + QLatin1Char(' ') + C(6, rr) + QLatin1Char(' ');
                a << qMakePair(QStringLiteral("X") + QString::number(++k),
                               QStringLiteral("\\hline \\multicolumn{4}{c}{") + esc(s) + QStringLiteral("}\\\\ \\hline "));
            }
            if (!C(8, r).isEmpty()) {
                QString joined;
                for (int c = 7; c < n; ++c) {
                    if (!joined.isEmpty())
                        joined += QLatin1Char('&');
                    joined += esc(C(c, r));
                }
                a << qMakePair(QStringLiteral("X") + QString::number(++k), joined + kRowEnd);
            }
        }
        a << qMakePair(QStringLiteral("format"), QStringLiteral("|l|c|c|r|"));
        return a;
    }
    }
    // Data rows start at grid row 6 and keep its numbering as X(r−6), so row 6 is X0. A dropped
    // row leaves its number unused: dropping row 8 gives X0, X1, X3.
    for (int r = 6; r < g.rows(); ++r) {
        if (filtered && !exportedRow(g, r, t.cascadeRatio))
            continue;
        a << qMakePair(QStringLiteral("X") + QString::number(r - 6), rowText(g, r, plan));
    }
    a << qMakePair(QStringLiteral("format"), format);
    a << qMakePair(QStringLiteral("iformat"), QString::number(iformat));
    return a;
}

QByteArray reportXml(const ReportInput &input)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("elvor");
    root.append_attribute("version") = "1.0";
    root.append_child(pugi::node_comment).set_value(" Kalibrační a ověřovací dokumenty jednoho okruhu ");
    root.append_child("sestaven").text().set(input.built.toUtf8().constData());
    setAttributes(root.append_child("info"), input.info);
    root.append_child("HW");
    setAttributes(root.append_child("common"), input.common);
    // All four medium elements are always written, in this order; only the one named by
    // mediumElement gets the medium attributes, and none does when it matches no name.
    for (const char *m : {"para", "kond", "voda", "plyn"}) {
        pugi::xml_node node = root.append_child(m);
        if (input.mediumElement == QLatin1String(m))
            setAttributes(node, input.medium);
    }
    setAttributes(root.append_child("protokol"), input.protokol);
    // Every table element from tlak1 to suma is written in enum order and stays empty when no
    // table of that kind is given; of several tables of one kind only the first is used.
    for (int k = int(ReportTableKind::Tlak1); k <= int(ReportTableKind::Suma); ++k) {
        pugi::xml_node node = root.append_child(reportTableElement(ReportTableKind(k)).toUtf8().constData());
        for (const ReportTable &t : input.tables)
            if (int(t.kind) == k) {
                setAttributes(node, reportTableAttributes(t));
                break;
            }
    }
    ByteWriter writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return writer.bytes;
}

void saveReportXml(const ReportInput &input, const QString &path)
{
    const QByteArray bytes = reportXml(input);
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves any existing file untouched and raises InputError with the path and Qt's error
    // text.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("ReportNelzeUlozit"))
                             .arg(path, file.errorString()));
}

// Numbers that are blank or only whitespace add nothing. Kinds come in the fixed order overeni,
// kalibrace, pps, protokol, and a pps number adds two kinds, pps.xsl and eu.xsl, with the same
// caption.
QList<ReportKind> reportKinds(const ReportNumbers &n)
{
    QList<ReportKind> kinds;
    if (!n.overeni.trimmed().isEmpty())
        kinds << ReportKind{QStringLiteral("over.xsl"), QStringLiteral("_over"), QStringLiteral("Potvrzení o ověření")};
    if (!n.kalibrace.trimmed().isEmpty())
        kinds << ReportKind{QStringLiteral("kal.xsl"), QStringLiteral("_kal"), QStringLiteral("Kalibrační list")};
    if (!n.pps.trimmed().isEmpty()) {
        kinds << ReportKind{QStringLiteral("pps.xsl"), QStringLiteral("_pps"), QStringLiteral("Protokol posouzení shody")};
        kinds << ReportKind{QStringLiteral("eu.xsl"), QStringLiteral("_eu"), QStringLiteral("Protokol posouzení shody")};
    }
    if (!n.protokol.trimmed().isEmpty())
        kinds << ReportKind{QStringLiteral("prot.xsl"), QStringLiteral("_prot"), QStringLiteral("Protokol o měření")};
    return kinds;
}

} // namespace elvor
