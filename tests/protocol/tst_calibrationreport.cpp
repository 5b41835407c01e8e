/*
 * Checks the steps that turn calibration results into report documents. These are LaTeX escaping
 * of cell text, turning one table grid of a given kind into ordered name/value attributes,
 * building the whole XML document, choosing style sheets from the filled document numbers, mapping
 * compressibility method numbers to codes, and running external programs. The helper grid builds
 * tables from '|' separated rows, and attributes flattens attribute lists so a whole result
 * compares as one string. The last tests chain saveReportXml, produceReportDocuments and
 * pdftotext. They skip when xsltproc, pdflatex, pdftotext or a Java processor cannot be found.
 */
#include "base/Errors.h"
#include "protocol/CalibrationReport.h"
#include "protocol/ExternalProgram.h"
#include "protocol/LatexText.h"
#include "protocol/ReportDocuments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <pugixml.hpp>

using namespace elvor;

// Registering these types lets QTest::addColumn and QFETCH carry them in data-driven rows.
Q_DECLARE_METATYPE(elvor::ReportTableKind)
Q_DECLARE_METATYPE(elvor::ReportGrid)

namespace {

// A grid from rows of cells separated by '|'.
ReportGrid grid(int columns, const QStringList &rows)
{
    // The grid gets one row per string. Cells past the column count are dropped and missing cells
    // keep their default, so an empty string gives an empty row. For example, "a|b" in an 8-column
    // grid sets only columns 0 and 1.
    ReportGrid g(columns, int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char('|'));
        for (int c = 0; c < cells.size() && c < columns; ++c)
            g.set(c, r, cells[c]);
    }
    return g;
}

// Pairs are joined in their given order, so a comparison against one expected string also checks
// the order of the attributes.
QString attributes(const ReportAttributes &a)
{
    QStringList out;
    for (const auto &p : a)
        out << p.first + QLatin1Char('=') + p.second;
    return out.join(QLatin1Char('\n'));
}

// A pressure/temperature table of one circuit: head rows 0..5, headings 6 and 7, two points.
ReportGrid pressureGrid(bool withTriples)
{
    // The expected strings below show that columns 1 and 4 to 8 of the heading and point rows
    // reach the output, while columns 0, 2 and 3 never do. withTriples changes only column 8 of
    // the heading row; the table kind decides how many columns are exported.
    return grid(10, {
        "Průtok|50 %|12 mA||Tlak|8 mA|0.5|MPa|abs|",
        "Měř.|0.5010||||||||",
        "|||||||||",
        "|||||||||",
        "|||||||||",
        "|||||||||",
        QStringLiteral("Signál|[°C]|x|y|[°C]|teplota|Měř|P [kW]|%1|").arg(withTriples ? "žad" : ""),
        "|||||||||",
        "4 mA|20.0|a|b|20.01|1|2|3|4|5",
        "20 mA|150.0|a|b|150.2|6|7|8|9|10",
    });
}

} // namespace

class TestCalibrationReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapesLatex_data();
    void escapesLatex();
    void tableElements_data();
    void tableElements();
    void cascadedFlowRowsAreFiltered_data();
    void cascadedFlowRowsAreFiltered();
    void sumsRowsNumberWithoutGaps();
    void documentHasEveryElementInOrder();
    void documentKinds_data();
    void documentKinds();
    void compressibilityCodes_data();
    void compressibilityCodes();
    void programsGetTheirArgumentsUnchanged();
    void failingProgramsAreReported_data();
    void failingProgramsAreReported();
    void missingStyleSheetsAreSkipped();
    void typesetterFailureIsReportedWithItsOutput();
    void producesPdfEndToEnd_data();
    void producesPdfEndToEnd();
};

// The backslash row shows that a backslash in text becomes \textbackslash{}, so user text cannot
// start a LaTeX macro; braces around it are escaped too.
void TestCalibrationReport::escapesLatex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latex");
    QTest::newRow("degree") << "[°C]" << "[$^\\circ$C]";
    QTest::newRow("percent") << "50 %" << "50 \\%";
    QTest::newRow("plain number") << "12.345" << "12.345";
    QTest::newRow("markup characters") << "a&b_c#d$e{f}g" << "a\\&b\\_c\\#d\\$e\\{f\\}g";
    QTest::newRow("backslash cannot start a macro") << "\\input{x}" << "\\textbackslash{}input\\{x\\}";
    QTest::newRow("tilde and caret") << "~^" << "\\textasciitilde{}\\textasciicircum{}";
}

