/*
 * Exercises the sums window TZobrSumy and the user-sums dialog TDUserSum over a simulated device.
 * Each test builds a ViewSim for a profile and loads a window on its commands. It then checks the
 * grid against the simulator's sum tables and raw value bytes, and checks the read or write
 * requests in the simulator's log. The windows read sum names, format codes and the values in one
 * number format, and fall back to another format when the device refuses. The user dialog can also
 * mark rows and write their typed values. prompts_ collects every message, and init fixes the
 * decimal separator to a point so numbers print and parse the same way in every test.
 */
#include "views/ViewSim.h"
#include "support/WindowTest.h"

#include "base/Prompter.h"
#include "base/Texts.h"
#include "ui/OpenView.h"
#include "base/Locale.h"
#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"
#include "device/SumsReader.h"
#include "views/ui/TDUserSum.h"
#include "views/ui/TZobrSumy.h"
#include "views/ui/ViewGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;
namespace vb = elvor::sim::viewbytes;

// Lets QFETCH carry the device profile in the test data.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Reads one column top to bottom as shown text, so a whole column can be compared with a list in
// one QCOMPARE.
QStringList column(const QTableWidget *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << cellText(grid, r, c);
    return out;
}

// Turns the simulator's sum rows into their UTF-8 names, in the order the name column must show
// them.
QStringList names(const std::vector<sim::view::SumRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << QString::fromUtf8(r.name);
    return out;
}

// Makes the cell current and then clicks its centre. visualItemRect is in viewport coordinates,
// which is why the click goes to the viewport and not to the table.
void clickCell(QTableWidget *grid, int row, int col)
{
    grid->setCurrentCell(row, col);
    const QRect rect = grid->visualItemRect(grid->item(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

class TestSumsWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sumsWindowOpens_data();
    void sumsWindowOpens();
    void integerFormatShowsTheRawIntegers();
    void gridReadsAgainAndLoadsHintsOnce_data();
    void gridReadsAgainAndLoadsHintsOnce();
    void windowsThatCannotReadDoNotOpen_data();
    void windowsThatCannotReadDoNotOpen();
    void languageFileReplacesTexts();
    void longNamesShowWholeAndColumnsCanBeWidened_data();
    void longNamesShowWholeAndColumnsCanBeWidened();
    void userSumsOpen_data();
    void userSumsOpen();
    void marksToggleByClickAndKey();
    void userSumsWrite_data();
    void userSumsWrite();

private:
    ScriptedPrompter prompts_;
};

void TestSumsWindows::init()
{
    beginWindowTest(prompts_);
    // With a point as the separator, QString::number output and typed values such as 1234.5 match
    // what the windows show and parse.
    Locale::current().setDecimalSeparator(u'.');
}

void TestSumsWindows::cleanup()
{
    endWindowTest();
}

void TestSumsWindows::sumsWindowOpens_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<quint32>>("asked");
    // Elvor29 answers the first value read. Elvor20 is asked 0x03000000 and then 0x02000000, and
    // opens with Double selected.
    QTest::newRow("elvor29") << Profile::Elvor29 << "Extended" << QList<quint32>{0x03000000};
    QTest::newRow("elvor20 without extended sums opens with double")
        << Profile::Elvor20 << "Double" << QList<quint32>{0x03000000, 0x02000000};
}

void TestSumsWindows::sumsWindowOpens()
{
    QFETCH(Profile, profile);
    QFETCH(QString, format);
    QFETCH(QList<quint32>, asked);
    ViewSim sim(profile);
    TZobrSumy w(sim.commands);
    w.load();
    QVERIFY(prompts_.messages.isEmpty());
    const auto &rows = sim::view::viewTables(profile).sums;
    const int n = int(rows.size());
    QCOMPARE(column(w.SGSumy, 0), names(rows));
    QCOMPARE(w.LPocet->text(), QString::number(n));
    QCOMPARE(w.CBFormat->currentText(), format);
    QCOMPARE(w.CBFormat->count(), 7);
    // The height is 18 pixels per row over 93, so ten rows give 273.
    QCOMPARE(w.height(), 18 * n + 93);
    QCOMPARE(w.width(), 550);
    QList<quint32> values;
    // Drops the streamed name read and the format-code read, leaving only the value reads in the
    // order they were sent.
    for (quint32 s : sim.readSubcodes(XSum))
        if (s != (StreamBit | SumNamesSubcode) && s != SumFormatCodesSubcode)
            values << s;
    QCOMPARE(values, asked);
    QCOMPARE(w.LDatCas->text(), PkTimeToText(sim.clockPk()));
    const QByteArray raw = sim.store.bytes(XSum, asked.constLast());
    for (int i = 0; i < n; ++i) {
        // Each value record starts after a 4-byte head. Extended values are 10 bytes apart and
        // doubles 8, so row 2 sits at byte 24 or at byte 20; the grid shows them with 18
        // significant digits.
        const double v = asked.constLast() == 0x03000000 ? vb::extendedAt(raw, 4 + 10 * i) : vb::doubleAt(raw, 4 + 8 * i);
        QCOMPARE(cellText(w.SGSumy, i, 1), QString::number(v, 'g', 18));
        QCOMPARE(cellText(w.SGSumy, i, 2), QStringLiteral("w%1.x").arg(rows[size_t(i)].digits));
    }
}

void TestSumsWindows::integerFormatShowsTheRawIntegers()
{
    ViewSim sim(Profile::Elvor29);
    TZobrSumy w(sim.commands);
    w.load();
    sim.log.clear();
    // Index 0 is the integer format. Choosing it sends exactly one read, subcode 0, and each cell
    // shows the raw 32-bit value at 4 + 4 × row, so row 3 reads bytes 16 to 19.
    w.CBFormat->setCurrentIndex(0);
    QCOMPARE(sim.readSubcodes(XSum), QList<quint32>{0});
    const QByteArray raw = sim.store.bytes(XSum, 0);
    for (int i = 0; i < w.SGSumy->rowCount(); ++i)
        QCOMPARE(cellText(w.SGSumy, i, 1), QString::number(vb::u32At(raw, 4 + 4 * i)));
    QCOMPARE(w.CBFormat->currentText(), QStringLiteral("Integer * 100"));
}

void TestSumsWindows::gridReadsAgainAndLoadsHintsOnce_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("hints");
    QTest::newRow("elvor29") << Profile::Elvor29 << true;
    QTest::newRow("elvor20 without hints") << Profile::Elvor20 << false;
}

