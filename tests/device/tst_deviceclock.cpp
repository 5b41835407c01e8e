/*
 * Checks the three clock-reading helpers against a fake port. Each test builds a FakeLinkFixture,
 * sets either a responder that answers every request or a fixed script of replies, and wraps the
 * link in DeviceCommands before calling a helper. The tests cover formatted text, wrong answer
 * lengths, a translated refusal message, device error codes and a silent port. cleanup clears the
 * language table after each test so that a translation set by one test does not change the
 * messages expected by the next.
 */
#include "link/FakeTransport.h"

#include "base/Texts.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "device/DeviceClock.h"

#include <QTest>

using namespace elvor;

class TestDeviceClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so the English text set in refusalTextComesFromLanguageTable
    // cannot leak into the Czech messages that other tests compare.
    void cleanup() { currentLanguage().clear(); }
    void clockTexts_data();
    void clockTexts();
    void wrongLengthIsRefused_data();
    void wrongLengthIsRefused();
    void refusalTextComesFromLanguageTable();
    void deviceErrorPassesOn();
    void silenceIsALinkError();
};

void TestDeviceClock::clockTexts_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<int>("seconds");
    // The date form puts three spaces between date and time, and the seconds helper returns only
    // the seconds field.
    QTest::newRow("12 January 2013 11:00:00") << QByteArray::fromHex("00B05834") << "12.01.2013   11:00:00"
                                              << "11:00:00" << 0;
    QTest::newRow("seconds field") << QByteArray::fromHex("FB7E3FFF") << "31.12.2063   23:59:59" << "23:59:59" << 59;
    // The date form names the reserved values; the time form shows the bare fields.
    QTest::newRow("clock not set") << QByteArray::fromHex("00000000") << "Nenastalo" << "00:00:00" << 0;
}

void TestDeviceClock::clockTexts()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, text);
    QFETCH(QString, timeText);
    QFETCH(int, seconds);
    FakeLinkFixture f;
    // The responder copies byte 6 of each request into its reply, so the answer matches whichever
    // object was asked for and the same responder serves all three helpers.
    f.port->responder = [answer](const QByteArray &request) { return longReply(0, quint8(request.at(6)), 0, answer); };
    DeviceCommands commands(f.link);

    QCOMPARE(ReadDeviceClockText(commands), text);
    QCOMPARE(ReadDeviceClockTimeText(commands), timeText);
    QCOMPARE(ReadDeviceClockSeconds(commands), seconds);
    // Each helper is one read of the clock object.
    QCOMPARE(f.port->writes.size(), 3);
    for (const QByteArray &w : f.port->writes) {
        QCOMPARE(quint8(w.at(6)), quint8(0xC0 + XTime));
        // The clock is always read at subcode 0.
        QCOMPARE(subcodeOf(w), 0u);
    }
}

void TestDeviceClock::wrongLengthIsRefused_data()
{
    QTest::addColumn<QByteArray>("answer");
    // A correct clock answer is four bytes long, so an empty, three-byte or five-byte answer must
    // be refused rather than padded or cut.
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("3 bytes") << QByteArray::fromHex("00B058");
    QTest::newRow("5 bytes") << QByteArray::fromHex("00B0583400");
}

void TestDeviceClock::wrongLengthIsRefused()
{
    QFETCH(QByteArray, answer);
    FakeLinkFixture f;
    f.port->responder = [answer](const QByteArray &request) { return longReply(0, quint8(request.at(6)), 0, answer); };
    DeviceCommands commands(f.link);
    // The unary plus turns each captureless lambda into a plain function pointer, so all three
    // share one type and fit in a single initializer list.
    for (auto read : {+[](DeviceCommands &c) { ReadDeviceClockText(c); },
                      +[](DeviceCommands &c) { ReadDeviceClockTimeText(c); },
                      +[](DeviceCommands &c) { ReadDeviceClockSeconds(c); }}) {
        try {
            read(commands);
            QFAIL("no error");
        } catch (const InputError &e) {
            // With no translation loaded, the refusal uses the built-in Czech text.
            QCOMPARE(e.message(), QStringLiteral("Nepodařilo se načíst čas."));
        }
    }
}

void TestDeviceClock::refusalTextComesFromLanguageTable()
{
    // Once the language table has an entry for this key, the refusal message is taken from it
    // instead of the built-in text.
    currentLanguage().set(QStringLiteral("LangStr"), QStringLiteral("NepodariloSeNacistCas"),
                          QStringLiteral("Could not read the time."));
    FakeLinkFixture f;
    // A one-byte data answer is a wrong length, so the refusal path runs.
    f.port->script.push_back(longReply(0, 0xD6, 0, "\x01"));
    DeviceCommands commands(f.link);
    try {
        ReadDeviceClockText(commands);
        QFAIL("no error");
    } catch (const InputError &e) {
        QCOMPARE(e.message(), QStringLiteral("Could not read the time."));
    }
}

void TestDeviceClock::deviceErrorPassesOn()
{
    FakeLinkFixture f;
    f.port->script.push_back(errorReply(0, 52));
    DeviceCommands commands(f.link);
    try {
        ReadDeviceClockText(commands);
        QFAIL("no error");
    } catch (const DeviceError &e) {
        // The device's return code reaches the caller as a DeviceError carrying that code, not as
        // an InputError.
        QCOMPARE(e.returnCode(), 52);
    }
}

void TestDeviceClock::silenceIsALinkError()
{
    FakeLinkFixture f(0);
    DeviceCommands commands(f.link);
    // When no answer ever arrives, the failure must be a LinkError, which keeps it apart from a
    // bad answer (InputError) and a device refusal (DeviceError).
    QVERIFY_THROWS_EXCEPTION(LinkError, ReadDeviceClockSeconds(commands));
}

QTEST_GUILESS_MAIN(TestDeviceClock)
#include "tst_deviceclock.moc"
