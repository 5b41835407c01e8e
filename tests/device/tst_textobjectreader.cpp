#include "link/FakeTransport.h"

#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"

#include <QTest>

using namespace elvor;

// An object that older devices lack must read as absent, not as an empty list: a list of no lines
// is a real answer, and callers that check values against a list's length depend on the difference.
class TestTextObjectReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionalObject_data();
    void optionalObject();
};

void TestTextObjectReader::optionalObject_data()
{
    QTest::addColumn<int>("returnCode");     // -1: the device answers with the payload
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("passesOn");
    QTest::newRow("two lines") << -1 << QByteArray("A\r\nB\r\n") << true << 2 << false;
    QTest::newRow("empty list") << -1 << QByteArray() << true << 0 << false;
    QTest::newRow("not present (16)") << 16 << QByteArray() << false << 0 << false;
    QTest::newRow("not present, newer code (52)") << 52 << QByteArray() << false << 0 << false;
    QTest::newRow("any other refusal") << 5 << QByteArray() << false << 0 << true;
}

void TestTextObjectReader::optionalObject()
{
    QFETCH(int, returnCode);
    QFETCH(QByteArray, payload);
    QFETCH(bool, present);
    QFETCH(int, lines);
    QFETCH(bool, passesOn);
    FakeLinkFixture f;
    f.port->responder = [&](const QByteArray &request) {
        return returnCode < 0 ? longReply(0, quint8(request.at(6)), 0, payload) : errorReply(0, quint8(returnCode));
    };
    DeviceCommands commands(f.link);
    if (passesOn) {
        QVERIFY_THROWS_EXCEPTION(DeviceError, readOptionalTextObject(commands, XSum, 0x01000000));
        return;
    }
    const std::optional<TextObject> object = readOptionalTextObject(commands, XSum, 0x01000000);
    QCOMPARE(object.has_value(), present);
    if (present)
        QCOMPARE(object->count(), lines);
}

QTEST_GUILESS_MAIN(TestTextObjectReader)
#include "tst_textobjectreader.moc"
