/*
 * Builds the serial line dialog: four group boxes, one per line A to D, plus three "maximum" check
 * boxes placed only in line B's length grid. load() reads the device record into device_, derives
 * the per-line form shown_, and fill() puts it into the controls, hiding lines and parts the
 * record's layout lacks. On Nastavit, formFromControls() builds a new form that keeps read values
 * the user did not change, and logic_.write() sends it. Only when the write succeeds do device_
 * and shown_ take the new state, and followUp() then runs with applyPort_.
 */
#include "config/ui/TSetElvorUsart.h"

#include "base/Errors.h"
#include "base/Help.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetELVOR", "Caption", "Nastavení Elvoru - komunikace"},
    {"SetELVOR", "UsartA", "A"},
    {"SetELVOR", "UsartB", "B"},
    {"SetELVOR", "UsartC", "C"},
    {"SetELVOR", "UsartD", "D"},
    {"SetELVOR", "Adresa", "Adresa"},
    {"SetELVOR", "HAdresa", "Adresa ELVORu"},
    {"SetELVOR", "HEAdrElvor", "Primární Adresa ELVORu "},
    {"SetELVOR", "Rychlost", "Rychlost"},
    {"SetELVOR", "HRychlost", "Rychlost ELVORu"},
    {"SetELVOR", "Parita", "Parita"},
    {"SetELVOR", "HParita", "Parita ELVORu"},
    {"SetELVOR", "LByteOrder", "Pořadí bytů Modbus"},
    {"SetELVOR", "Panel", "Active"},
    {"SetELVOR", "MaxDLEN", "Maximalni delky telegramu [B]"},
    {"SetELVOR", "MaxLength", "Maximální délka telegramu"},
    {"SetELVOR", "LMBus", "M-Bus"},
    {"SetELVOR", "LMBusPlus", "M-Bus+"},
    {"SetELVOR", "LModbus", "MODBUS"},
    {"SetELVOR", "LDataMBus", "data + 9B"},
    {"SetELVOR", "LDataMBusPlus", "data + 13B"},
    {"SetELVOR", "LDataModbus", "data + 10B"},
    {"SetELVOR", "Maximum", "maximum"},
    {"SetELVOR", "Nastavit", "&Nastavit"},
    {"SetELVOR", "HNastavit", "Nastavení parametrů / mimo času"},
};

// The controls of lines B to D are named like line A's with their own letter; they take line A's
// texts.
QHash<QString, QString> lineKeys()
{
    // Maps each per-line control name to its shared key. For example, "ParitaC" maps to "Parita"
    // and "MaxDLEN_B" to "MaxDLEN"; the three check box names all map to "Maximum".
    QHash<QString, QString> keys;
    for (const char letter : {'A', 'B', 'C', 'D'}) {
        const QString l(QChar::fromLatin1(letter));
        for (const char *k : {"Adresa", "Rychlost", "Parita", "LByteOrder", "Panel", "LMBus", "LMBusPlus",
                              "LModbus", "LDataMBus", "LDataMBusPlus", "LDataModbus"})
            keys.insert(QString::fromLatin1(k) + l, QString::fromLatin1(k));
        keys.insert(QStringLiteral("EAdrElvor") + l, QStringLiteral("EAdrElvor"));
        keys.insert(QStringLiteral("MaxDLEN_") + l, QStringLiteral("MaxDLEN"));
    }
    for (const char *box : {"maxmbus", "maxmbusplus", "maxmodbusplus"})
        keys.insert(QString::fromLatin1(box), QStringLiteral("Maximum"));
    return keys;
}

// A function-local static, built on the first call and shared by every dialog afterwards.
const WindowBuilder &ui()
{
    static const WindowBuilder builder(QStringLiteral("SetELVOR"), lineKeys());
    return builder;
}

// Appends the line letter: n from 0 to 3 gives A to D, so named("Usart", 2) is "UsartC".
QString named(const char *base, int n)
{
    return QString::fromLatin1(base) + QChar(u'A' + n);
}

