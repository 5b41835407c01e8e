/*
 * Tests the maxima window on a simulated device. Opening fills three grids, for maxima, minute
 * peaks and second peaks, with header titles from the device and row names from the view tables.
 * Their values must match an independent MaximaReader read of the same device. The previous-period
 * button and the reread button issue fixed sequences of reads, zeroing writes without refreshing,
 * and hovering over any grid loads the hints once for all three. A failure of any read made on
 * opening gives one message and no window.
 */
#include "views/ViewSim.h"
#include "support/WindowTest.h"

#include "base/Prompter.h"
#include "base/Texts.h"
#include "base/Locale.h"
#include "sim/content/ViewModel.h"
#include "device/MaximaReader.h"
#include "views/ui/TZobrMaxima.h"
#include "views/ui/ViewGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

// Lets Profile serve as a QTest data column.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Header cells without an item read as empty strings.
QStringList headers(const QTableWidget *grid)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
    return out;
}

// Columns 0 to 2 are name, value and time, the same order expectedRow builds.
QStringList row(const QTableWidget *grid, int r)
{
    return {cellText(grid, r, 0), cellText(grid, r, 1), cellText(grid, r, 2)};
}

QStringList expectedRow(const QString &name, const MaximumEntry &e)
{
    return {name, e.valueText(), e.timeText()};
}

} // namespace

class TestMaximaWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithTitlesValuesAndNames_data();
    void opensWithTitlesValuesAndNames();
    void periodsAndTheOneTimeSwitch_data();
    void periodsAndTheOneTimeSwitch();
    void zeroingWritesAndDoesNotRefresh();
    void hintsOnceForAllGrids_data();
    void hintsOnceForAllGrids();
    void failedOpeningDoesNotOpen_data();
    void failedOpeningDoesNotOpen();
    void buttonTextsFromTheLanguageFile();

private:
    ScriptedPrompter prompts_;
};

void TestMaximaWindow::init()
{
    beginWindowTest(prompts_);
    // Fixes the decimal separator before each test, so the window and the expected texts format
    // numbers alike.
    Locale::current().setDecimalSeparator(u'.');
}

void TestMaximaWindow::cleanup()
{
    endWindowTest();
}

void TestMaximaWindow::opensWithTitlesValuesAndNames_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("counts");
    // Expected text of the count label for each profile.
    QTest::newRow("elvor29") << Profile::Elvor29 << "5/3/3";
    QTest::newRow("elvor20") << Profile::Elvor20 << "3/2/2";
}

void TestMaximaWindow::opensWithTitlesValuesAndNames()
{
    QFETCH(Profile, profile);
    QFETCH(QString, counts);
    ViewSim sim(profile);
    // Moves the device clock two days (2 × 86400 s) before opening.
    sim.clock.advance(2 * 86400);
    TZobrMaxima w(sim.commands);
    w.load();
    QVERIFY(prompts_.messages.isEmpty());
    const auto &t = sim::view::viewTables(profile);
    QCOMPARE(headers(w.SGMaxima), t.maximaTitles);
    QCOMPARE(headers(w.SGMinSpicky), t.minutePeakTitles);
    QCOMPARE(headers(w.SGSecSpicky), t.secondPeakTitles);
    QCOMPARE(w.LPocet->text(), counts);
    QCOMPARE(w.LDatCas->text(), PkTimeToText(sim.clockPk()));

    // The same device read apart by the reading logic gives the rows, names from the device.
    const MaximaReading r = MaximaReader(sim.commands).read(false);
    QCOMPARE(w.LCasNul->text(), PkTimeToText(r.zeroed));
    QCOMPARE(w.SGMaxima->rowCount(), int(t.maxima.size()));
    for (int i = 0; i < w.SGMaxima->rowCount(); ++i)
        QCOMPARE(row(w.SGMaxima, i), expectedRow(QString::fromUtf8(t.maxima[size_t(i)].name), r.maxima[i]));
    QCOMPARE(w.SGSecSpicky->rowCount(), int(t.peaks.size()));
    // Minute and second peaks share the peak names and row count, so one loop checks both grids.
    for (int i = 0; i < w.SGSecSpicky->rowCount(); ++i) {
        const QString name = QString::fromUtf8(t.peaks[size_t(i)].name);
        QCOMPARE(row(w.SGMinSpicky, i), expectedRow(name, r.minutePeaks[i]));
        QCOMPARE(row(w.SGSecSpicky, i), expectedRow(name, r.secondPeaks[i]));
    }
    QVERIFY(!cellText(w.SGMaxima, 0, 1).isEmpty());
}

