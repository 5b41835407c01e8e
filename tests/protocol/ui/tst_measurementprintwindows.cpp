/*
 * Tests the maxima, sums and protocol-print windows through their buttons and grids. A
 * ScriptedPrompter stands in for message boxes, questions and file dialogs: tests queue answers
 * and file names in advance, then read back what the window reported. init and cleanup wrap every
 * test in beginWindowTest and endWindowTest. The maxima and sums windows run on a stopped-clock
 * simulated device whose clock the test advances. The print window assembles a protocol from
 * fixture files under the test data folder and is compared with a golden text.
 */
#include "support/StoppedClockDevice.h"
#include "support/WindowTest.h"

#include "base/IniFile.h"
#include "base/Settings.h"
#include "protocol/MaximaMeasurement.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ui/TDMaxima.h"
#include "protocol/ui/TDProtTisk.h"
#include "protocol/ui/TDSumy.h"
#include "sim/FaultPlan.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTest>

using namespace elvor;

namespace {

// Start of the simulated device clock in the maxima and sums tests.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 0, 0));
// Fixture folder taken from the ELVOR_TEST_DATA build definition.
const QString kData = QStringLiteral(ELVOR_TEST_DATA "/protocol/");

} // namespace

class TestMeasurementPrintWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { beginWindowTest(prompter_); }
    void cleanup() { endWindowTest(); }

    void maximaWindowEvaluatesAndSaves();
    void sumsWindowIsOneInstanceAndRunsAMeasurement();
    void sumsWindowReportsALostLinkAsIncomplete();
    void sumsWindowWritesTheProtocolPoint();
    void printWindowAssemblesTheProtocol_data();
    void printWindowAssemblesTheProtocol();

private:
    // Records the messages and questions the windows show. Supplies the queued answers and file
    // names in order.
    ScriptedPrompter prompter_;
};

void TestMeasurementPrintWindows::maximaWindowEvaluatesAndSaves()
{
    QTemporaryDir dir;
    StoppedClockDevice dev(sim::Profile::Elvor29, kNow);
    Settings settings;
    settings.VypSumy.PathSum = dir.path();
    OpenedWindow<TDMaxima> w(TDMaxima::open(dev.link.commands, settings));
    QVERIFY(w.w);
    QTableWidget *grid = child<QTableWidget>(w.w, "SGMaxima");
    QCOMPARE(grid->rowCount(), int(w->measurement().maxima().size()));
    QVERIFY(grid->rowCount() > 0);
    QCOMPARE(child<QLabel>(w.w, "LPocet")->text(), w->measurement().countText());
    // Column 2 holds the entered expected value. BPrecist recomputes the error in column 3 from it
    // and the read value in column 1.
    grid->item(0, 2)->setText(QStringLiteral("10"));
    clickButton(w.w, "BPrecist");
    QString expected = QStringLiteral("10");
    bool ok = false;
    const double value = grid->item(0, 1)->text().toDouble(&ok);
    QVERIFY(ok);
    QCOMPARE(grid->item(0, 3)->text(), maximumError(value, expected));
    clickButton(w.w, "BUlozit");
    QCOMPARE(prompter_.messages.size(), 1);
    QVERIFY(prompter_.messages.first().startsWith(QStringLiteral("Výsledky Maxim uloženy do souboru ")));
    // The saved file's path is the part of the message after its fixed prefix.
    const QString file = prompter_.messages.first().mid(QStringLiteral("Výsledky Maxim uloženy do souboru ").size());
    QCOMPARE(IniFile(file).readString(QStringLiteral("Max1"), QStringLiteral("Zadana")), QStringLiteral("10"));
}

