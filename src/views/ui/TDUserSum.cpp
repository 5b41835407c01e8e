/*
 * Modal dialog listing sums with name, value, format and selection columns. SumsGrid sums_ reads
 * names, values, format codes and hints into the combo box, grid and clock label it was given. The
 * user marks rows with kMark in SelectColumn, by click or printable key, and types values into the
 * value column. writeMarked collects the marked rows with their raw text and writes them in the
 * format chosen in CBFormat. The code given to the constructor picks XUsrSum or XSum, which sets
 * the format list, help topic, height, and which write function runs.
 */
#include "views/ui/TDUserSum.h"

#include "base/Help.h"
#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "device/SumsReader.h"
#include "views/ui/ViewGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Column 1 is the only one whose cells are made editable in load and given ValueDelegate.
constexpr int kValueColumn = 1;
const QString kSection = QStringLiteral("SumySet");

const TextRegistration kTexts{
    {"SumySet", "Caption", "Uživatelské sumy"},
    {"SumySet", "BPrecti", "Přečíst"},
    {"SumySet", "NastavitVybrane", "Nastavit vybrané"},
    {"SumySet", "HNastavitVybrane", "Uložení vybraných hodnot"},
    {"SumySet", "Str_Nazev", "Název"},
    {"SumySet", "Str_Hodnota", "Hodnota"},
    {"SumySet", "Str_Format", "Formát"},
    {"SumySet", "Str_Vyber", "Výběr"},
};

// The write button's key is the short form of its caption.
const WindowBuilder kUi(kSection, {{QStringLiteral("BUlozitDoElvoru"), QStringLiteral("NastavitVybrane")}});
// A row counts as marked exactly when its selection cell holds this text; any other text, empty
// included, is unmarked.
const QString kMark = QStringLiteral("X");

// The same character set that ValueDelegate's validator accepts; the key filter uses it before an
// editor exists.
bool valueCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'-' || c == u'.' || c == u'E' || c == u'e';
}

// The value cells take digits, ',', '-', '.', 'E' and 'e' (the control keys work as ever).
class ValueDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The pattern ends in '*', so an empty value is accepted too; the validator is parented to
        // the line edit.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,.eE\\-]*")), edit));
        return editor;
    }
};

} // namespace

// The public constructor always opens the user sums, code XUsrSum.
TDUserSum::TDUserSum(DeviceCommands &commands, QWidget *parent) : TDUserSum(commands, XUsrSum, parent) {}

TDUserSum::TDUserSum(DeviceCommands &commands, quint8 code, QWidget *parent)
    : QDialog(parent),
      CBFormat(kUi.named<QComboBox>("CBFormat", this)),
      BPrecti(kUi.named<QPushButton>("BPrecti", this)),
      BUlozitDoElvoru(kUi.named<QPushButton>("BUlozitDoElvoru", this)),
      SGSumy(makeViewGrid(this, QStringLiteral("SGSumy"), {80, 210, 80, 40},
                          {kUi.text("Str_Nazev"), kUi.text("Str_Hodnota"), kUi.text("Str_Format"),
                           kUi.text("Str_Vyber")})),
      LDatCas(kUi.label("LDatCas", this)),
      BHelp(kUi.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this)),
      buttonRow_(new QHBoxLayout),
      commands_(commands),
      code_(code),
      sums_(commands, code, CBFormat, SGSumy, LDatCas)
{
    kUi.nameWindow(this, "TDUserSum");
    setModal(true);
    // With auto-default off, neither button becomes the dialog's default, so Enter pressed while
    // editing a cell does not click it.
    BUlozitDoElvoru->setAutoDefault(false);
    BPrecti->setAutoDefault(false);
    // The second argument is true only for the user sums, so XSum gets the other format list.
    SumsGrid::fillFormats(CBFormat, code == XUsrSum);
    fitNameColumn(SGSumy);
    SGSumy->setItemDelegateForColumn(kValueColumn, new ValueDelegate(SGSumy));
    // AnyKeyPressed lets typing start an edit; eventFilter sees those keys first and can swallow
    // them.
    SGSumy->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);

    auto *top = buttonRow_;
    top->addWidget(CBFormat);
    top->addWidget(BPrecti);
    top->addWidget(BUlozitDoElvoru);
    top->addStretch();
    top->addWidget(LDatCas);
    top->addWidget(BHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SGSumy);
    resize(470, 300);

    connect(BPrecti, &QPushButton::clicked, this, &TDUserSum::readValues);
    connect(BHelp, &QPushButton::clicked, this, [this] { showHelp(QString::number(helpTopic())); });
    connect(BUlozitDoElvoru, &QPushButton::clicked, this, &TDUserSum::writeMarked);
    // Choosing another format rereads the values, so they show in that format.
    connect(CBFormat, &QComboBox::currentIndexChanged, this, &TDUserSum::readValues);
    // Only clicks in SelectColumn toggle a mark; clicks elsewhere just select the cell.
    connect(SGSumy, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == SelectColumn)
            toggleMark(row);
    });
    SGSumy->installEventFilter(this);
    SGSumy->viewport()->installEventFilter(this);
    kUi.applyTexts(this);
}

