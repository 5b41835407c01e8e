/*
 * Tests the main window's logic that needs no widgets. It covers clamping a saved window placement
 * to the screen, the serial-link status text and the five-tick "data written" flash. It also
 * covers decoding a 32-byte workload record and the back-off that decides when a station's
 * workload is read again. Each helper is driven with plain numbers so its result can be checked
 * exactly.
 */
#include "app/MainWindowLogic.h"

#include <QTest>
#include <QtEndian>

using namespace elvor;

class TestMainWindowLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placementIsClamped_data();
    void placementIsClamped();
    void linkState_data();
    void linkState();
    void flashHidesOnFifthTick();
    void secondWriteRestartsFlash();
    void workloadRecord();
    void workloadPolling_data();
    void workloadPolling();
};

void TestMainWindowLogic::placementIsClamped_data()
{
    // Saved values come as top, left, height, width, whereas QRect takes left, top, width, height.
    QTest::addColumn<QList<int>>("saved");     // top, left, height, width
    QTest::addColumn<QRect>("placed");   // on a 1920 x 1040 client area
    QTest::newRow("inside") << QList<int>{10, 20, 600, 800} << QRect(20, 10, 800, 600);
    // Negative coordinates are moved to 0.
    QTest::newRow("negative top and left") << QList<int>{-5, -7, 600, 800} << QRect(0, 0, 800, 600);
    // Expected results: top 2000 becomes 1030 and left 1918 becomes 1910, while top 1037 is kept
    // as saved.
    QTest::newRow("top beyond the screen") << QList<int>{2000, 0, 600, 800} << QRect(0, 1030, 800, 600);
    QTest::newRow("top at the edge stays") << QList<int>{1037, 0, 600, 800} << QRect(0, 1037, 800, 600);
    QTest::newRow("left beyond the screen") << QList<int>{0, 1918, 600, 800} << QRect(1910, 0, 800, 600);
    // A size larger than the client area shrinks to exactly 1920 x 1040 at the origin.
    QTest::newRow("too large") << QList<int>{0, 0, 5000, 5000} << QRect(0, 0, 1920, 1040);
}

void TestMainWindowLogic::placementIsClamped()
{
    QFETCH(QList<int>, saved);
    QFETCH(QRect, placed);
    QCOMPARE(clampWindowPlacement(saved[0], saved[1], saved[2], saved[3], 1920, 1040), placed);
}

void TestMainWindowLogic::linkState_data()
{
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "[COM1] 1 / 4800 / -";
    QTest::newRow("odd") << 1 << "[COM1] 1 / 4800 / o";
    QTest::newRow("even") << 2 << "[COM1] 1 / 4800 / e";
    // Parity 3 has no letter of its own and is shown as "?". The text is the port in brackets,
    // followed by the two numbers and the parity sign, separated by " / ".
    QTest::newRow("mark") << 3 << "[COM1] 1 / 4800 / ?";
}

void TestMainWindowLogic::linkState()
{
    QFETCH(int, parity);
    QFETCH(QString, text);
    QCOMPARE(linkStateText(QStringLiteral("COM1"), 1, 4800, static_cast<Parity>(parity)), text);
}

void TestMainWindowLogic::flashHidesOnFifthTick()
{
    DataWrittenFlash flash;
    // Before any write, tick reports the flash as hidden.
    QVERIFY(!flash.tick());
    flash.notifyWritten();
    QList<bool> shown;
    for (int i = 0; i < 7; ++i)
        shown.append(flash.tick());
    // After one write the next five ticks report the flash shown, and from the sixth tick on it
    // stays hidden.
    QCOMPARE(shown, (QList<bool>{true, true, true, true, true, false, false}));
}

void TestMainWindowLogic::secondWriteRestartsFlash()
{
    DataWrittenFlash flash;
    flash.notifyWritten();
    flash.tick();
    flash.tick();
    flash.tick();
    // A write while the flash is showing starts the count of five again rather than continuing
    // after the three ticks already done.
    flash.notifyWritten();
    QList<bool> shown;
    for (int i = 0; i < 6; ++i)
        shown.append(flash.tick());
    QCOMPARE(shown, (QList<bool>{true, true, true, true, true, false}));
}

