/*
 * Logs rows of device values into dBASE tables, either once on demand or on a repeating timer. The
 * kind given to the constructor is fixed. It picks the window name, the period buttons and whether
 * a settings tab exists, and only one of tables_ or file_ is ever created. openTable must succeed
 * before takeRow does anything. Each row is read through BoardTestReader, appended to the table(s)
 * and shown in the grid. The colour of the top strip reports the read's progress and outcome. In
 * the one-table kind, each change to the description, format, alignment or column choice is saved
 * next to the table.
 */
#include "archive/ui/TFBoardTest.h"

#include "base/Errors.h"
#include "base/Folders.h"
#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <span>

namespace elvor {

namespace {

// Default texts of section "BoardTest", including the file-dialog caption and filter used by
// chooseTable.
const TextRegistration kTexts{
    {"BoardTest", "Caption", "Test 29"},
    {"BoardTest", "Jednou", "Jednou"},
    {"BoardTest", "TSData", "Data"},
    {"BoardTest", "TSNastaveni", "Nastavení"},
    {"BoardTest", "BZrusitVyber", "Zrušit výběr"},
    {"BoardTest", "LPopis", "Popis:"},
    {"BoardTest", "LFormat", "Formát:"},
    {"BoardTest", "LZarovnani", "Zarovnání:"},
    {"BoardTest", "Vlevo", "zarovnat vlevo"},
    {"BoardTest", "Vpravo", "zarovnat vpravo"},
    {"BoardTest", "Centrovat", "centrovat"},
    {"BoardTest", "Filtr", "dBASE tabulka (*.dbf)"},
};

const WindowBuilder kUi(QStringLiteral("BoardTest"));

struct Period {
    const char *name;
    const char *caption;
    int ms;
};
// Each entry gives a button name, its caption and the timer period in milliseconds. The
// three-table kind offers 1 s and 60 s. The one-table kind also offers 0.5 s and 10 s.
constexpr Period kThreeTablePeriods[] = {{"B1sec", " 1 sec", 1000}, {"B60sec", " 60 sec", 60000}};
constexpr Period kOneTablePeriods[] = {
    {"B05sec", " 0,5 sec", 500}, {"B1sec", " 1 sec", 1000}, {"B10sec", " 10 sec", 10000}, {"B60sec", " 60 sec", 60000}};

} // namespace

TFBoardTest::TFBoardTest(Kind kind, DeviceCommands &commands, QWidget *parent)
    : QDialog(parent), kind_(kind), commands_(commands)
{
    kUi.nameWindow(this, kind == Kind::OneTable ? "TFElvor29Soubor" : "TFElv29Test");
    strip_ = kUi.named<QFrame>("ToolBar1", this);
    strip_->setAutoFillBackground(true);
    auto *stripLayout = new QHBoxLayout(strip_);
    auto *jednou = kUi.named<QPushButton>("Jednou", strip_);
    stripLayout->addWidget(jednou);
    const auto periods = kind == Kind::OneTable ? std::span<const Period>(kOneTablePeriods)
                                                : std::span<const Period>(kThreeTablePeriods);
    for (const Period &p : periods) {
        auto *b = kUi.named<QPushButton>(p.name, strip_);
        b->setText(QLatin1String(p.caption));
        b->setCheckable(true);
        stripLayout->addWidget(b);
        const int ms = p.ms;
        // ms is copied by value because p refers into the span, which is read only during this
        // loop.
        connect(b, &QPushButton::clicked, this, [this, ms] { toggleTimer(ms); });
    }
    tableName_ = kUi.label("LTabulka", strip_);
    stripLayout->addWidget(tableName_, 1);

    rows_ = kUi.named<QTableWidget>("SGData", this);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(strip_);
    if (kind == Kind::OneTable) {
        auto *tabs = kUi.named<QTabWidget>("PageControl1", this);
        tabs->addTab(rows_, kUi.text("TSData"));
        auto *settingsPage = kUi.named<QWidget>("TSNastaveni", tabs);
        popis_ = kUi.named<QLineEdit>("EPopis", settingsPage);
        // The description is limited to 25 characters.
        popis_->setMaxLength(25);
        format_ = kUi.named<QComboBox>("CBFormat", settingsPage);
        format_->addItems(BoardTestFile::formatTexts());
        alignment_ = kUi.named<QComboBox>("CBAlligment", settingsPage);
        alignment_->addItems({kUi.text("Vlevo"), kUi.text("Vpravo"), kUi.text("Centrovat")});
        columns_ = kUi.named<QListWidget>("CLBSloupce", settingsPage);
        auto *clear = kUi.named<QPushButton>("BZrusitVyber", settingsPage);
        auto *form = new QFormLayout(settingsPage);
        form->addRow(kUi.label("LPopis", settingsPage), popis_);
        form->addRow(kUi.label("LFormat", settingsPage), format_);
        form->addRow(kUi.label("LZarovnani", settingsPage), alignment_);
        form->addRow(columns_);
        form->addRow(clear);
        tabs->addTab(settingsPage, kUi.text("TSNastaveni"));
        layout->addWidget(tabs, 1);
        // Each item that changes to unchecked emits itemChanged. Each such change runs
        // applyVisibility and saveSettings, so clearing five columns saves five times.
        connect(clear, &QPushButton::clicked, this, [this] {
            // The two text columns stay; every value column is hidden.
            for (int i = 2; i < columns_->count(); ++i)
                columns_->item(i)->setCheckState(Qt::Unchecked);
        });
        connect(columns_, &QListWidget::itemChanged, this, [this] {
            applyVisibility();
            saveSettings();
        });
        connect(popis_, &QLineEdit::editingFinished, this, &TFBoardTest::saveSettings);
        connect(format_, &QComboBox::currentIndexChanged, this, &TFBoardTest::saveSettings);
        connect(alignment_, &QComboBox::currentIndexChanged, this, &TFBoardTest::saveSettings);
    } else {
        layout->addWidget(rows_, 1);
    }
    auto *close = kUi.closeButton("BClose", this);
    layout->addWidget(close, 0, Qt::AlignRight);
    kUi.applyTexts(this);
    resize(760, 480);

    // The timer repeats until it is stopped by toggleTimer, a failed takeRow or the destructor.
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, [this] { takeRow(); });
    connect(jednou, &QPushButton::clicked, this, [this] { takeRow(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

TFBoardTest::~TFBoardTest()
{
    // The timer is stopped before its takeRow handler can fire during destruction.
    timer_.stop();
}

bool TFBoardTest::chooseTable()
{
    // An empty path means the file dialog was cancelled.
    const QString path = prompter().openFileName(kUi.text("Caption"), programFolder(), kUi.text("Filtr"));
    if (path.isEmpty())
        return false;
    try {
        openTable(path);
        return true;
    } catch (const ElvorError &e) {
        showError(e);
        return false;
    }
}

void TFBoardTest::openTable(const QString &path)
{
    // The names are read from the device first. If that read throws, the previously open table and
    // grid are left unchanged.
    names_ = BoardTestReader(commands_).readNames(kind_ == Kind::OneTable);
    QStringList headers;
    if (kind_ == Kind::OneTable) {
        file_ = std::make_unique<BoardTestFile>(path, names_);
        for (const FieldDef &f : BoardTestFile::fieldsFor(names_))
            headers << f.name;
        // The stored view settings are read with the current header count.
        const auto settings = BoardTestFile::loadSettings(path, int(headers.size()));
        // The blockers stop these restores from reaching saveSettings and applyVisibility while
        // the controls are refilled.
        const QSignalBlocker b1(columns_), b2(format_), b3(alignment_), b4(popis_);
        popis_->setText(settings.description);
        format_->setCurrentIndex(settings.format);
        alignment_->setCurrentIndex(settings.alignment);
        columns_->clear();
        for (int i = 0; i < headers.size(); ++i) {
            auto *item = new QListWidgetItem(headers.at(i), columns_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Columns with no stored flag, such as a new column, default to visible.
            item->setCheckState(settings.visible.value(i, true) ? Qt::Checked : Qt::Unchecked);
        }
    } else {
        tables_ = std::make_unique<BoardTestTables>(path, names_);
        // The three-table grid shows an "ELVOR" column followed by at most SystemFields system
        // names.
        headers << QStringLiteral("ELVOR");
        for (const QString &n : names_.system.mid(0, BoardTestTables::SystemFields))
            headers << n;
    }
    rows_->setColumnCount(int(headers.size()));
    rows_->setHorizontalHeaderLabels(headers);
    // Rows from a previously opened table are dropped.
    rows_->setRowCount(0);
    tableName_->setText(QFileInfo(path).fileName());
    applyVisibility();
}

void TFBoardTest::setStrip(const char *colour)
{
    // The colour name is kept so stripColour() can report it, and QColor parses it as a named
    // colour.
    stripColour_ = QLatin1String(colour);
    QPalette p = strip_->palette();
    p.setColor(QPalette::Window, QColor(stripColour_));
    strip_->setPalette(p);
}

bool TFBoardTest::takeRow()
{
    // With no open table, nothing is read and the strip is left as it was.
    if (!tables_ && !file_)
        return false;
    // Lime marks a read in progress and olive a completed row. Red, set in the handler below,
    // marks a failure.
    setStrip("lime");
    try {
        const BoardTestSample s = BoardTestReader(commands_).read(kind_ == Kind::OneTable);
        if (file_)
            file_->append(popis_->text(), s);
        else
            tables_->append(s);
        showRow(s);
        setStrip("olive");
        return true;
    } catch (const ElvorError &e) {
        setStrip("red");
        // A timer would bring the same error every period: it stops until the user starts it.
        timer_.stop();
        showError(e);
        return false;
    }
}

void TFBoardTest::showRow(const BoardTestSample &s)
{
    // Formatting depends on the kind. The one-table row also carries the description and the
    // chosen format.
    const QStringList cells = kind_ == Kind::OneTable ? BoardTestFile::rowTexts(popis_->text(), s, format_->currentIndex())
                                                      : BoardTestFile::threeTableRowTexts(s);
    const int row = rows_->rowCount();
    rows_->insertRow(row);
    // In the three-table kind alignment_ is null, so cells align left. Otherwise index 0 is left,
    // 1 is right and 2 is centred.
    const Qt::Alignment align = !alignment_ || alignment_->currentIndex() == 0 ? Qt::AlignLeft
                              : alignment_->currentIndex() == 1             ? Qt::AlignRight
                                                                            : Qt::AlignHCenter;
    // Cells beyond the grid's column count are dropped.
    for (int c = 0; c < cells.size() && c < rows_->columnCount(); ++c) {
        auto *item = new QTableWidgetItem(cells.at(c));
        item->setTextAlignment(align | Qt::AlignVCenter);
        rows_->setItem(row, c, item);
    }
    rows_->scrollToBottom();
}

void TFBoardTest::toggleTimer(int periodMs)
{
    // Clicking the running period stops the timer and resets periodMs_ to 0. Any other period
    // restarts the timer with the new value. For example, with 1000 ms running, a click on 60 s
    // restarts at 60000, while a click on 1 s stops it.
    const bool same = timer_.isActive() && periodMs_ == periodMs;
    timer_.stop();
    periodMs_ = 0;
    if (!same) {
        periodMs_ = periodMs;
        timer_.start(periodMs);
    }
}

void TFBoardTest::applyVisibility()
{
    // Only the one-table kind has a column list. Without one, every column stays shown.
    if (!columns_)
        return;
    for (int i = 0; i < columns_->count() && i < rows_->columnCount(); ++i)
        rows_->setColumnHidden(i, columns_->item(i)->checkState() != Qt::Checked);
}

void TFBoardTest::saveSettings()
{
    // Nothing is saved before a one-table file is open.
    if (!file_)
        return;
    BoardTestFile::ViewSettings s;
    s.description = popis_->text();
    s.format = format_->currentIndex();
    s.alignment = alignment_->currentIndex();
    // The flags are stored in list order, which is the header order built in openTable.
    for (int i = 0; i < columns_->count(); ++i)
        s.visible << (columns_->item(i)->checkState() == Qt::Checked);
    try {
        BoardTestFile::saveSettings(file_->path(), s);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