void TestMeasurementPrintWindows::sumsWindowIsOneInstanceAndRunsAMeasurement()
{
    QTemporaryDir dir;
    StoppedClockDevice dev(sim::Profile::Elvor29, kNow);
    Settings settings;
    settings.VypSumy.PathSum = dir.path();
    settings.VypSumy.StartSec = false;
    OpenedWindow<TDSumy> w(TDSumy::open(dev.link.commands, settings));
    QVERIFY(w.w);
    // A second open returns the existing window instead of creating another.
    QCOMPARE(TDSumy::open(dev.link.commands, settings), w.w.data());
    QTableWidget *grid = child<QTableWidget>(w.w, "SG");
    QCOMPARE(grid->rowCount(), int(w->measurement().rows().size()));
    // A click in column 6 toggles the row's counted flag, which the grid shows as "X".
    grid->cellClicked(0, 6);   // counted
    QCOMPARE(grid->item(0, 6)->text(), QStringLiteral("X"));
    clickButton(w.w, "BStart");
    QCOMPARE(w->measurement().state(), SumsMeasurement::State::Measuring);
    // Start stays disabled while a measurement runs, so it can't be restarted mid-run.
    QVERIFY(!child<QPushButton>(w.w, "BStart")->isEnabled());
    // The menu brings back the running window without preparing it again.
    QCOMPARE(TDSumy::open(dev.link.commands, settings), w.w.data());
    QCOMPARE(w->measurement().state(), SumsMeasurement::State::Measuring);
    dev.device->clock().advance(120);
    clickButton(w.w, "BStop");
    QCOMPARE(w->measurement().state(), SumsMeasurement::State::Stopped);
    // After stop, the result is not yet saved, and the window shows its unsaved label.
    QVERIFY(shownInWindow(child<QLabel>(w.w, "LNeulozeno")));
    // Column 5 holds the row's result after the stop.
    QVERIFY(!grid->item(0, 5)->text().trimmed().isEmpty());
    // Closing with an unsaved result asks; No keeps the window.
    prompter_.answers = {Prompter::Answer::No};
    // close() returns false because the queued No keeps the window open.
    QVERIFY(!w->close());
    QCOMPARE(prompter_.questions.size(), 1);
    // Saving appends the first measurement, so PorM in the .mit becomes 1.
    clickButton(w.w, "BSave");
    QCOMPARE(IniFile(dir.filePath(QStringLiteral("Sumy_820_") + w->measurement().serial + QStringLiteral(".mit")))
                 .readInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 0),
             1);
    // With the result saved, close succeeds.
    QVERIFY(w->close());
}

void TestMeasurementPrintWindows::sumsWindowReportsALostLinkAsIncomplete()
{
    QTemporaryDir dir;
    StoppedClockDevice dev(sim::Profile::Elvor29, kNow);
    // No retries and a short time slot, so the silent device makes the tick fail on its first
    // request.
    dev.link.link.setTimeSlot(50);
    dev.link.link.setMaxRetransmission(0);
    Settings settings;
    settings.VypSumy.PathSum = dir.path();
    settings.VypSumy.StartSec = false;
    OpenedWindow<TDSumy> w(TDSumy::open(dev.link.commands, settings));
    QVERIFY(w.w);
    clickButton(w.w, "BStart");
    dev.link.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence")));
    // Called directly rather than waiting for the window's timer, so the fault hits exactly this
    // tick.
    w->timerTick();
    dev.link.bus->setFaults({});
    QCOMPARE(w->measurement().state(), SumsMeasurement::State::Incomplete);
    // The lost link is reported once, as a message.
    QCOMPARE(prompter_.messages.size(), 1);
    // Compute doesn't throw at the user. It shows a second message saying the measurement is not
    // complete.
    clickButton(w.w, "BVypocet");
    QCOMPARE(prompter_.messages.size(), 2);
    QVERIFY(prompter_.messages.last().contains(QStringLiteral("není úplné")));
    // Saving an incomplete run writes nothing to the save folder.
    clickButton(w.w, "BSave");
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    w->close();
}

