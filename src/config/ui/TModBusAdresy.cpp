/*
 * Top-level window, not a dialog, that shows the device's Modbus address map as a read-only text
 * report. load reads the map source, stamps the current date in the locale's format and fills the
 * text with report lines in hex or decimal, depending on the check box. Ticking the check box
 * reads the device again instead of reformatting the shown text. Save hands the shown lines, split
 * at line breaks, to saveModbusMapCommand together with the settings and the prompter.
 */
#include "config/ui/TModBusAdresy.h"

#include "base/Errors.h"
#include "base/Help.h"
#include "base/Locale.h"
#include "base/Prompter.h"
#include "config/ModbusMap.h"
#include "ui/DialogTexts.h"
#include "ui/OpenView.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ModBusAdresy", "Caption", "Modbus RTU - dostupné adresy"},
    {"ModBusAdresy", "CBHex", "Hex"},
    {"ModBusAdresy", "BSave", "Uložit"},
};

const WindowBuilder kUi(QStringLiteral("ModBusAdresy"));

} // namespace

TModBusAdresy::TModBusAdresy(DeviceCommands &commands, Settings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window), commands_(commands), settings_(settings)
{
    kUi.nameWindow(this, "TModBusAdresy");
    resize(760, 560);

    memo_ = kUi.named<QPlainTextEdit>("Memo1", this);
    memo_->setReadOnly(true);
    // No wrapping and, below, a fixed-pitch font keep the report's columns aligned.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    memo_->setFont(fixed);

    hex_ = kUi.named<QCheckBox>("CBHex", this);
    // Hex is on at start; setChecked does not emit clicked, so this does not trigger a load.
    hex_->setChecked(true);
    auto *save = kUi.named<QPushButton>("BSave", this);
    auto *help = kUi.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    auto *close = kUi.closeButton("BClose", this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hex_);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(buttons);

    kUi.applyTexts(this);

    connect(hex_, &QCheckBox::clicked, this, &TModBusAdresy::hexClick);
    connect(save, &QPushButton::clicked, this, [this] {
        // Saves the text as shown, so the file matches the current hex or decimal form.
        saveModbusMapCommand(commands_, memo_->toPlainText().split(QLatin1Char('\n')), settings_, prompter());
    });
    connect(help, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    // This is a plain window, so Close closes it rather than rejecting.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

TModBusAdresy *TModBusAdresy::open(DeviceCommands &commands, Settings &settings, QWidget *parent)
{
    return openLoadedView<TModBusAdresy>(commands, settings, parent);
}

void TModBusAdresy::load()
{
    const ModbusMapSource source = readModbusMapSource(commands_);
    // The date is taken at each load, so every re-read gets a new stamp.
    const QString date = Locale::current().formatDateTime(QDateTime::currentDateTime());
    // Hidden while it is filled, so that a long report is not drawn line by line.
    memo_->setVisible(false);
    memo_->setPlainText(modbusMapReport(source, hex_->isChecked(), date).join(QLatin1Char('\n')));
    memo_->setVisible(true);
}

void TModBusAdresy::hexClick()
{
    try {
        // Errors are caught here because hexClick is a slot, with no caller to pass them to.
        load();
    } catch (const ElvorError &e) {
        // The report keeps what it showed.
        showError(e);
    }
}

} // namespace elvor
