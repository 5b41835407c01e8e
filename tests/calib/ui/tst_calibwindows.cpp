/*
 * Qt Test cases that drive the calibration windows against a SimLink-backed virtual device and
 * check both what the widgets show and what the device's store, analog state or virtual
 * calibrators end up holding. Each case builds its own SimLink, adds device 0 and opens it, then
 * constructs a window. The AD windows go through an AdCalibrationLogic built from probeAdBoard,
 * and load() is called before any widget is inspected. init() and cleanup() bracket every case
 * with beginWindowTest and endWindowTest around the shared ScriptedPrompter, so prompts_.messages
 * counts only the messages raised by that case. cleanup also unregisters both simulated calibrator
 * ports after each case.
 */
#include "base/Settings.h"
#include "calib/ui/TDSetMeatest.h"
#include "calib/ui/TDSimulaceAD.h"
#include "calib/ui/TKalAD.h"
#include "calib/ui/TKalDA821.h"
#include "link/CalibratorLink.h"
#include "model/Bytes.h"
#include "sim/AnalogBench.h"
#include "sim/VirtualCalibrator.h"
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include "calib/AdLaboratory.h"
#include "sim/FaultPlan.h"
#include <QTableWidget>
#include <QTest>

using namespace elvor;

class TestCalibWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { beginWindowTest(prompts_); }
    void cleanup()
    {
        endWindowTest();
        unregisterTransport(sim::SimCalibratorPort1);
        unregisterTransport(sim::SimCalibratorPort2);
    }
    void simulationWindow();
    void daWindowForcesAndReleases();
    void daWindowCalibrates();
    void adWindowOfTheNewerBoard();
    void adWindowOfTheOlderBoard();
    void calibratorSettings();
    void laboratoryPanel();
    void laboratoryRefusals_data();
    void laboratoryRefusals();
    void groupCheckWithCtrl_data();
    void groupCheckWithCtrl();
    void editKeys_data();
    void editKeys();

private:
    // Shared by all cases; the checks on prompts_.messages.size() and isEmpty() read its messages
    // list.
    ScriptedPrompter prompts_;
};

