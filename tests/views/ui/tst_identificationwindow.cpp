/*
 * Tests the identification window on a SimSession device. Opening reads the label, value and
 * application texts of the kElvor object and fills a two-column grid of 13 rows and a read-only
 * memo. A toggle button switches the grid between versions and libraries and reads the objects
 * again on each click. deviceLines decodes the same objects for the expected values, and rows13
 * cuts or pads them to the grid's 13 rows. The failure tests mark objects as not present and
 * expect one message, with the grid unchanged or no window at all.
 */
#include "base/Prompter.h"
#include "support/InstalledHelp.h"
#include "support/WindowTest.h"
#include "base/Texts.h"
#include "base/CodePage.h"
#include "views/ui/SimSession.h"
#include "views/ui/TZobrazIdent.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace elvor;
using elvor::sim::Profile;

// Lets Profile serve as a QTest data column.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Object code and subcodes the window reads: kLabels fills column 0, kValues column 1, kLibraries
// the libraries view and kApplication the memo.
constexpr quint8 kElvor = 16;
constexpr quint32 kLabels = 0x20000000;
constexpr quint32 kValues = 0x30000000;
constexpr quint32 kLibraries = 0x38000000;
constexpr quint32 kApplication = 0x10000000;

QStringList deviceLines(SimSession &s, quint32 subcode)
{
    // Decodes with code page 1250 and drops one trailing CRLF, so "a\r\nb\r\n" gives ["a", "b"]
    // and not a third, empty line.
    QString text = decodeCodePage(s.store().bytes(kElvor, subcode), 1250);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    // An empty text gives an empty list rather than one empty string.
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

QStringList column(QTableWidget *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out.append(grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return out;
}

// The lines as the 13 rows of the grid show them.
QStringList rows13(QStringList lines)
{
    // Twenty lines keep their first 13; two lines get 11 empty strings added.
    lines = lines.mid(0, 13);
    while (lines.size() < 13)
        lines.append(QString());
    return lines;
}

struct OpenWindow : OpenedWindow<TZobrazIdent> {
    using OpenedWindow::OpenedWindow;
    // Both lookups go by object name, so renaming the widgets breaks these helpers.
    QTableWidget *grid() const { return child<QTableWidget>(w, "ElvorStrings"); }
    QPushButton *toggle() const { return child<QPushButton>(w, "BVerzeLib"); }
};

} // namespace

class TestIdentificationWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        beginWindowTest(prompter_);
    }
    void cleanup()
    {
        endWindowTest();
    }

    void showsTheDevicesTexts_data();
    void showsTheDevicesTexts();
    void gridKeepsThirteenRows();
    void toggleFailureKeepsTheGridAndRetries();
    void deviceErrorOnOpeningShowsAndOpensNothing();
    void languageFileTexts();
    void helpButtonOpensTheWindowsContext();

private:
    ScriptedPrompter prompter_;
};

void TestIdentificationWindow::showsTheDevicesTexts_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("elvor29") << Profile::Elvor29;
    QTest::newRow("elvor20") << Profile::Elvor20;
}

void TestIdentificationWindow::showsTheDevicesTexts()
{
    QFETCH(Profile, profile);
    SimSession s(profile);
    OpenWindow w{TZobrazIdent::open(s.commands)};
    QVERIFY(w.w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->objectName(), QStringLiteral("TZobrazIdent"));
    QTableWidget *grid = w.grid();
    QCOMPARE(grid->rowCount(), 13);
    QCOMPARE(grid->columnCount(), 2);
    // The grid refuses editing, its value column is right-aligned, and the memo shows the
    // application lines joined by newlines.
    QVERIFY(grid->editTriggers() == QAbstractItemView::NoEditTriggers);
    const QStringList labels = deviceLines(s, kLabels);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(column(grid, 0), rows13(labels));
    QCOMPARE(column(grid, 1), rows13(deviceLines(s, kValues)));
    QVERIFY(grid->item(0, 1)->textAlignment() & Qt::AlignRight);
    auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("MPoznamka"));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), deviceLines(s, kApplication).join(u'\n'));
    QCOMPARE(w.toggle()->text(), QStringLiteral("Knihovny"));

    // To the libraries and back: each click reads its objects again.
    w.toggle()->click();
    // In the libraries view column 1 is blank in all 13 rows.
    QCOMPARE(column(grid, 0), rows13(deviceLines(s, kLibraries)));
    QCOMPARE(column(grid, 1), rows13({}));
    QCOMPARE(w.toggle()->text(), QStringLiteral("Verze"));
    // Counts requests before the way back, so the check below shows the versions texts are read
    // again, not kept from the first opening.
    const quint64 before = s.requests();
    w.toggle()->click();
    QCOMPARE(column(grid, 0), rows13(labels));
    QCOMPARE(w.toggle()->text(), QStringLiteral("Knihovny"));
    QVERIFY(s.requests() >= before + 2);
    QVERIFY(prompter_.messages.isEmpty());
}