void TestMeasurementPrintWindows::sumsWindowWritesTheProtocolPoint()
{
    QTemporaryDir dir;
    const QString dat = dir.filePath(QStringLiteral("p.dat"));
    {
        IniFile f;
        // Stored in minutes: "2" must show as 0:02 in the period picker.
        f.writeString(QStringLiteral("Zad1"), QStringLiteral("time301"), QStringLiteral("2"));
        f.writeString(QStringLiteral("KPH1"), QStringLiteral("M301"), QStringLiteral("0.5"));
        f.save(dat);
    }
    StoppedClockDevice dev(sim::Profile::Elvor29, kNow);
    Settings settings;
    settings.VypSumy.PathSum = dir.path();
    settings.VypSumy.StartSec = false;
    OpenedWindow<TDSumy> w(TDSumy::open(dev.link.commands, settings));
    QVERIFY(w.w);
    QSignalSpy written(w.w.data(), &TDSumy::protocolWritten);
    QTableWidget *grid = child<QTableWidget>(w.w, "SG");
    // Column 10 holds the row's item. Giving row 0 the item M1 lets the point fill its expected
    // value from KPH1 M301.
    grid->item(0, 10)->setText(QStringLiteral("M1"));
    w->setProtocolPoint(dat, 1, 301);
    QCOMPARE(child<QTimeEdit>(w.w, "DateTimePicker1")->time(), QTime(0, 2));
    QCOMPARE(w->measurement().rows()[0].expected, 0.5);
    grid->cellClicked(0, 6);
    clickButton(w.w, "BStart");
    dev.device->clock().advance(120);
    clickButton(w.w, "BStop");
    clickButton(w.w, "BVypocet");
    // Compute writes the counted result to the protocol point and emits protocolWritten once.
    QCOMPARE(written.size(), 1);
    QVERIFY(!IniFile(dat).readString(QStringLiteral("Mer1"), QStringLiteral("M301")).isEmpty());
    // A Yes is queued for any question close asks about the result that was never saved.
    prompter_.answers = {Prompter::Answer::Yes};
    w->close();
}

void TestMeasurementPrintWindows::printWindowAssemblesTheProtocol_data()
{
    // Index of the RGFormat combo: 0 text, 1 HTML, 2 CSV. Only CSV enables the separator combo.
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("separatorEnabled");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("text") << 0 << false << "Zadaní:";
    QTest::newRow("html") << 1 << false << "<body bgcolor=\"#FFFFFF\">";
    QTest::newRow("csv") << 2 << true << "Zadaní:";
}

void TestMeasurementPrintWindows::printWindowAssemblesTheProtocol()
{
    QFETCH(int, format);
    QFETCH(bool, separatorEnabled);
    QFETCH(QString, firstLine);
    QTemporaryDir dir;
    const ProtocolDocument doc = ProtocolDocument::open(kData + QStringLiteral("para.pat"));
    Settings settings;
    TDProtTisk w(doc, settings, kData + QStringLiteral("print/Sumy_820_20513.mit"));
    child<QComboBox>(&w, "RGFormat")->setCurrentIndex(format);
    // Changing the combo writes straight into the settings passed to the window.
    QCOMPARE(settings.ProtCSV.Format, format);
    QCOMPARE(child<QComboBox>(&w, "CBcsv")->isEnabled(), separatorEnabled);
    clickButton(&w, "BSestavit");
    const QStringList preview = child<QPlainTextEdit>(&w, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(preview.first(), firstLine);
    if (format == 0) {
        QFile golden(kData + QStringLiteral("print/para.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // The golden file uses CR LF line ends, while the preview is split on LF.
        const QStringList g = QString::fromUtf8(golden.readAll()).split(QStringLiteral("\r\n"));
        // All but the assembly time.
        QCOMPARE(preview.mid(0, preview.size() - 1), g.mid(0, preview.size() - 1));
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    // The queued name answers the save dialog. The chosen path is then remembered in the settings.
    prompter_.fileNames = {out};
    clickButton(&w, "BUlozit");
    QVERIFY(QFileInfo::exists(out));
    QCOMPARE(settings.ProtCSV.ProtName, out);
}

QTEST_MAIN(TestMeasurementPrintWindows)
#include "tst_measurementprintwindows.moc"