void TestCalibrationReport::escapesLatex()
{
    QFETCH(QString, text);
    QFETCH(QString, latex);
    // latexEscape is a free function, so each row is checked in isolation without any table or
    // document.
    QCOMPARE(latexEscape(text), latex);
}

// Each expected string starts with je=ano, then the head values with their labels, then one X
// attribute per row from the heading row on, numbered from 0, and ends with the column format and
// iformat. In the pressure tables iformat equals the exported column count (7 and 4); the
// condensate table gives 1.
void TestCalibrationReport::tableElements_data()
{
    QTest::addColumn<ReportTableKind>("kind");
    QTest::addColumn<ReportGrid>("g");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pressure table with all columns")
        << ReportTableKind::Tlak2 << pressureGrid(true)
        << "je=ano\nQ=Q =50 \\% \nQk=\np=p =MPa abs \ntk=\n"
           "X0=[$^\\circ$C]&[$^\\circ$C]&teplota&Měř&P [kW]&žad&\\\\\n"
           "X1=&&&&&&\\\\\n"
           "X2=20.0&20.01&1&2&3&4&5\\\\\n"
           "X3=150.0&150.2&6&7&8&9&10\\\\\n"
           "format=|c|c|c|c|c|c|c|\niformat=7";
    // Tlak1 exports four columns, grid columns 1, 4, 5 and 6, so the value "žad" in heading column
    // 8 is dropped.
    QTest::newRow("pressure table without the third triple")
        << ReportTableKind::Tlak1 << pressureGrid(false)
        << "je=ano\nQ=Q =50 \\% \nQk=\np=p =MPa abs \ntk=\n"
           "X0=[$^\\circ$C]&[$^\\circ$C]&teplota&Měř\\\\\n"
           "X1=&&&\\\\\n"
           "X2=20.0&20.01&1&2\\\\\n"
           "X3=150.0&150.2&6&7\\\\\n"
           "format=|c|c|c|c|\niformat=4";
    // The condensate head takes Q from row 1 column 0, Qk from row 2 column 1 and p from row 2
    // column 6. t has no source cell and keeps only its label. Its heading is at row 6, and
    // columns 1 and 4 to 7 are exported.
    QTest::newRow("condensate table")
        << ReportTableKind::Tkond
        << grid(8, {"||||||||", "40 %|||||||", "|30 %|||||120|", "", "", "", "h0|h1|h2|h3|h4|h5|h6|h7",
                    "0|95.5|x|x|95.6|1|2|3"})
        << "je=ano\nQ=Q =40 \\% \nQk=Qk =30 \\% \nt=t =  \np=p =120  \n"
           "X0=h1&h4&h5&h6&h7\\\\\nX1=95.5&95.6&1&2&3\\\\\nformat=|c|c|c|c|c|\niformat=1";
}

void TestCalibrationReport::tableElements()
{
    QFETCH(ReportTableKind, kind);
    QFETCH(ReportGrid, g);
    QFETCH(QString, expected);
    // Only kind and grid are set; every other field of the table keeps its default.
    ReportTable t;
    t.kind = kind;
    t.grid = g;
    QCOMPARE(attributes(reportTableAttributes(t)), expected);
}

void TestCalibrationReport::cascadedFlowRowsAreFiltered_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("rows");
    // Ratio 4: points below 100 × sqrt(1/4) = 50 % belong to the lower range and are left out
    // until the separator row; from the separator on every row is exported.
    QTest::newRow("not cascaded") << 0.0 << "X0 X1 X2 X3 X4 X5 X6";
    QTest::newRow("ratio 4") << 4.0 << "X0 X1 X2 X4 X5 X6";
    // Traced: 100 × sqrt(1/100) = 10 %, so the 40 % point in X3 is kept and nothing is filtered.
    QTest::newRow("ratio 100") << 100.0 << "X0 X1 X2 X3 X4 X5 X6";
}

