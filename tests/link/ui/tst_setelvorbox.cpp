/*
 * Drives the device settings dialog and the password dialog against a simulated bus, reading and
 * writing the device's records through the same command layer the program uses. Each test builds a
 * Device, constructs the dialog on its settings and commands, and calls load() to fill the
 * controls from the device. It then acts on the controls and checks the controls, the records held
 * by the simulated device or the messages collected by the scripted prompter. init and cleanup
 * wrap every test in a window test, so messages end up in prompter_.messages instead of on screen.
 */
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/Texts.h"
#include "ui/OpenView.h"
#include "device/ElvorSettings.h"
#include "link/ui/TNastHeslo.h"
#include "link/ui/TSetElvorBox.h"
#include "model/Bytes.h"
#include "device/DeviceClock.h"
#include "sim/ObjectStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace elvor;

namespace {

// The frozen device time. After loading, the time and date fields must read 14:36:07 and
// 12.09.2013, and a refused clock write must leave the device reading exactly this.
const QDateTime kDeviceNow(QDate(2013, 9, 12), QTime(14, 36, 7));

// A bus with one ELVOR 29 at address 0 whose clock stands at kDeviceNow, and an open link.
struct Device {
    SimLink f;
    // A reference into the bus owned by f. f is declared first because members are initialised in
    // declaration order, and this initialiser needs f.bus.
    sim::VirtualDevice &device;
    Settings settings;

    Device() : device(f.bus->addDevice(0))
    {
        // Frozen before the link opens, so every read in a test sees the same time and the text
        // comparisons can be exact.
        device.clock().freeze(kDeviceNow);
        f.open();
    }
};

} // namespace

class TestSetElvorBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test starts with an empty message list, so checks such as messages.isEmpty() see only
    // what that test caused.
    void init()
    {
        beginWindowTest(prompter_);
    }
    void cleanup()
    {
        endWindowTest();
    }
    void showsTheDevicesSettings();
    void batteryGroupIsDisabledWhenItCannotBeRead();
    void wrongRecordLengthKeepsTheDialogClosed();
    void changedControlsAreWritten();
    void untouchedControlsWriteTheRecordBackAsRead();
    void clockIsSetFromTheFields();
    void malformedClockFieldsSendNothing_data();
    void malformedClockFieldsSendNothing();
    void clockIsSetFromThePc();
    void editingTheDateShowsItsWeekday();
    void dlePcIsSaved();
    void passwordDialogWalksThroughTheThreeSteps();
    void passwordDialogShowsARefusedStep();

private:
    ScriptedPrompter prompter_;
};

// The expected values are those of the simulated device's default records. 12 September 2013 was a
// Thursday, which the disabled weekday box shows as "Čtvrtek".
void TestSetElvorBox::showsTheDevicesSettings()
{
    Device d;
    TSetElvorBox w(d.settings, d.f.commands);
    w.load();
    QCOMPARE(child<QComboBox>(&w, "CBJazyk")->count(), 5);
    QCOMPARE(child<QComboBox>(&w, "CBJazyk")->currentText(), QStringLiteral("Čeština"));
    QCOMPARE(child<QComboBox>(&w, "CBKodovani")->count(), 2);
    auto *podsvetleni = child<QComboBox>(&w, "CBCasPodsvetleni");
    QCOMPARE(podsvetleni->count(), 17);
    QCOMPARE(podsvetleni->currentText(), QStringLiteral("5 min"));
    // Periods are shown in seconds while the record holds milliseconds, so the 0.25 here is the
    // scrollPeriod of 250 that is checked after a write.
    QCOMPARE(child<QDoubleSpinBox>(&w, "CEScroll")->value(), 0.25);
    QCOMPARE(child<QDoubleSpinBox>(&w, "MenuRotationDelay")->value(), 30.0);
    QVERIFY(child<QGroupBox>(&w, "GBBaterry")->isEnabled());
    QCOMPARE(child<QGroupBox>(&w, "GBBaterry")->toolTip(), QStringLiteral("T = 1000"));
    QCOMPARE(child<QLabel>(&w, "Lbat")->text(), QStringLiteral("Min.U bat 3.312 V"));
    QCOMPARE(child<QLabel>(&w, "LTrtc")->text(), QStringLiteral("Tmin -4.50 °C"));
    QCOMPARE(child<QLineEdit>(&w, "ECas")->text(), QStringLiteral("14:36:07"));
    QCOMPARE(child<QLineEdit>(&w, "EDat")->text(), QStringLiteral("12.09.2013"));
    QCOMPARE(child<QComboBox>(&w, "CBDen")->currentText(), QStringLiteral("Čtvrtek"));
    // The weekday follows from the date, so it is shown but cannot be chosen.
    QVERIFY(!child<QComboBox>(&w, "CBDen")->isEnabled());
    QVERIFY(prompter_.messages.isEmpty());
}