void TestSumsWindows::gridReadsAgainAndLoadsHintsOnce()
{
    QFETCH(Profile, profile);
    QFETCH(bool, hints);
    ViewSim sim(profile);
    TZobrSumy w(sim.commands);
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The value subcode each profile opens with, as in sumsWindowOpens.
    const quint32 format = profile == Profile::Elvor29 ? 0x03000000 : 0x02000000;

    sim.log.clear();
    QTest::mouseClick(w.SGSumy->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // A click reads the values again. contains() allows other requests around it, while the button
    // below must send the value read alone.
    QVERIFY(sim.readSubcodes(XSum).contains(format));
    sim.log.clear();
    w.BPrecist->click();
    QCOMPARE(sim.readSubcodes(XSum), QList<quint32>{format});

    sim.log.clear();
    // Two moves send one streamed hint request between them. Elvor20 has no hints, so its tooltips
    // stay empty, yet the request is still made once and no message appears.
    QTest::mouseMove(w.SGSumy->viewport(), QPoint(10, 10));
    QTest::mouseMove(w.SGSumy->viewport(), QPoint(20, 12));
    QCOMPARE(sim.readSubcodes(XSum), QList<quint32>{StreamBit | SumHintsSubcode});
    QCOMPARE(w.SGSumy->item(0, 0)->toolTip().isEmpty(), !hints);
    if (hints)
        QCOMPARE(w.SGSumy->item(1, 2)->toolTip(),
                 QString::fromUtf8(sim::view::viewTables(profile).sums[1].hint));
    QVERIFY(prompts_.messages.isEmpty());
}

void TestSumsWindows::longNamesShowWholeAndColumnsCanBeWidened_data()
{
    QTest::addColumn<bool>("user");
    QTest::newRow("sums") << false;
    QTest::newRow("user sums") << true;
}

void TestSumsWindows::longNamesShowWholeAndColumnsCanBeWidened()
{
    QFETCH(bool, user);
    ViewSim sim(Profile::Elvor29);
    const quint8 code = user ? XUsrSum : XSum;
    const auto &tables = sim::view::viewTables(Profile::Elvor29);
    QStringList deviceNames = names(user ? tables.userSums : tables.sums);
    const QString longName = QStringLiteral("Hmotnost vody okruh 1 za celé období [t]");
    deviceNames[1] = longName;
    // Replaces the names object with a fresh one and fills it with the device names, with row 1
    // swapped for a long name.
    sim.store.define(code, SumNamesSubcode) = sim::SimObject{};
    sim.store.setText(code, SumNamesSubcode, deviceNames);

    // Owns whichever window this row builds; grid points into it and is valid only while window
    // lives.
    std::unique_ptr<QWidget> window;
    QTableWidget *grid = nullptr;
    if (user) {
        auto *w = new TDUserSum(sim.commands);
        window.reset(w);
        w->load();
        grid = w->SGSumy;
    } else {
        auto *w = new TZobrSumy(sim.commands);
        window.reset(w);
        w->load();
        grid = w->SGSumy;
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Lets the shown window finish its layout before the column widths are measured.
    QCoreApplication::processEvents();
    QCOMPARE(cellText(grid, 1, 0), longName);

    // The name column fits the longest name, and the other columns stay within the window.
    const QHeaderView *header = grid->horizontalHeader();
    QVERIFY(header->sectionSize(0) >= grid->fontMetrics().horizontalAdvance(longName));
    // A scroll range of zero means every column fits inside the viewport.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    for (int c = 1; c < grid->columnCount(); ++c)
        QVERIFY(header->sectionSize(c) >= grid->fontMetrics().horizontalAdvance(cellText(grid, 0, c)));

    // Every column can be widened at the header; the user's width stands when the window changes.
    QVERIFY(header->isVisible());
    for (int c = 0; c < grid->columnCount(); ++c)
        QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);
    const int before = header->sectionSize(1);
    // One pixel inside the right edge of column 1 lands on the header's resize handle. Dragging it
    // 40 pixels widens the column by exactly 40, and a window 100 pixels wider must keep that
    // width.
    const int edge = header->sectionViewportPosition(1) + before - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    QCOMPARE(header->sectionSize(1), before + 40);
    window->resize(window->width() + 100, window->height());
    QCoreApplication::processEvents();
    QCOMPARE(header->sectionSize(1), before + 40);
}

void TestSumsWindows::windowsThatCannotReadDoNotOpen_data()
{
    QTest::addColumn<bool>("user");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<int>("returnCode");
    // Each row makes one read fail with a device return code. For subcode 0x01000000 the test
    // below refuses the value read of every format from 0 to 3 instead of a single subcode.
    QTest::newRow("sums: names refused") << false << 0u << 3;
    QTest::newRow("sums: format codes refused") << false << SumFormatCodesSubcode << 16;
    QTest::newRow("sums: integer format refused at the end") << false << 0x01000000u << 17;
    QTest::newRow("user sums: names refused") << true << 0u << 52;
}

void TestSumsWindows::windowsThatCannotReadDoNotOpen()
{
    QFETCH(bool, user);
    QFETCH(quint32, subcode);
    QFETCH(int, returnCode);
    ViewSim sim(Profile::Elvor29);
    const quint8 code = user ? XUsrSum : XSum;
    if (subcode == 0x01000000) {
        // Every format refused: the walk ends at the integer format with the device's error.
        for (int f = 0; f <= 3; ++f)
            sim.failNext(code, sumValuesSubcode(f), quint8(returnCode));
    } else {
        sim.failNext(code, subcode, quint8(returnCode));
    }
    if (user) {
        TDUserSum d(sim.commands);
        // The dialog is judged by running it, and a refused load ends it Rejected; the sums
        // window's open() returns false instead. Either way exactly one message is shown.
        QCOMPARE(execLoaded(d), int(QDialog::Rejected));
    } else {
        QVERIFY(!TZobrSumy::open(sim.commands));
    }
    QCOMPARE(prompts_.messages.size(), 1);
}

void TestSumsWindows::languageFileReplacesTexts()
{
    currentLanguage().set(QStringLiteral("ZobrSumy"), QStringLiteral("Caption"), QStringLiteral("Sums"));
    currentLanguage().set(QStringLiteral("ZobrSumy"), QStringLiteral("BPrecist"), QStringLiteral("&Read"));
    currentLanguage().set(QStringLiteral("SumySet"), QStringLiteral("NastavitVybrane"), QStringLiteral("Set marked"));
    currentLanguage().set(QStringLiteral("SumySet"), QStringLiteral("HNastavitVybrane"), QStringLiteral("Store"));
    currentLanguage().set(QStringLiteral("SumySet"), QStringLiteral("Str_Vyber"), QStringLiteral("Mark"));
    ViewSim sim(Profile::Elvor29);
    TZobrSumy w(sim.commands);
    QCOMPARE(w.windowTitle(), QStringLiteral("Sums"));
    QCOMPARE(w.BPrecist->text(), QStringLiteral("&Read"));
    TDUserSum d(sim.commands);
    // No SumySet caption is set, so the dialog keeps its built-in title and name header while the
    // other texts change.
    QCOMPARE(d.windowTitle(), QStringLiteral("Uživatelské sumy"));
    QCOMPARE(d.BUlozitDoElvoru->text(), QStringLiteral("Set marked"));
    QCOMPARE(d.BUlozitDoElvoru->toolTip(), QStringLiteral("Store"));
    QCOMPARE(d.SGSumy->horizontalHeaderItem(3)->text(), QStringLiteral("Mark"));
    QCOMPARE(d.SGSumy->horizontalHeaderItem(0)->text(), QStringLiteral("Název"));
}

void TestSumsWindows::userSumsOpen_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("format");
    QTest::newRow("elvor29") << Profile::Elvor29 << "Extended";
    QTest::newRow("elvor20") << Profile::Elvor20 << "Double";
}