// Every length box shares the same minimum and step; only the maximum differs by line and
// protocol.
QSpinBox *lengthBox(const QString &name, int max, QWidget *parent)
{
    auto *s = ui().named<QSpinBox>(name, parent);
    s->setRange(SerialLineLimits::MinLength, max);
    s->setSingleStep(SerialLineLimits::LengthStep);
    return s;
}

// A value the user left as the control showed it goes back as it was read, also when the control
// had to bring it into its range.
int keptOr(int read, const QSpinBox *box)
{
    // Example: a read value of 300 in a box with range 0..255 is shown as 255. If the box still
    // shows 255, 300 is returned; any other value the user set is returned as set.
    return box->value() == qBound(box->minimum(), read, box->maximum()) ? read : box->value();
}

// Index -1 (no selection, as fill() leaves it for a read speed beyond the list) keeps the read
// value; any chosen index replaces it.
int keptOr(int read, const QComboBox *box)
{
    return box->currentIndex() < 0 ? read : box->currentIndex();
}

} // namespace

TSetElvorUsart::TSetElvorUsart(Settings &settings, DeviceCommands &commands, std::function<void()> applyPort,
                               QWidget *parent)
    : QDialog(parent), settings_(settings), logic_(commands), applyPort_(std::move(applyPort))
{
    ui().nameWindow(this, "TSetElvorUsart");
    auto *grid = new QGridLayout;
    // Two lines per row: A and B on row 0, C and D on row 1.
    for (int n = 0; n < 4; ++n) {
        lines_[n] = buildLine(n);
        grid->addWidget(lines_[n].group, n / 2, n % 2);
    }
    auto *boxes = new QHBoxLayout;
    // The check boxes exist for line B only. They go into column 3 of its length grid, beside the
    // M-Bus, M-Bus+ and Modbus rows.
    maxMbus_ = ui().named<QCheckBox>("maxmbus", lines_[1].lengths);
    maxMbusPlus_ = ui().named<QCheckBox>("maxmbusplus", lines_[1].lengths);
    maxModbus_ = ui().named<QCheckBox>("maxmodbusplus", lines_[1].lengths);
    // The cast relies on buildLine having given each lengths group a QGridLayout.
    auto *lengthsB = static_cast<QGridLayout *>(lines_[1].lengths->layout());
    lengthsB->addWidget(maxMbus_, 0, 3);
    lengthsB->addWidget(maxMbusPlus_, 1, 3);
    lengthsB->addWidget(maxModbus_, 2, 3);
    // Ticking or unticking a box enables or disables the matching length field of line B at once.
    for (QCheckBox *b : {maxMbus_, maxMbusPlus_, maxModbus_})
        connect(b, &QCheckBox::toggled, this, &TSetElvorUsart::updateMaximumBoxes);

    auto *nastavit = ui().named<QPushButton>("Nastavit", this);
    nastavit->setAutoDefault(false);
    auto *help = ui().named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    help->setAutoDefault(false);
    auto *close = ui().closeButton("Close_BB", this);
    close->setAutoDefault(false);
    boxes->addStretch();
    boxes->addWidget(nastavit);
    boxes->addWidget(help);
    boxes->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(boxes);
    ui().applyTexts(this);
    const QString lengthHint = ui().text("MaxLength");
    for (const Line &l : lines_)
        l.mbus->setToolTip(lengthHint);

    connect(nastavit, &QPushButton::clicked, this, &TSetElvorUsart::nastavitClick);
    connect(help, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

TSetElvorUsart::Line TSetElvorUsart::buildLine(int n)
{
    using namespace SerialLineLimits;
    Line l;
    // Every control name ends in the line letter, which is how lineKeys() finds its text.
    l.group = ui().named<QGroupBox>(named("Usart", n), this);
    l.address = ui().named<QSpinBox>(named("EAdrElvor", n), l.group);
    l.address->setRange(0, MaxAddress);
    l.speed = ui().named<QComboBox>(named("CBSpeed", n), l.group);
    l.parity = ui().named<QComboBox>(named("CBParita", n), l.group);
    l.parity->addItems(lineParityTexts());
    l.byteOrderLabel = ui().label(named("LByteOrder", n), l.group);
    l.byteOrder = ui().named<QComboBox>(named("ByteOrder", n), l.group);
    // Line A (n == 0) gets a different list of byte order choices from the other lines.
    l.byteOrder->addItems(byteOrderTexts(n == 0));
    l.panel = ui().label(named("Panel", n), l.group);
    l.panel->setFrameShape(QFrame::Panel);
    l.lengths = ui().named<QGroupBox>(named("MaxDLEN_", n), l.group);
    // Line B's M-Bus length has its own maximum; the M-Bus+ and Modbus lengths use the long
    // maximum on every line.
    l.mbus = lengthBox(named("DelkaMBusTelegramu", n), n == 1 ? MaxMbusLineB : MaxMbus, l.lengths);
    l.mbusPlus = lengthBox(named("DelkaMBusPlusTelegramu", n), MaxLongLength, l.lengths);
    l.modbus = lengthBox(named("DelkaMODBUSPlusTelegramu", n), MaxLongLength, l.lengths);
    l.modbusLabel = ui().label(named("LModbus", n), l.lengths);
    // The overhead labels, one per protocol row, are kept so fill() can show them only where the
    // maximum boxes exist.
    l.overhead = {ui().label(named("LDataMBus", n), l.lengths), ui().label(named("LDataMBusPlus", n), l.lengths),
                  ui().label(named("LDataModbus", n), l.lengths)};
    auto *lengths = new QGridLayout(l.lengths);
    lengths->addWidget(ui().label(named("LMBus", n), l.lengths), 0, 0);
    lengths->addWidget(l.mbus, 0, 1);
    lengths->addWidget(l.overhead[0], 0, 2);
    lengths->addWidget(ui().label(named("LMBusPlus", n), l.lengths), 1, 0);
    lengths->addWidget(l.mbusPlus, 1, 1);
    lengths->addWidget(l.overhead[1], 1, 2);
    lengths->addWidget(l.modbusLabel, 2, 0);
    lengths->addWidget(l.modbus, 2, 1);
    lengths->addWidget(l.overhead[2], 2, 2);

    auto *g = new QGridLayout(l.group);
    g->addWidget(ui().label(named("Adresa", n), l.group), 0, 0);
    g->addWidget(l.address, 0, 1);
    g->addWidget(l.panel, 0, 2);
    g->addWidget(ui().label(named("Rychlost", n), l.group), 1, 0);
    g->addWidget(l.speed, 1, 1, 1, 2);
    g->addWidget(ui().label(named("Parita", n), l.group), 2, 0);
    g->addWidget(l.parity, 2, 1, 1, 2);
    g->addWidget(l.byteOrderLabel, 3, 0);
    g->addWidget(l.byteOrder, 3, 1, 1, 2);
    g->addWidget(l.lengths, 4, 0, 1, 3);
    return l;
}

void TSetElvorUsart::load()
{
    // device_ keeps the raw record for write() and for the layout; shown_ holds the per-line form
    // the controls start from. Both must be set before fill().
    device_ = logic_.read();
    shown_ = SerialLineSettings::formOf(device_);
    fill();
}

void TSetElvorUsart::fill()
{
    // The record's length selects which parts exist. updateMaximumBoxes and formFromControls
    // derive the same layout again, so all three agree.
    const SerialLineLayout layout = SerialLineLayout::of(device_.length());
    for (int n = 0; n < 4; ++n) {
        Line &l = lines_[n];
        // Lines beyond the form's size are hidden and keep their old values; formFromControls
        // walks only the form's lines and never reads them.
        const bool present = n < shown_.size();
        l.group->setVisible(present);
        if (!present)
            continue;
        const SerialLineForm &f = shown_[n];
        // The speed list is rebuilt on every fill because the rates come per line from the record.
        // A read speed past the end of the list leaves no selection, which keptOr treats as
        // unchanged.
        l.speed->clear();
        l.speed->addItems(device_.rates(n));
        l.speed->setCurrentIndex(f.speed < l.speed->count() ? f.speed : -1);
        l.address->setValue(f.address);
        l.parity->setCurrentIndex(f.parity);
        l.byteOrder->setCurrentIndex(f.byteOrder);
        l.byteOrderLabel->setVisible(layout.byteOrder);
        l.byteOrder->setVisible(layout.byteOrder);
        l.panel->setVisible(f.active);
        l.lengths->setVisible(layout.lengths);
        l.mbus->setValue(f.mbus);
        l.mbusPlus->setValue(f.mbusPlus);
        l.modbus->setValue(f.modbus);
        l.modbusLabel->setVisible(layout.modbusLength);
        l.modbus->setVisible(layout.modbusLength);
        for (QLabel *o : l.overhead)
            o->setVisible(layout.maximumBoxes);
    }
    // The check boxes take line B's read state (index 1), and only when the layout has them.
    for (QCheckBox *b : {maxMbus_, maxMbusPlus_, maxModbus_})
        b->setVisible(layout.maximumBoxes);
    if (layout.maximumBoxes) {
        maxMbus_->setChecked(shown_[1].maxMbus);
        maxMbusPlus_->setChecked(shown_[1].maxMbusPlus);
        maxModbus_->setChecked(shown_[1].maxModbus);
    }
    // Called explicitly because setChecked emits toggled only on a change, and with the boxes
    // hidden all three fields still have to be re-enabled.
    updateMaximumBoxes();
}

void TSetElvorUsart::updateMaximumBoxes()
{
    const bool boxes = SerialLineLayout::of(device_.length()).maximumBoxes;
    // A field is disabled only when the layout has the boxes and its box is ticked. For example,
    // with the boxes present and maxMbus ticked, line B's M-Bus length is greyed out; otherwise it
    // stays editable.
    lines_[1].mbus->setEnabled(!(boxes && maxMbus_->isChecked()));
    lines_[1].mbusPlus->setEnabled(!(boxes && maxMbusPlus_->isChecked()));
    lines_[1].modbus->setEnabled(!(boxes && maxModbus_->isChecked()));
}

QList<SerialLineForm> TSetElvorUsart::formFromControls() const
{
    // Starts from shown_, so fields no control covers, such as active, go back as read.
    QList<SerialLineForm> form = shown_;
    const bool boxes = SerialLineLayout::of(device_.length()).maximumBoxes;
    for (int n = 0; n < form.size(); ++n) {
        const Line &l = lines_[n];
        SerialLineForm &f = form[n];
        f.address = keptOr(f.address, l.address);
        f.speed = keptOr(f.speed, l.speed);
        f.parity = keptOr(f.parity, l.parity);
        f.byteOrder = keptOr(f.byteOrder, l.byteOrder);
        f.mbus = keptOr(f.mbus, l.mbus);
        f.mbusPlus = keptOr(f.mbusPlus, l.mbusPlus);
        f.modbus = keptOr(f.modbus, l.modbus);
        // Check box states are taken only for line B and only when the layout has them. When a box
        // was ticked at read time, its field showed the clamped maximum code, so keptOr would
        // return that code. An unticked box therefore needs the field's value directly.
        if (boxes && n == 1) {
            f.maxMbus = maxMbus_->isChecked();
            f.maxMbusPlus = maxMbusPlus_->isChecked();
            f.maxModbus = maxModbus_->isChecked();
            // A length that was the maximum code and is no longer ticked takes what the field shows.
            if (!f.maxMbus && shown_[n].maxMbus)
                f.mbus = l.mbus->value();
            if (!f.maxMbusPlus && shown_[n].maxMbusPlus)
                f.mbusPlus = l.mbusPlus->value();
            if (!f.maxModbus && shown_[n].maxModbus)
                f.modbus = l.modbus->value();
        }
    }
    return form;
}

void TSetElvorUsart::nastavitClick()
{
    // device_ and shown_ change only after a successful write, so a refused write leaves the
    // reference state as it was read.
    const QList<SerialLineForm> form = formFromControls();
    SerialLineDevice written;
    try {
        written = logic_.write(device_, form);
    } catch (const ElvorError &e) {
        // The memory and length rules refuse before anything is written; the user's values stay.
        showError(e);
        return;
    }
    // From here on, keptOr compares against what was written rather than the original read.
    device_ = written;
    shown_ = form;
    try {
        // A followUp error is shown but does not undo device_ and shown_, because the write has
        // already returned.
        logic_.followUp(written, form, settings_, applyPort_);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