void TestSetElvorBox::batteryGroupIsDisabledWhenItCannotBeRead()
{
    Device d;
    // The diagnostic object answers not-present with code 16. Only the battery group is disabled;
    // the rest still loads and no message is shown.
    d.device.store().setNotPresent(XDiagnostic, 0, 16);
    TSetElvorBox w(d.settings, d.f.commands);
    w.load();
    QVERIFY(!child<QGroupBox>(&w, "GBBaterry")->isEnabled());
    QCOMPARE(child<QComboBox>(&w, "CBCasPodsvetleni")->currentText(), QStringLiteral("5 min"));
    QVERIFY(prompter_.messages.isEmpty());
}

void TestSetElvorBox::wrongRecordLengthKeepsTheDialogClosed()
{
    Device d;
    // A configuration record of 44 bytes is not the length the dialog expects. Loading fails with
    // one message, and execLoaded returns Rejected instead of showing the dialog.
    d.device.store().setBytes(XConfig, 0, QByteArray(44, '\0'));
    TSetElvorBox w(d.settings, d.f.commands);
    QCOMPARE(execLoaded(w), int(QDialog::Rejected));
    QCOMPARE(prompter_.messages, QStringList{QStringLiteral("Přijata neočekávana délka dat")});
}

void TestSetElvorBox::changedControlsAreWritten()
{
    Device d;
    TSetElvorBox w(d.settings, d.f.commands);
    w.load();
    child<QComboBox>(&w, "CBJazyk")->setCurrentIndex(1);
    child<QSpinBox>(&w, "SEKontrastDispleje")->setValue(-4);
    child<QComboBox>(&w, "CBCasPodsvetleni")->setCurrentIndex(16);   // "zapnuto"
    child<QDoubleSpinBox>(&w, "CERefresh")->setValue(2.5);
    child<QCheckBox>(&w, "CBLetniZimni")->setChecked(false);
    child<QPushButton>(&w, "Nastavit")->click();
    QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(QLatin1Char('|'))));
    const DeviceSettingsRecord r = DeviceSettingsRecord::decode(d.device.store().bytes(XConfig, 0));
    QCOMPARE(r.language, quint8(1));
    QCOMPARE(r.contrast, qint8(-4));
    // Index 16, the last of the 17 entries, is stored as 0xFFFFFFFF. The refresh field's 2.5 s
    // becomes 2500 ms.
    QCOMPARE(r.backlight, 0xFFFFFFFFu);
    QCOMPARE(r.refreshPeriod, 2500u);
    QVERIFY(!r.summerTime);
    QCOMPARE(r.scrollPeriod, 250u);
}

void TestSetElvorBox::untouchedControlsWriteTheRecordBackAsRead()
{
    Device d;
    // Values the controls cannot show as they are: a contrast and a refresh period beyond their
    // fields' ranges, a backlight time between the list's entries and beyond them, and odd ticks.
    QByteArray record = d.device.store().bytes(XConfig, 0);
    writeU8(record, 15, quint8(qint8(25)));
    // 16 * 60 * 1000 + 7 is 960007, that is 16 minutes plus 7.
    writeU32(record, 16, 16 * 60 * 1000 + 7);
    writeU32(record, 20, 200 * 1000);
    writeU32(record, 24, 333);
    d.device.store().setBytes(XConfig, 0, record, true);
    TSetElvorBox w(d.settings, d.f.commands);
    w.load();
    // The backlight box shows no entry (-1) for a time that is not in its list. Pressing Nastavit
    // must still send the bytes as they were read, which the hex comparison checks byte by byte.
    QCOMPARE(child<QComboBox>(&w, "CBCasPodsvetleni")->currentIndex(), -1);
    child<QPushButton>(&w, "Nastavit")->click();
    QVERIFY(prompter_.messages.isEmpty());
    QCOMPARE(d.device.store().bytes(XConfig, 0).toHex(' '), record.toHex(' '));
}

