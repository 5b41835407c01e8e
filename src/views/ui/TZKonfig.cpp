/*
 * Modal dialog showing the device's configuration pages in a two-column grid, with the device
 * clock beside BPrecist. load and the button both go through read. load lets link and device
 * errors pass on, while the button's reads go through runReported.
 */
#include "views/ui/TZKonfig.h"

#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "device/DeviceClock.h"
#include "views/DisplayReading.h"
#include "views/ui/ViewGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {
const TextRegistration kTexts{
    {"ZKonfig", "Caption", "Zobrazení displejů KONFIG"},
    {"ZKonfig", "BPrecist", "&Přečíst"},
};

const WindowBuilder kUi(QStringLiteral("ZKonfig"));
} // namespace

TZKonfig::TZKonfig(DeviceCommands &commands, QWidget *parent)
    : QDialog(parent),
      SGKonfig(makeViewGrid(this, QStringLiteral("SGKonfig"), {200, 200})),
      BPrecist(kUi.named<QPushButton>("BPrecist", this)),
      LDatCas(kUi.label("LDatCas", this)),
      commands_(commands)
{
    kUi.nameWindow(this, "TZKonfig");
    // Modal like TDUserSum; TZDisp still shows it with open().
    setModal(true);
    // Off so that Enter in the dialog does not click the read button.
    BPrecist->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(BPrecist);
    top->addStretch();
    top->addWidget(LDatCas);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SGKonfig);
    resize(440, 300);
    connect(BPrecist, &QPushButton::clicked, this, &TZKonfig::readPages);
    kUi.applyTexts(this);
}

void TZKonfig::load()
{
    read();
}

void TZKonfig::readPages()
{
    runReported([this] { read(); });
}

void TZKonfig::read()
{
    const PageColumns pages = readConfigPages(commands_);
    // The pages set the row count before both columns are filled.
    SGKonfig->setRowCount(int(pages.rows()));
    setColumnTexts(SGKonfig, 0, pages.first);
    setColumnTexts(SGKonfig, 1, pages.second);
    // The clock is read after the pages, so it is not updated if reading the pages throws.
    LDatCas->setText(ReadDeviceClockText(commands_));
}

} // namespace elvor
