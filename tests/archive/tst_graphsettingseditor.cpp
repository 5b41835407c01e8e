/*
 * Tests GraphSettingsEditor, which edits a copy of GraphSettings through a grid of field rows.
 * seriesRows picks the rows from a table and its label file. toggle and setColor change one cell
 * and write every row back into its series entry, while axisList and confirm choose which shown
 * series owns each axis. setAxisRange and setPeriod store the axis ranges and the time window.
 * Each test builds an editor from a settings value and rows, acts on it, and reads the result
 * through settings().
 */
#include "base/Texts.h"
#include "archive/GraphSettingsEditor.h"
#include "archive/TableLayouts.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace elvor;

namespace {

// CAS_ELVOR, then F1 … F49 with every fifth field an integer (I5, I10, …); floats labelled
// "Popis i" except F7, which has no label.
QString writeWideTable(const QString &folder)
{
    // Fields count from 1 after CAS_ELVOR at index 0, so F47 is the 48th column.
    const QString path = folder + QStringLiteral("/wide.dbf");
    QVector<FieldDef> fields{FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR"))};
    QVector<NamedField> labels;
    for (int i = 1; i <= 49; ++i) {
        if (i % 5 == 0) {
            fields.append(FieldDef::integerField(QStringLiteral("I%1").arg(i)));
        } else {
            fields.append(FieldDef::floatField(QStringLiteral("F%1").arg(i)));
            // F7 is left unlabelled to test the fallback to the field name.
            if (i != 7)
                labels.append({QStringLiteral("F%1").arg(i), QStringLiteral("Popis %1").arg(i)});
        }
    }
    createLabelledTable(path, fields, labels);
    return path;
}

QVector<GraphFieldRow> threeRows()
{
    // Three rows given straight to the editor, with no table behind them.
    return {{QStringLiteral("Q1"), QStringLiteral("Průtok")},
            {QStringLiteral("T1"), QStringLiteral("Teplota")},
            {QStringLiteral("P1"), QStringLiteral("Tlak")}};
}

} // namespace

class TestGraphSettingsEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { currentLanguage().clear(); }

    void seriesRowsAreTheFloatFieldsAmongTheFirst48()
    {
        QTemporaryDir dir;
        const QString path = writeWideTable(dir.path());
        DbfTable table;
        table.open(path, DbfTable::OpenMode::ReadOnly);
        // The rows come from the table together with the label file read back from the same path.
        const QVector<GraphFieldRow> rows = GraphSettingsEditor::seriesRows(table, LabelFile::read(path));
        QStringList names;
        for (const GraphFieldRow &r : rows)
            names.append(r.fieldName);
        QStringList expected;
        for (int i = 1; i <= 47; ++i)   // fields 1..47 are the first 48 with CAS_ELVOR
            if (i % 5 != 0)
                expected.append(QStringLiteral("F%1").arg(i));
        // The integer fields I5 to I45 are left out, and so are F48 and F49, which lie past the
        // first 48 columns.
        QCOMPARE(names, expected);
        QCOMPARE(rows[0].displayName, QStringLiteral("Popis 1"));
        // Row 5 is F7 because I5 is skipped: the rows run F1, F2, F3, F4, F6, F7.
        QCOMPARE(rows[5].fieldName, QStringLiteral("F7"));
        QCOMPARE(rows[5].displayName, QStringLiteral("F7"));   // no label: the field name
    }

