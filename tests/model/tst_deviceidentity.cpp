/*
 * Checks how a device identity (serial, type, calculation version and security flag) is derived
 * from the text lines of identification objects and read over a fake link. deriveDeviceIdentity
 * takes the values lines and a callback that supplies the lines of the older (16, 0) object. The
 * table rows pin down which line gives each field and whether the callback runs. The
 * IdentityDevice fake answers reads by subcode and logs them, so tests can check which objects
 * readDeviceIdentity requested, that device errors pass through, and that texts decode in the code
 * page set on the link.
 */
#include "link/FakeTransport.h"
#include "device/IdentityReader.h"

#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "base/CodePage.h"
#include "model/DeviceIdentity.h"

#include <QTest>

using namespace elvor;

namespace {

// The identification values of a current device, one per line as it sends them.
QStringList sevenValues()
{
    return {"ELVOR 29", "29012345", "TYP 829 120 001", "Výpočet 3.12/13", "2 okruhy", "Kotelna", "yes"};
}

// A device holding text objects of command 16 by Subcode (stream bit removed); any other object
// answers return code 16. Every request is logged.
struct IdentityDevice {
    // Texts are keyed by subcode with the stream bit already removed, matching the responder's
    // lookup.
    QMap<quint32, QByteArray> objects;
    // Logs each request's subcode in order, refused ones included.
    QList<quint32> asked;

    FakeTransport::Responder responder()
    {
        // The lambda captures this, so the IdentityDevice must outlive every use of the responder.
        return [this](const QByteArray &request) {
            // Clearing the stream bit makes streamed and plain requests for one object hit the
            // same key and log entry.
            const quint32 sub = subcodeOf(request) & ~StreamBit;
            asked.append(sub);
            // Byte 6 holds the command. Any command other than 0xC0 + XElvor, or an unknown
            // subcode, gets an error reply with RcNotPresent.
            if (quint8(request.at(6)) != 0xC0 + XElvor || !objects.contains(sub))
                return errorReply(0, RcNotPresent);
            // The reply echoes the request's command byte and carries the stored text.
            return longReply(0, quint8(request.at(6)), 0, objects.value(sub));
        };
    }
};

} // namespace

class TestDeviceIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void derivation_data();
    void derivation();
    void olderReadErrorPassesOn();
    void readsTheDeviceObjects_data();
    void readsTheDeviceObjects();
    void valuesReadErrorPassesOn();
    void textsAreDecodedInTheLinksCodePage_data();
    void textsAreDecodedInTheLinksCodePage();
};

void TestDeviceIdentity::derivation_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("older");        // lines of (16, 0)
    QTest::addColumn<bool>("readsOlder");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("calcVersion");
    QTest::addColumn<bool>("security");

    // With exactly seven lines the older object is never read.
    QTest::newRow("seven lines: serial is line 1")
        << sevenValues() << QStringList{"old"} << false << "29012345" << " 829 120 001" << "Výpočet 3.12/13"
        << true;

    QStringList emptySerial = sevenValues();
    emptySerial[1].clear();
    QTest::newRow("seven lines with empty line 1 give default without reading (16, 0)")
        << emptySerial << QStringList{"old"} << false << "default" << " 829 120 001" << "Výpočet 3.12/13"
        << true;

    QStringList nulSerial = sevenValues();
    nulSerial[1] = QString(QChar(u'\0'));
    QTest::newRow("a single NUL is no serial")
        << nulSerial << QStringList{} << false << "default" << " 829 120 001" << "Výpočet 3.12/13" << true;

    QTest::newRow("six lines take line 0 of (16, 0)")
        << sevenValues().mid(0, 6) << QStringList{"20998877", "x"} << true << "20998877" << " 829 120 001"
        << "Výpočet 3.12/13" << true;

    QTest::newRow("eight lines take line 0 of (16, 0)")
        << sevenValues() + QStringList{"no"} << QStringList{"20998877"} << true << "20998877" << " 829 120 001"
        << "Výpočet 3.12/13" << false;

    // An empty older object gives "default". The type keeps the blank that follows TYP.
    QTest::newRow("(16, 0) empty gives default") << QStringList{"TYP 820", "no"} << QStringList{} << true
                                                 << "default" << " 820" << "" << false;

    QTest::newRow("(16, 0) line 0 NUL gives default")
        << QStringList{"a"} << QStringList{QString(QChar(u'\0')), "29000001"} << true << "default" << "" << ""
        << true;

    // For both type and version, a later matching line overrides an earlier one.
    QTest::newRow("two TYP lines: the later wins")
        << QStringList{"TYP 820 111", "x", "TYP 829 222"} << QStringList{"s"} << true << "s" << " 829 222" << ""
        << true;

    QTest::newRow("a line of just TYP gives an empty type")
        << QStringList{"TYP 820 111", "TYP"} << QStringList{"s"} << true << "s" << "" << "" << true;

    // The type is at most 12 characters taken from the fourth character of the line.
    QTest::newRow("a 20-character TYP line gives characters 4 to 15")
        << QStringList{"TYPabcdefghijklmnopq"} << QStringList{"s"} << true << "s" << "abcdefghijkl" << "" << true;

    // The type starts at the fourth character wherever TYP appears, so xxTYP-A gives YP-A.
    // Lowercase typ does not match.
    QTest::newRow("TYP anywhere in the line, case-sensitive")
        << QStringList{"xxTYP-A", "typ lower"} << QStringList{"s"} << true << "s" << "YP-A" << "" << true;

    // A version line needs both '.' and '/'.
    QTest::newRow("point without slash is not the version")
        << QStringList{"1.2/3", "v 2.15"} << QStringList{"s"} << true << "s" << "" << "1.2/3" << true;

    QTest::newRow("the last line with point and slash wins")
        << QStringList{"1.2/3", "a/b", "4.5/6"} << QStringList{"s"} << true << "s" << "" << "4.5/6" << true;

    // Security is off only when the last line is exactly lowercase no.
    QTest::newRow("last line No means security on")
        << QStringList{"x", "No"} << QStringList{"s"} << true << "s" << "" << "" << true;

    QTest::newRow("last line no means security off")
        << QStringList{"no", "x", "no"} << QStringList{"s"} << true << "s" << "" << "" << false;

    QTest::newRow("no earlier than the last line does not count")
        << QStringList{"no", "x"} << QStringList{"s"} << true << "s" << "" << "" << true;

    // With no lines at all, the older object is read and, being empty, gives "default".
    QTest::newRow("no lines at all") << QStringList{} << QStringList{} << true << "default" << "" << "" << true;

    // Serial and version are cut to 16 characters and the type to 12.
    QTest::newRow("long fields are cut to their widths")
        << QStringList{"0", "12345678901234567890", "2", "3", "4", "TYP 1234567890123456", "Version 1.2/3 built 2013"}
        << QStringList{} << false << "1234567890123456" << " 12345678901" << "Version 1.2/3 bu" << true;
}

