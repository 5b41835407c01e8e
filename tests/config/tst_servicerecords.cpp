/*
 * Tests the service records: the 44-byte LAN record with its IPv4 text parsing, the correction
 * curve with its cell text and key filter, and the writing of user sums. Pure encode and decode
 * functions are checked on built bytes. Round trips go through a simulated device, ServiceDevice,
 * whose store is then read directly by object code and subcode. Errors are expected as InputError
 * with exact messages.
 */
#include "config/ServiceRecords.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "device/SumsReader.h"
#include "model/Bytes.h"
#include "model/Catalogue.h"
#include "model/Sums.h"
#include "support/SimLink.h"

#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

namespace {

struct ServiceDevice {
    SimLink sim;
    sim::VirtualDevice &device;

    // The device sits at address 0 and the link is opened to it before any test runs.
    explicit ServiceDevice(Profile profile = Profile::Elvor29) : sim(profile), device(sim.bus->addDevice(0, profile))
    {
        sim.open(0);
    }
    QByteArray bytes(quint8 code, quint32 subcode) { return device.store().find(code, subcode)->bytes; }
};

// Builds a valid 44-byte LAN record: three 4-byte addresses, 24 filler bytes, a 6-byte MAC and two
// closing bytes.
QByteArray lanBytes()
{
    QByteArray b;
    appendU32(b, 0xC0A8010Au);   // 192.168.1.10
    appendU32(b, 0xFFFFFF00u);
    appendU32(b, 0xC0A80101u);
    // Distinct filler values make any shift or overwrite of the unshown bytes visible.
    for (int i = 0; i < 24; ++i)
        b.append(char(0xA0 + i));
    b.append(QByteArray::fromHex("0050c20a0bff"));
    b.append(char(0x5A)).append(char(0xA5));
    return b;
}

} // namespace

class TestServiceRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resets the shared Locale after every test function so that no test leaves its locale to the
    // next.
    void cleanup() { Locale::current() = Locale(); }

    void lanRecordOfAnotherLengthIsRefused_data()
    {
        QTest::addColumn<int>("length");
        // Lengths on both sides of the accepted 44; leftJustified pads the 45 case with a zero
        // byte, because lanBytes has only 44.
        QTest::newRow("40") << 40;
        QTest::newRow("45") << 45;
        QTest::newRow("empty") << 0;
    }
    void lanRecordOfAnotherLengthIsRefused()
    {
        QFETCH(int, length);
        try {
            LanRecord::decode(lanBytes().left(length).leftJustified(length, '\0'));
            QFAIL("decoded");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("delka test"));
        }
    }

    void lanShowsAddressesAndMac()
    {
        const LanRecord r = LanRecord::decode(lanBytes());
        QCOMPARE(ipv4Text(r.ip()), QStringLiteral("192.168.1.10"));
        QCOMPARE(ipv4Text(r.mask()), QStringLiteral("255.255.255.0"));
        QCOMPARE(ipv4Text(r.gateway()), QStringLiteral("192.168.1.1"));
        // MAC bytes are shown in hex without leading zeros, separated by spaces.
        QCOMPARE(r.macText(), QStringLiteral("0 50 c2 a b ff"));
    }

    // Only the three addresses change; the bytes the dialog does not show go back as read.
    void lanWriteKeepsTheUnshownBytes()
    {
        ServiceDevice d;
        LanRecord r = readLan(d.sim.commands);
        const QByteArray before = r.bytes;
        r.setAddresses(parseIpv4(QStringLiteral("10.0.0.7")), parseIpv4(QStringLiteral("255.0.0.0")),
                       parseIpv4(QStringLiteral("10.0.0.1")));
        writeLan(d.sim.commands, r);
        // The LAN record is object code 20, subcode 0.
        const QByteArray after = d.bytes(20, 0);
        QCOMPARE(after.size(), 44);
        QCOMPARE(after.mid(12), before.mid(12));
        QCOMPARE(after.left(4), QByteArray::fromHex("0700000a"));
        QCOMPARE(readLan(d.sim.commands).gateway(), 0x0A000001u);
    }

    void badAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("three octets") << "10.0.0";
        QTest::newRow("five octets") << "10.0.0.1.2";
        QTest::newRow("256") << "10.0.0.256";
        QTest::newRow("sign") << "10.+0.0.1";
        QTest::newRow("empty octet") << "10..0.1";
        QTest::newRow("letters") << "a.b.c.d";
    }
    void badAddressesAreRefused()
    {
        QFETCH(QString, text);
        try {
            parseIpv4(text);
            QFAIL("parsed");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("Neplatná adresa: ") + text);
        }
    }

    void correctionCurveIsSetValuesThenErrors()
    {
        CorrectionCurve c;
        for (int i = 0; i < 5; ++i)
            c.points.append({bitsFromFloat(float(10 * (i + 1))), bitsFromFloat(float(i) / 10)});
        c.points[4].error = FloatNanBits;
        const QByteArray b = c.encode();
        // Five points of two 4-byte floats each.
        QCOMPARE(b.size(), 40);
        QCOMPARE(readF32(b, 0), 10.0f);
        // All five set values come first (offsets 0 to 16), then all five errors (20 to 36), so
        // offset 16 is the fifth set value, 50.
        QCOMPARE(readF32(b, 16), 50.0f);
        QCOMPARE(readF32(b, 20), 0.0f);
        QCOMPARE(readU32(b, 36), FloatNanBits);
        QCOMPARE(CorrectionCurve::decode(b), c);
        // Seven trailing zero bytes do not change the decoded curve.
        QCOMPARE(CorrectionCurve::decode(b + QByteArray(7, '\0')), c);
    }

    void correctionCellsBothWays_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("shown");
        // Surrounding spaces are accepted on input; the text shown has nine decimals and leading
        // padding.
        QTest::newRow("number") << " 12.5 " << bitsFromFloat(12.5f) << "  12.500000000";
        QTest::newRow("negative") << "-0.25" << bitsFromFloat(-0.25f) << "  -0.250000000";
        QTest::newRow("NAN") << "NAN" << FloatNanBits << "        NAN";
    }
    void correctionCellsBothWays()
    {
        QFETCH(QString, typed);
        QFETCH(quint32, bits);
        QFETCH(QString, shown);
        QCOMPARE(CorrectionCurve::parseCell(typed), bits);
        QCOMPARE(CorrectionCurve::cellText(bits), shown);
        // Shown text parses back to the very same bits.
        QCOMPARE(CorrectionCurve::parseCell(CorrectionCurve::cellText(bits)), bits);
    }

    void correctionCellThatIsNoNumberIsRefused()
    {
        // A second dot and a trailing character make the text no number.
        QVERIFY_THROWS_EXCEPTION(InputError, CorrectionCurve::parseCell(QStringLiteral("1.2.3")));
        QVERIFY_THROWS_EXCEPTION(InputError, CorrectionCurve::parseCell(QStringLiteral("nan?")));
    }

    void correctionGridKeys()
    {
        // Digits, comma, minus, dot and the editing keys backspace, tab, return and escape pass
        // the filter.
        for (QChar c : QStringLiteral("0123456789,-.\b\t\r\x1b"))
            QVERIFY2(CorrectionCurve::acceptsKey(c), qPrintable(QString::number(c.unicode())));
        // An exponent, a plus sign, a space, N and a slash are all refused as typed keys.
        for (QChar c : QStringLiteral("aE+ N/"))
            QVERIFY2(!CorrectionCurve::acceptsKey(c), qPrintable(QString(c)));
    }

    void correctionRoundTripsThroughTheDevice()
    {
        ServiceDevice d;
        CorrectionCurve c = readCorrection(d.sim.commands);
        QCOMPARE(c.points.size(), 5);
        // The simulated device starts with five points, the last error being NaN.
        QCOMPARE(c.points[4].error, FloatNanBits);
        c.points.removeLast();
        c.points[0].setValue = bitsFromFloat(12.0f);
        writeCorrection(d.sim.commands, c);
        // The curve is object code 1, subcode 0x01000000; four points now encode to 32 bytes.
        QCOMPARE(d.bytes(1, 0x01000000), c.encode());
        QCOMPARE(readCorrection(d.sim.commands), c);
    }

    void sumsSettingWritesTheMarkedRowsOnly()
    {
        ServiceDevice d;
        const quint64 before = d.sim.requests();
        // No marked rows means nothing is written, so the request count stays as it was.
        writeSums(d.sim.commands, prepareUserSumWrites(3, {}));
        QCOMPARE(d.sim.requests(), before);
        writeSums(d.sim.commands, prepareUserSumWrites(1, {{2, QStringLiteral("123.5")}}));
        const SumReading r = readSumValues(d.sim.commands, XSum, 1);
        QCOMPARE(r.texts.value(2), QStringLiteral("123.5"));
        // 0 as the first argument is refused while preparing, before anything could be sent.
        QVERIFY_THROWS_EXCEPTION(InputError, prepareUserSumWrites(0, {{0, QStringLiteral("0")}}));
    }
};

QTEST_GUILESS_MAIN(TestServiceRecords)
#include "tst_servicerecords.moc"