// Checks the AD simulation window: it lists 20 rows and writes a typed numeric cell to the
// device's simulated inputs. A cell that is not a number gives one message. Esc turns simulation
// off, while BClose leaves it on.
void TestCalibWindows::simulationWindow()
{
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    // OpenedWindow wraps the pointer that TDSimulaceAD::open returns, and w.w is checked for null
    // before it is used.
    OpenedWindow<TDSimulaceAD> w(TDSimulaceAD::open(s.commands, nullptr));
    QVERIFY(w.w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Simulace AD"));
    auto *grid = child<QTableWidget>(w.w, "SGSysProm");
    // The LHNY label must show the grid's own row count, so it is compared before the fixed count
    // of 20 is checked.
    QCOMPARE(child<QLabel>(w.w, "LHNY")->text(), QString::number(grid->rowCount()));
    QCOMPARE(grid->rowCount(), 20);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Vstup AD1 [ohm]"));
    grid->item(2, 1)->setText(QStringLiteral("12.75"));
    clickButton(w.w, "BNastavit");
    // Row 2 of the grid maps to index 2 of the simulated values. 12.75 is exactly representable as
    // a float, so exact equality holds.
    QCOMPARE(s.device().analog().simulated()->at(2), 12.75f);
    // A cell that is not a number sends nothing.
    grid->item(3, 1)->setText(QStringLiteral("1.2.3"));
    clickButton(w.w, "BNastavit");
    // Only the earlier click is recorded as a write; the bad cell produced the single message
    // instead.
    QCOMPARE(s.device().analog().simulationWrites().size(), 1);
    QCOMPARE(prompts_.messages.size(), 1);
    // Esc ends the simulation; closing leaves it on.
    QTest::keyClick(w.w, Qt::Key_Escape);
    // After Esc, simulated() tests false, so simulation is off on the device.
    QVERIFY(!s.device().analog().simulated());
    grid->item(3, 1)->setText(QStringLiteral("1"));
    clickButton(w.w, "BNastavit");
    clickButton(w.w, "BClose");
    // The click before BClose turned simulation back on, and closing must not undo it.
    QVERIFY(s.device().analog().simulated());
}

// Checks that the DA window forces the output to its calibration points while it is open. Closing
// it must restore the device block to the bytes it held before the window existed.
void TestCalibWindows::daWindowForcesAndReleases()
{
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    // Snapshot of the 17 / 0x08000000 block, taken before any window exists; the check after
    // BClose compares the block against it.
    const QByteArray before = s.device().store().bytes(17, 0x08000000);
    {
        // The window lives in its own scope, so its destructor has run before the prompt check
        // below.
        TKalDA821 w(s.commands, 0);
        w.load();
        QCOMPARE(w.windowTitle(), QStringLiteral("Kalibrace analogového výstupu ELVOR20  1"));
        QCOMPARE(readF32(s.device().store().bytes(17, 0x08000000), 8), 0.1012f);   // 4 mA forced
        auto *point = child<QComboBox>(&w, "BVnutitVystup");
        point->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // pick would emit it.
        Q_EMIT point->activated(1);
        QCOMPARE(readF32(s.device().store().bytes(17, 0x08000000), 8), 0.9034f);
        clickButton(&w, "BClose");
        // BClose must release the forced output, leaving the whole block byte-identical to the
        // snapshot.
        QCOMPARE(s.device().store().bytes(17, 0x08000000), before);
    }
    QVERIFY(prompts_.messages.isEmpty());
}

// Checks the calibration arithmetic. The measured values 0.1 and 0.9, taken at 4.1 and 19.8, must
// produce the constants stored at offsets 0 and 4.
void TestCalibWindows::daWindowCalibrates()
{
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    TKalDA821 w(s.commands, 0);
    w.load();
    child<QDoubleSpinBox>(&w, "EZ1")->setValue(0.1);
    child<QDoubleSpinBox>(&w, "EK1")->setValue(0.9);
    child<QDoubleSpinBox>(&w, "ENzac")->setValue(4.1);
    child<QDoubleSpinBox>(&w, "ENkon")->setValue(19.8);
    clickButton(&w, "BKalibruj");
    const QByteArray r = s.device().store().bytes(17, 0x08000000);
    // The expected constants are the exact float results the window writes, so the comparison is
    // bit for bit.
    QCOMPARE(readF32(r, 0), 0.0949999988079071f);
    QCOMPARE(readF32(r, 4), 0.9100624918937683f);
}

// Checks the AD window on the default profile: the probed board selects the TKalAD829 layout,
// which has CBTypVstupu5 but no CBTypVstupu3.
void TestCalibWindows::adWindowOfTheNewerBoard()
{
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    Settings settings;
    // probeAdBoard queries the device for its board. The logic, not the window, holds the record
    // and settings that later checks read.
    AdCalibrationLogic logic(s.commands, settings, probeAdBoard(s.commands));
    TKalAD w(logic);
    w.load();
    QCOMPARE(w.objectName(), QStringLiteral("TKalAD829"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Kalibrace analogových vstupů ELVOR29"));
    QVERIFY(hasChild<QComboBox>(&w, "CBTypVstupu5"));
    QVERIFY(!hasChild<QComboBox>(&w, "CBTypVstupu3"));
    // The sample count is shown with a leading blank.
    QCOMPARE(child<QLineEdit>(&w, "EPocVzorku")->text(), QStringLiteral(" 1"));
    // Only the start point is sampled: every input keeps its constants and says so.
    const QString zero = child<QLineEdit>(&w, "EOFS1")->text();
    clickButton(&w, "BKalibruj");
    QCOMPARE(prompts_.messages.size(), 1);
    // The single message has 11 line breaks, so it spans 12 lines.
    QCOMPARE(prompts_.messages.first().count(u'\n'), 11);
    QCOMPARE(child<QLineEdit>(&w, "EOFS1")->text(), zero);
    // A point with the etalon at zero: deviation 1000000, painted red.
    auto *etalon = child<QLineEdit>(&w, "EPH3");
    etalon->setText(QStringLiteral("0"));
    // setText does not emit textEdited, so the signal is emitted to reach the window's edit
    // handler.
    Q_EMIT etalon->textEdited(etalon->text());
    clickButton(&w, "BPrecist");
    // The check only looks for "red" in EO3's style sheet, not for an exact colour value.
    QVERIFY(child<QLineEdit>(&w, "EO3")->styleSheet().contains(QStringLiteral("red")));
    // The listing, shown and hidden.
    clickButton(&w, "Button2");
    auto *memo = child<QPlainTextEdit>(&w, "Memo1");
    // The listing must contain the AD_KALIBRACE line built from the current calibration data.
    QVERIFY(memo->toPlainText().contains(QStringLiteral("AD_KALIBRACE(4, [1, 1, 1, 1], [")));
    QCOMPARE(child<QPushButton>(&w, "Button2")->text(), QStringLiteral("Měření"));
    clickButton(&w, "Button2");
    QCOMPARE(child<QPushButton>(&w, "Button2")->text(), QStringLiteral("Soubor"));
    // Closing stores the typed etalon of the point.
    clickButton(&w, "BClose");
    // EPH3 is the third point, so the 0 typed into it lands at index 2 of EtalonPocatek.
    QCOMPARE(settings.AD8290.EtalonPocatek[2], 0.0);
}

// Runs the AD window on the Elvor20 profile with virtual calibrators attached and calibrator link
// 1 open. It checks that a thermometer etalon typed with CBMeatesty on moves calibrator 1.
void TestCalibWindows::adWindowOfTheOlderBoard()
{
    SimLink s(sim::Profile::Elvor20);
    s.bus->addDevice(0, sim::Profile::Elvor20);
    // attachVirtualCalibrators returns a pair. In these cases, first answers calibrator link 1 and
    // second answers link 2.
    auto calibrators = sim::attachVirtualCalibrators(*s.bus);
    s.open();
    Settings settings;
    // The logic is built after this line, so it sees calibrator 1 enabled.
    settings.Meatest1.Enabled = true;
    // Opens link 1 on the first simulated port; cleanup unregisters that port after the case.
    CalibratorLink::instance(1).open(sim::SimCalibratorPort1, 4);
    AdCalibrationLogic logic(s.commands, settings, probeAdBoard(s.commands));
    TKalAD w(logic);
    w.load();
    QCOMPARE(w.objectName(), QStringLiteral("TKalAD820D"));
    QCOMPARE(child<QLabel>(&w, "LMedium")->text(), QStringLiteral("Voda"));
    // The '&' in each caption makes the digit after it the check box's mnemonic.
    QCOMPARE(child<QCheckBox>(&w, "CB1")->text(), QStringLiteral(" r&1"));
    QCOMPARE(child<QCheckBox>(&w, "CB3")->text(), QStringLiteral(" i&3"));
    // With "Meatesty" on, a typed thermometer etalon moves calibrator 1 to its temperature.
    child<QCheckBox>(&w, "CBMeatesty")->setChecked(true);
    auto *etalon = child<QLineEdit>(&w, "EPH1");
    etalon->setText(QStringLiteral("138.5055"));
    Q_EMIT etalon->textEdited(etalon->text());
    // Both signals are emitted, as a user typing into the field and then leaving it would emit
    // them.
    Q_EMIT etalon->editingFinished();
    // The etalon 138.5055 must set calibrator 1 to 100.0, and the last command sent to it must be
    // A100.
    QCOMPARE(calibrators.first->value(), 100.0);
    QCOMPARE(calibrators.first->commands().constLast(), QByteArray("A100"));
    // CalibratorLink::instance(1) outlives the case, so the link is closed here.
    CalibratorLink::instance(1).close();
    QVERIFY(prompts_.messages.isEmpty());
}

// Checks the calibrator settings dialog. Only enabled groups are shown, and BNastavit2 reads the
// function and value back from calibrator 2. Edits write into Settings, and Return sends the
// value.
void TestCalibWindows::calibratorSettings()
{
    SimLink s;
    s.bus->addDevice(0);
    auto calibrators = sim::attachVirtualCalibrators(*s.bus);
    // The virtual calibrator starts at function 4 with value 21.5, giving BNastavit2 known values
    // to read back.
    calibrators.second->setFunction(4);
    calibrators.second->setValue(21.5);
    Settings settings;
    settings.Meatest2.Enabled = true;
    // The port name is stored in lowercase; the dialog shows it, and Settings ends up holding it,
    // as SIMCAL2.
    settings.Meatest2.Com = QStringLiteral("simcal2");
    TDSetMeatest w(settings);
    // isVisibleTo tests visibility relative to the dialog, which is never shown itself.
    QVERIFY(!child<QWidget>(&w, "GBMeatest1")->isVisibleTo(&w));
    QVERIFY(child<QWidget>(&w, "GBMeatest2")->isVisibleTo(&w));
    QCOMPARE(child<QComboBox>(&w, "CBCom2")->currentText(), QStringLiteral("SIMCAL2"));
    // The two function lists differ in length: 9 entries for calibrator 2 and 7 for calibrator 1.
    QCOMPARE(child<QComboBox>(&w, "CBFunkce2")->count(), 9);
    QCOMPARE(child<QComboBox>(&w, "CBFunkce1")->count(), 7);
    clickButton(&w, "BNastavit2");
    // Any messages that do appear are printed, joined by line breaks.
    QVERIFY2(prompts_.messages.isEmpty(), qPrintable(prompts_.messages.join(u'\n')));
    QCOMPARE(child<QComboBox>(&w, "CBFunkce2")->currentIndex(), 4);
    QCOMPARE(child<QLineEdit>(&w, "CE2")->text(), QStringLiteral("21.5000"));
    QCOMPARE(settings.Meatest2.Funkce, 4);
    QCOMPARE(settings.Meatest2.Com, QStringLiteral("SIMCAL2"));
    auto *value = child<QLineEdit>(&w, "CE2");
    value->setText(QStringLiteral("30.25"));
    Q_EMIT value->textEdited(value->text());
    // textEdited alone updates Settings; Return is what sends the value to the calibrator.
    QCOMPARE(settings.Meatest2.Value, 30.25);
    Q_EMIT value->returnPressed();
    QCOMPARE(calibrators.second->value(), 30.25);
    child<QCheckBox>(&w, "CBEnabled2")->setChecked(false);
    // Unchecking CBEnabled2 clears the setting at once, with no save step.
    QVERIFY(!settings.Meatest2.Enabled);
    // CalibratorLink::instance(2) outlives the case, so link 2 is closed here.
    CalibratorLink::instance(2).close();
}

// Checks the expert panel on Elvor20. The panel appears only when ChBProOdborniky is checked, and
// it mirrors the device record. Its scroll bars drive the edits, BUlozAD_konfig saves it, and
// Button7 runs a converter command on the chosen input.
void TestCalibWindows::laboratoryPanel()
{
    SimLink s(sim::Profile::Elvor20);
    s.bus->addDevice(0, sim::Profile::Elvor20);
    s.open();
    Settings settings;
    AdCalibrationLogic logic(s.commands, settings, probeAdBoard(s.commands));
    TKalAD w(logic);
    w.load();
    // show() is needed because isVisible() is false for every child of a hidden window.
    w.show();
    auto *panel = child<QWidget>(&w, "GBLaborator");
    QVERIFY(!panel->isVisible());
    child<QCheckBox>(&w, "ChBProOdborniky")->setChecked(true);
    QVERIFY(panel->isVisible());
    // The record as the virtual device holds it: filter 2000, 24-bit words, thermometer gain 8.
    QCOMPARE(child<QLineEdit>(&w, "EFiltr")->text(), QStringLiteral("2000"));
    // Filter 2000 shows as scroll position 50, and position 25 later gives 1000, so each bar step
    // is worth 40.
    QCOMPARE(child<QScrollBar>(&w, "SBFiltr")->value(), 50);
    QCOMPARE(child<QLineEdit>(&w, "EGain1")->text(), QStringLiteral("8"));
    QCOMPARE(child<QLineEdit>(&w, "EGain3")->text(), QStringLiteral("2"));
    QVERIFY(child<QLineEdit>(&w, "EGain1")->isReadOnly());
    // The zero edit shows the stored 24-bit value as a decimal number.
    QCOMPARE(child<QLineEdit>(&w, "EZero1")->text(), QString::number(0x7FE810));
    QVERIFY(child<QCheckBox>(&w, "CBInput6")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "CBWordLength")->isChecked());
    QVERIFY(!child<QCheckBox>(&w, "CBWordLength")->isEnabled());
    // Scroll bars write their values into the edits.
    child<QScrollBar>(&w, "SBGain2")->setValue(86);
    // The gain edit shows a gain, not the bar position: position 86 gives 64.
    QCOMPARE(child<QLineEdit>(&w, "EGain2")->text(), QStringLiteral("64"));
    child<QScrollBar>(&w, "SBZero2")->setValue(10);
    // Position 10 gives 1677720, which is 10 times 167772, about a hundredth of the 24-bit range
    // 16777216.
    QCOMPARE(child<QLineEdit>(&w, "EZero2")->text(), QStringLiteral("1677720"));
    child<QScrollBar>(&w, "SBFiltr")->setValue(25);
    QCOMPARE(child<QLineEdit>(&w, "EFiltr")->text(), QStringLiteral("1000"));
    child<QCheckBox>(&w, "CBDrdy")->setChecked(true);
    // Saving writes the panel into the store's 0, 0 block, which is decoded below.
    clickButton(&w, "BUlozAD_konfig");
    QVERIFY2(prompts_.messages.isEmpty(), qPrintable(prompts_.messages.join(u'\n')));
    const AdConfigRecord stored = AdConfigRecord::decode(s.device().store().bytes(0, 0));
    // Filter 1000 is saved with bit 0x4000 beside it: 0x4000 | 1000 = 0x43E8.
    QCOMPARE(stored.filterWord(), quint16(0x4000 | 1000));
    // With CBDrdy checked, bit 0 of the flags is set.
    QCOMPARE(stored.flags() & 1, 1);
    QCOMPARE(stored.modeByte(1), quint8(24));
    // Index 1 is input 2, whose zero the scroll bar set to 1677720.
    QCOMPARE(stored.zeroScale(1), 1677720u);
    // A converter command on "vstup 2": the device calibrates that input and the panel shows it
    // once the record is read again.
    child<QRadioButton>(&w, "RBVstup2")->setChecked(true);
    clickButton(&w, "Button7");
    // Button7 runs one converter command. RBVstup2 maps to zero-based input 1, and 0x40 is the
    // command byte sent.
    QCOMPARE(s.device().analog().converterRuns().size(), 1);
    QCOMPARE(s.device().analog().converterRuns().first().input, 1);
    QCOMPARE(s.device().analog().converterRuns().first().command, quint8(0x40));
    QCOMPARE(logic.record().modeByte(1), quint8(24));   // the command is not kept in memory
    // Reading the registers again brings the device's own zero for input 2 into EZero2.
    clickButton(&w, "BNactiAD_HW_Registry");
    QCOMPARE(child<QLineEdit>(&w, "EZero2")->text(), QString::number(s.device().analog().systemZero(1)));
    QVERIFY(prompts_.messages.isEmpty());
}

// Each row names an edit and its text, plus an optional bus fault plan. The first three rows are
// refused by the window; the last is refused by the device.
void TestCalibWindows::laboratoryRefusals_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("faults");
    QTest::newRow("filter beyond 4095") << "EFiltr" << "5000" << QString();
    QTest::newRow("zero beyond 24 bits") << "EZero1" << "16777216" << QString();
    QTest::newRow("empty full scale") << "EFull4" << "" << QString();
    QTest::newRow("the device refuses the write") << "EFiltr" << "100" << "device-error:23";
}

void TestCalibWindows::laboratoryRefusals()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, faults);
    SimLink s(sim::Profile::Elvor20);
    s.bus->addDevice(0, sim::Profile::Elvor20);
    s.open();
    Settings settings;
    AdCalibrationLogic logic(s.commands, settings, probeAdBoard(s.commands));
    TKalAD w(logic);
    w.load();
    // The device bytes and the logic's encoded record are both taken before the edit, so a refusal
    // can be shown to change neither.
    const QByteArray device = s.device().store().bytes(0, 0);
    const QByteArray memory = logic.record().encode();
    child<QLineEdit>(&w, qPrintable(edit))->setText(text);
    // Faults are armed only after load(), so reading the record still succeeds.
    if (!faults.isEmpty())
        s.bus->setFaults(sim::FaultPlan::parse(faults));
    clickButton(&w, "BUlozAD_konfig");
    // Each refusal raises exactly one message.
    QCOMPARE(prompts_.messages.size(), 1);
    QCOMPARE(s.device().store().bytes(0, 0), device);
    QCOMPARE(logic.record().encode(), memory);
}

