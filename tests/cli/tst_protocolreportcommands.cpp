/*
 * Checks elvorctl's protocol print, report, sums and maxima commands. Fixtures are read directly
 * from the test data folder, and every output goes to a temporary folder. Results are read back
 * from the key=value lines on stdout with value(), and from the written files with IniFile,
 * pugixml or pdftotext. The PDF test skips itself unless the external tools and style sheets are
 * found beside the program.
 */
#include "support/ElvorctlRun.h"

#include "base/IniFile.h"
#include "protocol/ExternalProgram.h"
#include "protocol/ReportDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <pugixml.hpp>

using namespace elvor;

namespace {

// Ends with a slash, so fixture names are simply appended.
const QString kData = QStringLiteral(ELVOR_TEST_DATA "/protocol/");

QString fileText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Line ends are turned into LF, so the golden comparison does not depend on how either file
    // ends its lines. An unreadable file yields an empty string.
    return QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Returns the text after "name=" on the first matching line, or an empty string when no line
// matches. For example, "file=/tmp/a.mit" with name "file" gives "/tmp/a.mit".
QString value(const QStringList &lines, const QString &name)
{
    for (const QString &l : lines)
        if (l.startsWith(name + QLatin1Char('=')))
            return l.mid(name.size() + 1);
    return {};
}

} // namespace

// Each private slot is one test. wrongCommandLines runs once per row of its _data slot.
class TestProtocolReportCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printWritesTheGoldenText();
    void wrongCommandLines_data();
    void wrongCommandLines();
    void reportXmlOfOneCircuit();
    void reportPdfDocuments();
    void sumsMeasurementSaves();
    void maximaSaveIntoTheResultsFile();
};

void TestProtocolReportCommands::printWritesTheGoldenText()
{
    QTemporaryDir dir;
    // The space and semicolon in the output name check that the path is passed through unchanged.
    const QString out = dir.filePath(QStringLiteral("p r;int.txt"));
    // --built fixes the build time printed into the text, so the output can match the golden
    // para.txt exactly. The only stdout line is file= with the output path.
    const ElvorctlRun r = ElvorctlRun::of({QStringLiteral("protocol"), QStringLiteral("print"), kData + QStringLiteral("para.pat"),
                                           QStringLiteral("--format"), QStringLiteral("txt"), QStringLiteral("--mit"),
                                           kData + QStringLiteral("print/Sumy_820_20513.mit"), QStringLiteral("--built"),
                                           QStringLiteral("5.3.2024 10:00:00"), QStringLiteral("--out"), out});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringList{QStringLiteral("file=") + out});
    QCOMPARE(fileText(out), fileText(kData + QStringLiteral("print/para.txt")));
}

// Each row expects an exit status (2 for a malformed command line, 1 for a missing protocol or a
// circuit the protocol lacks) and a piece of text that stderr must contain, mostly the name of the
// offending option.
void TestProtocolReportCommands::wrongCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorPart");
    const QString pat = kData + QStringLiteral("para.pat");
    QTest::newRow("print without format") << QStringList{"print", pat} << 2 << "--format";
    QTest::newRow("print unknown separator") << QStringList{"print", pat, "--format", "csv", "--separator", "|"} << 2 << "--separator";
    QTest::newRow("print bad time") << QStringList{"print", pat, "--format", "txt", "--built", "yesterday"} << 2 << "--built";
    QTest::newRow("print switch out of range") << QStringList{"print", pat, "--format", "txt", "--off", "49"} << 2 << "--off";
    QTest::newRow("print missing protocol") << QStringList{"print", kData + "missing.pat", "--format", "txt"} << 1 << "missing";
    QTest::newRow("report without xml") << QStringList{"report", pat, "--circuit", "1"} << 2 << "--xml";
    QTest::newRow("report circuit out of range") << QStringList{"report", pat, "--circuit", "5", "--xml", "x.XML"} << 2 << "--circuit";
    QTest::newRow("report circuit the protocol lacks") << QStringList{"report", pat, "--circuit", "2", "--xml", "x.XML"} << 1 << "2";
    QTest::newRow("delete without yes") << QStringList{"sums", "delete-last", "--serial", "1"} << 2 << "--yes";
    QTest::newRow("sums measure without period") << QStringList{"sums", "measure"} << 2 << "--seconds";
}

