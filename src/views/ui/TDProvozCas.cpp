/*
 * Builds the modal dialog for setting the operating-time counters and hands the device work to an
 * OperatingTimeSetting, which keeps the counters last read. load names the rows after the device's
 * counters, hides the surplus rows, and then reads and shows the counters. The two buttons repeat
 * the read or write the edit texts through runReported.
 */
#include "views/ui/TDProvozCas.h"

#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "views/ui/ViewGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ProvozniCasy", "Caption", "Provozní časy - nastavení"},
    {"ProvozniCasy", "DniFormat", "Dni  hod  min  sec"},
    {"ProvozniCasy", "BNacist", "&Načíst"},
    {"ProvozniCasy", "HBNacist", "Přečíst časy z ELVORu"},
    {"ProvozniCasy", "BSave", "&Uložit"},
    {"ProvozniCasy", "HBSave", "Nastavit časy v ELVORu"},
};

// The format label's key is what it says.
const WindowBuilder kUi(QStringLiteral("ProvozniCasy"), {{QStringLiteral("LDniFormat"), QStringLiteral("DniFormat")}});

QLineEdit *counterEdit(QWidget *parent, const char *name)
{
    auto *e = kUi.named<QLineEdit>(name, parent);
    // Four digits of days, then two each of hours, minutes and seconds: for example, 90061 seconds
    // shows as 0001 01:01:01.
    e->setInputMask(QStringLiteral("9999 99:99:99"));
    return e;
}

} // namespace

TDProvozCas::TDProvozCas(DeviceCommands &commands, QWidget *parent)
    : QDialog(parent),
      Label1(new QLabel(this)),
      Label2(new QLabel(this)),
      Label3(new QLabel(this)),
      EWork1(counterEdit(this, "EWork1")),
      EError1(counterEdit(this, "EError1")),
      EError2(counterEdit(this, "EError2")),
      LDniFormat(kUi.named<QLabel>("LDniFormat", this)),
      BNacist(kUi.named<QPushButton>("BNacist", this)),
      BSave(kUi.named<QPushButton>("BSave", this)),
      commands_(commands),
      setting_(commands)
{
    kUi.nameWindow(this, "TDProvozCas");
    setModal(true);
    // Neither button becomes the default when it has focus, so Enter does not trigger a read or a
    // save.
    BNacist->setAutoDefault(false);
    BSave->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(LDniFormat, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(EWork1, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(EError1, 2, 1);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(EError2, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BNacist);
    buttons->addWidget(BSave);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(BNacist, &QPushButton::clicked, this, &TDProvozCas::readCounters);
    connect(BSave, &QPushButton::clicked, this, &TDProvozCas::save);
    kUi.applyTexts(this);
    // The labels show the device's names, which no language file replaces: they are named only
    // after the texts have been applied.
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
}

void TDProvozCas::load()
{
    const QStringList names = readOperatingTimeNames(commands_);
    Label1->setText(names.value(0));
    Label2->setText(names.value(1));
    Label3->setText(names.value(2));
    // With two names, the second error time and its label are hidden; the first row always shows.
    Label2->setVisible(names.size() >= 2);
    EError1->setVisible(names.size() >= 2);
    Label3->setVisible(names.size() >= 3);
    EError2->setVisible(names.size() >= 3);
    // The labels are already set, so a failing read passes on with the names shown and no
    // counters.
    setting_.read();
    showCounters();
}

void TDProvozCas::readCounters()
{
    runReported([this] {
        setting_.read();
        showCounters();
    });
}

void TDProvozCas::showCounters()
{
    const QList<quint32> &c = setting_.counters();
    QLineEdit *const edits[] = {EWork1, EError1, EError2};
    // Only as many edits as counters are filled; with two counters, EError2 keeps its text.
    for (int i = 0; i < 3; ++i)
        if (i < c.size())
            edits[i]->setText(operatingTimeMaskText(c.at(i)));
}

void TDProvozCas::save()
{
    // All three texts are passed; write uses only as many as it read, so with two counters the
    // hidden third edit is ignored.
    runReported([this] { setting_.write({EWork1->text(), EError1->text(), EError2->text()}); });
}

} // namespace elvor
