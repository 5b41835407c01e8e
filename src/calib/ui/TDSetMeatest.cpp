/*
 * A settings dialog for two calibrators, each with an enable box above a group holding port,
 * speed, function and value controls and a set button. Every edit writes straight into the shared
 * Settings section of that calibrator, so there is no separate OK step. The set button stores port
 * and speed, opens the link and reads the device's function and value back into the controls.
 * Choosing a function or pressing Enter in the value field sends that setting through
 * CalibratorLink::instance(n). Any ElvorError from the link is shown with showError, and the
 * dialog stays open.
 */
#include "calib/ui/TDSetMeatest.h"

#include "base/Locale.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "link/CalibratorLink.h"
#include "link/DeviceLink.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetMeatest", "Caption", "Nastavení Meatest"},
    {"SetMeatest", "CBEnabled1", "Meatest 1"},
    {"SetMeatest", "CBEnabled2", "Meatest 2"},
    {"SetMeatest", "LCom", "Port:"},
    {"SetMeatest", "LBaud", "Rychlost:"},
    {"SetMeatest", "LFunkce", "Funkce:"},
    {"SetMeatest", "LHodnota", "Hodnota:"},
    {"SetMeatest", "BNastavit1", "Nastavit"},
    {"SetMeatest", "BNastavit2", "Nastavit"},
};

const WindowBuilder kUi(QStringLiteral("SetMeatest"));

// The position of each name here is the function index that is stored as Funkce and passed to
// setFunction. Calibrator n lists only the first functionCount(n) names.
const char *const kFunctions[] = {"Odpor", "Pt100", "Pt200", "Pt500", "Pt1000", "Ni100", "Ni1000", "NTC", "Open"};

// Any n other than 1 selects Meatest2.
Settings::MeatestSection &section(Settings &s, int n)
{
    return n == 1 ? s.Meatest1 : s.Meatest2;
}

// For example, 100.5 becomes "100.5000", and with ',' as the locale's separator it ends up as
// "100,5000".
QString fourDecimals(double v)
{
    QString t = QString::number(v, 'f', 4);
    t.replace(u'.', Locale::current().decimalSeparator());
    return t;
}

} // namespace

