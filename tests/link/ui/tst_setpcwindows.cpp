/*
 * Exercises the two port dialogs. TFSetPC picks the device address, RS-485 port, speed and parity;
 * TFSetPCAdvanced holds flow control, timeout, retransmission count and the device character set.
 * Each test fills a Settings, builds the dialog over it and a DeviceLink or a SimLink's link, acts
 * on the controls, and checks the stored settings, the link and the messages collected by
 * prompter_. Pressing a dialog's set button stores the choices and accepts. TFSetPC also opens the
 * port, and it stays open with the choice stored when opening fails.
 */
#include "link/FakeTransport.h"
#include "support/WindowTest.h"
#include "support/SimLink.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/Texts.h"
#include "base/Errors.h"
#include "link/ui/TFSetPC.h"
#include "link/ui/TFSetPCAdvanced.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace elvor;

namespace {


} // namespace

class TestSetPcWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        beginWindowTest(prompter_);
    }
    void cleanup()
    {
        endWindowTest();
    }
    void opensWithTheSavedChoice();
    void addressDescription_data();
    void addressDescription();
    void nastavitStoresAndOpensThePort();
    void portThatFailsIsShownAndTheChoiceKept();
    void detailsShowTheSavedBits();
    void detailsStoreRule();
    void timeoutIsRoundedWhenTheFieldIsLeft();
    void presetButtons_data();
    void presetButtons();
    void attemptsAreTakenAtOnce();

private:
    ScriptedPrompter prompter_;
};

void TestSetPcWindows::opensWithTheSavedChoice()
{
    SimLink f;
    Settings s;
    // 254 is described as "Test Broadcast adresa". The saved port name "sim" is shown upper-cased,
    // and speed index 15 selects the right-aligned "     115 200" from the 43-entry list.
    s.SetPC.DA = 254;
    s.SetPC.RS485PortName = QStringLiteral("sim");   // saved in another case
    s.SetPC.RS485IxSpeed = 15;
    s.SetPC.IParita = 3;
    TFSetPC w(s, f.link);
    QCOMPARE(child<QSpinBox>(&w, "SEAdrELVOR")->value(), 254);
    QCOMPARE(child<QLabel>(&w, "LPopis")->text(), QStringLiteral("Test Broadcast adresa"));
    QCOMPARE(child<QComboBox>(&w, "CBPort485")->currentText(), QStringLiteral("SIM"));
    QCOMPARE(child<QComboBox>(&w, "CBRychlost")->currentText(), QStringLiteral("     115 200"));
    QCOMPARE(child<QComboBox>(&w, "CBRychlost")->count(), 43);
    QCOMPARE(child<QComboBox>(&w, "CBParita")->currentText(), QStringLiteral("ignore"));
}

void TestSetPcWindows::addressDescription_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("text");
    // Address 5 has no description, so the label is emptied.
    QTest::newRow("0") << 0 << "Default adresa";
    QTest::newRow("5") << 5 << "";
    QTest::newRow("252") << 252 << "Vyhrazená adresa";
    QTest::newRow("253") << 253 << "Sekundární adresace";
    QTest::newRow("255") << 255 << "Broadcast adresa";
}

void TestSetPcWindows::addressDescription()
{
    QFETCH(int, address);
    QFETCH(QString, text);
    SimLink f;
    Settings s;
    // Starts at 7, which no row uses, so setValue always changes the value and the label is
    // updated from the new address.
    s.SetPC.DA = 7;
    TFSetPC w(s, f.link);
    child<QSpinBox>(&w, "SEAdrELVOR")->setValue(address);
    QCOMPARE(child<QLabel>(&w, "LPopis")->text(), text);
}

