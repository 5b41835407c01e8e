/*
 * Edits the device's settings record, sets its clock and opens the password dialogs. load reads an
 * ElvorSettingsContent through logic_, keeps its record in record_ and fills the controls.
 * nastavitClick starts from record_ and overwrites only the values the controls show as changed,
 * then writes the record. The clock is set separately, either from the typed time and date or from
 * the PC clock. Errors from writing or setting the clock are shown and leave the dialog open.
 */
#include "link/ui/TSetElvorBox.h"

#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/OpenView.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"
#include "link/ui/TNastHeslo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetElvorBox", "Caption", "Nastavení Elvoru"},
    {"SetElvorBox", "CBdlePC", "Nastavit podle PC"},
    {"SetElvorBox", "LJazyk", "Jazyk:"},
    {"SetElvorBox", "LKodovani", "Kódování:"},
    {"SetElvorBox", "LKalibr", "Korekce hodin:"},
    {"SetElvorBox", "LKompenzace", "Teplotní kompenzace:"},
    {"SetElvorBox", "CBLetniZimni", "Přechod letní / zimní čas"},
    {"SetElvorBox", "IsMenuRotation", "Rotace menu"},
    {"SetElvorBox", "LKontrast", "Kontrast displeje:"},
    {"SetElvorBox", "LPodsvetleni", "Podsvícení:"},
    {"SetElvorBox", "LRefresh", "Obnova displeje [s]:"},
    {"SetElvorBox", "LScroll", "Rolování a blikání [s]:"},
    {"SetElvorBox", "LBilance", "Obnova bilance [s]:"},
    {"SetElvorBox", "LMenuRotationDelay", "Zpoždění rotace menu [s]:"},
    {"SetElvorBox", "LMenuRotationPeriod", "Doba zobrazení při rotaci [s]:"},
    {"SetElvorBox", "GBBaterry", "Baterie"},
    {"SetElvorBox", "GBCas", "Čas"},
    {"SetElvorBox", "LPCasDat", "Poslední nastavení času:"},
    {"SetElvorBox", "Nastavit", "&Nastavit"},
    {"SetElvorBox", "HNastavit", "Nastavení parametrů / mimo času"},
    {"SetElvorBox", "NastavitCas", "&Nastavit čas"},
    {"SetElvorBox", "BHeslo1", "Uživatelské heslo"},
    {"SetElvorBox", "BHeslo2", "Metrologické heslo"},
};

const WindowBuilder kUi(QStringLiteral("SetElvorBox"));

// Creates a two-decimal field for a period in seconds. The step is 0.05 when the range starts
// below 1 s and 1 otherwise: the scroll field runs from 0.05 to 1 in steps of 0.05, the refresh
// field from 1 to 120 in steps of 1.
QDoubleSpinBox *periodField(const char *name, double min, double max, QWidget *parent)
{
    auto *s = kUi.named<QDoubleSpinBox>(name, parent);
    s->setDecimals(2);
    s->setRange(min, max);
    s->setSingleStep(min < 1 ? 0.05 : 1);
    return s;
}

} // namespace