void TestSumsWindows::userSumsOpen()
{
    QFETCH(Profile, profile);
    QFETCH(QString, format);
    ViewSim sim(profile);
    TDUserSum d(sim.commands);
    d.load();
    const auto &rows = sim::view::viewTables(profile).userSums;
    QCOMPARE(column(d.SGSumy, 0), names(rows));
    QCOMPARE(d.CBFormat->currentText(), format);
    // The format list has Trimmed Integer * 100 at index 4.
    QCOMPARE(d.CBFormat->itemText(4), QStringLiteral("Trimmed Integer * 100"));
    QCOMPARE(d.LDatCas->text(), PkTimeToText(sim.clockPk()));
    QCOMPARE(cellText(d.SGSumy, 0, 2), QStringLiteral("w%1.x").arg(rows[0].digits));
    for (int r = 0; r < d.SGSumy->rowCount(); ++r) {
        QVERIFY(!cellText(d.SGSumy, r, 1).isEmpty());
        // A freshly loaded dialog has no row marked and shows a value in every row.
        QVERIFY(!d.isMarked(r));
    }
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << d.SGSumy->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"Název", "Hodnota", "Formát", "Výběr"}));
}

void TestSumsWindows::marksToggleByClickAndKey()
{
    ViewSim sim(Profile::Elvor29);
    TDUserSum d(sim.commands);
    d.load();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // A click on the select column toggles the mark: the first click sets it and the second clears
    // it.
    clickCell(d.SGSumy, 1, TDUserSum::SelectColumn);
    QVERIFY(d.isMarked(1));
    clickCell(d.SGSumy, 1, TDUserSum::SelectColumn);
    QVERIFY(!d.isMarked(1));
    // A click elsewhere marks nothing.
    clickCell(d.SGSumy, 2, 0);
    QVERIFY(!d.isMarked(2));

    d.SGSumy->setFocus();
    d.SGSumy->setCurrentCell(2, TDUserSum::SelectColumn);
    // On the select column, a letter key and Space toggle the mark as well.
    QTest::keyClick(d.SGSumy, Qt::Key_A);
    QVERIFY(d.isMarked(2));
    QTest::keyClick(d.SGSumy, Qt::Key_Space);
    QVERIFY(!d.isMarked(2));

    // A letter on a value cell starts no editing; a digit does.
    const QString before = cellText(d.SGSumy, 0, 1);
    d.SGSumy->setCurrentCell(0, 1);
    QTest::keyClick(d.SGSumy, Qt::Key_A);
    // A letter on a value cell opens no editor. A digit opens one that starts with that digit, the
    // X typed next is refused, and Return commits 7 to the cell.
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QTest::keyClick(d.SGSumy, Qt::Key_7);
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();   // the delegate commits through a queued call
    QCOMPARE(cellText(d.SGSumy, 0, 1), QStringLiteral("7"));
    QVERIFY(before != cellText(d.SGSumy, 0, 1));
    // Editing a cell changes only the grid; nothing is written until the dialog's write button is
    // used.
    QCOMPARE(sim.writes(), 0);
}

