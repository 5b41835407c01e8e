/*
 * Dialog that runs a MultiSpeedSearch over the checked parities and speeds and an address range,
 * all on the GUI thread. The search reports each probe to the status label and each answer to the
 * memo and the found signal. It calls processEvents between probes, so the Stop button and closing
 * the dialog can reach it while run() is still on the stack. done() stops a running search rather
 * than waiting for it.
 */
#include "link/ui/TDHledaniAdres2.h"

#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"HledaniAdres2", "Caption", "Hledaní adres "},
    {"HledaniAdres2", "Button1", "vše"},
    {"HledaniAdres2", "BitBtn1", "Hledat"},
    {"HledaniAdres2", "BitBtn2", "Stop"},
    {"HledaniAdres2", "LMin", "Od adresy:"},
    {"HledaniAdres2", "LMax", "Do adresy:"},
};

const WindowBuilder kUi(QStringLiteral("HledaniAdres2"));

// Every entry starts checked, so an untouched dialog searches all parities and speeds.
QListWidget *checkList(const char *name, const QStringList &items, QWidget *parent)
{
    auto *list = kUi.named<QListWidget>(name, parent);
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    return list;
}

// Returns row positions, which the search uses directly as parity values and speed indexes, so the
// list order must match the text lists it was built from.
QList<int> checkedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            rows.append(i);
    return rows;
}

} // namespace

TDHledaniAdres2::TDHledaniAdres2(DeviceCommands &commands, QWidget *parent) : QDialog(parent), search_(commands)
{
    kUi.nameWindow(this, "TDHledaniAdres2");

    parities_ = checkList("Rxparita", MultiSpeedSearch::parityTexts(), this);
    speeds_ = checkList("RxBaud", MultiSpeedSearch::speedTexts(), this);
    min_ = kUi.named<QSpinBox>("SEMin", this);
    min_->setRange(0, AddressMap::LastSearchable);
    min_->setValue(0);
    max_ = kUi.named<QSpinBox>("SEMax", this);
    max_->setRange(0, AddressMap::LastSearchable);
    // The range starts as 0..10; "vše" widens it to the whole searchable range.
    max_->setValue(10);
    auto *vse = kUi.named<QPushButton>("Button1", this);
    // Without auto-default a focused button does not become the one Enter presses, so Enter in a
    // spin box does not start or stop a search.
    vse->setAutoDefault(false);
    hledat_ = kUi.named<QPushButton>("BitBtn1", this);
    hledat_->setAutoDefault(false);
    stop_ = kUi.named<QPushButton>("BitBtn2", this);
    stop_->setAutoDefault(false);
    stop_->setEnabled(false);
    memo_ = kUi.named<QPlainTextEdit>("Memo1", this);
    memo_->setReadOnly(true);
    label_ = kUi.label("Label1", this);

    auto *form = new QFormLayout;
    form->addRow(kUi.label("LMin", this), min_);
    form->addRow(kUi.label("LMax", this), max_);
    auto *buttons = new QVBoxLayout;
    buttons->addLayout(form);
    buttons->addWidget(vse);
    buttons->addWidget(hledat_);
    buttons->addWidget(stop_);
    buttons->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(parities_);
    lists->addWidget(speeds_);
    lists->addWidget(memo_, 1);
    lists->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(label_);
    resize(640, 420);

    kUi.applyTexts(this);
    // Cleared after applyTexts so the label starts blank; later it shows only probe lines and the
    // end text.
    label_->clear();

    connect(vse, &QPushButton::clicked, this, &TDHledaniAdres2::vseClick);
    connect(hledat_, &QPushButton::clicked, this, &TDHledaniAdres2::hledatClick);
    connect(stop_, &QPushButton::clicked, this, [this] { search_.stop(); });

    search_.onProbe = [this](const QString &line) {
        label_->setText(line);
        // Repainted at once because the search holds the event loop between probes.
        label_->repaint();
    };
    search_.onHit = [this](const QString &line) {
        memo_->appendPlainText(line);
        Q_EMIT found(line);
    };
    search_.processEvents = [] { QCoreApplication::processEvents(); };
}

void TDHledaniAdres2::vseClick()
{
    for (QListWidget *list : {parities_, speeds_})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
    min_->setValue(0);
    max_->setValue(AddressMap::LastSearchable);
}

void TDHledaniAdres2::hledatClick()
{
    // processEvents during run() can deliver another click, so a second search is not started
    // inside the first.
    if (search_.running())
        return;
    hledat_->setEnabled(false);
    stop_->setEnabled(true);
    memo_->clear();
    search_.parities = checkedRows(parities_);
    search_.speedIndexes = checkedRows(speeds_);
    search_.from = min_->value();
    search_.to = max_->value();
    try {
        search_.run();
    } catch (const ElvorError &e) {
        showError(e);
    }
    // Reached also after an error or a stop, so the buttons come back in every case.
    label_->setText(MultiSpeedSearch::endText());
    stop_->setEnabled(false);
    hledat_->setEnabled(true);
}

void TDHledaniAdres2::done(int result)
{
    // Closing during a search ends it after the current probe; the search then restores the link.
    if (search_.running())
        search_.stop();
    QDialog::done(result);
}

} // namespace elvor