void TDUserSum::load()
{
    sums_.loadNames();
    // The service dialog grows with the device's sums so that every row shows without scrolling.
    if (code_ == XSum)
        resize(width(), 19 * SGSumy->rowCount() + 114);
    for (int i = 0; i < SGSumy->rowCount(); ++i) {
        // Every load clears all marks.
        setCellText(SGSumy, i, SelectColumn, QString());
        // Only the value column is typed into.
        setCellText(SGSumy, i, kValueColumn, QString());
        SGSumy->item(i, kValueColumn)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    }
    // Values and format codes are read only after loadNames and the loop above have set up the
    // rows.
    sums_.readValues();
    sums_.readFormatCodes();
}

int TDUserSum::helpTopic() const
{
    // The help topic number depends only on the code.
    return code_ == XSum ? 1520 : 1260;
}

bool TDUserSum::isMarked(int row) const
{
    return cellText(SGSumy, row, SelectColumn) == kMark;
}

void TDUserSum::toggleMark(int row)
{
    // Guards against row −1, which currentRow gives when there is no current cell.
    if (row < 0 || row >= SGSumy->rowCount())
        return;
    setCellText(SGSumy, row, SelectColumn, isMarked(row) ? QString() : kMark);
}

void TDUserSum::readValues()
{
    runReported([this] { sums_.readValues(); });
}

QList<int> TDUserSum::markedRows() const
{
    QList<int> rows;
    for (int i = 0; i < SGSumy->rowCount(); ++i)
        if (isMarked(i))
            rows.append(i);
    return rows;
}

void TDUserSum::writeMarked()
{
    QList<UserSumEntry> entries;
    // Rows are collected in grid order, each with its value text as typed; conversion happens only
    // in writeEntries.
    for (int i : markedRows())
        entries.append({i, cellText(SGSumy, i, kValueColumn)});
    writeEntries(entries);
}

void TDUserSum::writeEntries(const QList<UserSumEntry> &entries)
{
    runReported([this, &entries] {
        // All entries are converted before either write function runs, so a bad value or format
        // stops the whole batch before anything is sent.
        const QList<UserSumWrite> writes = prepareUserSumWrites(CBFormat->currentIndex(), entries);
        if (code_ == XSum)
            writeSums(commands_, writes);
        else
            writeUserSums(commands_, writes);
    });
}

bool TDUserSum::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SGSumy->viewport() && event->type() == QEvent::MouseMove) {
        // Runs on every mouse move over the viewport; errors from the hint read are handled by
        // runReported.
        runReported([this] { sums_.loadHintsOnce(); });
    } else if (watched == SGSumy && event->type() == QEvent::KeyPress) {
        // A printable character on a selection cell toggles its mark instead of editing it.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        if (printable && SGSumy->currentColumn() == SelectColumn) {
            toggleMark(SGSumy->currentRow());
            // Returning true consumes the key, so AnyKeyPressed does not open an editor on the
            // selection cell.
            return true;
        }
        // Other keys that would start typing a value pass only when they can be part of one.
        if (printable && !valueCharacter(text.at(0)))
            return true;
    }
    // Keys not consumed above, and all other events, go on to the base class.
    return QDialog::eventFilter(watched, event);
}

} // namespace elvor