void TestCalibrationReport::cascadedFlowRowsAreFiltered()
{
    QFETCH(double, ratio);
    QFETCH(QString, rows);
    ReportTable t;
    t.kind = ReportTableKind::Prutok;
    t.cascadeRatio = ratio;
    // Row 0 holds the reference temperature and its unit in columns 5 and 6, and row 1 the
    // pressure. The heading is row 6 and the unit row is row 7. Points 100 and 40 come before the
    // all-empty separator row 10, and points 30 and 10 come after it, so X3 is the 40 % point.
    t.grid = grid(9, {"|||||20.0|°C|", "|||||0.6|MPa|", "", "", "", "",
                      "h|Q|s|a|b|c|d|e|f", "|[%]|||||||", "1|100|x|1|2|3|4|5|6", "2|40|x|1|2|3|4|5|6",
                      "||||||||", "3|30|x|1|2|3|4|5|6", "4|10|x|1|2|3|4|5|6"});
    QStringList got;
    for (const auto &a : reportTableAttributes(t))
        if (a.first.startsWith(QLatin1Char('X')))
            got << a.first;
    QCOMPARE(got.join(QLatin1Char(' ')), rows);
    // The reference conditions with units: "t" and "p" when the second head row is a pressure.
    const ReportAttributes a = reportTableAttributes(t);
    QCOMPARE(a.at(1).second, QStringLiteral("t = 20.0 $^\\circ$C "));
    QCOMPARE(a.at(2).second, QStringLiteral("p = 0.6 MPa "));
}

void TestCalibrationReport::sumsRowsNumberWithoutGaps()
{
    // A Suma table with an empty 10 × 6 grid filled cell by cell. Rows 1 and 2 hold the heading
    // text, rows 3 to 5 the values.
    ReportTable t;
    t.kind = ReportTableKind::Suma;
    t.grid = ReportGrid(10, 6);
    t.grid.set(0, 1, QStringLiteral("Série 1"));
    t.grid.set(1, 1, QStringLiteral("Q = "));
    t.grid.set(2, 1, QStringLiteral("50"), QStringLiteral("~"));
    t.grid.set(1, 2, QStringLiteral("t = "));
    t.grid.set(2, 2, QStringLiteral("90 °C"));
    t.grid.set(7, 3, QStringLiteral("E [GJ]"));
    t.grid.set(8, 3, QStringLiteral("1.5"));
    t.grid.set(9, 3, QStringLiteral("0.2 %"));
    // Row 4 has a label but no value in column 8, so it is skipped and row 5 becomes X3 instead of
    // X4. Numbering never leaves a gap.
    t.grid.set(7, 4, QStringLiteral("no value here"));   // column 8 empty: no row
    t.grid.set(8, 5, QStringLiteral("2"));
    const ReportAttributes a = reportTableAttributes(t);
    // The head cells of rows 1 and 2 are joined into one \multicolumn line as X1. Row 5 has no
    // column 9 value, so it ends with an empty cell ("2&").
    QCOMPARE(attributes(a),
             QStringLiteral("je=ano\n"
                            "X1=\\hline \\multicolumn{4}{c}{\\textasciitilde{}Q =  50     t =  90 $^\\circ$C     }\\\\ \\hline \n"
                            "X2=E [GJ]&1.5&0.2 \\%\\\\\n"
                            "X3=2&\\\\\n"
                            "format=|l|c|c|r|"));
}

void TestCalibrationReport::documentHasEveryElementInOrder()
{
    // Only a Teplota table and the water medium are filled, so every other table and medium
    // element must stay without attributes.
    ReportInput in;
    in.built = QStringLiteral("5.3.2024 10:00:00");
    in.info = {{QStringLiteral("serialNum"), QStringLiteral("12345678")}, {QStringLiteral("okruh"), QStringLiteral("2")}};
    in.mediumElement = QStringLiteral("voda");
    in.medium = {{QStringLiteral("Mereni"), QStringLiteral("teplo")}};
    in.protokol = {{QStringLiteral("zakaznik"), QStringLiteral("Firma & syn \\ Ulice 1")}};
    ReportTable t;
    t.kind = ReportTableKind::Teplota;
    t.grid = grid(8, {"|50|", "", "", "", "", "", "a|b|c|d|e|f|g|h"});
    in.tables << t;
    const QByteArray xml = reportXml(in);
    pugi::xml_document doc;
    QVERIFY(doc.load_buffer(xml.constData(), size_t(xml.size())));
    // The element names are read back in document order. The expected list shows that every
    // element is written, even when its table or medium is absent.
    const pugi::xml_node root = doc.child("elvor");
    QCOMPARE(QString::fromUtf8(root.attribute("version").value()), QStringLiteral("1.0"));
    QStringList names;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            names << QString::fromUtf8(n.name());
    QCOMPARE(names.join(QLatin1Char(' ')),
             QStringLiteral("sestaven info HW common para kond voda plyn protokol tlak1 tlak2 tlak3 tlak4 tlak5 "
                            "tlak6 teplota prutok tkond qkond suma"));
    QCOMPARE(QString::fromUtf8(root.child("sestaven").text().get()), in.built);
    QCOMPARE(QString::fromUtf8(root.child("voda").attribute("Mereni").value()), QStringLiteral("teplo"));
    // Only the circuit's medium and the tables switched on have attributes.
    for (const char *empty : {"para", "kond", "plyn", "tlak1", "prutok", "suma"})
        QVERIFY2(!root.child(empty).first_attribute(), empty);
    QCOMPARE(QString::fromUtf8(root.child("teplota").attribute("je").value()), QStringLiteral("ano"));
    // X0 comes from heading row 6, columns 1, 4 and 7, with the LaTeX row end appended.
    QCOMPARE(QString::fromUtf8(root.child("teplota").attribute("X0").value()), QStringLiteral("b&e&h\\\\"));
    // Protocol values reach the XML unescaped: '&' and '\' stay as typed, unlike table cells,
    // which are LaTeX-escaped.
    QCOMPARE(QString::fromUtf8(root.child("protokol").attribute("zakaznik").value()), QStringLiteral("Firma & syn \\ Ulice 1"));
}