void TestMainWindowLogic::workloadRecord()
{
    QByteArray r(32, '\0');
    // The test builds the record little-endian: a 32-bit device time at offset 0 and a 32-bit
    // value at offset 4, where 200 means dividing by 2. Six 16-bit current values follow from
    // offset 8 and six maxima from offset 20.
    qToLittleEndian<quint32>(0x3458B000, r.data());
    qToLittleEndian<quint32>(200, r.data() + 4);            // divisor 2
    const quint16 current[6] = {50, 10, 30, 41, 0, 100};    // aplik, usart, idle, ad, i2c, user
    const quint16 maxima[6] = {60, 20, 200, 42, 2, 150};
    for (int i = 0; i < 6; ++i) {
        qToLittleEndian<quint16>(current[i], r.data() + 8 + 2 * i);
        qToLittleEndian<quint16>(maxima[i], r.data() + 20 + 2 * i);
    }
    const auto s = decodeWorkload(r);
    QVERIFY(s);
    QCOMPARE(s->deviceTime, 0x3458B000u);
    // Each text is the current value and the maximum, both divided by 2 and given with two
    // decimals: 50 and 60 give "25.00 /30.00".
    QCOMPARE(s->texts[WorkloadStrip::Aplik], QStringLiteral("25.00 /30.00"));
    QCOMPARE(s->texts[WorkloadStrip::Idle], QStringLiteral("15.00 /100.00"));
    QCOMPARE(s->texts[WorkloadStrip::I2c], QStringLiteral("0.00 /1.00"));
    // Judging by these values, every strip except Idle is highlighted above 20 and Idle below 20.
    // AD, at 41 / 2 = 20.5, is highlighted; Usart, at 5, is not.
    QVERIFY(s->highlighted[WorkloadStrip::Aplik]);   // 25 > 20
    QVERIFY(!s->highlighted[WorkloadStrip::Usart]);  // 5
    QVERIFY(s->highlighted[WorkloadStrip::Idle]);    // 15 < 20
    QVERIFY(s->highlighted[WorkloadStrip::AD]);      // 20.5 > 20
    // A record shorter than 32 bytes gives no result.
    QVERIFY(!decodeWorkload(r.left(31)));
}

void TestMainWindowLogic::workloadPolling_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<QList<int>>("events");   // times of failed reads; -1: a read that succeeded
    QTest::addColumn<int>("now");
    QTest::addColumn<bool>("due");
    QTest::newRow("first read") << 1 << QList<int>{} << 0 << true;
    QTest::newRow("within the back-off") << 1 << QList<int>{1000} << 5999 << false;
    // The back-off lasts 5000 ms from the failure. After a failure at 1000, reads are not due from
    // 1000 through 5999 and are due again at 6000.
    QTest::newRow("right after the failure") << 1 << QList<int>{1000} << 1000 << false;
    QTest::newRow("back-off over") << 1 << QList<int>{1000} << 6000 << true;
    // A second failure at 6000 starts the wait again, so 10999 is still too early.
    QTest::newRow("counted from the last failure") << 1 << QList<int>{1000, 6000} << 10999 << false;
    // A successful read ends the back-off at once.
    QTest::newRow("success ends the back-off") << 1 << QList<int>{1000, -1} << 1100 << true;
    QTest::newRow("highest station") << 253 << QList<int>{} << 0 << true;
    // Stations 254 and 255 are never due, at any time, while 253 is polled like any other station.
    QTest::newRow("broadcast 254") << 254 << QList<int>{} << 0 << false;
    QTest::newRow("broadcast 255") << 255 << QList<int>{} << 100000 << false;
}

void TestMainWindowLogic::workloadPolling()
{
    QFETCH(int, station);
    QFETCH(QList<int>, events);
    QFETCH(int, now);
    QFETCH(bool, due);
    WorkloadPolling polling(5000);
    for (int at : events) {
        if (at < 0)
            polling.succeeded();
        else
            polling.failed(at);
    }
    QCOMPARE(polling.due(station, now), due);
}

QTEST_GUILESS_MAIN(TestMainWindowLogic)
#include "tst_mainwindowlogic.moc"
