/*
 * Low-level communication test dialog: builds a raw MBus or MBus+ frame with CommTest, sends it
 * over the link and shows both frames as hex grids of 16 bytes per row. A stacked widget holds one
 * panel per frame kind, switched by the mode combo. Both send paths end in send(), which clears
 * the grids and shows the request, then the outcome. An answer's subcode can be copied back into
 * the request field for the next MBus+ send.
 */
#include "link/ui/TDReadMem.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ReadMem", "Caption", "Nízkoúrovňový test komunikace"},
    {"ReadMem", "BMBusPlus", "Odeslat"},
    {"ReadMem", "BMBus", "Odeslat"},
    {"ReadMem", "BCopySubcode", "Zkopírovat zpět do požadavku"},
    {"ReadMem", "LControlField", "C:"},
    {"ReadMem", "LCIField", "CI:"},
    {"ReadMem", "LSubcodeField", "Subcode:"},
    {"ReadMem", "LReceivedSubcode", "Přijatý subcode:"},
    {"ReadMem", "LCas", "Čas:"},
};

const WindowBuilder kUi(QStringLiteral("ReadMem"));

// Cells past the end of bytes are left empty: a 5-byte frame fills columns 0 to 4 and leaves 5 to
// 15 blank. Column 16 holds the row's text.
void fillRow(QTableWidget *grid, int row, const QByteArray &bytes, const QString &text)
{
    for (int i = 0; i < 16; ++i)
        grid->setItem(row, i, new QTableWidgetItem(i < bytes.size() ? CommTest::hexByte(quint8(bytes.at(i))) : QString()));
    grid->setItem(row, 16, new QTableWidgetItem(text));
}