void TestCalibrationReport::documentKinds_data()
{
    QTest::addColumn<QStringList>("numbers");   // overeni, kalibrace, pps, protokol
    QTest::addColumn<QString>("sheets");
    // A PPS number yields two sheets, pps.xsl and eu.xsl. Numbers that hold only blanks count as
    // not filled, as the "blanks only" row shows.
    QTest::newRow("nothing filled") << QStringList{"", "", "", ""} << "";
    QTest::newRow("only PPS") << QStringList{"", "", "P-1", ""} << "pps.xsl eu.xsl";
    QTest::newRow("blanks only") << QStringList{"  ", "", "", ""} << "";
    // Sheets come in a fixed order that follows the order of the four numbers, not the order in
    // which they were filled.
    QTest::newRow("all") << QStringList{"O", "K", "P", "M"} << "over.xsl kal.xsl pps.xsl eu.xsl prot.xsl";
    QTest::newRow("calibration and protocol") << QStringList{"", "K-7", "", "12"} << "kal.xsl prot.xsl";
}

void TestCalibrationReport::documentKinds()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, sheets);
    QStringList got;
    // Only the styleSheet of each returned kind is compared, joined by blanks, so an empty result
    // compares as "".
    for (const ReportKind &k : reportKinds({numbers[0], numbers[1], numbers[2], numbers[3]}))
        got << k.styleSheet;
    QCOMPARE(got.join(QLatin1Char(' ')), sheets);
}

void TestCalibrationReport::compressibilityCodes_data()
{
    QTest::addColumn<int>("kompres");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("code");
    // kompres 0 gives "1" whatever the sub-method; kompres 1 and 2 choose a family, and sub picks
    // the method within it.
    QTest::newRow("K = 1") << 0 << 0 << "1";
    QTest::newRow("NX 19") << 1 << 0 << "AGA_NX_19";
    QTest::newRow("NX 19 mod") << 1 << 1 << "AGA_NX_19mod";
    QTest::newRow("AGA8 92DC, next free code") << 1 << 2 << "AGA8_92DC";
    QTest::newRow("SGERG88") << 1 << 3 << "SGERG88";
    QTest::newRow("Leyden virial") << 2 << 0 << "VirLeyden";
    QTest::newRow("Berlin virial, next free code") << 2 << 1 << "VirBerlin";
    QTest::newRow("Van der Waals") << 2 << 2 << "VDW";
    QTest::newRow("Redlich Kwong") << 2 << 3 << "RK";
    QTest::newRow("Soave Redlich Kwong") << 2 << 4 << "SRK";
    QTest::newRow("Peng Robinson") << 2 << 5 << "PR";
    QTest::newRow("Peng Robinson Gasem") << 2 << 6 << "PRG";
    // A sub-method outside the known range falls back to "1", the same code as kompres 0.
    QTest::newRow("unknown method") << 2 << 9 << "1";
}

void TestCalibrationReport::compressibilityCodes()
{
    QFETCH(int, kompres);
    QFETCH(int, sub);
    QFETCH(QString, code);
    QCOMPARE(reportCompressibility(kompres, sub), code);
}

