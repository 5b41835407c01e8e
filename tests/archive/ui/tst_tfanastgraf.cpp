/*
 * Drives the graph-settings dialog TFANastGraf through its widgets. In the main case, settings are
 * saved to a .dbg file and loaded into the dialog, then edited through grid-cell clicks, combo
 * boxes, spin boxes and period buttons. The dialog is confirmed with Graf_BB, and the result is
 * saved and reloaded for field-by-field comparison. Other cases check three things: hiding a
 * series takes it off the axis lists, an empty field list keeps one blank row, and a table without
 * a time field disables the period choice.
 */
#include "support/WindowTest.h"
#include "base/Texts.h"
#include "archive/GraphSettings.h"
#include "archive/ui/PeriodControls.h"
#include "archive/ui/TFANastGraf.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

using namespace elvor;

namespace {

// Field rows in the order Q, T, P; the tests address grid rows 0, 1 and 2 by this order.
QVector<GraphFieldRow> rows()
{
    return {{QStringLiteral("Q"), QStringLiteral("Průtok")},
            {QStringLiteral("T"), QStringLiteral("Teplota")},
            {QStringLiteral("P"), QStringLiteral("Tlak")}};
}

// Clicks the centre of the cell's visual rectangle in viewport coordinates, so the dialog must be
// shown before it is used.
void clickCell(QTableWidget *grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
}

} // namespace