TDSetMeatest::TDSetMeatest(Settings &settings, QWidget *parent) : QDialog(parent), settings_(settings)
{
    kUi.nameWindow(this, "TDSetMeatest");
    auto *layout = new QVBoxLayout(this);
    // n runs 1..2 while c_ is indexed n - 1. Each enable box sits outside its group, so it stays
    // visible when the group is hidden.
    for (int n = 1; n <= 2; ++n) {
        build(n);
        layout->addWidget(c_[n - 1].enabled);
        layout->addWidget(c_[n - 1].group);
    }
    auto *close = kUi.closeButton("BClose", this);
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void TDSetMeatest::build(int n)
{
    Calibrator &c = c_[n - 1];
    Settings::MeatestSection &s = section(settings_, n);
    const QString suffix = QString::number(n);
    c.enabled = kUi.named<QCheckBox>(QString(QStringLiteral("CBEnabled") + suffix), this);
    c.group = kUi.named<QGroupBox>(QString(QStringLiteral("GBMeatest") + suffix), this);
    c.port = kUi.named<QComboBox>(QString(QStringLiteral("CBCom") + suffix), c.group);
    c.speed = kUi.named<QComboBox>(QString(QStringLiteral("CBBaud") + suffix), c.group);
    c.function = kUi.named<QComboBox>(QString(QStringLiteral("CBFunkce") + suffix), c.group);
    c.value = kUi.named<QLineEdit>(QString(QStringLiteral("CE") + suffix), c.group);
    auto *nastavit = kUi.named<QPushButton>(QString(QStringLiteral("BNastavit") + suffix), c.group);
    nastavit->setAutoDefault(false);

    c.port->addItems(DeviceLink::enumeratePorts());
    // The port list comes from DeviceLink::enumeratePorts, and the saved Com is looked up in it.
    const int saved = c.port->findText(s.Com, Qt::MatchFixedString);   // case-insensitive
    if (saved >= 0)
        c.port->setCurrentIndex(saved);
    else {
        // A saved port that is not among the enumerated ones is added as an extra item and
        // selected, so the setting survives while the port is absent.
        c.port->addItem(s.Com);
        c.port->setCurrentIndex(c.port->count() - 1);
    }
    for (quint32 baud : CalibratorLink::Speeds)
        c.speed->addItem(QString::number(baud));
    // Baud holds an index into CalibratorLink::Speeds, not a rate. A negative or too large index
    // falls back to DefaultSpeedIndex.
    c.speed->setCurrentIndex(s.Baud >= 0 && s.Baud < c.speed->count() ? s.Baud : CalibratorLink::DefaultSpeedIndex);
    for (int f = 0; f < CalibratorLink::functionCount(n); ++f)
        c.function->addItem(QLatin1String(kFunctions[f]));
    // A stored function index outside the listed functions falls back to 0.
    c.function->setCurrentIndex(s.Funkce >= 0 && s.Funkce < c.function->count() ? s.Funkce : 0);
    c.value->setText(fourDecimals(s.Value));
    c.enabled->setChecked(s.Enabled);
    c.group->setVisible(s.Enabled);

    auto *form = new QFormLayout(c.group);
    form->addRow(kUi.label("LCom", c.group), c.port);
    form->addRow(kUi.label("LBaud", c.group), c.speed);
    form->addRow(kUi.label("LFunkce", c.group), c.function);
    form->addRow(kUi.label("LHodnota", c.group), c.value);
    form->addRow(nastavit);

    // The enabled flag is written to the settings as soon as the box toggles, and the group is
    // shown or hidden with it.
    connect(c.enabled, &QCheckBox::toggled, this, [this, n](bool on) {
        section(settings_, n).Enabled = on;
        c_[n - 1].group->setVisible(on);
    });
    connect(nastavit, &QPushButton::clicked, this, [this, n] { nastavitClick(n); });
    // activated fires only on a user's choice, not on setCurrentIndex. A function read back in
    // nastavitClick is therefore not sent to the device again.
    connect(c.function, &QComboBox::activated, this, [this, n] { functionChosen(n); });
    // textEdited fires only for typing, so the setText calls that fill the field do not touch
    // Value.
    connect(c.value, &QLineEdit::textEdited, this, [this, n] { valueTyped(n); });
    connect(c.value, &QLineEdit::returnPressed, this, [this, n] { valueEntered(n); });
}

void TDSetMeatest::nastavitClick(int n)
{
    Calibrator &c = c_[n - 1];
    Settings::MeatestSection &s = section(settings_, n);
    // Only the first 8 characters of the port text are stored.
    s.Com = c.port->currentText().left(8);
    s.Baud = c.speed->currentIndex();
    try {
        CalibratorLink &link = CalibratorLink::instance(n);
        // Com and Baud are already saved before this call, so they stay stored even if opening or
        // a query throws. A throw skips the rest of the block.
        link.open(s.Com, s.Baud);
        const int f = link.queryFunction();
        c.function->setCurrentIndex(f);
        s.Funkce = f;
        c.value->setText(fourDecimals(link.queryValue(Locale::current())));
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TDSetMeatest::functionChosen(int n)
{
    const int f = c_[n - 1].function->currentIndex();
    // Funkce is saved before sending, so it stays changed even when the device call throws.
    section(settings_, n).Funkce = f;
    try {
        CalibratorLink::instance(n).setFunction(f);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TDSetMeatest::valueTyped(int n)
{
    bool ok = false;
    // Text that does not parse leaves the stored Value as it was.
    const double v = Locale::current().parseFloat(c_[n - 1].value->text(), &ok);
    if (ok)
        section(settings_, n).Value = v;
}

void TDSetMeatest::valueEntered(int n)
{
    // If the text does not parse, the value sent is the last one that did.
    valueTyped(n);
    try {
        CalibratorLink::instance(n).setValue(section(settings_, n).Value);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