void TestMaximaWindow::periodsAndTheOneTimeSwitch_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QList<quint32>>("previous");
    QTest::addColumn<QList<quint32>>("current");
    // The exact subcodes requested, in order, for the previous period and then for the current
    // one; Elvor29 reads four objects and Elvor20 three.
    QTest::newRow("newer form: no older request after the first")
        << Profile::Elvor29 << QList<quint32>{0x06000000, 0x25000000, 0x15000000, 0x1D000000}
        << QList<quint32>{0x02000000, 0x21000000, 0x11000000, 0x19000000};
    QTest::newRow("older form") << Profile::Elvor20 << QList<quint32>{0x04000000, 0x25000000, 0x1D000000}
                                << QList<quint32>{0, 0x21000000, 0x19000000};
}

void TestMaximaWindow::periodsAndTheOneTimeSwitch()
{
    QFETCH(Profile, profile);
    QFETCH(QList<quint32>, previous);
    QFETCH(QList<quint32>, current);
    ViewSim sim(profile);
    sim.clock.advance(40 * 86400);   // into the next month: the previous period has values
    TZobrMaxima w(sim.commands);
    w.load();
    // Clears the log so that readSubcodes lists only the click's requests.
    sim.log.clear();
    w.BMinula->click();
    QCOMPARE(sim.readSubcodes(XMaxima), previous);
    QVERIFY(w.showsPreviousPeriod());
    // read(true) gives the previous period, to compare with what the window now shows.
    const MaximaReading r = MaximaReader(sim.commands).read(true);
    QCOMPARE(cellText(w.SGMaxima, 0, 1), r.maxima[0].valueText());
    QCOMPARE(w.LCasNul->text(), PkTimeToText(r.zeroed));
    sim.log.clear();
    w.BPrecist->click();
    QCOMPARE(sim.readSubcodes(XMaxima), current);
    QVERIFY(!w.showsPreviousPeriod());
    QVERIFY(prompts_.messages.isEmpty());
}

void TestMaximaWindow::zeroingWritesAndDoesNotRefresh()
{
    for (Profile p : {Profile::Elvor29, Profile::Elvor20}) {
        ViewSim sim(p);
        sim.clock.advance(86400);
        TZobrMaxima w(sim.commands);
        w.load();
        const QString zeroed = w.LCasNul->text();
        sim.clock.advance(600);
        sim.log.clear();
        w.BVynulovat->click();
        // Zeroing is a single one-byte write to subcode 0, and the zeroing time label keeps its
        // old text until a reread.
        QCOMPARE(sim.log.size(), 1);
        QVERIFY(sim.log[0].write);
        QCOMPARE(sim.log[0].subcode, 0u);
        QCOMPARE(sim.log[0].data.size(), 1);
        QCOMPARE(w.LCasNul->text(), zeroed);
        w.BPrecist->click();
        // After the reread, the label shows the device clock as the new zeroing time.
        QCOMPARE(w.LCasNul->text(), PkTimeToText(sim.clockPk()));
    }
}

void TestMaximaWindow::hintsOnceForAllGrids_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("hints");
    QTest::newRow("elvor29") << Profile::Elvor29 << true;
    // For Elvor20 the hint tooltips stay empty.
    QTest::newRow("elvor20 answers 52") << Profile::Elvor20 << false;
}

