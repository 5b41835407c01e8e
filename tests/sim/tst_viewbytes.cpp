/*
 * Checks the byte conversions used for device values. It covers the 80-bit extended float, both
 * against fixed bytes and, where long double has that format, against the hardware conversion. It
 * also covers rounding from extended back to double, the single byte pattern that every float NaN
 * becomes, and dates packed into 32-bit words. Each test checks both directions of a conversion.
 */
#include "sim/content/ViewBytes.h"

#include <QtTest>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace elvor::sim::viewbytes;

class TestViewBytes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extendedKnownAnswers_data();
    void extendedKnownAnswers();
    void extendedMatchesTheFpu_data();
    void extendedMatchesTheFpu();
    void extendedRoundsToNearestDouble();
    void anyNanIsSentAsTheQuietPattern_data();
    void anyNanIsSentAsTheQuietPattern();
    void packedTime_data();
    void packedTime();
};

// Each row gives the ten little-endian bytes expected, with sign and exponent in the last two. The
// smallest subnormal double is a normal number in the wider extended exponent range.
void TestViewBytes::extendedKnownAnswers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one") << 1.0 << QByteArray::fromHex("0000000000000080ff3f");
    QTest::newRow("minus 2.5") << -2.5 << QByteArray::fromHex("00000000000000a000c0");
    QTest::newRow("zero") << 0.0 << QByteArray::fromHex("00000000000000000000");
    QTest::newRow("minus zero") << -0.0 << QByteArray::fromHex("00000000000000000080");
    QTest::newRow("smallest subnormal double")
        << std::numeric_limits<double>::denorm_min() << QByteArray::fromHex("0000000000000080cd3b");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << QByteArray::fromHex("0000000000000080ff7f");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN()
                         << QByteArray::fromHex("00000000000000c0ffff");
}

// NaN never compares equal, so it is checked with isnan only. The sign is checked apart, because
// -0.0 compares equal to 0.0.
void TestViewBytes::extendedKnownAnswers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toExtended(value).toHex(), bytes.toHex());
    const double back = fromExtended(bytes);
    if (std::isnan(value))
        QVERIFY(std::isnan(back));
    else {
        QCOMPARE(back, value);
        QCOMPARE(std::signbit(back), std::signbit(value));
    }
}

void TestViewBytes::extendedMatchesTheFpu_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("sum") << 2345678.9;
    QTest::newRow("tenth") << 0.1;
    QTest::newRow("negative") << -18452.317;
    QTest::newRow("largest double") << std::numeric_limits<double>::max();
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
    QTest::newRow("subnormal") << 3.5e-310;
}

// Where the compiler's long double is the x87 format, the hardware conversion is an independent
// check of ours in both directions.
void TestViewBytes::extendedMatchesTheFpu()
{
    if (std::numeric_limits<long double>::digits != 64)
        QSKIP("long double is not the 80-bit extended format here");
    QFETCH(double, value);
    const long double x = value;
    QByteArray fpu(10, '\0');
    // Only the first ten bytes are copied, because long double can be padded beyond its ten bytes
    // of value.
    std::memcpy(fpu.data(), &x, 10);
    QCOMPARE(toExtended(value).toHex(), fpu.toHex());
    QCOMPARE(fromExtended(fpu), value);
}

// The second pattern holds 1 + 1023 × 2^-63. That lies just under half-way, which is 1024 × 2^-63
// = 2^-53, so it rounds down to 1.0.
void TestViewBytes::extendedRoundsToNearestDouble()
{
    // 1 + 1025 × 2^-63 lies just above half-way between 1 and the next double.
    const QByteArray above = QByteArray::fromHex("0104000000000080ff3f");
    QCOMPARE(fromExtended(above), 1.0 + std::ldexp(1.0, -52));
    const QByteArray below = QByteArray::fromHex("ff03000000000080ff3f");
    QCOMPARE(fromExtended(below), 1.0);
    // Fewer than ten bytes give NaN, not a read past the end.
    QVERIFY(std::isnan(fromExtended(QByteArray(9, '\0'))));
}

void TestViewBytes::anyNanIsSentAsTheQuietPattern_data()
{
    QTest::addColumn<quint32>("bits");
    QTest::newRow("positive quiet") << 0x7FC00000u;
    QTest::newRow("with payload") << 0x7FC00123u;
    QTest::newRow("signalling") << 0xFF800001u;
    QTest::newRow("device pattern") << 0xFFC00000u;
}

// Whatever the sign, payload or quiet bit, a float NaN is written as the same four bytes. Read
// back as u32, those bytes equal kNanBits.
void TestViewBytes::anyNanIsSentAsTheQuietPattern()
{
    QFETCH(quint32, bits);
    QByteArray out;
    appendFloat(out, std::bit_cast<float>(bits));
    QCOMPARE(out.toHex(), QByteArray("0000c0ff"));
    QCOMPARE(u32At(out, 0), kNanBits);
}

void TestViewBytes::packedTime_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<quint32>("packed");
    QTest::newRow("12.1.2013 11:00") << QDateTime(QDate(2013, 1, 12), QTime(11, 0)) << 0x3458B000u;
    QTest::newRow("1.3.2000") << QDateTime(QDate(2000, 3, 1), QTime(0, 0)) << 0x00C20000u;
    QTest::newRow("last second of 2063")
        << QDateTime(QDate(2063, 12, 31), QTime(23, 59, 59)) << 0xFF3F7EFBu;
}

// Besides the round trip, 0 and all-ones unpack to an invalid time, and an invalid time packs to
// 0. Converting to device seconds and back keeps the time of day.
void TestViewBytes::packedTime()
{
    QFETCH(QDateTime, time);
    QFETCH(quint32, packed);
    QCOMPARE(packTime(time), packed);
    const QDateTime back = unpackTime(packed);
    QCOMPARE(back.date(), time.date());
    QCOMPARE(back.time(), time.time());
    QCOMPARE(fromDeviceSeconds(deviceSeconds(time)).time(), time.time());
    QVERIFY(!unpackTime(0).isValid());
    QVERIFY(!unpackTime(0xFFFFFFFFu).isValid());
    QCOMPARE(packTime(QDateTime()), 0u);
}

QTEST_GUILESS_MAIN(TestViewBytes)
#include "tst_viewbytes.moc"