void TestCalibrationReport::programsGetTheirArgumentsUnchanged()
{
    const QString echo = findProgram(QStringLiteral("echo"));
    if (echo.isEmpty())
        QSKIP("no echo program on the search path");
    // The argument holds blanks, quotes, ';', '&&', '|' and $( ). echo printing it back unchanged
    // shows it was passed as one argument and never split or expanded by a shell.
    const QString tricky = QStringLiteral("a b; touch x && $(id) \"q\" 'z' | y");
    const ProgramResult r = runProgramChecked({echo, {tricky}, {}});
    QCOMPARE(r.output.trimmed(), tricky);
}

void TestCalibrationReport::failingProgramsAreReported_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("missing program") << "/nonexistent/xsltproc" << QStringList{} << "nelze spustit";
    // ls exits with code 2 when the folder it is given does not exist, so the message must name
    // that code and the program path.
    QTest::newRow("exit code") << findProgram(QStringLiteral("ls")) << QStringList{"/nonexistent-folder"} << "kód 2";
}

void TestCalibrationReport::failingProgramsAreReported()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, messagePart);
    // Reaching QFAIL means runProgramChecked returned normally. Only InputError is caught, so any
    // other exception also fails the test.
    try {
        runProgramChecked({program, arguments, {}});
        QFAIL("no error");
    } catch (const InputError &e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        QVERIFY2(e.message().contains(program), qPrintable(e.message()));
    }
}

void TestCalibrationReport::missingStyleSheetsAreSkipped()
{
    QTemporaryDir dir;
    // A default ReportTools has no program paths. The empty temporary folder serves as the style
    // folder, so none of the three sheets exist.
    ReportTools tools;   // no programs at all: nothing may be started
    tools.styleFolder = dir.path();
    const ReportOutcome out = produceReportDocuments(dir.filePath(QStringLiteral("x.XML")), dir.filePath(QStringLiteral("x")),
                                                     reportKinds({{}, {}, QStringLiteral("P"), QStringLiteral("M")}), tools);
    QVERIFY(out.documents.isEmpty());
    // Every missing sheet is listed in order and no document is made, and the run ends without
    // starting a program, because there is none to start.
    QCOMPARE(out.skipped, (QStringList{"pps.xsl", "eu.xsl", "prot.xsl"}));
}

