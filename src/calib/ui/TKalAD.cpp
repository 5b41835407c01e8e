/*
 * A calibration window for a board's analog inputs with two layouts chosen by older(). The older
 * one (texts in section KalAD820D) adds a medium name and a hidden laboratory panel. The other one
 * (KalAD829) adds input types, stops, converter gains, VREF and a listing. The window is a view
 * over an AdCalibrationLogic held by reference: edits write into the logic through textEdited
 * handlers, and refresh() rewrites every field from it. refreshing_ keeps the signals that refresh
 * itself causes from writing back. A one-second timer repeats sampling until sampledEnough.
 * openFromMenu probes the board and owns both the logic and the window for one modal run.
 */
#include "calib/ui/TKalAD.h"

#include "base/Errors.h"
#include "base/Help.h"
#include "base/Locale.h"
#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "link/CalibratorLink.h"
#include "model/PkTime.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Both windows have the same controls and texts, each in its own section.
#define AD_TEXTS(S)                                                                                   \
    {S, "BPrecist", "&Přečíst"}, {S, "BKalibruj", "&Kalibruj"}, {S, "BNastavit", "&Nastavit"},       \
        {S, "HBClose", "Ukončení bez uložení hodnot"}, {S, "Pocatek", "Počátek"}, {S, "Konec", "Konec"}, \
        {S, "Okamzite", "Okamžité"}, {S, "Prumery", "Průměry"}, {S, "Hodnoty", "Hodnoty"},            \
        {S, "Meze", "Meze"}, {S, "BStart", "&Start"}, {S, "BStop", "S&top"}, {S, "BNulovat", "&Nulovat"}, \
        {S, "LPocVzorku", "Počet vzorků"}, {S, "CBMeatesty", "Meatesty"},                                \
        {S, "HCBMeatesty", "Zkusit nastavovat na meatestech odpovidajici hodnotu ve °C"},                 \
        {S, "LVstup", "Vstup"}, {S, "LNamerene", "Naměřené"}, {S, "LOdchylky", "Odchylky"}

const TextRegistration kTexts{
    {"KalAD820D", "Caption", "Kalibrace analogových vstupů ELVOR20 a 20D"},
    {"KalAD820D", "LSkutecne", "Skutečné"},
    {"KalAD820D", "LOffset", "Offset"},
    {"KalAD820D", "LZesileni", "Zesílení"},
    {"KalAD820D", "LRozsah", "Detekovaný rozsah:"},
    {"KalAD820D", "BOk", "OK"},
    {"KalAD820D", "HBOk", "Ukončení s uložením hodnot"},
    {"KalAD820D", "ChBProOdborniky", "Laboratoř"},
    {"KalAD820D", "GBLaborator", "Laboratoř"},
    {"KalAD820D", "LEnabled", "Enabled"},
    {"KalAD820D", "LZeroScale", "ZeroScale"},
    {"KalAD820D", "LFullScale", "FullScale"},
    {"KalAD820D", "LGainLab", "Gain"},
    {"KalAD820D", "LFiltr", "Filter"},
    {"KalAD820D", "CBDrdy", "DRDY blika displejem"},
    {"KalAD820D", "CBUnipolar", "Unipolar"},
    {"KalAD820D", "CBCurrentB", "Current Boost"},
    {"KalAD820D", "CBWordLength", "Word length = 24 b"},
    {"KalAD820D", "BNactiAD_HW_Registry", "Nacti A/D konfig + HW registry"},
    {"KalAD820D", "BUlozAD_konfig", "Uloz A/D konfig do EEPROM_0 a nastav A/D"},
    {"KalAD820D", "GBKalibrace", "Kalibrace prevodniku AD7714 dle datasheetu, podrobnosti na str. 23-25"},
    {"KalAD820D", "RBVstup1", "vstup 1"},
    {"KalAD820D", "RBVstup2", "vstup 2"},
    {"KalAD820D", "RBVstup3", "vstup 3"},
    {"KalAD820D", "Button6", "Self-Cal."},
    {"KalAD820D", "Button7", "Zero-Scale System Cal."},
    {"KalAD820D", "Button8", "Full-Scale System Cal."},
    {"KalAD820D", "Button9", "System-Offset Cal."},
    {"KalAD820D", "Button10", "Background Calibr."},
    {"KalAD820D", "Button11", "Zero-Scale Self-Cal."},
    {"KalAD820D", "Button12", "Full-Scale Self-Cal."},
    AD_TEXTS("KalAD820D"),
    {"KalAD829", "Caption", "Kalibrace analogových vstupů ELVOR29"},
    {"KalAD829", "LEtalon", "Etalon"},
    {"KalAD829", "LZero", "Zero [mV]"},
    {"KalAD829", "LFull", "Full [mV]"},
    {"KalAD829", "LDorazMin", "Doraz Min"},
    {"KalAD829", "LDorazMax", "Doraz Max"},
    {"KalAD829", "LGain", "Gain"},
    {"KalAD829", "LVREF", "VREF"},
    {"KalAD829", "Button1", "Výchozí konst."},
    {"KalAD829", "Soubor", "Soubor"},
    {"KalAD829", "Mereni", "Měření"},
    AD_TEXTS("KalAD829"),
};
#undef AD_TEXTS