// Each row gives the box clicked, the modifiers held and the expected flags of inputs 1 to 8.
void TestCalibWindows::groupCheckWithCtrl_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QList<bool>>("flags");   // inputs 1 to 8 afterwards; all start checked
    // Ctrl on CB1 copies its new unchecked state to CB1 through CB4, while CB5 through CB8 stay
    // checked.
    QTest::newRow("Ctrl on the first: the converter follows it")
        << "CB1" << Qt::KeyboardModifiers(Qt::ControlModifier) << QList<bool>{false, false, false, false, true, true, true, true};
    // Ctrl on CB7 sets every box to the first box's state; that state is checked, so nothing
    // changes.
    QTest::newRow("Ctrl on another: back to the first's state")
        << "CB7" << Qt::KeyboardModifiers(Qt::ControlModifier) << QList<bool>{true, true, true, true, true, true, true, true};
    QTest::newRow("plain click: that box only")
        << "CB6" << Qt::KeyboardModifiers() << QList<bool>{true, true, true, true, true, false, true, true};
    // With Shift added, Ctrl no longer acts on the group.
    QTest::newRow("Ctrl with Shift: that box only")
        << "CB5" << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
        << QList<bool>{true, true, true, true, false, true, true, true};
}

void TestCalibWindows::groupCheckWithCtrl()
{
    QFETCH(QString, box);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QList<bool>, flags);
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    Settings settings;
    AdCalibrationLogic logic(s.commands, settings, probeAdBoard(s.commands));
    TKalAD w(logic);
    w.load();
    w.show();
    auto *check = child<QCheckBox>(&w, qPrintable(box));
    // The click lands at x = 5, halfway down the box, so it hits the box's left end rather than
    // the middle of its caption.
    QTest::mouseClick(check, Qt::LeftButton, modifiers, QPoint(5, check->height() / 2));
    QList<bool> got, shown;
    // Both the logic's flags and the boxes are read, so the window and the logic must agree.
    for (int i = 0; i < 8; ++i) {
        got << logic.calibrateFlag(i);
        shown << child<QCheckBox>(&w, qPrintable(QStringLiteral("CB%1").arg(i + 1)))->isChecked();
    }
    QCOMPARE(got, flags);
    QCOMPARE(shown, flags);
    // Index 8 lies beyond the eight boxes and must stay set.
    QVERIFY(logic.calibrateFlag(8));   // the third converter untouched
}

// The expected text keeps only the digits, commas and dots that were typed.
void TestCalibWindows::editKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits and both separators") << "12,5.0" << "12,5.0";
    QTest::newRow("no sign") << "-3" << "3";
    QTest::newRow("no letters or blanks") << "1e 5x" << "15";
}

void TestCalibWindows::editKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    Settings settings;
    AdCalibrationLogic logic(s.commands, settings, probeAdBoard(s.commands));
    TKalAD w(logic);
    w.load();
    w.show();
    // EPH2 is cleared first, so the typed keys make up the whole text.
    auto *e = child<QLineEdit>(&w, "EPH2");
    e->clear();
    QTest::keyClicks(e, typed);
    QCOMPARE(e->text(), text);
    QTest::keyClick(e, Qt::Key_Backspace);
    // Backspace removes the last character, so chopped(1) is the expected text.
    QCOMPARE(e->text(), text.chopped(1));
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestCalibWindows)
#include "tst_calibwindows.moc"