void TestProtocolReportCommands::wrongCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, errorPart);
    QTemporaryDir dir;
    // The working folder is the temporary one, so the relative x.XML of the report rows would land
    // there. The last check proves that no failing report creates it.
    QDir::setCurrent(dir.path());
    const ElvorctlRun r = runElvorctlOnSim(QStringList{QStringLiteral("protocol")} + args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(errorPart), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.XML"))));
}

void TestProtocolReportCommands::reportXmlOfOneCircuit()
{
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("para_1.XML"));
    const ElvorctlRun r = ElvorctlRun::of({QStringLiteral("protocol"), QStringLiteral("report"), kData + QStringLiteral("para.pat"),
                                           QStringLiteral("--circuit"), QStringLiteral("1"), QStringLiteral("--xml"), xml,
                                           QStringLiteral("--off"), QStringLiteral("1")});
    QCOMPARE(r.status, 0);
    QCOMPARE(value(r.out, QStringLiteral("xml")), xml);
    pugi::xml_document doc;
    // load_file needs a narrow path, so the QString is passed as UTF-8 bytes.
    QVERIFY(doc.load_file(xml.toUtf8().constData()));
    const pugi::xml_node root = doc.child("elvor");
    QCOMPARE(QString::fromUtf8(root.child("info").attribute("serialNum").value()), QStringLiteral("20513"));
    QCOMPARE(QString::fromUtf8(root.child("info").attribute("aplikace").value()), QStringLiteral("para"));
    QCOMPARE(QString::fromUtf8(root.child("protokol").attribute("cislKal").value()), QStringLiteral("K-2025-0412"));
    QCOMPARE(QString::fromUtf8(root.child("protokol").attribute("PPS").value()), QStringLiteral("PPS-77"));
    // An element with attributes marks a filled section. The steam protocol fills para and leaves
    // voda empty.
    QVERIFY(root.child("para").first_attribute());
    QVERIFY(!root.child("voda").first_attribute());
    QCOMPARE(QString::fromUtf8(root.child("tlak1").attribute("je").value()), QStringLiteral("ano"));
    // The second pressure table's switch is off: an empty element.
    QVERIFY(!root.child("tlak2").first_attribute());
    // Attribute values carry LaTeX markup: X2 ends with the two-backslash line break, and X1 holds
    // the degree sign as $^\circ$.
    QVERIFY(QString::fromUtf8(root.child("tlak1").attribute("X2").value()).endsWith(QStringLiteral("\\\\")));
    QVERIFY(QString::fromUtf8(root.child("tlak1").attribute("X1").value()).contains(QStringLiteral("$^\\circ$")));
}

void TestProtocolReportCommands::reportPdfDocuments()
{
    // Tools are looked up relative to the test executable's folder, and kal.xsl must be in the
    // style folder.
    const ReportTools tools = findReportTools(QCoreApplication::applicationDirPath());
    if (!tools.hasProcessor() || tools.pdflatex.isEmpty() || findProgram(QStringLiteral("pdftotext")).isEmpty()
        || !QFileInfo::exists(QDir(tools.styleFolder).filePath(QStringLiteral("kal.xsl"))))
        QSKIP("the PDF documents need an XSLT processor, pdflatex, pdftotext and the style sheets beside the program");
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("para_1.XML"));
    const QString pdf = dir.filePath(QStringLiteral("para 1.pdf"));
    const ElvorctlRun r = ElvorctlRun::of({QStringLiteral("protocol"), QStringLiteral("report"), kData + QStringLiteral("para.pat"),
                                           QStringLiteral("--circuit"), QStringLiteral("1"), QStringLiteral("--xml"), xml,
                                           QStringLiteral("--pdf"), pdf});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // Calibration, conformity (two documents) and measurement protocol numbers are filled in.
    QCOMPARE(value(r.out, QStringLiteral("documents")), QStringLiteral("4"));
    const QString base = dir.filePath(QStringLiteral("para 1"));
    // Each document is named after the PDF base plus a suffix. pdftotext writes its text to stdout
    // ("-"), which must contain the title, the document number and serial number 20513.
    for (const auto &[suffix, title, number] :
         {std::tuple{"_kal", "Kalibrační list", "K-2025-0412"}, std::tuple{"_pps", "Protokol posouzení shody", "PPS-77"},
          std::tuple{"_eu", "Protokol posouzení shody (EU)", "PPS-77"}, std::tuple{"_prot", "Protokol o měření", "P-2025-118"}}) {
        const QString file = base + QLatin1String(suffix) + QStringLiteral(".pdf");
        QVERIFY2(r.out.contains(QStringLiteral("pdf=") + file), qPrintable(r.out.join(QLatin1Char('\n'))));
        const ProgramResult text = runProgramChecked({findProgram(QStringLiteral("pdftotext")), {file, QStringLiteral("-")}, {}});
        QVERIFY2(text.output.contains(QString::fromUtf8(title)), qPrintable(text.output));
        QVERIFY2(text.output.contains(QString::fromUtf8(number)), qPrintable(text.output));
        QVERIFY2(text.output.contains(QStringLiteral("20513")), qPrintable(text.output));
    }
}