const WindowBuilder kUi820D(QStringLiteral("KalAD820D"));
const WindowBuilder kUi829(QStringLiteral("KalAD829"));

// This topic is used only by the help button of the older layout.
constexpr int HelpTopic = 1520;

QString fixed(int width, double v)
{
    return FormatFixedWidth(width, v);
}

} // namespace

// Builds the shared controls, then the layout-specific ones, wires every edit to the logic and
// ends with refresh. logic must outlive the window.
TKalAD::TKalAD(AdCalibrationLogic &logic, QWidget *parent) : QDialog(parent), logic_(logic)
{
    const WindowBuilder &b = ui();
    b.nameWindow(this, older() ? "TKalAD820D" : "TKalAD829");
    timer_ = new QTimer(this);
    // Ticks once a second, only between Start and stopSampling.
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TKalAD::tick);

    point_ = b.named<QPushButton>("BHodnSkut", this);
    averaging_ = b.named<QPushButton>("BHodnNam", this);
    limits_ = b.named<QPushButton>("BOdchylky", this);
    precist_ = b.named<QPushButton>("BPrecist", this);
    kalibruj_ = b.named<QPushButton>("BKalibruj", this);
    nastavit_ = b.named<QPushButton>("BNastavit", this);
    start_ = b.named<QPushButton>("BStart", this);
    stop_ = b.named<QPushButton>("BStop", this);
    nulovat_ = b.named<QPushButton>("BNulovat", this);
    auto *close = b.closeButton("BClose", this);
    close->setToolTip(b.text(u"HBClose"));
    target_ = b.named<QSpinBox>("SEPocVzorku", this);
    // The sample target is limited to 1..99.
    target_->setRange(1, 99);
    target_->setValue(logic_.sampleTarget());
    count_ = edit(QStringLiteral("EPocVzorku"), true);
    meatesty_ = b.named<QCheckBox>("CBMeatesty", this);
    meatesty_->setToolTip(b.text(u"HCBMeatesty"));

    auto *grid = new QGridLayout;
    grid->addWidget(b.label("LVstup", this), 0, 0);
    // Column 1 is left free for the type boxes of the other layout.
    grid->addWidget(b.label(older() ? "LSkutecne" : "LEtalon", this), 0, 2);
    grid->addWidget(b.label("LNamerene", this), 0, 3);
    grid->addWidget(b.label("LOdchylky", this), 0, 4);
    grid->addWidget(b.label(older() ? "LOffset" : "LZero", this), 0, 5);
    grid->addWidget(b.label(older() ? "LZesileni" : "LFull", this), 0, 6);
    if (!older()) {
        grid->addWidget(b.label("LDorazMin", this), 0, 7);
        grid->addWidget(b.label("LDorazMax", this), 0, 8);
    }
    // Row i of rows_ belongs to input i. The handlers capture i and reach the row through rows_[i]
    // when they fire.
    for (int i = 0; i < logic_.inputs(); ++i) {
        const QString n = QString::number(i + 1);
        Row r;
        r.check = b.named<QCheckBox>(QString(QStringLiteral("CB") + n), this);
        r.etalon = edit(QStringLiteral("EPH") + n);
        r.measured = edit(QStringLiteral("ENH") + n, true);
        r.deviation = edit(QStringLiteral("EO") + n);
        r.offset = edit(QStringLiteral("EOFS") + n);
        r.gain = edit(QStringLiteral("EZES") + n);
        grid->addWidget(r.check, i + 1, 0);
        // Type boxes exist only in the 12-input layout and only for inputs where typeSelectable is
        // true; refresh and setSamplingControls test r.type before use.
        if (!older() && AdCalibrationLogic::typeSelectable(i)) {
            r.type = b.named<QComboBox>(QString(QStringLiteral("CBTypVstupu") + n), this);
            r.type->addItems({QStringLiteral(" mA"), QStringLiteral("ohm")});
            grid->addWidget(r.type, i + 1, 1);
            // t is the chosen index, 0 for " mA" and 1 for "ohm". The type is stored, then refresh
            // rewrites all fields from the logic.
            connect(r.type, &QComboBox::activated, this, [this, i](int t) {
                logic_.setType(i, t);
                refresh();
            });
        }
        grid->addWidget(r.etalon, i + 1, 2);
        grid->addWidget(r.measured, i + 1, 3);
        grid->addWidget(r.deviation, i + 1, 4);
        grid->addWidget(r.offset, i + 1, 5);
        grid->addWidget(r.gain, i + 1, 6);
        if (!older()) {
            r.min = edit(QStringLiteral("EMin") + n);
            r.max = edit(QStringLiteral("EMax") + n);
            grid->addWidget(r.min, i + 1, 7);
            grid->addWidget(r.max, i + 1, 8);
            // Either stop edit sends both stops, parsing the other edit too. Text that fails to
            // parse falls back to the current stop.
            for (QLineEdit *e : {r.min, r.max}) {
                connect(e, &QLineEdit::textEdited, this, [this, i] {
                    const Row &row = rows_[i];
                    // For example, min "4,5" and max "x" give setStops(i, 4.5, stopMax(i)).
                    logic_.setStops(i, number(row.min, logic_.stopMin(i)), number(row.max, logic_.stopMax(i)));
                });
            }
        }
        // The filter is installed on check boxes only in the 12-input layout, so Ctrl+click
        // grouping in eventFilter works only there.
        if (!older())
            r.check->installEventFilter(this);
        // refresh calls setChecked, which emits toggled; the guard keeps that from writing the
        // flags back.
        connect(r.check, &QCheckBox::toggled, this, [this, i](bool on) {
            if (!refreshing_)
                logic_.setCalibrateFlag(i, on);
        });
        connect(r.etalon, &QLineEdit::textEdited, this, [this, i] { etalonEdited(i); });
        // editingFinished fires on Enter or on focus loss, and that is when a calibrator may be
        // set.
        connect(r.etalon, &QLineEdit::editingFinished, this, [this, i] { followCalibrator(i); });
        // Typing is stored only while limits are shown, because only then does this column hold
        // the tolerance; refresh makes it read-only otherwise.
        connect(r.deviation, &QLineEdit::textEdited, this, [this, i] {
            if (logic_.limitsShown())
                logic_.setTolerance(i, number(rows_[i].deviation, logic_.tolerance(i)));
        });
        // In the older layout this column is the record's float offset; in the other it is the
        // zero value.
        connect(r.offset, &QLineEdit::textEdited, this, [this, i] {
            if (older())
                logic_.record().setOffset(i, float(number(rows_[i].offset, logic_.record().offset(i))));
            else
                logic_.setZero(i, number(rows_[i].offset, logic_.zero(i)));
        });
        connect(r.gain, &QLineEdit::textEdited, this, [this, i] {
            if (older())
                logic_.record().setGain(i, float(number(rows_[i].gain, logic_.record().gain(i))));
            else
                logic_.setFull(i, number(rows_[i].gain, logic_.full(i)));
        });
        rows_.append(r);
    }

    auto *switches = new QHBoxLayout;
    // The explicit initializer_list type is needed because the pointers are of different widget
    // types.
    for (QWidget *w : std::initializer_list<QWidget *>{point_, averaging_, limits_, b.label("LPocVzorku", this), target_, count_, meatesty_})
        switches->addWidget(w);
    auto *layout = new QVBoxLayout(this);
    if (older()) {
        auto *medium = new QHBoxLayout;
        medium->addWidget(b.label("LRozsah", this));
        auto *name = new QLabel(logic_.mediumName(), this);
        name->setObjectName(QStringLiteral("LMedium"));
        medium->addWidget(name);
        medium->addStretch();
        layout->addLayout(medium);
    } else {
        auto *converters = new QHBoxLayout;
        // There are three converter gains. Each takes a whole number, and text that fails toInt is
        // ignored.
        for (int c = 0; c < 3; ++c) {
            QLineEdit *g = edit(QStringLiteral("EGain%1").arg(c + 1));
            connect(g, &QLineEdit::textEdited, this, [this, c, g] {
                bool ok = false;
                const int v = g->text().trimmed().toInt(&ok);
                if (ok)
                    logic_.setConverterGain(c, v);
            });
            gains_.append(g);
            converters->addWidget(ui().label("LGain", this));
            converters->addWidget(g);
        }
        vref_ = edit(QStringLiteral("EVREF"));
        connect(vref_, &QLineEdit::textEdited, this, [this] { logic_.setVref(number(vref_, logic_.vref())); });
        converters->addWidget(ui().label("LVREF", this));
        converters->addWidget(vref_);
        auto *defaults = b.named<QPushButton>("Button1", this);
        listingButton_ = b.named<QPushButton>("Button2", this);
        listingButton_->setText(b.text(u"Soubor"));
        converters->addWidget(defaults);
        converters->addWidget(listingButton_);
        layout->addLayout(converters);
        memo_ = b.named<QPlainTextEdit>("Memo1", this);
        memo_->setReadOnly(true);
        // The listing memo starts hidden, and listingClick toggles it.
        memo_->setVisible(false);
        connect(defaults, &QPushButton::clicked, this, [this] {
            logic_.loadDefaultConstants();
            refresh();
        });
        connect(listingButton_, &QPushButton::clicked, this, &TKalAD::listingClick);
    }
    layout->addLayout(switches);
    layout->addLayout(grid);
    if (memo_)
        layout->addWidget(memo_);
    if (older())
        buildLaboratory(layout);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *p : {precist_, kalibruj_, nastavit_, start_, stop_, nulovat_})
        buttons->addWidget(p);
    if (older()) {
        auto *ok = b.named<QPushButton>("BOk", this);
        ok->setToolTip(b.text(u"HBOk"));
        auto *help = b.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
        buttons->addWidget(ok);
        buttons->addWidget(help);
        // OK is the only path that stores the older layout's settings, since done() does not do so
        // there.
        connect(ok, &QPushButton::clicked, this, [this] {
            logic_.setSampleTarget(target_->value());
            logic_.storeSettings();
            accept();
        });
        connect(help, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    }
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // This runs after buildLaboratory, so the laboratory panel's buttons lose auto-default too.
    for (QPushButton *p : findChildren<QPushButton *>())
        p->setAutoDefault(false);
    b.applyTexts(this);

    // Each toggle flips one flag in the logic, and refresh relabels the button and reloads the
    // fields.
    connect(point_, &QPushButton::clicked, this, [this] {
        logic_.setEndPoint(!logic_.endPoint());
        refresh();
    });
    connect(averaging_, &QPushButton::clicked, this, [this] {
        logic_.setAveraging(!logic_.averaging());
        refresh();
    });
    connect(limits_, &QPushButton::clicked, this, [this] {
        logic_.setLimitsShown(!logic_.limitsShown());
        refresh();
    });
    connect(target_, &QSpinBox::valueChanged, this, [this](int v) { logic_.setSampleTarget(v); });
    connect(precist_, &QPushButton::clicked, this, &TKalAD::precistClick);
    connect(kalibruj_, &QPushButton::clicked, this, &TKalAD::kalibrujClick);
    connect(nastavit_, &QPushButton::clicked, this, &TKalAD::nastavitClick);
    connect(start_, &QPushButton::clicked, this, &TKalAD::startClick);
    connect(stop_, &QPushButton::clicked, this, &TKalAD::stopSampling);
    connect(nulovat_, &QPushButton::clicked, this, [this] {
        logic_.clearPoint();
        refresh();
    });
    // Close rejects, which goes through done().
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

TKalAD::~TKalAD() = default;

const WindowBuilder &TKalAD::ui() const
{
    return older() ? kUi820D : kUi829;
}

// Read-only edits get neither the validator nor the key filter.
QLineEdit *TKalAD::edit(const QString &name, bool readOnly)
{
    auto *e = ui().named<QLineEdit>(name, this);
    e->setReadOnly(readOnly);
    // Digits and the separators only: no sign.
    static const QRegularExpression digits(QStringLiteral("[0-9.,]*"));
    if (!readOnly) {
        e->setValidator(new QRegularExpressionValidator(digits, e));
        // Key presses then pass through eventFilter and AdCalibrationLogic::editTakesKey.
        e->installEventFilter(this);
    }
    return e;
}

// Accepts either separator, so "12.5" and "12,5" both give 12.5. Empty or unparsable text returns
// fallback.
double TKalAD::number(const QLineEdit *e, double fallback) const
{
    bool ok = false;
    const double v = Locale::current().parseFloatAnySeparator(e->text().trimmed(), &ok);
    return ok ? v : fallback;
}

void TKalAD::openFromMenu(DeviceCommands &commands, Settings &settings, QWidget *parent)
{
    const AdBoardInfo board = probeAdBoard(commands);
    // The older layout is used only when the board is 820D and a first sample succeeds. There
    // refresh suffices, because sample already ran.
    if (board.board == AdBoard::Board820D) {
        AdCalibrationLogic logic(commands, settings, board);
        bool prepared = true;
        try {
            logic.sample();
        } catch (const ElvorError &) {
            prepared = false;   // then the 12-input board's window, as for a record of another length
        }
        if (prepared) {
            // The window lives on the stack next to its logic and runs modally. It is gone when
            // exec returns.
            TKalAD window(logic, parent);
            window.refresh();
            window.exec();
            return;
        }
    }
    // A default AdBoardInfo gives the 12-input window. load samples, and its errors pass out of
    // openFromMenu.
    AdCalibrationLogic logic(commands, settings, AdBoardInfo{});
    TKalAD window(logic, parent);
    window.load();
    window.exec();
}

void TKalAD::load()
{
    logic_.sample();
    refresh();
}

bool TKalAD::sampling() const
{
    return timer_->isActive();
}

void TKalAD::refresh()
{
    // The flag stays set for the whole rewrite so that toggled and valueChanged handlers ignore
    // the changes made here.
    refreshing_ = true;
    const WindowBuilder &b = ui();
    // Field widths are 8 in the older layout and 9 in the other.
    const int width = older() ? 8 : 9;
    point_->setText(b.text(logic_.endPoint() ? u"Konec" : u"Pocatek"));
    averaging_->setText(b.text(logic_.averaging() ? u"Prumery" : u"Okamzite"));
    limits_->setText(b.text(logic_.limitsShown() ? u"Meze" : u"Hodnoty"));
    count_->setText(QStringLiteral(" ") + QString::number(logic_.count()));
    for (int i = 0; i < rows_.size(); ++i) {
        Row &r = rows_[i];
        const QString n = QString::number(i + 1);
        // The & makes the input number a keyboard mnemonic. For example, a resistance input 3
        // reads " r&3" and is reached with Alt+3.
        if (older())
            r.check->setText((logic_.resistance(i) ? QStringLiteral(" r&") : QStringLiteral(" i&")) + n);
        else
            r.check->setText(QStringLiteral(" i") + n);
        r.check->setChecked(logic_.calibrateFlag(i));
        if (r.type)
            r.type->setCurrentIndex(logic_.type(i));
        r.etalon->setText(fixed(width, logic_.etalon(i)));
        const auto m = logic_.measuredShown(i);
        // With no measured value to show, the field shows three spaces.
        r.measured->setText(m ? fixed(width, *m) : QStringLiteral("   "));
        r.deviation->setReadOnly(!logic_.limitsShown());
        // This column shows the tolerance while limits are shown and the deviation otherwise,
        // always 6 wide.
        r.deviation->setText(fixed(6, logic_.limitsShown() ? logic_.tolerance(i) : logic_.deviation(i)));
        if (older()) {
            r.offset->setText(fixed(width, logic_.record().offset(i)));
            r.gain->setText(fixed(width, logic_.record().gain(i)));
        } else {
            r.offset->setText(fixed(width, logic_.zero(i)));
            r.gain->setText(fixed(width, logic_.full(i)));
            r.min->setText(fixed(width, logic_.stopMin(i)));
            r.max->setText(fixed(width, logic_.stopMax(i)));
        }
        // A flagged input turns the measured, deviation, offset and gain fields red.
        const QString colour = logic_.red(i) ? QStringLiteral("color: red") : QStringLiteral("color: navy");
        for (QLineEdit *e : {r.measured, r.deviation, r.offset, r.gain})
            e->setStyleSheet(colour);
    }
    if (older())
        refreshLaboratory();
    if (!older()) {
        for (int c = 0; c < gains_.size(); ++c)
            gains_[c]->setText(QString::number(logic_.converterGain(c)));
        vref_->setText(fixed(3, logic_.vref()));
    }
    refreshing_ = false;
}

void TKalAD::precistClick()
{
    try {
        logic_.sample();
    } catch (const ElvorError &e) {
        showError(e);
    }
    // refresh runs even after a failed sample.
    refresh();
}

void TKalAD::kalibrujClick()
{
    // refusals stays empty when calibrate throws, so only the error is shown.
    QStringList refusals;
    try {
        refusals = logic_.calibrate();
    } catch (const ElvorError &e) {
        showError(e);
    }
    refresh();
    // The refusals appear one per line, after the fields are refreshed.
    if (!refusals.isEmpty())
        prompter().message(Prompter::Icon::Warning, refusals.join(u'\n'));
}

void TKalAD::nastavitClick()
{
    try {
        // The older layout writes the record; the other stores its settings.
        if (older())
            logic_.writeRecord();
        else
            logic_.storeSettings();
    } catch (const ElvorError &e) {
        showError(e);
    }
    refresh();
}

void TKalAD::setSamplingControls(bool running)
{
    // These buttons and the type boxes are locked while sampling. Start, Stop and the clear button
    // stay usable.
    for (QPushButton *p : {point_, precist_, kalibruj_, nastavit_})
        p->setEnabled(!running);
    for (Row &r : rows_) {
        if (r.type)
            r.type->setEnabled(!running);
    }
    count_->setStyleSheet(running ? QStringLiteral("background-color: olive") : QString());
}

void TKalAD::startClick()
{
    // Clears the same data as the clear button before counting starts again.
    logic_.clearPoint();
    setSamplingControls(true);
    // The first sample comes one second after Start, not at once.
    timer_->start();
    refresh();
}

void TKalAD::stopSampling()
{
    timer_->stop();
    setSamplingControls(false);
}

void TKalAD::tick()
{
    // The count field is lime during a sample, red after a failure and olive while waiting;
    // stopSampling clears the colour.
    count_->setStyleSheet(QStringLiteral("background-color: lime"));
    try {
        logic_.sample();
    } catch (const ElvorError &e) {
        // The timer keeps running: the next tick tries again.
        count_->setStyleSheet(QStringLiteral("background-color: red"));
        refresh();
        showError(e);
        return;
    }
    // After enough samples the timer stops, and the count field loses its colour.
    if (logic_.sampledEnough())
        stopSampling();
    else
        count_->setStyleSheet(QStringLiteral("background-color: olive"));
    refresh();
}

void TKalAD::etalonEdited(int input)
{
    bool ok = false;
    // Unparsable text leaves the etalon as it was.
    const double v = Locale::current().parseFloatAnySeparator(rows_[input].etalon->text().trimmed(), &ok);
    if (ok)
        logic_.setEtalon(input, v);
}

void TKalAD::followCalibrator(int input)
{
    // A calibrator is set only if the box is checked, followUp gives a target, and that calibrator
    // is enabled in the settings.
    if (!meatesty_->isChecked())
        return;
    const auto f = logic_.followUp(input);
    if (!f)
        return;
    // A calibrator number of 1 reads Meatest1; any other reads Meatest2.
    const bool enabled = f->calibrator == 1 ? logic_.settings().Meatest1.Enabled : logic_.settings().Meatest2.Enabled;
    if (!enabled)
        return;
    try {
        CalibratorLink::instance(f->calibrator).setValue(f->temperature);   // the answer is not checked
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TKalAD::listingClick()
{
    // Toggles the memo. The button shows the key for the other state, "Soubor" while the memo is
    // hidden and "Mereni" while it is shown.
    if (!memo_->isHidden()) {
        memo_->setVisible(false);
        listingButton_->setText(ui().text(u"Soubor"));
        return;
    }
    listingButton_->setText(ui().text(u"Mereni"));
    // The listing is rebuilt from the logic each time the memo is shown.
    memo_->setPlainText(logic_.listing().join(u'\n'));
    memo_->setVisible(true);
}

bool TKalAD::eventFilter(QObject *watched, QEvent *event)
{
    // Covers every line edit that has this filter installed. Returning true swallows a key that
    // editTakesKey rejects.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        return !AdCalibrationLogic::editTakesKey(key->key(), key->modifiers(), key->text());
    }
    // Only a Ctrl+left release on one of the row check boxes is handled; other clicks go on as
    // usual.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::ControlModifier) {
            for (int i = 0; i < rows_.size(); ++i) {
                if (rows_[i].check != watched)
                    continue;
                // The box takes its click first; then its converter follows the first input.
                watched->event(event);
                // The box's own toggled handler has already stored its flag. groupCheck then
                // applies the rest, and refresh shows the result.
                logic_.groupCheck(i);
                refresh();
                // Returning true keeps the release from reaching the box a second time.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The 12-input board keeps what was typed however the window closes; the older board only
// through OK.
void TKalAD::done(int result)
{
    // The timer is stopped however the dialog ends.
    timer_->stop();
    if (!older()) {
        logic_.setSampleTarget(target_->value());
        logic_.storeSettings();
    }
    QDialog::done(result);
}

// Builds the older layout's laboratory panel, hidden until its check box is ticked. Its register
// fields are read as text by laboratoryTyped and filled by refreshLaboratory.
void TKalAD::buildLaboratory(QLayout *layout)
{
    const WindowBuilder &b = ui();
    labShown_ = b.named<QCheckBox>("ChBProOdborniky", this);
    lab_ = b.named<QGroupBox>("GBLaborator", this);
    lab_->setVisible(false);
    layout->addWidget(labShown_);
    layout->addWidget(lab_);
    connect(labShown_, &QCheckBox::toggled, lab_, &QWidget::setVisible);

    // Register edits take whole numbers only.
    static const QRegularExpression wholeNumber(QStringLiteral("[0-9]*"));
    const auto integerEdit = [&](const QString &name, bool readOnly) {
        auto *e = b.named<QLineEdit>(name, lab_);
        e->setReadOnly(readOnly);
        if (!readOnly) {
            e->setValidator(new QRegularExpressionValidator(wholeNumber, e));
            e->installEventFilter(this);
        }
        return e;
    };
    const auto bar = [&](const QString &name, int maximum) {
        auto *s = b.named<QScrollBar>(name, Qt::Horizontal, lab_);
        s->setRange(0, maximum);
        return s;
    };
    auto *grid = new QGridLayout(lab_);
    grid->addWidget(b.label("LEnabled", lab_), 0, 0);
    grid->addWidget(b.label("LZeroScale", lab_), 0, 1, 1, 2);
    grid->addWidget(b.label("LFullScale", lab_), 0, 3, 1, 2);
    grid->addWidget(b.label("LGainLab", lab_), 0, 5, 1, 2);
    for (int i = 0; i < logic_.inputs(); ++i) {
        const QString n = QString::number(i + 1);
        LabRow r;
        r.enabled = b.named<QCheckBox>(QString(QStringLiteral("CBInput") + n), lab_);
        r.enabled->setText(n);
        r.zero = integerEdit(QStringLiteral("EZero") + n, false);
        r.zeroBar = bar(QStringLiteral("SBZero") + n, AdLaboratory::ScaleScroll);
        r.full = integerEdit(QStringLiteral("EFull") + n, false);
        r.fullBar = bar(QStringLiteral("SBFull") + n, AdLaboratory::ScaleScroll);
        r.gain = integerEdit(QStringLiteral("EGain") + n, true);
        r.gainBar = bar(QStringLiteral("SBGain") + n, AdLaboratory::GainScroll);
        const QList<QWidget *> cells{r.enabled, r.zero, r.zeroBar, r.full, r.fullBar, r.gain, r.gainBar};
        for (int c = 0; c < cells.size(); ++c)
            grid->addWidget(cells.at(c), i + 1, c);
        // A bar only rewrites its edit's text and does not change the logic. The guard keeps
        // refreshLaboratory's bar moves from replacing the values it has just set from the record.
        connect(r.zeroBar, &QScrollBar::valueChanged, this, [this, i](int p) {
            if (!refreshing_)
                labRows_[i].zero->setText(QString::number(AdLaboratory::scaleOfScroll(p)));
        });
        connect(r.fullBar, &QScrollBar::valueChanged, this, [this, i](int p) {
            if (!refreshing_)
                labRows_[i].full->setText(QString::number(AdLaboratory::scaleOfScroll(p)));
        });
        connect(r.gainBar, &QScrollBar::valueChanged, this, [this, i](int p) {
            if (!refreshing_)
                labRows_[i].gain->setText(QString::number(AdLaboratory::gainOfScroll(p)));
        });
        labRows_.append(r);
    }
    // The filter and flag rows come after the input rows.
    int row = logic_.inputs() + 1;
    filter_ = integerEdit(QStringLiteral("EFiltr"), false);
    filterBar_ = bar(QStringLiteral("SBFiltr"), AdLaboratory::FilterScroll);
    connect(filterBar_, &QScrollBar::valueChanged, this, [this](int p) {
        if (!refreshing_)
            filter_->setText(QString::number(AdLaboratory::filterOfScroll(p)));
    });
    grid->addWidget(b.label("LFiltr", lab_), row, 0);
    grid->addWidget(filter_, row, 1);
    grid->addWidget(filterBar_, row, 2);
    drdy_ = b.named<QCheckBox>("CBDrdy", lab_);
    unipolar_ = b.named<QCheckBox>("CBUnipolar", lab_);
    currentBoost_ = b.named<QCheckBox>("CBCurrentB", lab_);
    wordLength_ = b.named<QCheckBox>("CBWordLength", lab_);
    // The word-length box is fixed on and disabled, but it is still passed in Typed.
    wordLength_->setChecked(true);
    wordLength_->setEnabled(false);
    ++row;
    grid->addWidget(drdy_, row, 0, 1, 2);
    grid->addWidget(unipolar_, row, 2);
    grid->addWidget(currentBoost_, row, 3);
    grid->addWidget(wordLength_, row, 4, 1, 2);
    auto *reread = b.named<QPushButton>("BNactiAD_HW_Registry", lab_);
    auto *save = b.named<QPushButton>("BUlozAD_konfig", lab_);
    ++row;
    grid->addWidget(reread, row, 0, 1, 3);
    grid->addWidget(save, row, 3, 1, 4);
    connect(reread, &QPushButton::clicked, this, &TKalAD::laboratoryReread);
    connect(save, &QPushButton::clicked, this, &TKalAD::laboratorySave);

    auto *commands = b.named<QGroupBox>("GBKalibrace", lab_);
    auto *commandGrid = new QGridLayout(commands);
    auto *group = new QButtonGroup(commands);
    // The radio buttons are exclusive within the group, and the first one starts checked.
    for (int i = 0; i < AdLaboratory::CommandInputs; ++i) {
        auto *radio = b.named<QRadioButton>(QStringLiteral("RBVstup%1").arg(i + 1), commands);
        radio->setChecked(i == 0);
        // A 3-input board has them all; the command group never offers more than three.
        radio->setEnabled(i < logic_.inputs());
        group->addButton(radio, i);
        commandGrid->addWidget(radio, 0, i);
        commandInputs_.append(radio);
    }
    int at = 0;
    for (const AdLaboratory::Mode &m : AdLaboratory::modes()) {
        auto *button = b.named<QPushButton>(m.button, commands);
        button->setAutoDefault(false);
        // Four buttons per row: for example, the sixth mode (at 5) goes to row 2, column 1.
        commandGrid->addWidget(button, 1 + at / 4, at % 4);
        const quint8 bits = m.bits;
        // Each button carries its mode's bits to laboratoryCommand.
        connect(button, &QPushButton::clicked, this, [this, bits] { laboratoryCommand(bits); });
        ++at;
    }
    ++row;
    grid->addWidget(commands, row, 0, 1, 7);
}

void TKalAD::refreshLaboratory()
{
    // lab_ exists only when buildLaboratory has run.
    if (!lab_)
        return;
    const AdLaboratory::View v = AdLaboratory::view(logic_.record());
    // Walks only as far as the shorter of the row list and the view's inputs.
    for (int i = 0; i < labRows_.size() && i < v.inputs.size(); ++i) {
        const AdLaboratory::Input &in = v.inputs.at(i);
        LabRow &r = labRows_[i];
        r.enabled->setChecked(in.enabled);
        r.zero->setText(QString::number(in.zero));
        r.full->setText(QString::number(in.full));
        r.gain->setText(QString::number(in.gain));
        r.zeroBar->setValue(in.zeroScroll);
        r.fullBar->setValue(in.fullScroll);
        r.gainBar->setValue(in.gainScroll);
    }
    filter_->setText(QString::number(v.filter));
    filterBar_->setValue(v.filterScroll);
    drdy_->setChecked(v.drdy);
    unipolar_->setChecked(v.unipolar);
    currentBoost_->setChecked(v.currentBoost);
}

// Collects raw texts and flags; parsing and range checks are left to AdLaboratory::save.
AdLaboratory::Typed TKalAD::laboratoryTyped() const
{
    AdLaboratory::Typed t;
    t.filter = filter_->text();
    t.drdy = drdy_->isChecked();
    t.unipolar = unipolar_->isChecked();
    t.currentBoost = currentBoost_->isChecked();
    t.wordLength24 = wordLength_->isChecked();
    for (const LabRow &r : labRows_)
        t.inputs.append({r.enabled->isChecked(), r.zero->text(), r.full->text(), r.gain->text()});
    return t;
}

void TKalAD::laboratoryReread()
{
    try {
        logic_.rereadRecord();
    } catch (const ElvorError &e) {
        showError(e);
    }
    // refresh runs whether or not the reread succeeded.
    refresh();
}

void TKalAD::laboratorySave()
{
    try {
        // save returns a new record, which replaces the one in memory only when no error is
        // thrown.
        logic_.record() = AdLaboratory(logic_.commands()).save(logic_.record(), laboratoryTyped());
    } catch (const ElvorError &e) {
        // Refused input or a refused write: the record in memory stays as it was.
        showError(e);
        return;
    }
    refresh();
}

void TKalAD::laboratoryCommand(quint8 bits)
{
    // Uses the index of the checked radio button, or 0 if none is checked.
    int input = 0;
    for (int i = 0; i < commandInputs_.size(); ++i)
        if (commandInputs_.at(i)->isChecked())
            input = i;
    try {
        // The command works on the record, and the window is not refreshed afterwards.
        AdLaboratory(logic_.commands()).runCommand(logic_.record(), input, bits);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