void TestSetPcWindows::nastavitStoresAndOpensThePort()
{
    SimLink f;
    f.bus->addDevice(17, sim::Profile::Elvor29, 19200, Parity::Even);
    Settings s;
    TFSetPC w(s, f.link);
    QSignalSpy accepted(&w, &QDialog::accepted);
    child<QSpinBox>(&w, "SEAdrELVOR")->setValue(17);
    child<QComboBox>(&w, "CBPort485")->setEditText(QStringLiteral("SIM"));
    // Index 9 of the speed list and index 2 of the parity list must match the device's 19200 baud
    // and even parity; otherwise the final sendNke is not answered.
    child<QComboBox>(&w, "CBRychlost")->setCurrentIndex(9);
    child<QComboBox>(&w, "CBParita")->setCurrentIndex(2);
    child<QPushButton>(&w, "Nastavit_BB")->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(prompter_.messages.isEmpty());
    QCOMPARE(s.SetPC.DA, 17);
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("SIM"));
    QCOMPARE(s.SetPC.RS485IxSpeed, 9);
    QCOMPARE(s.SetPC.IParita, 2);
    QVERIFY(f.link.isOpen());
    QVERIFY(f.commands.sendNke());   // the device answers at its address, speed and parity
}

void TestSetPcWindows::portThatFailsIsShownAndTheChoiceKept()
{
    // A factory registered under the name DEADPORT makes opening the port fail. It is removed at
    // the end so that later tests cannot reach it.
    registerTransport(QStringLiteral("DEADPORT"), [] { return std::make_unique<RefusingTransport>(); });
    DeviceLink link;
    Settings s;
    TFSetPC w(s, link);
    QSignalSpy accepted(&w, &QDialog::accepted);
    child<QSpinBox>(&w, "SEAdrELVOR")->setValue(3);
    child<QComboBox>(&w, "CBPort485")->setEditText(QStringLiteral("DEADPORT"));
    child<QPushButton>(&w, "Nastavit_BB")->click();
    // The message pads the port name with two spaces on each side.
    QCOMPARE(prompter_.messages, QStringList{QStringLiteral("Port  DEADPORT  nelze otevřít")});
    QCOMPARE(accepted.count(), 0);   // the dialog stays open for another choice
    // The choice is stored even though the port failed.
    QCOMPARE(s.SetPC.DA, 3);
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("DEADPORT"));
    unregisterTransport(QStringLiteral("DEADPORT"));
}

void TestSetPcWindows::detailsShowTheSavedBits()
{
    DeviceLink link;
    Settings s;
    // The low bits hold the flow-control list index, 4 ticks RTS and 8 ticks DTR, so 1 + 4 + 8 =
    // 13 shows "RTS" with both boxes checked. CharSetElvor 204 selects the Win1251 radio.
    s.SetPCAdv.IFlowControl = 1 + 4 + 8;
    s.SetPCAdv.CFiledProfiBus = true;
    s.SetPCAdv.TimeSlot = 1500;
    s.SetPCAdv.MaxRetransmission = 5;
    s.SetPCAdv.CharSetElvor = 204;
    TFSetPCAdvanced w(s, link);
    QCOMPARE(child<QComboBox>(&w, "FlowControl_CB")->currentText(), QStringLiteral("RTS"));
    QVERIFY(child<QCheckBox>(&w, "RTS_ChB")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "DTR_ChB")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "CBCAlternace")->isChecked());
    QCOMPARE(child<QSpinBox>(&w, "Ttimeout_SE")->value(), 1500);
    QCOMPARE(child<QSpinBox>(&w, "SetPCMaxRetransmission")->value(), 5);
    const auto radios = w.findChildren<QRadioButton *>();
    QCOMPARE(radios.size(), 2);
    // Exactly one of the two radios is checked.
    for (QRadioButton *r : radios)
        QCOMPARE(r->isChecked(), r->text() == QLatin1String("Win1251 (Russian)"));
}

void TestSetPcWindows::detailsStoreRule()
{
    DeviceLink link;
    Settings s;
    TFSetPCAdvanced w(s, link);
    QSignalSpy accepted(&w, &QDialog::accepted);
    // Index 2 plus RTS (4) gives 6, with DTR clear. CharSetElvor 204 also sets the link's code
    // page to 1251, and the untouched timeout stores its default of 2000.
    child<QComboBox>(&w, "FlowControl_CB")->setCurrentIndex(2);
    child<QCheckBox>(&w, "RTS_ChB")->setChecked(true);
    child<QCheckBox>(&w, "CBCAlternace")->setChecked(true);
    for (QRadioButton *r : w.findChildren<QRadioButton *>())
        if (r->text() == QLatin1String("Win1251 (Russian)"))
            r->setChecked(true);
    child<QPushButton>(&w, "BNastavit")->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(s.SetPCAdv.IFlowControl, 2 + 4);
    QCOMPARE(s.SetPCAdv.CFiledProfiBus, true);
    QCOMPARE(s.SetPCAdv.CharSetElvor, 204);
    QCOMPARE(link.textCodePage(), 1251);
    QCOMPARE(s.SetPCAdv.TimeSlot, 2000);
}