void TestSumsWindows::userSumsWrite_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("format");            // chosen in the combo after opening; -1 keep
    QTest::addColumn<QStringList>("typed");     // per row: empty = not marked
    QTest::addColumn<QList<quint32>>("subcodes");
    QTest::addColumn<QString>("message");       // a part of the one message expected

    // Each expected subcode ends in the row written. Row 1 in the default extended format goes to
    // 0x03000001; after choosing index 1, rows 0 and 2 go to 0x01000000 and 0x01000002, in row
    // order.
    QTest::newRow("extended, one row") << Profile::Elvor29 << -1 << QStringList{"", "1234.5", ""}
                                       << QList<quint32>{0x03000001} << QString();
    QTest::newRow("rows in order") << Profile::Elvor29 << 1 << QStringList{"2.5", "", "-7"}
                                   << QList<quint32>{0x01000000, 0x01000002} << QString();
    QTest::newRow("older device in double") << Profile::Elvor20 << -1 << QStringList{"", "99.25"}
                                            << QList<quint32>{0x02000001} << QString();
    // The integer format and an unparseable 1e each stop the whole write, including row 0's valid
    // 5, with one message naming the cause.
    QTest::newRow("integer format writes nothing") << Profile::Elvor29 << 0 << QStringList{"", "5", ""}
                                                   << QList<quint32>{} << "Pro nastavení použijte Single, Double nebo Extended formát !";
    QTest::newRow("a value that is no number writes nothing")
        << Profile::Elvor29 << -1 << QStringList{"5", "1e", ""} << QList<quint32>{} << "'1e'";
}