void TestSetElvorBox::clockIsSetFromTheFields()
{
    Device d;
    TSetElvorBox w(d.settings, d.f.commands);
    w.load();
    // Fields without leading zeros are accepted. The device reports the day padded with a space
    // and the month and hour padded with zeros.
    child<QLineEdit>(&w, "ECas")->setText(QStringLiteral("8:05:09"));
    child<QLineEdit>(&w, "EDat")->setText(QStringLiteral("1.3.2024"));
    child<QPushButton>(&w, "NastavitCas")->click();
    QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(QLatin1Char('|'))));
    QCOMPARE(ReadDeviceClockText(d.f.commands), QStringLiteral(" 1.03.2024   08:05:09"));
    // PCasDat shows the clock text read back after the write.
    QCOMPARE(child<QLabel>(&w, "PCasDat")->text(), QStringLiteral(" 1.03.2024   08:05:09"));
}

// Each row has a field that does not parse or a date that does not exist. The click must show one
// message and send no request.
void TestSetElvorBox::malformedClockFieldsSendNothing_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::newRow("minutes missing") << "8" << "1.3.2024";
    QTest::newRow("letters in the date") << "8:05:09" << "1.III.2024";
    QTest::newRow("30 February") << "8:05:09" << "30.2.2024";
}

void TestSetElvorBox::malformedClockFieldsSendNothing()
{
    QFETCH(QString, time);
    QFETCH(QString, date);
    Device d;
    TSetElvorBox w(d.settings, d.f.commands);
    w.load();
    // Counted before the click, so the test proves that nothing reached the bus, not only that the
    // clock is unchanged.
    const quint64 before = d.f.bus->requestCount();
    child<QLineEdit>(&w, "ECas")->setText(time);
    child<QLineEdit>(&w, "EDat")->setText(date);
    child<QPushButton>(&w, "NastavitCas")->click();
    QCOMPARE(prompter_.messages.size(), 1);
    QCOMPARE(d.f.bus->requestCount(), before);
    QCOMPARE(ReadDeviceClockText(d.f.commands), QStringLiteral("12.09.2013   14:36:07"));
}

void TestSetElvorBox::clockIsSetFromThePc()
{
    Device d;
    d.settings.SetELVOR.DlePC = true;
    TSetElvorBox w(d.settings, d.f.commands);
    // The clock source replaces the PC time with a fixed value. With DlePC set, the click fills
    // the fields from it, so the "not used" typed into ECas is overwritten and never parsed.
    w.setClockSource([] { return QDateTime(QDate(2024, 10, 6), QTime(23, 59, 58)); });
    w.load();
    QVERIFY(child<QCheckBox>(&w, "CBdlePC")->isChecked());
    child<QLineEdit>(&w, "ECas")->setText(QStringLiteral("not used"));
    child<QPushButton>(&w, "NastavitCas")->click();
    QVERIFY(prompter_.messages.isEmpty());
    QCOMPARE(child<QLineEdit>(&w, "ECas")->text(), QStringLiteral("23:59:58"));
    QCOMPARE(child<QLineEdit>(&w, "EDat")->text(), QStringLiteral(" 6.10.2024"));
    // 6 October 2024 was a Sunday, shown as "Neděle".
    QCOMPARE(child<QComboBox>(&w, "CBDen")->currentText(), QStringLiteral("Neděle"));
    QCOMPARE(ReadDeviceClockText(d.f.commands), QStringLiteral(" 6.10.2024   23:59:58"));
}

