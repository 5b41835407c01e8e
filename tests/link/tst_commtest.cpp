/*
 * Exercises CommTest, the manual test-frame builder. Against a bare DeviceLink it checks frame
 * layout, and against the simulated bus of SimLink it checks sending, where each send returns an
 * Outcome with the sent and received bytes, an optional error text, and the decoded subcode and
 * time. SimLink needs a device added and must be opened before a CommTest is built on its link.
 */
#include "link/CommTest.h"
#include "base/Errors.h"
#include "sim/FaultPlan.h"
#include "support/SimLink.h"

#include <QTest>

using namespace elvor;

class TestCommTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mbusPlusFrameKnownAnswer()
    {
        DeviceLink link;
        link.setStationAddress(1);
        link.setProfiBusBit(true);   // the test's frames never get the setting bit
        CommTest t(link);
        // Index 12 of the CI list is the entry passed to mbusPlusFrame below, so the order of that
        // list decides the CI byte in the frame.
        QCOMPARE(CommTest::ciTexts().indexOf(QStringLiteral("0xCC (XDisplay)")), 12);
        const QByteArray f = t.mbusPlusFrame(CommTest::Function::Read, 12, CommTest::parseSubcode(QStringLiteral("C0000000")));
        // Worked frame: L 7 counts C, A, CI and four subcode bytes, and subcode C0000000 goes low
        // byte first. The checksum is 0x60 + 0x01 + 0xCC + 0xC0 = 0x1ED, of which only 0xED is
        // kept, and 0x16 ends the frame.
        QCOMPARE(f.toHex(' '), QByteArray("68 07 07 68 60 01 cc 00 00 00 c0 ed 16"));
        // Bytes above 31 as themselves, the others blank.
        QCOMPARE(CommTest::sentText(f), QString::fromLatin1("h  h` \xCC   \xC0\xED    "));
    }

    void alternatingShortFrame()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        CommTest t(s.link);
        const int alternating = int(CommTest::mbusTexts().indexOf(QStringLiteral("SND_UD2 (7B/5B)")));
        QList<int> sent;
        for (int i = 0; i < 3; ++i) {
            const CommTest::Outcome o = t.send(t.mbusFrame(alternating));
            // Byte 1 of the sent short frame is its C byte, and the same list entry yields a
            // different C byte on each send.
            sent << quint8(o.sent.at(1));
            QVERIFY2(!o.error, qPrintable(o.error.value_or(QString())));
            QCOMPARE(quint8(o.received.at(0)), quint8(0x68));
        }
        QCOMPARE(sent, (QList<int>{0x7B, 0x5B, 0x7B}));
    }

    void acknowledgementAlone()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        CommTest t(s.link);
        const CommTest::Outcome o = t.send(t.mbusFrame(0));   // SND_NKE
        QVERIFY(!o.error);
        QCOMPARE(o.received, QByteArray(1, char(0xE5)));
        // A lone acknowledgement byte carries no subcode and no time, so both stay 0.
        QCOMPARE(o.subcode, 0u);
        QCOMPARE(o.time, 0u);
        QCOMPARE(PkTimeToText(o.time), QStringLiteral("Nenastalo"));
        QCOMPARE(CommTest::receivedRowTexts(o.received), QStringList{QStringLiteral("\u00e5").leftJustified(16, u' ')});
    }

    void replyShownAlsoWhenTheTransactionFails()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        // The fault plan spoils the device's checksum, so the link reports an error although the
        // whole reply arrived.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("bad-fcs")));
        CommTest t(s.link);
        const CommTest::Outcome o = t.send(t.mbusPlusFrame(CommTest::Function::Read, XTime, 0));
        QVERIFY(o.error);
        QCOMPARE(*o.error, QStringLiteral("Špatný kontrolní součet FCS SD2!"));
        // The Outcome keeps the reply bytes even though the transaction failed, so they can still
        // be shown.
        QVERIFY(o.received.size() > 11);
        QCOMPARE(quint8(o.received.at(0)), quint8(0x68));
    }

    void malformedSubcode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("seven digits") << "C000000";
        QTest::newRow("not hex") << "C000000G";
        QTest::newRow("empty") << "";
        QTest::newRow("nine digits") << "C00000000";
    }
    void malformedSubcode()
    {
        QFETCH(QString, text);
        // parseSubcode accepts eight hex digits, as C0000000 above shows, and throws InputError
        // for each row: seven digits, nine digits, a non-hex digit and empty text.
        QVERIFY_THROWS_EXCEPTION(InputError, CommTest::parseSubcode(text));
    }
};

QTEST_GUILESS_MAIN(TestCommTest)
#include "tst_commtest.moc"