void TestDeviceIdentity::derivation()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, older);
    QFETCH(bool, readsOlder);
    QFETCH(QString, serial);
    QFETCH(QString, typ);
    QFETCH(QString, calcVersion);
    QFETCH(bool, security);

    int olderReads = 0;
    // The callback counts its calls, so each row can check that the older object is read only when
    // needed.
    const DeviceIdentity id = deriveDeviceIdentity(values, [&] {
        ++olderReads;
        return older;
    });
    QCOMPARE(olderReads, readsOlder ? 1 : 0);
    QCOMPARE(id.serial, serial);
    QCOMPARE(id.typ, typ);
    QCOMPARE(id.calcVersion, calcVersion);
    QCOMPARE(id.security, security);
}

void TestDeviceIdentity::olderReadErrorPassesOn()
{
    // An error thrown by the callback leaves deriveDeviceIdentity as the same DeviceError type.
    QVERIFY_THROWS_EXCEPTION(DeviceError, deriveDeviceIdentity({"x"}, []() -> QStringList {
        throw DeviceError(QStringLiteral("not present"), RcNotPresent);
    }));
}

void TestDeviceIdentity::readsTheDeviceObjects_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<quint32>>("asked");
    QTest::addColumn<QString>("serial");
    QTest::newRow("seven values: one read") << sevenValues() << QList<quint32>{IdentityValuesSubcode} << "29012345";
    QTest::newRow("six values: the older object too")
        << sevenValues().mid(0, 6) << QList<quint32>{IdentityValuesSubcode, IdentityOlderSubcode} << "20998877";
}

void TestDeviceIdentity::readsTheDeviceObjects()
{
    QFETCH(QStringList, values);
    QFETCH(QList<quint32>, asked);
    QFETCH(QString, serial);

    FakeLinkFixture f;
    IdentityDevice device;
    // Texts in code page 1250, every line ended by CR LF as the device sends them.
    device.objects[IdentityValuesSubcode] = encodeCodePage(values.join("\r\n") + "\r\n", 1250);
    // The older object is plain ASCII, so it needs no code-page encoding.
    device.objects[IdentityOlderSubcode] = "20998877\r\nELVOR 20\r\n";
    f.port->responder = device.responder();
    DeviceCommands commands(f.link);

    const DeviceIdentity id = readDeviceIdentity(commands);
    // The request log shows the older object is requested only in the six-line case.
    QCOMPARE(device.asked, asked);
    QCOMPARE(id.serial, serial);
    QCOMPARE(id.typ, QStringLiteral(" 829 120 001"));
    QCOMPARE(id.calcVersion, QStringLiteral("Výpočet 3.12/13"));
    QVERIFY(id.security);
}

void TestDeviceIdentity::valuesReadErrorPassesOn()
{
    FakeLinkFixture f;
    IdentityDevice device;   // holds no objects: every read answers 16
    f.port->responder = device.responder();
    DeviceCommands commands(f.link);
    try {
        readDeviceIdentity(commands);
        QFAIL("no error");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), int(RcNotPresent));
    }
    // The failure stops the read after the first request, so the older object is never requested.
    QCOMPARE(device.asked, QList<quint32>{IdentityValuesSubcode});
}

// The device's texts are read in the code page the link holds (the setting CharSetElvor), not in
// one the caller passes along.
void TestDeviceIdentity::textsAreDecodedInTheLinksCodePage_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("calcVersion");
    QTest::newRow("1250") << 1250 << "Výpočet 3.12/13";
    QTest::newRow("1251") << 1251 << "Расчёт 3.12/13";
}

void TestDeviceIdentity::textsAreDecodedInTheLinksCodePage()
{
    QFETCH(int, codePage);
    QFETCH(QString, calcVersion);
    FakeLinkFixture f;
    // Only the link's code page changes here; readDeviceIdentity is given no code page.
    f.link.setTextCodePage(codePage);
    IdentityDevice device;
    QStringList values = sevenValues();
    values[3] = calcVersion;
    device.objects[IdentityValuesSubcode] = encodeCodePage(values.join("\r\n") + "\r\n", codePage);
    f.port->responder = device.responder();
    DeviceCommands commands(f.link);
    QCOMPARE(readDeviceIdentity(commands).calcVersion, calcVersion);
}

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_deviceidentity.moc"