void TestSetElvorBox::editingTheDateShowsItsWeekday()
{
    Device d;
    TSetElvorBox w(d.settings, d.f.commands);
    w.load();
    auto *dat = child<QLineEdit>(&w, "EDat");
    auto *den = child<QComboBox>(&w, "CBDen");
    dat->clear();
    // keyClicks types key by key, so the weekday follows each edit. 1 January 2000 was a Saturday,
    // "Sobota".
    QTest::keyClicks(dat, QStringLiteral("1.1.2000"));
    QCOMPARE(den->currentText(), QStringLiteral("Sobota"));
    // A date that does not exist, typed key by key, leaves the weekday as it was.
    dat->selectAll();
    QTest::keyClicks(dat, QStringLiteral("31.2.2024"));
    QCOMPARE(den->currentText(), QStringLiteral("Sobota"));
}

void TestSetElvorBox::dlePcIsSaved()
{
    Device d;
    TSetElvorBox w(d.settings, d.f.commands);
    w.load();
    // The click is a real mouse event. DlePC is stored as soon as the box toggles, without any
    // button being pressed.
    w.show();
    QVERIFY(!d.settings.SetELVOR.DlePC);
    QTest::mouseClick(child<QCheckBox>(&w, "CBdlePC"), Qt::LeftButton);
    QVERIFY(d.settings.SetELVOR.DlePC);
}

void TestSetElvorBox::passwordDialogWalksThroughTheThreeSteps()
{
    Device d;
    // The subcode picks the password level and, with it, the window title.
    TNastHeslo w(d.f.commands, MetroPasswordSubcode);
    w.load();
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Změna metrologického hesla ELVORu"));
    auto *heslo = child<QLineEdit>(&w, "EHeslo");
    auto *napis = child<QLabel>(&w, "LNapis");
    QCOMPARE(heslo->echoMode(), QLineEdit::Password);
    QCOMPARE(napis->text(), QStringLiteral("Zadejte původní heslo"));
    QSignalSpy accepted(&w, &QDialog::accepted);

    // The old, new and confirmed password. "99999999" must be the simulated device's current
    // metrological password for the first step to pass. After each Return the field empties and
    // the label moves on; after the third the label is blank, one message is shown, the dialog
    // accepts once and the device holds the new password.
    const QStringList typed{"99999999", "24681357", "24681357"};
    const QStringList prompts{"Zadejte nové heslo", "Potvrďte nové heslo", ""};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(heslo, typed[i]);
        QTest::keyClick(heslo, Qt::Key_Return);
        QCOMPARE(heslo->text(), QString());
        QCOMPARE(napis->text(), prompts[i]);
    }
    QCOMPARE(prompter_.messages, QStringList{QStringLiteral("Nové heslo nastaveno")});
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(d.device.passwords().password(sim::PasswordLevel::Metrological), QByteArray("24681357"));
}

void TestSetElvorBox::passwordDialogShowsARefusedStep()
{
    Device d;
    // "00000000" passes as the old user password. The refused new one keeps the dialog at the "new
    // password" step, with the field emptied and nothing accepted.
    TNastHeslo w(d.f.commands, UserPasswordSubcode);
    w.load();
    QCOMPARE(w.windowTitle(), QStringLiteral("Změna uživatelského hesla ELVORu"));
    QSignalSpy accepted(&w, &QDialog::accepted);
    auto *heslo = child<QLineEdit>(&w, "EHeslo");
    heslo->setText(QStringLiteral("00000000"));
    child<QPushButton>(&w, "BOk")->click();
    heslo->setText(QStringLiteral("123"));   // too short for an ELVOR 29
    child<QPushButton>(&w, "BOk")->click();
    QCOMPARE(prompter_.messages.size(), 1);   // the device's error
    QCOMPARE(child<QLabel>(&w, "LNapis")->text(), QStringLiteral("Zadejte nové heslo"));
    QCOMPARE(heslo->text(), QString());
    QCOMPARE(accepted.count(), 0);
}

QTEST_MAIN(TestSetElvorBox)
#include "tst_setelvorbox.moc"
