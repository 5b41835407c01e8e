/*
 * Checks PasswordChange, a procedure in which the device reports a state and each step sends one
 * text. State 0 expects the current password, 1 the new one and 2 its confirmation. Each test puts
 * a simulated device on a SimLink bus, opens the link, and drives PasswordChange through
 * f.commands. It then checks the device's stored password directly. The failure rows check that an
 * error text is returned, which state the device falls back to, and that the stored password has
 * not changed.
 */
#include "support/SimLink.h"

#include "base/Texts.h"
#include "base/Errors.h"
#include "device/PasswordChange.h"
#include "sim/ObjectStore.h"

#include <QTest>

using namespace elvor;
using sim::PasswordLevel;
using sim::Profile;

Q_DECLARE_METATYPE(elvor::sim::Profile)

class TestPasswordChange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function. Clearing the chosen language keeps one test from changing
    // the prompt texts another test compares.
    void cleanup() { currentLanguage().clear(); }
    void promptsByState_data();
    void promptsByState();
    void threeStepsSetTheNewPassword_data();
    void threeStepsSetTheNewPassword();
    void failedStepShowsTheDevicesErrorAndState_data();
    void failedStepShowsTheDevicesErrorAndState();
    void replyOfWrongLengthIsRefused_data();
    void replyOfWrongLengthIsRefused();
};

// States 0 to 2 each have their own prompt. Any other value, up to all ones, gets the same
// fallback text.
void TestPasswordChange::promptsByState_data()
{
    QTest::addColumn<quint32>("state");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("0") << 0u << "Zadejte původní heslo";
    QTest::newRow("1") << 1u << "Zadejte nové heslo";
    QTest::newRow("2") << 2u << "Potvrďte nové heslo";
    QTest::newRow("3") << 3u << "Nedefinovany status";
    QTest::newRow("all ones") << 0xFFFFFFFFu << "Nedefinovany status";
}

void TestPasswordChange::promptsByState()
{
    QFETCH(quint32, state);
    QFETCH(QString, prompt);
    QCOMPARE(PasswordChange::promptText(state), prompt);
}

void TestPasswordChange::threeStepsSetTheNewPassword_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    // Subcode 0 selects the user password and 0x40000000 the metrological one, as the level
    // mapping below shows. Elvor20 rows use four-character passwords, Elvor29 rows eight.
    QTest::newRow("ELVOR 29 user") << Profile::Elvor29 << 0u << "00000000" << "12345678";
    QTest::newRow("ELVOR 29 metrological") << Profile::Elvor29 << 0x40000000u << "99999999" << "87654321";
    QTest::newRow("ELVOR 20 user") << Profile::Elvor20 << 0u << "0000" << "4321";
}

void TestPasswordChange::threeStepsSetTheNewPassword()
{
    QFETCH(Profile, profile);
    QFETCH(quint32, subcode);
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    SimLink f(profile);
    auto &device = f.bus->addDevice(0, profile);
    f.open();
    PasswordChange change(f.commands, subcode);
    // A fresh procedure starts at state 0, before any step is sent.
    QCOMPARE(change.read().state, 0u);

    const PasswordChange::StepResult first = change.step(current);
    QVERIFY(!first.error);
    QVERIFY(!first.done);
    QCOMPARE(first.status.state, 1u);
    const PasswordChange::StepResult second = change.step(fresh);
    QVERIFY(!second.done);
    QCOMPARE(second.status.state, 2u);
    // Only the confirmation step reports done, and the device is then back at state 0.
    const PasswordChange::StepResult third = change.step(fresh);
    QVERIFY(!third.error);
    QVERIFY(third.done);
    QCOMPARE(third.status.state, 0u);

    const PasswordLevel level = subcode ? PasswordLevel::Metrological : PasswordLevel::User;
    // The device stores the new password as its Latin-1 bytes.
    QCOMPARE(device.passwords().password(level), fresh.toLatin1());
}

void TestPasswordChange::failedStepShowsTheDevicesErrorAndState_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<quint32>("stateAfter");
    // A wrong current password leaves the procedure at its start; a new password of the wrong
    // length at the new password; a confirmation that differs starts it over.
    QTest::newRow("wrong current password") << QStringList{"11111111"} << 0u;
    QTest::newRow("new password too short") << QStringList{"00000000", "1234"} << 1u;
    QTest::newRow("confirmation differs") << QStringList{"00000000", "12345678", "12345679"} << 0u;
}

void TestPasswordChange::failedStepShowsTheDevicesErrorAndState()
{
    QFETCH(QStringList, steps);
    QFETCH(quint32, stateAfter);
    // The default device starts with the user password "00000000", which the rows rely on both for
    // the correct current password and for the final check.
    SimLink f;
    auto &device = f.bus->addDevice(0);
    f.open();
    PasswordChange change(f.commands, 0);
    PasswordChange::StepResult r;
    for (const QString &s : steps)
        r = change.step(s);
    QVERIFY(r.error.has_value());
    QVERIFY(!r.error->isEmpty());
    QVERIFY(!r.done);   // back at state 0 after a refused step is no success
    QCOMPARE(r.status.state, stateAfter);
    // Whichever step fails, the user password stays at its starting value.
    QCOMPARE(device.passwords().password(PasswordLevel::User), QByteArray("00000000"));
}

void TestPasswordChange::replyOfWrongLengthIsRefused_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("4 bytes") << 4;
    QTest::newRow("12 bytes") << 12;
}

void TestPasswordChange::replyOfWrongLengthIsRefused()
{
    QFETCH(int, length);
    SimLink f;
    auto &device = f.bus->addDevice(0);
    // Makes the device answer subcode 0 of XPasswd with a reply of the row's length, all zero
    // bytes. Neither 4 nor 12 bytes is accepted, and read() refuses with a fixed message.
    device.store().define(XPasswd, 0).read = [length](const sim::ReadArgs &) { return QByteArray(length, '\0'); };
    f.open();
    try {
        PasswordChange(f.commands, 0).read();
        QFAIL("accepted");
    } catch (const InputError &e) {
        QCOMPARE(e.message(), QStringLiteral("Přijato neočekávané množství dat"));
    }
}

QTEST_GUILESS_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
