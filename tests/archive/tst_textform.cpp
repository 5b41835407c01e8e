/*
 * Checks the number and date-time text writers used by the DBF code. General numbers must match
 * the 15-significant-digit form of std::to_chars. Fixed numbers round to a given count of decimals
 * with a chosen separator. DateTimePattern formats a date plus milliseconds since midnight within
 * its stated maximum length. The helpers write into a stack buffer of kMaxNumberText bytes and
 * build a QByteArray from the byte count each writer returns.
 */
#include "archive/dbf/TextForm.h"

#include <QRandomGenerator>
#include <QTest>

#include <charconv>
#include <cmath>
#include <limits>

using namespace elvor;

namespace {

// Wraps writeGeneralNumber, which returns the number of bytes it wrote; point is the decimal
// separator placed in the text.
QByteArray general(double v, char point = '.')
{
    char buffer[kMaxNumberText];
    return QByteArray(buffer, writeGeneralNumber(v, point, buffer));
}

// The reference: the exact conversion printf's "%.15g" performs.
QByteArray reference(double v)
{
    char buffer[kMaxNumberText];
    // Precision 15 with chars_format::general switches to exponent form when the decimal exponent
    // is below -4 or at least 15, as the rows 0.00001 and 1e15 show.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    return QByteArray(buffer, int(r.ptr - buffer));
}

} // namespace

class TestTextForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generalNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("1.5") << 1.5 << QByteArray("1.5");
        QTest::newRow("float 1.1") << double(1.1f) << QByteArray("1.10000002384186");
        QTest::newRow("a third") << 1.0 / 3.0 << QByteArray("0.333333333333333");
        QTest::newRow("marker") << -1.2345678e-37 << QByteArray("-1.2345678e-37");
        QTest::newRow("1200") << 1200.0 << QByteArray("1200");
        QTest::newRow("1e15") << 1e15 << QByteArray("1e+15");
        QTest::newRow("999999999999999") << 999999999999999.0 << QByteArray("999999999999999");
        // Rounding to 15 significant digits carries into a 16th digit, so the exponent reaches 15
        // and the text turns to exponent form.
        QTest::newRow("rounds up to 1e15") << 999999999999999.9 << QByteArray("1e+15");
        QTest::newRow("0.0001") << 0.0001 << QByteArray("0.0001");
        QTest::newRow("0.00001") << 0.00001 << QByteArray("1e-05");
        QTest::newRow("largest") << std::numeric_limits<double>::max() << QByteArray("1.79769313486232e+308");
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << QByteArray("4.94065645841247e-324");
        QTest::newRow("NaN") << std::nan("") << QByteArray("NAN");
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << QByteArray("-INF");
    }

    void generalNumberText()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(general(value), text);
        // Zero, NaN and the infinities are checked only against the fixed text, since
        // std::to_chars writes lowercase nan and inf and keeps the sign of negative zero.
        if (std::isfinite(value) && value != 0)
            QCOMPARE(general(value), reference(value));
    }

    void generalNumberMatchesTheExactConversion()
    {
        // Doubles of every magnitude, doubles from 32-bit floats (what devices send) and values
        // at the 15-digit rounding midpoints.
        QRandomGenerator rng(20240309);
        for (int i = 0; i < 200000; ++i) {
            quint64 bits = rng.generate64();
            double v = 0;
            std::memcpy(&v, &bits, 8);
            // The mask keeps the sign and the 52 mantissa bits and clears the exponent, giving a
            // subnormal, or zero when the mantissa is zero, which is skipped below. i = 4 and i =
            // 9 keep it, but at i = 14 the i % 3 == 2 branch replaces it with a midpoint.
            if (i % 5 == 4)
                bits &= 0x800FFFFFFFFFFFFFULL;   // subnormal
            std::memcpy(&v, &bits, 8);
            // Float-derived values lie below 10^e for e from -8 to 11. Midpoints are n + 0.5 over
            // a power of ten, for example n = 123456 and k = 3 give 123.4565.
            if (i % 3 == 1 && i % 5 != 4)
                v = double(float(rng.generateDouble() * std::pow(10.0, int(rng.bounded(20)) - 8)));
            else if (i % 3 == 2)
                v = (double(rng.bounded(1000000)) + 0.5) / std::pow(10.0, int(rng.bounded(16)));
            if (!std::isfinite(v) || v == 0)
                continue;
            if (general(v) != reference(v))
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(v, 0, 'g', 17)
                                     .arg(QString::fromLatin1(general(v)), QString::fromLatin1(reference(v)))));
        }
    }

    void decimalCommaAndFixedDecimals()
    {
        QCOMPARE(general(-2.5, ','), QByteArray("-2,5"));
        QCOMPARE(general(1.5e-20, ','), QByteArray("1,5e-20"));
        char buffer[kMaxNumberText];
        QCOMPARE(QByteArray(buffer, writeFixedNumber(2.0 / 3.0, 2, ',', buffer)), QByteArray("0,67"));
        // -0.001 rounds to zero at two decimals and is written without a minus sign.
        QCOMPARE(QByteArray(buffer, writeFixedNumber(-0.001, 2, '.', buffer)), QByteArray("0.00"));
        // 1e300 has 301 integer digits, plus the point and 17 decimals, which makes 319 bytes.
        QCOMPARE(QByteArray(buffer, writeFixedNumber(1e300, 17, '.', buffer)).size(), 301 + 18);
        QCOMPARE(displayFormatDecimals(QStringLiteral("0.000")), 3);
        QCOMPARE(displayFormatDecimals(QStringLiteral("0")), 0);
        QCOMPARE(displayFormatDecimals(QString()), -1);
        QCOMPARE(displayFormatDecimals(QStringLiteral("#.##")), -1);
    }

    void dateTimePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("viewer") << QStringLiteral("dd.MM.yyyy hh:mm:ss") << QStringLiteral("05.03.2024 07:08:09");
        QTest::newRow("short") << QStringLiteral("d.M.yy H:m:s") << QStringLiteral("5.3.24 7:8:9");
        QTest::newRow("milliseconds and literal") << QStringLiteral("yyyy-MM-dd'T'hh:mm:ss.zzz") << QStringLiteral("2024-03-05T07:08:09.045");
        QTest::newRow("deletion question") << QStringLiteral("dd/MM/yyyy hh:mm:ss") << QStringLiteral("05/03/2024 07:08:09");
    }

    void dateTimePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        const DateTimePattern p(pattern);
        // QTime(7, 8, 9, 45) is 25,689,045 ms since midnight. zzz prints its 45 ms as 045, while
        // the single letters of the short pattern drop leading zeros.
        QCOMPARE(p.format(QDate(2024, 3, 5), QTime(7, 8, 9, 45).msecsSinceStartOfDay()), text);
        QVERIFY(text.toUtf8().size() <= p.maxLength());
    }
};

QTEST_GUILESS_MAIN(TestTextForm)
#include "tst_textform.moc"