void TestSumsWindows::userSumsWrite()
{
    QFETCH(Profile, profile);
    QFETCH(int, format);
    QFETCH(QStringList, typed);
    QFETCH(QList<quint32>, subcodes);
    QFETCH(QString, message);
    ViewSim sim(profile);
    TDUserSum d(sim.commands);
    d.load();
    if (format >= 0)
        d.CBFormat->setCurrentIndex(format);
    for (int r = 0; r < typed.size(); ++r) {
        if (typed[r].isEmpty())
            continue;
        d.SGSumy->item(r, 1)->setText(typed[r]);
        // Only rows with typed text are marked, so unmarked rows are never sent.
        d.toggleMark(r);
    }
    d.BUlozitDoElvoru->click();
    QList<quint32> written;
    for (const auto &w : sim.writeRequests())
        written << w.subcode;
    QCOMPARE(written, subcodes);
    if (!message.isEmpty()) {
        QCOMPARE(prompts_.messages.size(), 1);
        QVERIFY2(prompts_.messages[0].contains(message), qPrintable(prompts_.messages[0]));
        QCOMPARE(sim.writes(), 0);
        return;
    }
    QVERIFY(prompts_.messages.isEmpty());
    // The device holds what was typed.
    d.CBFormat->setCurrentIndex(2);
    for (int r = 0; r < typed.size(); ++r)
        if (!typed[r].isEmpty())
            QCOMPARE(cellText(d.SGSumy, r, 1), typed[r]);
}

QTEST_MAIN(TestSumsWindows)
#include "tst_sumswindows.moc"