    void aClickTogglesItsCellAndCopiesEveryRowBack()
    {
        GraphSettingsEditor editor(GraphSettings(), threeRows());
        // Before any click, entry 2 still holds the default empty field name.
        QCOMPARE(editor.entry(2).fieldName, QString());   // a table without settings file
        editor.toggle(0, GraphSettingsEditor::ShownColumn);
        // A click on the axis cell moves the row to the right side.
        editor.toggle(1, GraphSettingsEditor::AxisColumn);
        editor.toggle(2, GraphSettingsEditor::MarksColumn);
        editor.toggle(2, GraphSettingsEditor::MarksColumn);
        // Three clicks on marks leave it switched on.
        editor.toggle(2, GraphSettingsEditor::MarksColumn);
        // The color's top byte is dropped, so 0xFF123456 is stored as 0x00123456.
        editor.setColor(1, 0xFF123456);
        const auto &s = editor.settings().series;
        // Only entry 0 was shown, and it stays on its default left side.
        QCOMPARE(s[0].shown, true);
        QCOMPARE(s[0].left, true);
        QCOMPARE(s[1].shown, false);
        QCOMPARE(s[1].left, false);
        QCOMPARE(s[1].color, 0x00123456u);
        QCOMPARE(s[2].marks, true);
        // Any click copies the field name and label of all rows into entries 0 to 2, not just into
        // the clicked one.
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(s[size_t(r)].fieldName, threeRows()[r].fieldName);
            QCOMPARE(s[size_t(r)].label, threeRows()[r].displayName);
        }
        // Entries beyond the rows keep their defaults.
        QCOMPARE(s[3].fieldName, QString());
        QCOMPARE(s[3].color, GraphSettings::defaultColor(3));
        // Clicks outside the rows change nothing.
        editor.toggle(7, GraphSettingsEditor::ShownColumn);
        editor.toggle(-1, GraphSettingsEditor::ShownColumn);
        QCOMPARE(editor.settings().series[7].shown, false);
    }

    void axisListsHoldTheShownSeriesOfTheirSide()
    {
        GraphSettingsEditor editor(GraphSettings(), threeRows());
        // With nothing shown, each list holds only the "nepoužito" item.
        QCOMPARE(editor.axisList(true), QStringList{QStringLiteral("nepoužito")});
        for (int r = 0; r < 3; ++r)
            editor.toggle(r, GraphSettingsEditor::ShownColumn);
        editor.toggle(1, GraphSettingsEditor::AxisColumn);
        // Item 0 is "nepoužito", followed by the shown series of that side in row order.
        QCOMPARE(editor.axisList(true), (QStringList{QStringLiteral("nepoužito"), QStringLiteral("Průtok"), QStringLiteral("Tlak")}));
        QCOMPARE(editor.axisList(false), (QStringList{QStringLiteral("nepoužito"), QStringLiteral("Teplota")}));
        // Turns a list index back into its series entry: left item 2 is Tlak, entry 2. Item 0 and
        // items past the end give -1.
        QCOMPARE(editor.axisListEntry(true, 2), 2);
        QCOMPARE(editor.axisListEntry(false, 1), 1);
        QCOMPARE(editor.axisListEntry(true, 0), -1);
        QCOMPARE(editor.axisListEntry(true, 3), -1);
    }

    void confirmingGivesEachAxisItsChosenOwner_data()
    {
        QTest::addColumn<int>("leftIndex");
        QTest::addColumn<int>("rightIndex");
        QTest::addColumn<QList<int>>("axes");   // axis of entries 0, 1, 2
        QTest::addColumn<int>("leftStored");
        QTest::addColumn<int>("rightStored");
        // Left index 2 picks Tlak, so entry 2 gets axis 1; right index 1 picks Teplota, so entry 1
        // gets axis 2. Index 0 or an index past the list clears the owner and stores 0.
        QTest::newRow("both owners") << 2 << 1 << QList<int>{0, 2, 1} << 2 << 1;
        QTest::newRow("left only") << 1 << 0 << QList<int>{1, 0, 0} << 1 << 0;
        QTest::newRow("nepoužito removes the owners") << 0 << 0 << QList<int>{0, 0, 0} << 0 << 0;
        QTest::newRow("an item no longer listed") << 5 << 3 << QList<int>{0, 0, 0} << 0 << 0;
    }

    void confirmingGivesEachAxisItsChosenOwner()
    {
        QFETCH(int, leftIndex);
        QFETCH(int, rightIndex);
        QFETCH(QList<int>, axes);
        QFETCH(int, leftStored);
        QFETCH(int, rightStored);
        GraphSettings start;
        start.series[0].axis = 1;   // earlier owners lose their axes
        start.series[1].axis = 2;
        start.series[9].axis = 2;
        GraphSettingsEditor editor(start, threeRows());
        for (int r = 0; r < 3; ++r)
            editor.toggle(r, GraphSettingsEditor::ShownColumn);
        editor.toggle(1, GraphSettingsEditor::AxisColumn);
        // Entry 9 lies beyond the three rows, yet it also loses its old axis.
        editor.confirm(leftIndex, rightIndex);
        const auto &s = editor.settings().series;
        QCOMPARE((QList<int>{s[0].axis, s[1].axis, s[2].axis}), axes);
        QCOMPARE(s[9].axis, 0);
        QCOMPARE(editor.settings().leftAxis.listIndex, leftStored);
        QCOMPARE(editor.settings().rightAxis.listIndex, rightStored);
    }

    void ownerIsTheChosenItemEvenWhenLabelsRepeat()
    {
        QVector<GraphFieldRow> rows{{QStringLiteral("A"), QStringLiteral("nepoužito")},
                                    {QStringLiteral("B"), QStringLiteral("Teplota")},
                                    {QStringLiteral("C"), QStringLiteral("Teplota")}};
        // All three rows are shown on the left, so the left list is "nepoužito" followed by A, B
        // and C, labelled nepoužito, Teplota and Teplota.
        GraphSettingsEditor editor(GraphSettings(), rows);
        for (int r = 0; r < 3; ++r)
            editor.toggle(r, GraphSettingsEditor::ShownColumn);
        // Item 3 is C even though B has the same label, because the owner follows the index.
        editor.confirm(3, 0);
        QCOMPARE(editor.settings().series[1].axis, 0);
        QCOMPARE(editor.settings().series[2].axis, 1);
        // A series labelled like the "none" item is still a series.
        editor.confirm(1, 0);
        QCOMPARE(editor.settings().series[0].axis, 1);
        editor.confirm(0, 0);
        QCOMPARE(editor.settings().series[0].axis, 0);
    }

    void storedListIndexIsKeptOnlyWhileListed()
    {
        GraphSettings s;
        // Entry 0 is shown on the left, so the left list has two items and index 1 is kept. The
        // right list holds only item 0, so 4 falls back to 0.
        s.series[0] = {QStringLiteral("Q1"), QStringLiteral("Průtok"), true, true, 255, 1, false};
        s.leftAxis.listIndex = 1;
        s.rightAxis.listIndex = 4;
        GraphSettingsEditor editor(s, threeRows());
        QCOMPARE(editor.axisListIndex(true), 1);
        QCOMPARE(editor.axisListIndex(false), 0);
    }

    void rangesAreLimitedToThreeDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("plain") << 12.5 << 12.5;
        // Values are rounded to three decimals and clamped to ±1e8, and NaN is stored as 0.
        QTest::newRow("rounded") << 1.23456 << 1.235;
        QTest::newRow("above") << 2e8 << 1e8;
        QTest::newRow("below") << -5e9 << -1e8;
        QTest::newRow("not a number") << std::nan("") << 0.0;
    }

    void rangesAreLimitedToThreeDecimals()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        GraphSettingsEditor editor(GraphSettings(), threeRows());
        // First argument false selects the right axis, which then stops ranging automatically
        // while the left keeps its default.
        editor.setAxisRange(false, false, value, value);
        QCOMPARE(editor.settings().rightAxis.min, stored);
        QCOMPARE(editor.settings().rightAxis.max, stored);
        QCOMPARE(editor.settings().rightAxis.autoRange, false);
        QCOMPARE(editor.settings().leftAxis.autoRange, true);
    }

    void timeWindowTravelsAsAPeriod()
    {
        GraphSettings s;
        s.timeChoice = GraphSettings::Last;
        s.lastSpan = QTime(1, 30, 0);
        GraphSettingsEditor editor(s, threeRows());
        // The editor hands out the Last choice with its span as a PeriodSelection.
        PeriodSelection p = editor.period();
        QCOMPARE(p.kind(), PeriodSelection::Last);
        QCOMPARE(p.lastSpan(), QTime(1, 30, 0));
        p.setKind(PeriodSelection::Month);
        p.setYear(2024);
        p.setMonth(2);
        editor.setPeriod(p);
        QCOMPARE(editor.settings().timeChoice, int(GraphSettings::Month));
        // February 2024 has 29 days, so the end is 29 February at 23:59:59.999.
        QCOMPARE(editor.settings().start, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
        QCOMPARE(editor.settings().end, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
        QCOMPARE(editor.settings().month, 2);

        // Without a time field only "vše" is possible.
        GraphSettingsEditor timeless(s, threeRows(), false);
        QCOMPARE(timeless.settings().timeChoice, int(GraphSettings::All));
        timeless.setPeriod(p);
        QCOMPARE(timeless.settings().timeChoice, int(GraphSettings::All));
    }
};

QTEST_GUILESS_MAIN(TestGraphSettingsEditor)
#include "tst_graphsettingseditor.moc"