void TestSetPcWindows::timeoutIsRoundedWhenTheFieldIsLeft()
{
    DeviceLink link;
    Settings s;
    TFSetPCAdvanced w(s, link);
    auto *timeout = child<QSpinBox>(&w, "Ttimeout_SE");
    // The field rounds down to a multiple of 100: 2550 becomes 2500 on editingFinished, and 3999
    // becomes 3900 when the button is pressed without leaving the field.
    timeout->setValue(2550);
    Q_EMIT timeout->editingFinished();
    QCOMPARE(timeout->value(), 2500);
    // Also when the button is reached without leaving the field first.
    timeout->setValue(3999);
    child<QPushButton>(&w, "BNastavit")->click();
    QCOMPARE(s.SetPCAdv.TimeSlot, 3900);
}

void TestSetPcWindows::presetButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<int>("attempts");
    QTest::newRow("Opto hlava") << "BOptoHlava" << true << 7;
    QTest::newRow("Default") << "SB485_BB" << false << 3;
}

void TestSetPcWindows::presetButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, dtr);
    QFETCH(int, attempts);
    DeviceLink link;
    Settings s;
    // Flow index 3 with RTS, plus DTR for the Default row, so every preset has something to clear.
    // A preset resets the index to 0, clears RTS, and sets the timeout to 2000 and the attempts to
    // the row's value. Only Opto hlava leaves DTR ticked, stored as 8.
    s.SetPCAdv.IFlowControl = 3 + 4 + (dtr ? 0 : 8);
    s.SetPCAdv.TimeSlot = 700;
    s.SetPCAdv.MaxRetransmission = 7;
    TFSetPCAdvanced w(s, link);
    w.findChild<QPushButton *>(button)->click();
    QCOMPARE(child<QComboBox>(&w, "FlowControl_CB")->currentIndex(), 0);
    QVERIFY(!child<QCheckBox>(&w, "RTS_ChB")->isChecked());
    QCOMPARE(child<QCheckBox>(&w, "DTR_ChB")->isChecked(), dtr);
    QCOMPARE(child<QSpinBox>(&w, "Ttimeout_SE")->value(), 2000);
    QCOMPARE(child<QSpinBox>(&w, "SetPCMaxRetransmission")->value(), attempts);
    child<QPushButton>(&w, "BNastavit")->click();
    QCOMPARE(s.SetPCAdv.IFlowControl, dtr ? 8 : 0);
    QCOMPARE(s.SetPCAdv.TimeSlot, 2000);
}

void TestSetPcWindows::attemptsAreTakenAtOnce()
{
    DeviceLink link;
    link.setMaxRetransmission(3);
    Settings s;
    s.SetPCAdv.IFlowControl = 4;
    {
        TFSetPCAdvanced w(s, link);
        child<QSpinBox>(&w, "SetPCMaxRetransmission")->setValue(6);
        child<QCheckBox>(&w, "RTS_ChB")->setChecked(false);
        child<QPushButton>(&w, "Close_BB")->click();   // closed without "Nastavit"
    }
    // The attempts are stored in the settings and the link as the field changes. The RTS change is
    // dropped on close.
    QCOMPARE(s.SetPCAdv.MaxRetransmission, 6);
    QCOMPARE(link.maxRetransmission(), quint8(6));
    QCOMPARE(s.SetPCAdv.IFlowControl, 4);   // the rest waits for "Nastavit"
}

QTEST_MAIN(TestSetPcWindows)
#include "tst_setpcwindows.moc"