// Sixteen narrow byte columns, each titled by the last character of its hexByte text, and a
// seventeenth that stretches to hold the text. No cell can be edited.
QTableWidget *byteGrid(const char *name, int rows, QWidget *parent)
{
    auto *g = kUi.named<QTableWidget>(name, parent);
    g->setColumnCount(17);
    g->setRowCount(rows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList columns;
    for (int i = 0; i < 16; ++i)
        columns << CommTest::hexByte(quint8(i)).right(1);
    columns << QString();
    g->setHorizontalHeaderLabels(columns);
    g->horizontalHeader()->setMinimumSectionSize(24);
    for (int i = 0; i < 16; ++i)
        g->setColumnWidth(i, 28);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

TDReadMem::TDReadMem(DeviceLink &link, QWidget *parent) : QDialog(parent), test_(link)
{
    kUi.nameWindow(this, "TDReadMem");
    plus_ = kUi.named<QComboBox>("CBPlus", this);
    plus_->addItems({QStringLiteral("MBus"), QStringLiteral("MBus+")});
    panels_ = new QStackedWidget(this);

    auto *mbusPanel = kUi.named<QWidget>("PMBus", panels_);
    mbus_ = kUi.named<QComboBox>("CMBus", mbusPanel);
    mbus_->addItems(CommTest::mbusTexts());
    mbus_->setCurrentIndex(3);   // SND_UD2 (7B)
    auto *sendMbus = kUi.named<QPushButton>("BMBus", mbusPanel);
    auto *mbusLayout = new QHBoxLayout(mbusPanel);
    mbusLayout->addWidget(mbus_);
    mbusLayout->addWidget(sendMbus);

    auto *plusPanel = kUi.named<QWidget>("PMBusPlus", panels_);
    control_ = kUi.named<QComboBox>("ControlField", plusPanel);
    control_->addItems({QStringLiteral("Read"), QStringLiteral("Write")});
    ci_ = kUi.named<QComboBox>("CIField", plusPanel);
    ci_->addItems(CommTest::ciTexts());
    ci_->setCurrentIndex(12);   // 0xCC (XDisplay)
    subcode_ = kUi.named<QLineEdit>("SubcodeField", plusPanel);
    subcode_->setMaxLength(8);
    // Digits and A to F only (the control keys pass anyway).
    subcode_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), subcode_));
    subcode_->setText(QStringLiteral("C0000000"));
    auto *sendPlus = kUi.named<QPushButton>("BMBusPlus", plusPanel);
    auto *plusLayout = new QFormLayout(plusPanel);
    plusLayout->addRow(kUi.label("LControlField", plusPanel), control_);
    plusLayout->addRow(kUi.label("LCIField", plusPanel), ci_);
    plusLayout->addRow(kUi.label("LSubcodeField", plusPanel), subcode_);
    plusLayout->addRow(sendPlus);
    panels_->addWidget(mbusPanel);
    panels_->addWidget(plusPanel);

    transmition_ = byteGrid("Transmition", 1, this);
    transmition_->setMaximumHeight(70);
    reception_ = byteGrid("Reception", 16, this);
    QStringList rowTitles;
    for (int r = 0; r < 16; ++r)
        rowTitles << CommTest::hexByte(quint8(r * 16));
    reception_->setVerticalHeaderLabels(rowTitles);
    receivedSubcode_ = kUi.named<QLineEdit>("ReceivedSubcode", this);
    receivedSubcode_->setReadOnly(true);
    cas_ = kUi.named<QLineEdit>("Cas", this);
    cas_->setReadOnly(true);
    copySubcode_ = kUi.named<QPushButton>("BCopySubcode", this);
    copySubcode_->setEnabled(false);
    auto *close = kUi.closeButton("BClose", this);

    auto *answer = new QFormLayout;
    answer->addRow(kUi.label("LReceivedSubcode", this), receivedSubcode_);
    answer->addRow(kUi.label("LCas", this), cas_);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(answer);
    bottom->addWidget(copySubcode_);
    bottom->addStretch();
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plus_);
    layout->addWidget(panels_);
    layout->addWidget(transmition_);
    layout->addWidget(reception_, 1);
    layout->addLayout(bottom);
    kUi.applyTexts(this);
    // Both are set here because the combo's signal is connected only below, so modeChanged does
    // not run for this starting choice.
    plus_->setCurrentIndex(1);
    panels_->setCurrentIndex(1);
    resize(720, 600);

    connect(plus_, &QComboBox::currentIndexChanged, this, &TDReadMem::modeChanged);
    connect(sendPlus, &QPushButton::clicked, this, &TDReadMem::sendMbusPlus);
    connect(sendMbus, &QPushButton::clicked, this, &TDReadMem::sendMbus);
    // Copies the shown text, so the copy is the upper-case eight-digit form that showOutcome
    // wrote.
    connect(copySubcode_, &QPushButton::clicked, this, [this] { subcode_->setText(receivedSubcode_->text()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDReadMem::modeChanged(int index)
{
    panels_->setCurrentIndex(index);
}

void TDReadMem::sendMbusPlus()
{
    QByteArray frame;
    try {
        // Index 0 of the control combo means Read and any other means Write. The CI index and the
        // parsed subcode go in as they are.
        frame = test_.mbusPlusFrame(control_->currentIndex() == 0 ? CommTest::Function::Read : CommTest::Function::Write,
                                    ci_->currentIndex(), CommTest::parseSubcode(subcode_->text()));
    } catch (const InputError &e) {
        showError(e);   // nothing is sent
        return;
    }
    send(frame);
}

void TDReadMem::sendMbus()
{
    send(test_.mbusFrame(mbus_->currentIndex()));
}

void TDReadMem::send(const QByteArray &frame)
{
    // Both grids are cleared before sending, so nothing of an earlier exchange stays next to the
    // new request.
    transmition_->clearContents();
    reception_->clearContents();
    fillRow(transmition_, 0, frame, CommTest::sentText(frame));
    showOutcome(test_.send(frame));
}

void TDReadMem::showOutcome(const CommTest::Outcome &o)
{
    const QStringList texts = CommTest::receivedRowTexts(o.received);
    // Row r gets received bytes r * 16 to r * 16 + 15 with its text. With 20 bytes and two texts,
    // row 1 shows four bytes and twelve blanks.
    for (int r = 0; r < texts.size(); ++r)
        fillRow(reception_, r, o.received.mid(r * 16, 16), texts.at(r));
    // The subcode is shown as eight upper-case hex digits with leading zeros: 0xC0 shows as
    // "000000C0".
    receivedSubcode_->setText(QStringLiteral("%1").arg(o.subcode, 8, 16, QLatin1Char('0')).toUpper());
    cas_->setText(PkTimeToText(o.time));
    // Copying back is offered only for a nonzero subcode.
    copySubcode_->setEnabled(o.subcode != 0);
    // The error is shown after the fields are filled, so whatever was received stays visible.
    if (o.error)
        showError(ElvorError(*o.error));
}

} // namespace elvor
