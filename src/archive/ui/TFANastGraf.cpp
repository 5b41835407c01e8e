/*
 * Shows a graph's settings in two tabs and edits them through a GraphSettingsEditor, which holds
 * the working copy. The values tab is a read-only grid of the series, where a click toggles a cell
 * or picks a colour. The axes tab holds the time window, the legend switch and, for each value
 * axis, an owner list, an auto-range switch and a max and min. A cell click updates the editor,
 * then redraws the grid and rebuilds both owner lists. accept() copies the axis-tab controls into
 * the editor and confirms it, so settings() holds the confirmed result.
 */
#include "archive/ui/TFANastGraf.h"

#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "archive/ui/PeriodControls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Default Czech texts of section "NastGraf". kUi.text() reads these by key for the headers, tab
// titles, yes/no and side words, and button captions.
const elvor::TextRegistration texts{
    {"NastGraf", "Caption", "Nastavení zobrazení grafu"},
    {"NastGraf", "Str_Hodnota", "Hodnota"},
    {"NastGraf", "Str_Zobrazit", "Zobrazit"},
    {"NastGraf", "Str_Osa", "Osa"},
    {"NastGraf", "Str_Barva", "Barva"},
    {"NastGraf", "Str_Popis", "Popis"},
    {"NastGraf", "TSHodnoty", "Osa Hodnot"},
    {"NastGraf", "TSOsy", "Osa Času"},
    {"NastGraf", "StrAno", "Ano"},
    {"NastGraf", "StrNe", "Ne"},
    {"NastGraf", "StrLeva", "levá"},
    {"NastGraf", "StrPrava", "pravá"},
    {"NastGraf", "ZobrazovatLegendu", "Zobrazovat legendu"},
    {"NastGraf", "LevaOsa", "Levá osa"},
    {"NastGraf", "PravaOsa", "Pravá osa"},
    {"NastGraf", "RozsahAutomaticky", "Rozsah automaticky"},
    {"NastGraf", "Max", "Max"},
    {"NastGraf", "Min", "Min"},
    {"NastGraf", "LevaMax", "Max"},
    {"NastGraf", "LevaMin", "Min"},
    {"NastGraf", "PravaMax", "Max"},
    {"NastGraf", "PravaMin", "Min"},
    {"NastGraf", "Graf", "&Graf"},
    {"NastGraf", "BClose", "&Zrušit"},
};

// The dialog sets every text itself from a key of its own.
const WindowBuilder kUi(QStringLiteral("NastGraf"), {}, WindowBuilder::Lookup::NamesOnly);

// Unpacks a colour stored as 0x00BBGGRR: the low byte is red, the next green, the third blue. For
// example, 0x0000FF gives pure red and 0xFF0000 gives pure blue. The top byte is ignored.
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Packs a colour into 0x00BBGGRR, the inverse of fromBgr. Alpha is dropped.
quint32 toBgr(const QColor &c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

} // namespace

// These texts fill the grid and are also compared against, since fillGrid bolds any cell whose
// text equals yesNo(true).
QString TFANastGraf::yesNo(bool value)
{
    return value ? kUi.text("StrAno") : kUi.text("StrNe");
}

QString TFANastGraf::side(bool left)
{
    return left ? kUi.text("StrLeva") : kUi.text("StrPrava");
}