class TestTFANastGraf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { beginWindowTest(prompter_); }
    void cleanup() { endWindowTest(); }

    void settingsDialogRoundTripOfTheDbgFile()
    {
        QTemporaryDir dir;
        const QString dbg = dir.filePath(QStringLiteral("t.dbg"));
        GraphSettings before;
        // The expectations below read the third field as shown, the fifth as colour, the sixth as
        // axis (0 none, 1 left, 2 right) and the seventh as marks.
        before.series[0] = {QStringLiteral("Q"), QStringLiteral("Průtok"), true, true, 255, 1, false};
        // List index 1 is the first entry after the leading empty one of the left list, which is
        // why the left combo starts on Průtok.
        before.leftAxis.listIndex = 1;
        before.timeChoice = GraphSettings::Day;
        before.save(dbg);

        // Loading back from the file makes the dialog start from what the .dbg format keeps, not
        // from the in-memory object.
        TFANastGraf dialog(GraphSettings::load(dbg), rows(), true);
        // Replaces the interactive colour picker: it returns 0xABCDEF only when the current colour
        // is 255; any other colour gets nullopt and stays as it was.
        dialog.setColorChooser([](quint32 current) -> std::optional<quint32> {
            return current == 255 ? std::optional<quint32>(0xABCDEF) : std::nullopt;
        });
        dialog.show();
        auto *grid = child<QTableWidget>(&dialog, "SGHodnot");
        QCOMPARE(grid->rowCount(), 3);
        auto *left = child<QComboBox>(&dialog, "LeftAxis_CB");
        auto *right = child<QComboBox>(&dialog, "RightAxis_CB");
        QCOMPARE(left->currentText(), QStringLiteral("Průtok"));
        // Row 1 is shown and put on the right axis, row 2 gets marks without being shown, and row
        // 0's colour goes through the chooser above.
        clickCell(grid, 1, GraphSettingsEditor::ShownColumn);
        clickCell(grid, 1, GraphSettingsEditor::AxisColumn);
        clickCell(grid, 2, GraphSettingsEditor::MarksColumn);
        clickCell(grid, 0, GraphSettingsEditor::ColorColumn);
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("Ano"));
        QVERIFY(grid->item(1, 1)->font().bold());
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("pravá"));
        QCOMPARE(grid->item(2, 4)->text(), QStringLiteral("Ano"));
        // The stored 0xABCDEF is painted with its low byte EF as red and its high byte AB as blue.
        QCOMPARE(grid->item(0, 3)->background().color(), QColor(0xEF, 0xCD, 0xAB));
        QCOMPARE(left->currentText(), QStringLiteral("Průtok"));   // the owner stays chosen
        // Two entries: the empty one and the single series on the right axis, so index 1 selects
        // that series.
        QCOMPARE(right->count(), 2);
        right->setCurrentIndex(1);
        child<QCheckBox>(&dialog, "RightAuto_CB")->setChecked(false);
        child<QDoubleSpinBox>(&dialog, "RightMin_E")->setValue(-10);
        child<QDoubleSpinBox>(&dialog, "RightMax_E")->setValue(10.5);
        dialog.periodControls()->choiceButton(PeriodSelection::Last)->click();
        child<QTimeEdit>(&dialog, "ObdobiLastTime_DTP")->setTime(QTime(0, 30, 0));
        child<QCheckBox>(&dialog, "CBZobrazitLegendu")->setChecked(true);
        child<QAbstractButton>(&dialog, "Graf_BB")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        dialog.settings().save(dbg);
        const GraphSettings after = GraphSettings::load(dbg);
        QCOMPARE(after.series[0], (GraphSettings::Series{QStringLiteral("Q"), QStringLiteral("Průtok"), true, true, 0xABCDEF, 1, false}));
        QCOMPARE(after.series[1], (GraphSettings::Series{QStringLiteral("T"), QStringLiteral("Teplota"), true, false,
                                                         GraphSettings::defaultColor(1), 2, false}));
        QCOMPARE(after.series[2], (GraphSettings::Series{QStringLiteral("P"), QStringLiteral("Tlak"), false, true,
                                                         GraphSettings::defaultColor(2), 0, true}));
        // Series 3 was never touched and must equal a default-constructed series.
        QCOMPARE(after.series[3], GraphSettings().series[3]);
        // Axis fields are list index, automatic range, minimum and maximum; the right axis takes
        // the manual -10 to 10.5 entered above.
        QCOMPARE(after.leftAxis, (GraphSettings::Axis{1, true, 0, 100}));
        QCOMPARE(after.rightAxis, (GraphSettings::Axis{1, false, -10, 10.5}));
        QCOMPARE(after.timeChoice, int(GraphSettings::Last));
        QCOMPARE(after.lastSpan, QTime(0, 30, 0));
        QVERIFY(after.showLegend);
    }

    // Q and P both start on the left axis. Hiding a series drops it from the list but keeps
    // another selection, and hiding the selected one falls back to the empty entry.
    void hidingTheOwnerTakesItOffTheList()
    {
        GraphSettings s;
        s.series[0] = {QStringLiteral("Q"), QStringLiteral("Průtok"), true, true, 255, 1, false};
        s.series[2] = {QStringLiteral("P"), QStringLiteral("Tlak"), true, true, 255, 0, false};
        s.leftAxis.listIndex = 1;
        TFANastGraf dialog(s, rows(), true);
        dialog.show();
        auto *left = child<QComboBox>(&dialog, "LeftAxis_CB");
        left->setCurrentIndex(2);   // Tlak
        // Hiding Q shrinks the list to the empty entry and Tlak.
        clickCell(child<QTableWidget>(&dialog, "SGHodnot"), 0, GraphSettingsEditor::ShownColumn);
        QCOMPARE(left->count(), 2);
        QCOMPARE(left->currentText(), QStringLiteral("Tlak"));
        clickCell(child<QTableWidget>(&dialog, "SGHodnot"), 2, GraphSettingsEditor::ShownColumn);
        QCOMPARE(left->currentIndex(), 0);
        QCOMPARE(left->currentText(), QStringLiteral("nepoužito"));
        child<QAbstractButton>(&dialog, "Graf_BB")->click();
        for (const GraphSettings::Series &e : dialog.settings().series)
            QCOMPARE(e.axis, 0);
    }

    void tableWithoutFloatsKeepsOneEmptyRow()
    {
        TFANastGraf dialog(GraphSettings(), {}, true);
        dialog.show();
        auto *grid = child<QTableWidget>(&dialog, "SGHodnot");
        QCOMPARE(grid->rowCount(), 1);
        clickCell(grid, 0, GraphSettingsEditor::ShownColumn);
        QCOMPARE(grid->item(0, 1)->text(), QString());
        QCOMPARE(dialog.settings().series[0].shown, false);
    }

    void tableWithoutTimeFieldHasNoTimeWindow()
    {
        GraphSettings s;
        s.timeChoice = GraphSettings::Day;
        // False means the table has no time field, so the saved Day is overridden by All.
        TFANastGraf dialog(s, rows(), false);
        QVERIFY(!dialog.periodControls()->isEnabled());
        QVERIFY(dialog.periodControls()->choiceButton(PeriodSelection::All)->isChecked());
        child<QAbstractButton>(&dialog, "Graf_BB")->click();
        QCOMPARE(dialog.settings().timeChoice, int(GraphSettings::All));
    }

private:
    ScriptedPrompter prompter_;
};

QTEST_MAIN(TestTFANastGraf)
#include "tst_tfanastgraf.moc"