void TestMaximaWindow::hintsOnceForAllGrids()
{
    QFETCH(Profile, profile);
    QFETCH(bool, hints);
    ViewSim sim(profile);
    TZobrMaxima w(sim.commands);
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    sim.log.clear();
    // Hovers over the grids in a different order from the expected reads: maxima hints and then
    // peak hints are each read once, whichever grid comes first.
    QTest::mouseMove(w.SGSecSpicky->viewport(), QPoint(5, 5));
    QTest::mouseMove(w.SGMaxima->viewport(), QPoint(5, 5));
    QTest::mouseMove(w.SGMinSpicky->viewport(), QPoint(6, 6));
    QCOMPARE(sim.readSubcodes(XMaxima), (QList<quint32>{StreamBit | MaximaHintsSubcode, StreamBit | PeakHintsSubcode}));
    QVERIFY(prompts_.messages.isEmpty());
    const auto &t = sim::view::viewTables(profile);
    QCOMPARE(w.SGMaxima->item(1, 1)->toolTip(), hints ? QString::fromUtf8(t.maxima[1].hint) : QString());
    QCOMPARE(w.SGMinSpicky->item(0, 2)->toolTip(), hints ? QString::fromUtf8(t.peaks[0].hint) : QString());
    QCOMPARE(w.SGSecSpicky->item(0, 0)->toolTip(), hints ? QString::fromUtf8(t.peaks[0].hint) : QString());
    // Hints stay with the rows through later readings.
    w.BPrecist->click();
    // A reread keeps the tooltips already attached to the rows.
    QCOMPARE(w.SGMaxima->item(1, 1)->toolTip(), hints ? QString::fromUtf8(t.maxima[1].hint) : QString());
}

void TestMaximaWindow::failedOpeningDoesNotOpen_data()
{
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<int>("returnCode");
    QTest::addColumn<QByteArray>("reply");   // instead of a refusal: a reply of this length
    QTest::newRow("titles refused") << MaximaTitlesSubcode << 3 << QByteArray();
    QTest::newRow("quarter-hours refused") << 0x21000000u << 16 << QByteArray();
    QTest::newRow("names refused") << MaximaNamesSubcode << 52 << QByteArray();
    QTest::newRow("second peaks too short") << 0x11000000u << 0 << QByteArray::fromHex("00b058340000000000");
}

void TestMaximaWindow::failedOpeningDoesNotOpen()
{
    QFETCH(quint32, subcode);
    QFETCH(int, returnCode);
    QFETCH(QByteArray, reply);
    ViewSim sim(Profile::Elvor29);
    // A nonzero code makes the device refuse the read; zero sets a reply shorter than the window
    // accepts.
    if (returnCode)
        sim.failNext(XMaxima, subcode, quint8(returnCode));
    else
        sim.setBytes(XMaxima, subcode, reply);
    // Any one of these failures makes open return nothing and show one message.
    QVERIFY(!TZobrMaxima::open(sim.commands));
    QCOMPARE(prompts_.messages.size(), 1);
}

void TestMaximaWindow::buttonTextsFromTheLanguageFile()
{
    // Texts come from the ZMaxima section when the window is built, with no load needed.
    currentLanguage().set(QStringLiteral("ZMaxima"), QStringLiteral("Caption"), QStringLiteral("Maxima"));
    currentLanguage().set(QStringLiteral("ZMaxima"), QStringLiteral("Aktualni"), QStringLiteral("&Current"));
    currentLanguage().set(QStringLiteral("ZMaxima"), QStringLiteral("Minula"), QStringLiteral("&Previous"));
    currentLanguage().set(QStringLiteral("ZMaxima"), QStringLiteral("HBVynulovat"), QStringLiteral("Zero them"));
    ViewSim sim(Profile::Elvor29);
    TZobrMaxima w(sim.commands);
    QCOMPARE(w.windowTitle(), QStringLiteral("Maxima"));
    QCOMPARE(w.BPrecist->text(), QStringLiteral("&Current"));
    QCOMPARE(w.BMinula->text(), QStringLiteral("&Previous"));
    // No entry is set for the zeroing button's caption, so it keeps its built-in text while its
    // tooltip comes from HBVynulovat.
    QCOMPARE(w.BVynulovat->text(), QStringLiteral("&Vynul."));
    QCOMPARE(w.BVynulovat->toolTip(), QStringLiteral("Zero them"));
}

// Generates main for this test class.
QTEST_MAIN(TestMaximaWindow)
#include "tst_maximawindow.moc"