void TestCalibrationReport::typesetterFailureIsReportedWithItsOutput()
{
    // ELVOR_SOURCE_DIR comes from the build. findReportTools looks for the programs, and this test
    // needs xsltproc and pdflatex.
    ReportTools tools = findReportTools(QStringLiteral(ELVOR_SOURCE_DIR "/share"));
    if (tools.xsltproc.isEmpty() || tools.pdflatex.isEmpty())
        QSKIP("needs xsltproc and pdflatex (scripts/install-deps installs them)");
    // Clearing java keeps the Java processor out, so xsltproc runs the sheet written below.
    tools.java.clear();
    QTemporaryDir dir;
    tools.styleFolder = dir.path();
    {
        QFile sheet(dir.filePath(QStringLiteral("kal.xsl")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        // The sheet emits a LaTeX document with an undefined macro, so pdflatex must fail whatever
        // the input holds.
        sheet.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:output method=\"text\"/><xsl:template match=\"/\">\\documentclass{article}"
                    "\\begin{document}\\notAMacro\\end{document}</xsl:template></xsl:stylesheet>");
    }
    ReportInput in;
    const QString xml = dir.filePath(QStringLiteral("r.XML"));
    // An empty ReportInput is enough because the sheet ignores the XML content.
    saveReportXml(in, xml);
    const QString base = dir.filePath(QStringLiteral("r"));
    try {
        produceReportDocuments(xml, base, reportKinds({{}, QStringLiteral("K"), {}, {}}), tools);
        QFAIL("a document that cannot be typeset was reported as made");
    } catch (const InputError &e) {
        // The error must name pdflatex and carry its log line, so the user sees why typesetting
        // failed.
        QVERIFY2(e.message().contains(QStringLiteral("pdflatex")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("Undefined control sequence")), qPrintable(e.message()));
    }
    // A failed run must not leave a PDF beside the user's files.
    QVERIFY(!QFileInfo::exists(base + QStringLiteral("_kal.pdf")));
}

void TestCalibrationReport::producesPdfEndToEnd_data()
{
    QTest::addColumn<QString>("processor");
    // The same report is produced once through the Java processor and once through xsltproc.
    QTest::newRow("java processor") << "saxon";
    QTest::newRow("xsltproc") << "xsltproc";
}

void TestCalibrationReport::producesPdfEndToEnd()
{
    QFETCH(QString, processor);
    ReportTools tools = findReportTools(QStringLiteral(ELVOR_SOURCE_DIR "/share"));
    tools.styleFolder = QStringLiteral(ELVOR_SOURCE_DIR "/share/report");
    // Clearing both java and saxonJar leaves xsltproc as the only processor for this row.
    if (processor == QLatin1String("xsltproc")) {
        tools.java.clear();
        tools.saxonJar.clear();
    }
    const QString pdftotext = findProgram(QStringLiteral("pdftotext"));
    if (!tools.hasProcessor() || tools.pdflatex.isEmpty() || pdftotext.isEmpty()
        || (processor == QLatin1String("saxon") && (tools.java.isEmpty() || tools.saxonJar.isEmpty())))
        QSKIP("the report needs an XSLT processor, pdflatex and pdftotext (scripts/install-deps installs them)");

    QTemporaryDir dir;
    // A folder and a name with blanks and LaTeX characters: the programs see plain names.
    const QString folder = dir.filePath(QStringLiteral("my docs & 100%"));
    QVERIFY(QDir().mkpath(folder));
    const QString base = folder + QStringLiteral("/prot_1 #a");
    ReportInput in;
    in.built = QStringLiteral("5.3.2024 10:00:00");
    in.info = {{QStringLiteral("serialNum"), QStringLiteral("24681357")},
               {QStringLiteral("model"), QStringLiteral("ELVOR 29")},
               {QStringLiteral("typ"), QStringLiteral("TYP 2")},
               {QStringLiteral("okruh"), QStringLiteral("1")},
               {QStringLiteral("aplikace"), QStringLiteral("voda")}};
    // These protocol values carry LaTeX markup characters, and the text check below expects them
    // back literally in the PDF.
    in.protokol = {{QStringLiteral("cislKal"), QStringLiteral("K-2024/17")},
                   {QStringLiteral("zakaznik"), QStringLiteral("Teplárna & syn\\Dlouhá 5\\Brno")},
                   {QStringLiteral("etalon1"), QStringLiteral("etalon A & EM1234 & 12/2025")},
                   {QStringLiteral("metrolog"), QStringLiteral("Ing. Novák_1 {x} $5 ~ ^")},
                   {QStringLiteral("poznamka"), QStringLiteral("\\input{/etc/passwd} 100% \"hotovo\"")}};
    ReportTable t;
    t.kind = ReportTableKind::Teplota;
    t.grid = grid(8, {"|50 %|", "", "", "", "", "", "Signál|[°C]|x|y|T-před.|a|b|Dt [°C]",
                      "|||||||", "x|4 mA|x|x|20.5|x|x|0.25 %"});
    in.tables << t;
    const QString xml = base + QStringLiteral("_1.XML");
    saveReportXml(in, xml);
    QStringList progress;
    const ReportOutcome out = produceReportDocuments(
        xml, base, reportKinds({{}, QStringLiteral("K-2024/17"), {}, {}}), tools,
        [&](const QString &p) { progress << p; });
    // Only the calibration number is filled, so exactly one PDF named after the base with _kal is
    // made. progress receives three messages for that one document.
    QCOMPARE(out.documents, QStringList{base + QStringLiteral("_kal.pdf")});
    QCOMPARE(progress.size(), 3);
    // Nothing but the document is left beside the user's files.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);

    // pdftotext writes the PDF text to standard output ("-"), and -layout keeps the lines, so
    // values such as "0.25 %" can be found as whole strings.
    const ProgramResult text = runProgramChecked({pdftotext, {QStringLiteral("-layout"), out.documents.first(), QStringLiteral("-")}, {}});
    for (const QString &expected : {QStringLiteral("Kalibrační list"), QStringLiteral("K-2024/17"), QStringLiteral("24681357"),
                                    QStringLiteral("Teplárna & syn"), QStringLiteral("Dlouhá 5"), QStringLiteral("EM1234"),
                                    QStringLiteral("Novák_1 {x} $5"), QStringLiteral("\\input{/etc/passwd} 100%"),
                                    QStringLiteral("0.25 %"), QStringLiteral("20.5")})
        QVERIFY2(text.output.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text.output));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCalibrationReport)
#include "tst_calibrationreport.moc"