void TestIdentificationWindow::gridKeepsThirteenRows()
{
    SimSession s(Profile::Elvor29);
    QStringList many;
    for (int i = 1; i <= 20; ++i)
        many.append(QStringLiteral("řádek %1").arg(i));
    // Twenty labels are more than the grid holds: only the first 13 show and the row count stays
    // 13.
    s.store().setText(kElvor, kLabels, many);
    s.store().setText(kElvor, kLibraries, many.mid(0, 2));
    OpenWindow w{TZobrazIdent::open(s.commands)};
    QVERIFY(w.w);
    QCOMPARE(w.grid()->rowCount(), 13);
    QCOMPARE(column(w.grid(), 0), many.mid(0, 13));
    w.toggle()->click();
    QCOMPARE(w.grid()->rowCount(), 13);
    QCOMPARE(column(w.grid(), 0), rows13(many.mid(0, 2)));
}

void TestIdentificationWindow::toggleFailureKeepsTheGridAndRetries()
{
    SimSession s(Profile::Elvor29);
    OpenWindow w{TZobrazIdent::open(s.commands)};
    QVERIFY(w.w);
    const QStringList table = column(w.grid(), 0);
    // Makes the libraries object absent, so the toggle fails with one message, the grid keeps the
    // versions and the button text is unchanged.
    s.store().setNotPresent(kElvor, kLibraries, 16);
    w.toggle()->click();
    QCOMPARE(prompter_.messages.size(), 1);
    QCOMPARE(column(w.grid(), 0), table);
    QCOMPARE(w.toggle()->text(), QStringLiteral("Knihovny"));
    // The next click tries again.
    s.store().find(kElvor, kLibraries)->notPresent = 0;
    w.toggle()->click();
    QCOMPARE(column(w.grid(), 0), rows13(deviceLines(s, kLibraries)));
    QCOMPARE(w.toggle()->text(), QStringLiteral("Verze"));
}

void TestIdentificationWindow::deviceErrorOnOpeningShowsAndOpensNothing()
{
    // Each of the three objects read on opening is made absent in turn, with a fresh session and
    // prompter each round so that exactly one message is counted per case.
    for (quint32 missing : {kLabels, kValues, kApplication}) {
        SimSession s(Profile::Elvor20);
        prompter_ = ScriptedPrompter();
        s.store().setNotPresent(kElvor, missing, 52);
        QVERIFY(!TZobrazIdent::open(s.commands));
        QCOMPARE(prompter_.messages.size(), 1);
    }
}

void TestIdentificationWindow::languageFileTexts()
{
    // The texts are set before the window is built; while versions show, the button carries
    // BVerzeLib2 and after toggling BVerzeLib1.
    currentLanguage().set(QStringLiteral("Identifikace"), QStringLiteral("Caption"), QStringLiteral("Identification"));
    currentLanguage().set(QStringLiteral("Identifikace"), QStringLiteral("BVerzeLib1"), QStringLiteral("Versions"));
    currentLanguage().set(QStringLiteral("Identifikace"), QStringLiteral("BVerzeLib2"), QStringLiteral("Libraries"));
    currentLanguage().set(QStringLiteral("Identifikace"), QStringLiteral("KAplikaci"), QStringLiteral("Application"));
    currentLanguage().set(QStringLiteral("Common"), QStringLiteral("HClose"), QStringLiteral("Close the window"));
    SimSession s(Profile::Elvor29);
    OpenWindow w{TZobrazIdent::open(s.commands)};
    QVERIFY(w.w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Identification"));
    QCOMPARE(w->findChild<QGroupBox *>(QStringLiteral("GPPoznamka"))->title(), QStringLiteral("Application"));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("BClose"))->toolTip(), QStringLiteral("Close the window"));
    QCOMPARE(w.toggle()->text(), QStringLiteral("Libraries"));
    w.toggle()->click();
    QCOMPARE(w.toggle()->text(), QStringLiteral("Versions"));
}

void TestIdentificationWindow::helpButtonOpensTheWindowsContext()
{
    // With help installed, the help button shows no message and opens one document whose fragment
    // is the window's context.
    InstalledHelp help;
    SimSession s(Profile::Elvor29);
    OpenWindow w{TZobrazIdent::open(s.commands)};
    QVERIFY(w.w);
    w->findChild<QPushButton *>(QStringLiteral("BHelp"))->click();
    // On failure, prints the collected messages joined by '|'.
    QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(QLatin1Char('|'))));
    QCOMPARE(prompter_.documents.size(), 1);
    QCOMPARE(prompter_.documents.first().fragment(), QStringLiteral("1210"));
}

// Generates main for this test class.
QTEST_MAIN(TestIdentificationWindow)
#include "tst_identificationwindow.moc"