TSetElvorBox::TSetElvorBox(Settings &settings, DeviceCommands &commands, QWidget *parent)
    : QDialog(parent), settings_(settings), commands_(commands),
      logic_(commands),
      now_([] { return QDateTime::currentDateTime(); })
{
    kUi.nameWindow(this, "TSetElvorBox");

    dlePc_ = kUi.named<QCheckBox>("CBdlePC", this);
    jazyk_ = kUi.named<QComboBox>("CBJazyk", this);
    kodovani_ = kUi.named<QComboBox>("CBKodovani", this);
    kalibr_ = kUi.named<QSpinBox>("SEKalibr", this);
    // The full qint8 range, so the cast in nastavitClick never wraps.
    kalibr_->setRange(-128, 127);
    kompenzace_ = kUi.named<QComboBox>("CBKompenzace", this);
    // Four choices, so a compensationIndex of 4 or more leaves no item selected.
    kompenzace_->addItems({QStringLiteral("64 s"), QStringLiteral("128 s"), QStringLiteral("256 s"), QStringLiteral("512 s")});
    letniZimni_ = kUi.named<QCheckBox>("CBLetniZimni", this);
    menuRotation_ = kUi.named<QCheckBox>("IsMenuRotation", this);
    kontrast_ = kUi.named<QSpinBox>("SEKontrastDispleje", this);
    // A record contrast outside -10..10 is limited when shown; shownContrast_ keeps that limit
    // from being written back by accident.
    kontrast_->setRange(-10, 10);
    podsvetleni_ = kUi.named<QComboBox>("CBCasPodsvetleni", this);
    // Each entry ties a tick field of DeviceSettingsRecord to its seconds box and to the value
    // that box showed after filling. fillFromRecord sets the third member.
    periods_ = {{
        {&DeviceSettingsRecord::refreshPeriod, periodField("CERefresh", 1, 120, this), 0},
        {&DeviceSettingsRecord::scrollPeriod, periodField("CEScroll", 0.05, 1, this), 0},
        {&DeviceSettingsRecord::balancePeriod, periodField("CEBilance", 0.4, 10, this), 0},
        {&DeviceSettingsRecord::rotationDelay, periodField("MenuRotationDelay", 10, 180, this), 0},
        {&DeviceSettingsRecord::rotationPeriod, periodField("MenuRotationPeriod", 2, 60, this), 0},
    }};

    baterie_ = kUi.named<QGroupBox>("GBBaterry", this);
    bat_ = kUi.label("Lbat", baterie_);
    trtc_ = kUi.label("LTrtc", baterie_);
    batTime_ = kUi.label("LBatTime", baterie_);
    auto *batLayout = new QVBoxLayout(baterie_);
    batLayout->addWidget(bat_);
    batLayout->addWidget(trtc_);
    batLayout->addWidget(batTime_);

    auto *casGroup = kUi.named<QGroupBox>("GBCas", this);
    casDat_ = kUi.label("PCasDat", casGroup);
    cas_ = kUi.named<QLineEdit>("ECas", casGroup);
    dat_ = kUi.named<QLineEdit>("EDat", casGroup);
    den_ = kUi.named<QComboBox>("CBDen", casGroup);
    den_->addItems(weekdayTexts());
    // The weekday is display only. It stays disabled and is set from the date by showClock,
    // datumEdited and nastavitCasClick.
    den_->setCurrentIndex(-1);
    den_->setEnabled(false);
    auto *nastavitCas = kUi.named<QPushButton>("NastavitCas", casGroup);
    nastavitCas->setAutoDefault(false);
    auto *casLayout = new QGridLayout(casGroup);
    casLayout->addWidget(cas_, 0, 0);
    casLayout->addWidget(dat_, 0, 1);
    casLayout->addWidget(den_, 0, 2);
    casLayout->addWidget(dlePc_, 1, 0, 1, 2);
    casLayout->addWidget(nastavitCas, 1, 2);
    casLayout->addWidget(kUi.label("LPCasDat", casGroup), 2, 0);
    casLayout->addWidget(casDat_, 2, 1, 1, 2);

    auto *form = new QFormLayout;
    form->addRow(kUi.label("LJazyk", this), jazyk_);
    form->addRow(kUi.label("LKodovani", this), kodovani_);
    form->addRow(kUi.label("LKalibr", this), kalibr_);
    form->addRow(kUi.label("LKompenzace", this), kompenzace_);
    form->addRow(letniZimni_);
    form->addRow(kUi.label("LKontrast", this), kontrast_);
    form->addRow(kUi.label("LPodsvetleni", this), podsvetleni_);
    form->addRow(kUi.label("LRefresh", this), periods_[0].box);
    form->addRow(kUi.label("LScroll", this), periods_[1].box);
    form->addRow(kUi.label("LBilance", this), periods_[2].box);
    form->addRow(menuRotation_);
    form->addRow(kUi.label("LMenuRotationDelay", this), periods_[3].box);
    form->addRow(kUi.label("LMenuRotationPeriod", this), periods_[4].box);

    auto *nastavit = kUi.named<QPushButton>("Nastavit", this);
    nastavit->setAutoDefault(false);
    auto *heslo1 = kUi.named<QPushButton>("BHeslo1", this);
    heslo1->setAutoDefault(false);
    auto *heslo2 = kUi.named<QPushButton>("BHeslo2", this);
    heslo2->setAutoDefault(false);
    auto *close = kUi.closeButton("Close_BB", this);
    close->setAutoDefault(false);

    auto *right = new QVBoxLayout;
    right->addWidget(casGroup);
    right->addWidget(baterie_);
    right->addWidget(heslo1);
    right->addWidget(heslo2);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nastavit);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    kUi.applyTexts(this);
    // Restored from the settings; dlePcClicked writes each later change back.
    dlePc_->setChecked(settings_.SetELVOR.DlePC);

    connect(nastavit, &QPushButton::clicked, this, &TSetElvorBox::nastavitClick);
    connect(nastavitCas, &QPushButton::clicked, this, &TSetElvorBox::nastavitCasClick);
    connect(dat_, &QLineEdit::textEdited, this, &TSetElvorBox::datumEdited);
    connect(dlePc_, &QCheckBox::clicked, this, &TSetElvorBox::dlePcClicked);
    connect(menuRotation_, &QCheckBox::clicked, this, &TSetElvorBox::dlePcClicked);
    connect(heslo1, &QPushButton::clicked, this, [this] { passwordClick(UserPasswordSubcode); });
    connect(heslo2, &QPushButton::clicked, this, [this] { passwordClick(MetroPasswordSubcode); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetElvorBox::load()
{
    // ElvorError from read is not caught here and passes to the caller of load.
    const ElvorSettingsContent c = logic_.read();
    jazyk_->clear();
    // The lists come from the device and must be filled before fillFromRecord selects indexes in
    // them.
    jazyk_->addItems(c.languages);
    kodovani_->clear();
    kodovani_->addItems(c.encodings);
    record_ = c.record;
    baterie_->setToolTip(QStringLiteral("T = ") + QString::number(record_.ticksPerSecond));
    if (c.battery) {
        baterie_->setEnabled(true);
        bat_->setText(c.battery->voltageText());
        trtc_->setText(c.battery->temperatureText());
        batTime_->setText(c.battery->timeText());
    } else {
        // Without battery data the group is disabled, and its labels keep whatever text they had
        // before.
        baterie_->setEnabled(false);
    }
    fillFromRecord();
    showClock(c.clock);
}

void TSetElvorBox::fillFromRecord()
{
    const DeviceSettingsRecord &r = record_;
    // An index past the end of the list gives no selection (-1), and nastavitClick then keeps the
    // record's own value. For example, encoding 5 with three encodings listed leaves the box empty
    // and writes 5 back.
    const auto select = [](QComboBox *box, int index) { box->setCurrentIndex(index < box->count() ? index : -1); };
    select(jazyk_, r.language);
    select(kodovani_, r.encoding);
    select(kompenzace_, r.compensationIndex);
    kalibr_->setValue(r.rtcCorrection);
    letniZimni_->setChecked(r.summerTime);
    menuRotation_->setChecked(r.menuRotation);
    kontrast_->setValue(r.contrast);
    // Stores the value after clamping, so a clamp can be told apart from an edit. Example:
    // contrast 15 is shown as 10; if the box still shows 10 at Nastavit, 15 is written back.
    shownContrast_ = kontrast_->value();
    const BacklightList backlight(r.ticksPerSecond);
    podsvetleni_->clear();
    // The backlight choices depend on the tick rate, so they are rebuilt from each record.
    podsvetleni_->addItems(backlight.texts());
    podsvetleni_->setCurrentIndex(backlight.indexOf(r.backlight));
    for (PeriodField &p : periods_) {
        p.box->setValue(ticksToSeconds(r.*p.field, r.ticksPerSecond));
        // Compared in nastavitClick, so a period only rounded to two decimals for display is not
        // mistaken for an edit. A value of 1.234 s shows as 1.23; if it is left alone, the
        // original ticks go back.
        p.shown = p.box->value();
        // Without a tick rate no time can be turned into ticks: the periods go back as read.
        p.box->setEnabled(r.ticksPerSecond != 0);
    }
    casDat_->setText(PkTimeToText(r.lastClockSetting));
}

void TSetElvorBox::showClock(PkTime clock)
{
    cas_->setText(clockTimeText(clock));
    dat_->setText(clockDateText(clock));
    const int day = weekdayIndex(clock);
    if (day >= 0)
        den_->setCurrentIndex(day);
}

void TSetElvorBox::nastavitClick()
{
    // A control left as it was filled gives the record's own value back, exactly as read: the
    // control may have had to round it or limit it to its range.
    DeviceSettingsRecord r = record_;
    const quint32 tps = r.ticksPerSecond;
    if (jazyk_->currentIndex() >= 0)
        r.language = quint8(jazyk_->currentIndex());
    if (kodovani_->currentIndex() >= 0)
        r.encoding = quint8(kodovani_->currentIndex());
    if (kompenzace_->currentIndex() >= 0)
        r.compensationIndex = quint8(kompenzace_->currentIndex());
    // Calibration, summer time and menu rotation are always taken from the controls.
    r.rtcCorrection = qint8(kalibr_->value());
    r.summerTime = letniZimni_->isChecked();
    r.menuRotation = menuRotation_->isChecked();
    if (kontrast_->value() != shownContrast_)
        r.contrast = qint8(kontrast_->value());
    // The backlight changes only when ticksOf gives a value for the chosen item.
    if (const auto ticks = BacklightList(tps).ticksOf(podsvetleni_->currentIndex()))
        r.backlight = *ticks;
    // Periods are converted with the tick rate, so none is changed when the rate is 0.
    if (tps != 0) {
        for (const PeriodField &p : periods_)
            if (p.box->value() != p.shown)
                r.*p.field = secondsToTicks(p.box->value(), tps);
    }
    try {
        // record_ is replaced only after writeRecord returns. After an error it keeps its old
        // values and the error is shown.
        logic_.writeRecord(r);
        record_ = r;
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TSetElvorBox::nastavitCasClick()
{
    try {
        PkTime last;
        if (dlePc_->isChecked()) {
            // The PC time is shown in the time, date and weekday fields before it is sent, so the
            // dialog displays the value that was set.
            const PkTime now = DateTimeToPkTime(now_());
            cas_->setText(clockTimeText(now));
            dat_->setText(clockDateText(now));
            const int day = weekdayIndex(now);
            if (day >= 0)
                den_->setCurrentIndex(day);
            last = logic_.setClock(now);
        } else {
            // The typed time and date go to setClock as text.
            last = logic_.setClock(cas_->text(), dat_->text());
        }
        // setClock returns the time of the last clock setting, which is shown in casDat_.
        casDat_->setText(PkTimeToText(last));
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TSetElvorBox::datumEdited(const QString &text)
{
    // Updated while typing. A text that gives no weekday (a negative index) leaves the current day
    // shown.
    const int day = weekdayIndexOfText(text);
    if (day >= 0)
        den_->setCurrentIndex(day);
}

void TSetElvorBox::dlePcClicked()
{
    // Stored in the settings at once, without Nastavit.
    settings_.SetELVOR.DlePC = dlePc_->isChecked();
}

void TSetElvorBox::passwordClick(quint32 subcode)
{
    // subcode comes from the clicked button: UserPasswordSubcode for BHeslo1 and
    // MetroPasswordSubcode for BHeslo2.
    TNastHeslo dialog(commands_, subcode, this);
    execLoaded(dialog);
}

} // namespace elvor