void TestProtocolReportCommands::sumsMeasurementSaves()
{
    QTemporaryDir dir;
    // --seconds 0 runs no measuring period. With --save, the result goes into a new .mit file in
    // the given folder, whose path comes back as file=.
    const ElvorctlRun r = runElvorctlOnSim({QStringLiteral("protocol"), QStringLiteral("sums"), QStringLiteral("measure"),
                                            QStringLiteral("--seconds"), QStringLiteral("0"), QStringLiteral("--count"),
                                            QStringLiteral("1,2"), QStringLiteral("--expected"), QStringLiteral("1=5"),
                                            QStringLiteral("--save"), QStringLiteral("--folder"), dir.path()});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(value(r.out, QStringLiteral("state")), QStringLiteral("stopped"));
    QCOMPARE(value(r.out, QStringLiteral("saved")), QStringLiteral("1"));
    const QString mit = value(r.out, QStringLiteral("file"));
    // Both sides are made absolute, so the folder matches however the temporary path is spelled.
    QVERIFY(QFileInfo(mit).absolutePath() == QFileInfo(dir.path()).absoluteFilePath());
    const IniFile f(mit);
    QCOMPARE(f.readInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 0), 1);
    QVERIFY(f.readBool(QStringLiteral("MSum1"), QStringLiteral("Pocitat1"), false));
    // Exactly two output lines contain an M field between tabs.
    const QStringList rows = r.out.filter(QStringLiteral("\tM\t"));
    QCOMPARE(rows.size(), 2);

    // delete-last needs --yes to run. Here it removes the single save just made, leaving none.
    const ElvorctlRun del = runElvorctlOnSim({QStringLiteral("protocol"), QStringLiteral("sums"), QStringLiteral("delete-last"),
                                              QStringLiteral("--folder"), dir.path(), QStringLiteral("--yes")});
    QCOMPARE(del.status, 0);
    QCOMPARE(value(del.out, QStringLiteral("deleted")), QStringLiteral("1"));
    QCOMPARE(value(del.out, QStringLiteral("remaining")), QStringLiteral("0"));
}

void TestProtocolReportCommands::maximaSaveIntoTheResultsFile()
{
    QTemporaryDir dir;
    // The --expected entries are grouped by prefix and number. The saved file must show max 1's
    // expected value as Zadana "10" and sec 1's Chyba as "-100.00000".
    const ElvorctlRun r = runElvorctlOnSim({QStringLiteral("protocol"), QStringLiteral("maxima"), QStringLiteral("--expected"),
                                            QStringLiteral("max:1=10,sec:1=0"), QStringLiteral("--save"), QStringLiteral("--folder"),
                                            dir.path()});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString file = value(r.out, QStringLiteral("file"));
    QVERIFY(QFileInfo::exists(file));
    const IniFile f(file);
    // count is three numbers separated by '/'. The first must equal both Max/Pocet in the file and
    // the number of stdout lines beginning with "max" and a tab.
    const QStringList count = value(r.out, QStringLiteral("count")).split(QLatin1Char('/'));
    QCOMPARE(count.size(), 3);
    QCOMPARE(f.readInt(QStringLiteral("Max"), QStringLiteral("Pocet"), -1), count[0].toInt());
    QCOMPARE(f.readString(QStringLiteral("Max1"), QStringLiteral("Zadana")), QStringLiteral("10"));
    QCOMPARE(f.readString(QStringLiteral("SecS1"), QStringLiteral("Chyba")), QStringLiteral("-100.00000"));
    const QStringList max = r.out.filter(QRegularExpression(QStringLiteral("^max\\t")));
    QCOMPARE(max.size(), count[0].toInt());
}

// Provides main with a QCoreApplication. The .moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestProtocolReportCommands)
#include "tst_protocolreportcommands.moc"