TFANastGraf::TFANastGraf(const GraphSettings &settings, const QVector<GraphFieldRow> &rows, bool hasTimeField,
                         QWidget *parent)
    : QDialog(parent), editor_(settings, rows, hasTimeField)
{
    kUi.nameWindow(this, "TFANastGraf");
    // The default colour chooser opens QColorDialog on the current colour. A cancelled dialog
    // returns an invalid QColor, which becomes nullopt, so cellClicked leaves the colour
    // unchanged. setColorChooser can replace this.
    chooser_ = [this](quint32 current) -> std::optional<quint32> {
        const QColor c = QColorDialog::getColor(fromBgr(current), this);
        if (!c.isValid())
            return std::nullopt;
        return toBgr(c);
    };

    auto *layout = new QVBoxLayout(this);
    auto *tabs = kUi.named<QTabWidget>("PageControl1", this);
    layout->addWidget(tabs);

    // Page of the values: the series grid.
    auto *values = kUi.named<QWidget>("TSHodnoty", tabs);
    auto *valuesLayout = new QVBoxLayout(values);
    grid_ = kUi.named<QTableWidget>("SGHodnot", values);
    // The columns are name, shown, axis side, colour and marks. The indices must match
    // GraphSettingsEditor's ShownColumn, ColorColumn and MarksColumn, which fillGrid and
    // cellClicked compare against.
    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({kUi.text("Str_Hodnota"), kUi.text("Str_Zobrazit"), kUi.text("Str_Osa"),
                                      kUi.text("Str_Barva"), kUi.text("Str_Popis")});
    // No cell is edited in place. Every change goes through cellClicked, so the editor stays the
    // only source of the values.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    valuesLayout->addWidget(grid_);
    tabs->addTab(values, kUi.text("TSHodnoty"));

    // Page of the axes: time window, legend, the two value axes.
    auto *axes = kUi.named<QWidget>("TSOsy", tabs);
    auto *axesLayout = new QVBoxLayout(axes);
    period_ = new PeriodControls(true, axes);
    period_->setPeriod(editor_.period());
    // Without a time field the time window cannot apply. The controls still show the editor's
    // period, and accept() still reads it back.
    if (!hasTimeField)
        period_->setEnabled(false);
    axesLayout->addWidget(period_);
    legend_ = kUi.named<QCheckBox>("CBZobrazitLegendu", kUi.text("ZobrazovatLegendu"), axes);
    legend_->setChecked(editor_.settings().showLegend);
    axesLayout->addWidget(legend_);
    auto *axisRow = new QHBoxLayout;
    axesLayout->addLayout(axisRow);
    // Builds one axis group box and fills the given AxisControls from that axis's current
    // settings. It is called for left_ and for right_, so the naming and labels switch on left.
    const auto makeAxis = [&](bool left, AxisControls &c) {
        auto *box =
            kUi.named<QGroupBox>(left ? "GBLevaOsa" : "GBPravaOsa", kUi.text(left ? "LevaOsa" : "PravaOsa"), axes);
        auto *form = new QFormLayout(box);
        c.list = kUi.named<QComboBox>(left ? "LeftAxis_CB" : "RightAxis_CB", box);
        c.autoRange =
            kUi.named<QCheckBox>(left ? "LeftAuto_CB" : "RightAuto_CB", kUi.text("RozsahAutomaticky"), box);
        c.max = kUi.named<QDoubleSpinBox>(left ? "LeftMax_E" : "RightMax_E", box);
        c.min = kUi.named<QDoubleSpinBox>(left ? "LeftMin_E" : "RightMin_E", box);
        for (QDoubleSpinBox *e : {c.max, c.min}) {
            e->setRange(-1e8, 1e8);
            e->setDecimals(3);
        }
        const GraphSettings::Axis &a = left ? editor_.settings().leftAxis : editor_.settings().rightAxis;
        c.autoRange->setChecked(a.autoRange);
        c.max->setValue(a.max);
        c.min->setValue(a.min);
        // Max and min are editable only when the axis is not auto-ranged. The toggled handler
        // below keeps this in step afterwards.
        c.max->setEnabled(!a.autoRange);
        c.min->setEnabled(!a.autoRange);
        // c refers to the member left_ or right_, which lives as long as the dialog, so the
        // handler can use it after makeAxis returns.
        connect(c.autoRange, &QCheckBox::toggled, this, [&c](bool on) {
            c.max->setEnabled(!on);
            c.min->setEnabled(!on);
        });
        form->addRow(c.list);
        form->addRow(c.autoRange);
        form->addRow(left ? kUi.text("LevaMax") : kUi.text("PravaMax"), c.max);
        form->addRow(left ? kUi.text("LevaMin") : kUi.text("PravaMin"), c.min);
        axisRow->addWidget(box);
    };
    makeAxis(true, left_);
    makeAxis(false, right_);
    tabs->addTab(axes, kUi.text("TSOsy"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = kUi.named<QPushButton>("Graf_BB", kUi.text("Graf"), this);
    ok->setDefault(true);
    auto *close = kUi.named<QPushButton>("BClose", kUi.text("BClose"), this);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Clicks on the grid drive all series editing. Any row and column reaches cellClicked, which
    // filters them.
    connect(grid_, &QTableWidget::cellClicked, this, &TFANastGraf::cellClicked);

    // The grid is filled before the owner lists. The blockers keep the lists from emitting change
    // signals while they are first filled and given the editor's current indices.
    fillGrid();
    {
        const QSignalBlocker bl(left_.list);
        const QSignalBlocker br(right_.list);
        left_.list->addItems(editor_.axisList(true));
        left_.list->setCurrentIndex(editor_.axisListIndex(true));
        right_.list->addItems(editor_.axisList(false));
        right_.list->setCurrentIndex(editor_.axisListIndex(false));
    }
    resize(640, 480);
    kUi.applyTexts(this);
}

void TFANastGraf::fillGrid()
{
    // The grid keeps one (empty) row when the table has no float field.
    grid_->setRowCount(std::max(1, editor_.rowCount()));
    // Bold marks "yes" cells. The normal font restores cells that switched back to "no", because
    // items are reused between calls.
    QFont bold = grid_->font();
    bold.setBold(true);
    for (int r = 0; r < grid_->rowCount(); ++r) {
        // Rows at or past rowCount() exist only as the placeholder row. They keep five empty
        // texts, which come from QStringList(5).
        const bool real = r < editor_.rowCount();
        QStringList cells(5);
        if (real) {
            const GraphSettings::Series &s = editor_.entry(r);
            // The colour column gets no text. Its colour is shown as the cell background below.
            cells = {editor_.row(r).displayName, yesNo(s.shown), side(s.left), QString(), yesNo(s.marks)};
        }
        for (int c = 0; c < 5; ++c) {
            auto *item = grid_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                grid_->setItem(r, c, item);
            }
            item->setText(cells[c]);
            if (real && (c == GraphSettingsEditor::ShownColumn || c == GraphSettingsEditor::MarksColumn))
                item->setFont(cells[c] == yesNo(true) ? bold : grid_->font());
            if (c == GraphSettingsEditor::ColorColumn)
                item->setBackground(real ? QBrush(fromBgr(editor_.entry(r).color)) : QBrush());
        }
    }
}

void TFANastGraf::fillAxisLists()
{
    // The lists follow the shown series; an owner that is still listed stays chosen.
    for (auto [left, c] : {std::pair{true, &left_}, std::pair{false, &right_}}) {
        // "entry" holds the series that cellClicked remembered for this list. If the property was
        // never set, toInt() yields 0.
        const int chosenEntry = c->list->property("entry").toInt();
        const QSignalBlocker block(c->list);
        c->list->clear();
        c->list->addItems(editor_.axisList(left));
        // Index 0 is the fallback, and the loop searches only from index 1. For example, if the
        // remembered entry now appears at index 3, index 3 is chosen. If that series is no longer
        // listed, index 0 is chosen.
        int index = 0;
        for (int i = 1; i < c->list->count(); ++i)
            if (editor_.axisListEntry(left, i) == chosenEntry)
                index = i;
        c->list->setCurrentIndex(index);
    }
}

void TFANastGraf::cellClicked(int row, int column)
{
    // Clicks on the placeholder row, or outside the grid, do nothing.
    if (row < 0 || row >= editor_.rowCount())
        return;
    // Remember which series each list has chosen before the lists are rebuilt.
    left_.list->setProperty("entry", editor_.axisListEntry(true, left_.list->currentIndex()));
    right_.list->setProperty("entry", editor_.axisListEntry(false, right_.list->currentIndex()));
    // The colour column opens the chooser. Every other column, including the name column, is
    // passed to the editor's toggle as that column.
    if (column == GraphSettingsEditor::ColorColumn) {
        if (const std::optional<quint32> color = chooser_(editor_.entry(row).color))
            editor_.setColor(row, *color);
    } else {
        editor_.toggle(row, GraphSettingsEditor::Column(column));
    }
    // Both refreshes run even when the colour chooser was cancelled.
    fillGrid();
    fillAxisLists();
}

void TFANastGraf::accept()
{
    // The axes tab's controls reach the editor only here, so a cancelled dialog leaves them out of
    // settings(). confirm() receives the owner lists' current indices and runs last, after the
    // period, legend and ranges are set. Then the base accept() closes the dialog.
    editor_.setPeriod(period_->period());
    editor_.setShowLegend(legend_->isChecked());
    editor_.setAxisRange(true, left_.autoRange->isChecked(), left_.min->value(), left_.max->value());
    editor_.setAxisRange(false, right_.autoRange->isChecked(), right_.min->value(), right_.max->value());
    editor_.confirm(left_.list->currentIndex(), right_.list->currentIndex());
    QDialog::accept();
}

} // namespace elvor
