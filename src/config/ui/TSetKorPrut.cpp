/*
 * Builds the flow meter correction window: a two-column grid of set value and error, a button that
 * reloads the curve and a button that writes every grid row as one CorrectionCurve. Typed
 * characters are filtered twice. eventFilter checks keys that reach the grid, and CellDelegate's
 * validator checks keys inside an open cell editor, which receives them instead of the grid. Both
 * buttons run their work through runReported, which reports any error.
 */
#include "config/ui/TSetKorPrut.h"

#include "config/ServiceRecords.h"
#include "ui/OpenView.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"KorPrut", "Caption", "Korekce průtokoměru"},
    {"KorPrut", "Str_Zadana", "žádaná hodnota [m3/h]"},
    {"KorPrut", "Str_Chyba", "chyba [%)"},
    {"KorPrut", "BPrecist", "&Přečíst"},
    {"KorPrut", "BZapis", "&Zápis"},
    {"KorPrut", "HBZapis", "Zapsání hodnot do ELVORu"},
};

const WindowBuilder kUi(QStringLiteral("KorPrut"));

// What is typed into a cell: the characters the grid lets through, also inside its editor.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only line edit editors get the validator. It accepts digits, comma, dot and minus in any
    // order and count, leaving the rest to parseCell.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,.\\-]*")), edit));
        return editor;
    }
};

} // namespace

TSetKorPrut::TSetKorPrut(DeviceCommands &commands, QWidget *parent) : QWidget(parent), commands_(commands)
{
    kUi.nameWindow(this, "TSetKorPrut");
    grid_ = makeViewGrid(this, QStringLiteral("SGKorekce"), {170, 170}, {kUi.text("Str_Zadana"), kUi.text("Str_Chyba")});
    // With AnyKeyPressed, typing starts editing; the event filter sees the key first and can
    // swallow a disallowed one before an editor opens.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    auto *precist = kUi.named<QPushButton>("BPrecist", this);
    auto *zapis = kUi.named<QPushButton>("BZapis", this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(precist);
    buttons->addWidget(zapis);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    grid_->installEventFilter(this);
    grid_->setItemDelegate(new CellDelegate(grid_));

    connect(precist, &QPushButton::clicked, this, [this] { runReported([this] { load(); }); });
    connect(zapis, &QPushButton::clicked, this, &TSetKorPrut::zapisClick);
}

void TSetKorPrut::load()
{
    const CorrectionCurve c = readCorrection(commands_);
    // The row count follows the curve, so rows beyond a shorter curve are dropped on reload.
    grid_->setRowCount(int(c.points.size()));
    for (int i = 0; i < int(c.points.size()); ++i) {
        setCellText(grid_, i, 0, CorrectionCurve::cellText(c.points[i].setValue));
        setCellText(grid_, i, 1, CorrectionCurve::cellText(c.points[i].error));
        // Each cell is set selectable, enabled and editable, so every point of the curve can be
        // changed.
        for (int col = 0; col < 2; ++col)
            grid_->item(i, col)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    }
}

TSetKorPrut *TSetKorPrut::open(DeviceCommands &commands, QWidget *parent)
{
    return openLoadedView<TSetKorPrut>(commands, parent);
}

void TSetKorPrut::zapisClick()
{
    runReported([this] {
        CorrectionCurve c;
        // Every row is sent in grid order as one point. If parseCell throws for a cell,
        // writeCorrection is not reached and nothing is written.
        for (int i = 0; i < grid_->rowCount(); ++i)
            c.points.append({CorrectionCurve::parseCell(cellText(grid_, i, 0)),
                             CorrectionCurve::parseCell(cellText(grid_, i, 1))});
        writeCorrection(commands_, c);
    });
}

bool TSetKorPrut::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Returning true swallows the key. Only the first character of the key's text is checked;
        // keys without text, such as arrows, pass on.
        if (!text.isEmpty() && !CorrectionCurve::acceptsKey(text.at(0)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace elvor
