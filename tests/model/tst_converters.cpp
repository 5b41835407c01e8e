/*
 * Checks the converters between hex byte text and scientific-notation text for 4-byte single,
 * 8-byte double and 10-byte extended floats, plus the time-stamp converters, under the C and cs_CZ
 * locales. Table-driven slots pair a _data function that adds rows with a test function that
 * fetches them, picks a converter by byte count or by name, and compares its result. The current
 * Locale is shared state: init sets it to C before each test and cleanup resets it afterwards, so
 * a row that switches locale cannot leak into later tests. Seeded random slots cross-check
 * extended-to-double rounding, double-to-extended round trips, digit generation against printf and
 * decimal parsing against strtod/strtof.
 */
#include "base/Errors.h"
#include "model/BinaryFloat.h"
#include "model/HexConverters.h"
#include "base/Locale.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>

using namespace elvor;

namespace {

using Converter = QString (*)(const QString &);

// 80-bit value from its significand and sign/exponent word, in wire order.
QByteArray ext(quint64 significand, quint16 signExponent)
{
    // Ten zeroed bytes: the significand fills bytes 0 to 7 little-endian, then the sign/exponent
    // word fills bytes 8 and 9. For example, ext(0x8000000000000000, 0x3FFF) gives 00 00 00 00 00
    // 00 00 80 FF 3F, which is the "extended 1" row of the hexToNumberText table.
    QByteArray b(10, '\0');
    qToLittleEndian(significand, b.data());
    qToLittleEndian(signExponent, b.data() + 8);
    return b;
}

QByteArray doubleBytes(double v)
{
    QByteArray b(8, '\0');
    // Stores the raw IEEE bits little-endian, which is the order the hex converters read. For
    // example, 1.0 gives 00 00 00 00 00 00 F0 3F.
    qToLittleEndian(std::bit_cast<quint64>(v), b.data());
    return b;
}

// printf's exponent form, reshaped to ours: uppercase E, exponent padded to `exponentDigits`.
QString printfExponent(double v, int digits, int exponentDigits)
{
    // With %E, a precision of digits-1 prints one digit before the point and digits-1 after it, so
    // digits is the count of significant digits; 16 for pi gives 3.141592653589793E+00.
    const QString s = QString::asprintf("%.*E", digits - 1, v);
    const qsizetype e = s.indexOf(u'E');
    // Keeps the text through the 'E' and its sign (e+2 characters) and left-pads the exponent
    // digits with zeros, so E-05 with exponentDigits 4 becomes E-0005.
    return s.left(e + 2) + s.mid(e + 2).rightJustified(exponentDigits, u'0');
}

} // namespace

// QtTest runs each private slot as a test, feeding a slot from its _data partner's rows, with init
// before and cleanup after every one.
class TestConverters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void hexToNumberText_data();
    void hexToNumberText();
    void numberTextToHex_data();
    void numberTextToHex();
    void malformedInputIsRefused_data();
    void malformedInputIsRefused();
    void hexToPkTime_data();
    void hexToPkTime();
    void pkTimeToHex();

    void extendedToDouble_data();
    void extendedToDouble();
    void doubleToExtendedIsExactAndReversible();
    void doubleTextsAgreeWithPrintf();
    void decimalParsingAgreesWithStrtod();
};

// Pins the locale to C so that tests setting no locale read and write '.' as the decimal
// separator, whatever the machine's locale is.
void TestConverters::init()
{
    Locale::current() = Locale::fromQLocale(QLocale::c());
}

void TestConverters::cleanup()
{
    // Resets the shared Locale::current() so the locale chosen by one row does not carry into
    // other test functions.
    Locale::current() = Locale::fromQLocale();
}

void TestConverters::hexToNumberText_data()
{
    QTest::addColumn<int>("kind");   // 4 single, 8 double, 10 extended
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");

    // Each row gives the bytes in wire order (least significant first). Singles print 8
    // significant digits with a 2-digit exponent, and lowercase hex digits and missing blanks are
    // accepted.
    QTest::newRow("single 1") << 4 << "C" << "00 00 80 3F" << "1.0000000E+00";
    QTest::newRow("single 1, lowercase digits") << 4 << "C" << "00 00 80 3f" << "1.0000000E+00";
    QTest::newRow("single 1, decimal comma") << 4 << "cs_CZ" << "00 00 80 3F" << "1,0000000E+00";
    QTest::newRow("single 1, no blanks") << 4 << "C" << "0000803F" << "1.0000000E+00";
    QTest::newRow("single -2.5") << 4 << "C" << "00 00 20 C0" << "-2.5000000E+00";
    QTest::newRow("single pi") << 4 << "C" << "DB 0F 49 40" << "3.1415927E+00";
    QTest::newRow("single largest") << 4 << "C" << "FF FF 7F 7F" << "3.4028235E+38";
    QTest::newRow("single smallest subnormal") << 4 << "C" << "01 00 00 00" << "1.4012985E-45";
    // Negative zero keeps its minus sign in the text.
    QTest::newRow("single negative zero") << 4 << "C" << "00 00 00 80" << "-0.0000000E+00";
    // These NaN rows have the sign bit set, yet they print NAN with no minus sign.
    QTest::newRow("single NaN of the device") << 4 << "C" << "00 00 C0 FF" << "NAN";
    QTest::newRow("single infinity") << 4 << "C" << "00 00 80 7F" << "INF";
    QTest::newRow("single minus infinity") << 4 << "C" << "00 00 80 FF" << "-INF";

    // Doubles print 16 significant digits with a 4-digit exponent.
    QTest::newRow("double 1") << 8 << "C" << "00 00 00 00 00 00 F0 3F" << "1.000000000000000E+0000";
    QTest::newRow("double pi, comma") << 8 << "cs_CZ" << "18 2D 44 54 FB 21 09 40" << "3,141592653589793E+0000";
    QTest::newRow("double 0.1") << 8 << "C" << "9A 99 99 99 99 99 B9 3F" << "1.000000000000000E-0001";
    // Subnormals are printed normalised, with a nonzero first digit, rather than as 0.000…
    QTest::newRow("double smallest subnormal") << 8 << "C" << "01 00 00 00 00 00 00 00"
                                               << "4.940656458412465E-0324";
    QTest::newRow("double largest") << 8 << "C" << "FF FF FF FF FF FF EF 7F" << "1.797693134862316E+0308";
    QTest::newRow("double NaN") << 8 << "C" << "00 00 00 00 00 00 F8 FF" << "NAN";

    // Extended prints 20 significant digits and a 10-digit exponent.
    QTest::newRow("extended 1") << 10 << "C" << "00 00 00 00 00 00 00 80 FF 3F"
                                << "1.0000000000000000000E+0000000000";
    QTest::newRow("extended -2.5") << 10 << "C" << "00 00 00 00 00 00 00 A0 00 C0"
                                   << "-2.5000000000000000000E+0000000000";
    // All 20 digits are right only when the 64-bit significand is converted without a double.
    QTest::newRow("extended pi") << 10 << "cs_CZ" << "35 C2 68 21 A2 DA 0F C9 00 40"
                                 << "3,1415926535897932385E+0000000000";
    QTest::newRow("extended 0.1") << 10 << "C" << "CD CC CC CC CC CC CC CC FB 3F"
                                  << "1.0000000000000000000E-0000000001";
    // Exponent field 0 with only the lowest significand bit set: the smallest value the format
    // holds.
    QTest::newRow("extended smallest subnormal") << 10 << "C" << "01 00 00 00 00 00 00 00 00 00"
                                                 << "3.6451995318824746025E-0000004951";
    QTest::newRow("extended smallest normal") << 10 << "C" << "00 00 00 00 00 00 00 80 01 00"
                                              << "3.3621031431120935063E-0000004932";
    QTest::newRow("extended largest") << 10 << "C" << "FF FF FF FF FF FF FF FF FE 7F"
                                      << "1.1897314953572317650E+0000004932";
    QTest::newRow("extended zero") << 10 << "C" << "00 00 00 00 00 00 00 00 00 00"
                                   << "0.0000000000000000000E+0000000000";
    QTest::newRow("extended infinity") << 10 << "C" << "00 00 00 00 00 00 00 80 FF 7F" << "INF";
    QTest::newRow("extended minus infinity") << 10 << "C" << "00 00 00 00 00 00 00 80 FF FF" << "-INF";
    QTest::newRow("extended quiet NaN") << 10 << "C" << "00 00 00 00 00 00 00 C0 FF FF" << "NAN";
    // In these two rows the exponent field is nonzero but the explicit integer bit (significand
    // bit 63) is clear. The converter prints both as NAN rather than as a number.
    QTest::newRow("extended pseudo-infinity") << 10 << "C" << "00 00 00 00 00 00 00 00 FF 7F" << "NAN";
    QTest::newRow("extended unnormal") << 10 << "C" << "00 00 00 00 00 00 00 40 FF 3F" << "NAN";
}

void TestConverters::hexToNumberText()
{
    QFETCH(int, kind);
    QFETCH(QString, locale);
    QFETCH(QString, hex);
    QFETCH(QString, text);
    // Overrides the C locale set by init for this row only; cleanup undoes it.
    Locale::current() = Locale::fromQLocale(QLocale(locale));
    // Any kind other than 4 or 8 falls through to the extended converter.
    const Converter convert = kind == 4 ? hexToSingleText : kind == 8 ? hexToDoubleText : hexToExtendedText;
    QCOMPARE(convert(hex), text);
}

void TestConverters::numberTextToHex_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");

    // Output is uppercase hex in wire order with single blanks, so it is compared as text.
    QTest::newRow("single 1") << 4 << "C" << "1" << "00 00 80 3F";
    QTest::newRow("single -2,5 with comma") << 4 << "cs_CZ" << "-2,5" << "00 00 20 C0";
    QTest::newRow("single 0.1") << 4 << "C" << "0.1" << "CD CC CC 3D";
    // Blanks before and after the number are ignored.
    QTest::newRow("single blanks around") << 4 << "C" << "  1.0  " << "00 00 80 3F";
    QTest::newRow("single exponent") << 4 << "C" << "2.5E-1" << "00 00 80 3E";
    // Tiny inputs round to nearest. 8e-46 is above half the smallest subnormal (about 7.0e-46), so
    // it gives that subnormal; 1e-46 is below half, so it gives zero.
    QTest::newRow("single rounds to the smallest subnormal") << 4 << "C" << "8e-46" << "01 00 00 00";
    QTest::newRow("single too small becomes zero") << 4 << "C" << "1e-46" << "00 00 00 00";
    // "-0" keeps the sign bit.
    QTest::newRow("single negative zero") << 4 << "C" << "-0" << "00 00 00 80";
    QTest::newRow("single largest") << 4 << "C" << "3.4028235e38" << "FF FF 7F 7F";
    // Halfway between 1 and the next single: ties go to the even significand (1).
    QTest::newRow("single tie to even") << 4 << "C" << "1.000000059604644775390625" << "00 00 80 3F";
    // One unit past the tie in the last decimal place rounds up to the next single.
    QTest::newRow("single just above the tie") << 4 << "C" << "1.000000059604644775390626" << "01 00 80 3F";

    QTest::newRow("double 1") << 8 << "C" << "1" << "00 00 00 00 00 00 F0 3F";
    QTest::newRow("double 0,1 with comma") << 8 << "cs_CZ" << "0,1" << "9A 99 99 99 99 99 B9 3F";
    QTest::newRow("double pi") << 8 << "C" << "3.141592653589793" << "18 2D 44 54 FB 21 09 40";
    // Seventeen significant digits are accepted and rounded to the nearest double.
    QTest::newRow("double smallest subnormal") << 8 << "C" << "4.9406564584124654e-324" << "01 00 00 00 00 00 00 00";

    QTest::newRow("extended 1") << 10 << "C" << "1" << "00 00 00 00 00 00 00 80 FF 3F";
    QTest::newRow("extended -2.5") << 10 << "C" << "-2.5" << "00 00 00 00 00 00 00 A0 00 C0";
    // Straight from the decimal text, not through a double (which would give ...CD 00 ... ).
    QTest::newRow("extended 0.1") << 10 << "C" << "0.1" << "CD CC CC CC CC CC CC CC FB 3F";
    QTest::newRow("extended pi, comma") << 10 << "cs_CZ" << "3,14159265358979323846"
                                        << "35 C2 68 21 A2 DA 0F C9 00 40";
    // 1e4000 overflows a double but lies within extended range, so this row only passes if the
    // extended parse avoids a double.
    QTest::newRow("extended 1e4000, beyond a double") << 10 << "C" << "1e4000" << "61 8C 55 FE 23 83 BA D1 E6 73";
    // The smallest extended subnormal, given with 20 digits, parses back to exactly one
    // significand bit.
    QTest::newRow("extended smallest subnormal") << 10 << "C" << "3.6451995318824746025e-4951"
                                                 << "01 00 00 00 00 00 00 00 00 00";
}

void TestConverters::numberTextToHex()
{
    QFETCH(int, kind);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, hex);
    Locale::current() = Locale::fromQLocale(QLocale(locale));
    const Converter convert = kind == 4 ? singleTextToHex : kind == 8 ? doubleTextToHex : extendedTextToHex;
    // Reads the current locale set just above, so the separator in text must match that row's
    // locale.
    QCOMPARE(convert(text), hex);
}

void TestConverters::malformedInputIsRefused_data()
{
    // converter is a key into the name table built in malformedInputIsRefused.
    QTest::addColumn<QString>("converter");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("input");

    // Hex input must give exactly the type's byte count as pairs of hex digits. Short or long
    // input, odd digit counts, non-hex characters and signs are all refused.
    QTest::newRow("three bytes for a single") << "hexToSingle" << "C" << "00 00 80";
    QTest::newRow("five bytes for a single") << "hexToSingle" << "C" << "00 00 80 3F 00";
    QTest::newRow("odd number of digits") << "hexToDouble" << "C" << "00 00 00 00 00 00 F0 3";
    QTest::newRow("not a hex digit") << "hexToSingle" << "C" << "00 00 80 3G";
    QTest::newRow("sign in hex") << "hexToExtended" << "C" << "-0 00 00 00 00 00 00 80 FF 3F";
    QTest::newRow("empty hex") << "hexToPkTime" << "C" << "";

    // Decimal input must be one number that uses the current locale's separator, has no grouping,
    // and after rounding fits the target type.
    QTest::newRow("empty number") << "singleToHex" << "C" << "";
    QTest::newRow("blank number") << "singleToHex" << "C" << "   ";
    QTest::newRow("letters") << "doubleToHex" << "C" << "abc";
    QTest::newRow("point where the system uses a comma") << "singleToHex" << "cs_CZ" << "1.5";
    QTest::newRow("comma where the system uses a point") << "doubleToHex" << "C" << "1,5";
    QTest::newRow("two separators") << "extendedToHex" << "cs_CZ" << "1,2,3";
    QTest::newRow("two signs") << "singleToHex" << "C" << "--1";
    QTest::newRow("sign alone") << "singleToHex" << "C" << "-";
    QTest::newRow("exponent without digits") << "doubleToHex" << "C" << "1e";
    QTest::newRow("thousands separator") << "doubleToHex" << "C" << "1,000.5";
    // 3.5e38 lies above the largest single, 3.4028235e38, so it is refused rather than turned into
    // INF.
    QTest::newRow("too large for a single") << "singleToHex" << "C" << "3.5e38";
    QTest::newRow("too large for a double") << "doubleToHex" << "C" << "1e309";
    QTest::newRow("too large for an extended") << "extendedToHex" << "C" << "1e4933";
    // An exponent far outside every range must be refused like any other overflow.
    QTest::newRow("huge exponent") << "extendedToHex" << "C" << "1e999999999999";
}

void TestConverters::malformedInputIsRefused()
{
    QFETCH(QString, converter);
    QFETCH(QString, locale);
    QFETCH(QString, input);
    Locale::current() = Locale::fromQLocale(QLocale(locale));
    // Every name used in the _data rows must be a key here, because value() returns a null
    // function pointer for a missing key.
    const QHash<QString, Converter> converters{
        {QStringLiteral("hexToSingle"), hexToSingleText},   {QStringLiteral("hexToDouble"), hexToDoubleText},
        {QStringLiteral("hexToExtended"), hexToExtendedText}, {QStringLiteral("hexToPkTime"), hexToPkTimeText},
        {QStringLiteral("singleToHex"), singleTextToHex},   {QStringLiteral("doubleToHex"), doubleTextToHex},
        {QStringLiteral("extendedToHex"), extendedTextToHex},
    };
    // The sentinel only changes if the converter returns. In that case QFAIL ends the test, so a
    // thrown InputError leaves it untouched.
    QString output = QStringLiteral("unchanged");
    try {
        output = converters.value(converter)(input);
        QFAIL(qPrintable(QStringLiteral("accepted, gave ") + output));
    } catch (const InputError &e) {
        // The message must quote the rejected input in single quotes, for example '1,5'.
        QVERIFY2(e.message().contains(QLatin1Char('\'') + input + QLatin1Char('\'')), qPrintable(e.message()));
    }
    QCOMPARE(output, QStringLiteral("unchanged"));
}

void TestConverters::hexToPkTime_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");
    // Four bytes in wire order give a date, three blanks and a time. All-zero and all-ones bytes
    // map to fixed texts instead of a date.
    QTest::newRow("bytes in wire order") << "00 B0 58 34" << "12.01.2013   11:00:00";
    QTest::newRow("lowercase") << "00 b0 58 34" << "12.01.2013   11:00:00";
    QTest::newRow("zero") << "00 00 00 00" << "Nenastalo";
    QTest::newRow("all ones") << "FF FF FF FF" << "Nelze zjistit";
}

void TestConverters::hexToPkTime()
{
    QFETCH(QString, hex);
    QFETCH(QString, text);
    QCOMPARE(hexToPkTimeText(hex), text);
}

void TestConverters::pkTimeToHex()
{
    // The reverse takes time and date as separate texts, and a day and month without leading zeros
    // still give the same bytes. A time without seconds is refused.
    QCOMPARE(pkTimeTextToHex(QStringLiteral("11:00:00"), QStringLiteral("12.1.2013")), QStringLiteral("00 B0 58 34"));
    QVERIFY_THROWS_EXCEPTION(InputError, pkTimeTextToHex(QStringLiteral("11:00"), QStringLiteral("12.1.2013")));
}

void TestConverters::extendedToDouble_data()
{
    // The expected double is given as raw bits, so the sign of zero and the NaN bits are compared
    // exactly.
    QTest::addColumn<QByteArray>("extended");
    QTest::addColumn<quint64>("doubleBits");
    const quint64 one = std::bit_cast<quint64>(1.0);
    QTest::newRow("1") << ext(0x8000000000000000ull, 0x3FFF) << one;
    QTest::newRow("-2.5") << ext(0xA000000000000000ull, 0xC000) << std::bit_cast<quint64>(-2.5);
    QTest::newRow("pi rounds to the double pi") << ext(0xC90FDAA22168C235ull, 0x4000)
                                               << quint64(0x400921FB54442D18ull);
    // The double keeps the top 53 of the 64 significand bits. The 11 dropped bits here are 0x400,
    // exactly half a unit, and the kept last bit is 0, so the tie rounds to even and stays 1.0.
    QTest::newRow("halfway above 1 goes to even (1)") << ext(0x8000000000000400ull, 0x3FFF) << one;
    QTest::newRow("just above halfway goes up") << ext(0x8000000000000401ull, 0x3FFF) << one + 1;
    // With 0xC00, the kept last bit (0x800) is 1 and the rest is exactly half, so the tie rounds
    // up to the even neighbour, one + 2.
    QTest::newRow("halfway above odd goes up to even") << ext(0x8000000000000C00ull, 0x3FFF) << one + 2;
    // Rounding up overflows the 53-bit significand; the carry moves into the exponent and gives
    // 2.0.
    QTest::newRow("carry into the exponent") << ext(0xFFFFFFFFFFFFFC00ull, 0x3FFF) << std::bit_cast<quint64>(2.0);
    // 0x43FE is 17406, which with bias 16383 means 2^1023, the exponent of the largest double.
    QTest::newRow("largest double") << ext(0xFFFFFFFFFFFFF800ull, 0x43FE) << quint64(0x7FEFFFFFFFFFFFFFull);
    // Rounding up here carries past the largest exponent, so the result is +infinity rather than
    // an error.
    QTest::newRow("halfway above the largest double overflows") << ext(0xFFFFFFFFFFFFFC00ull, 0x43FE)
                                                                << quint64(0x7FF0000000000000ull);
    QTest::newRow("2^1024 overflows") << ext(0x8000000000000000ull, 0x43FF) << quint64(0x7FF0000000000000ull);
    // 0x3C01 means 2^-1022, the lowest normal double exponent. 0x3C00 is one step lower, so its
    // value shifts into the subnormal fraction instead.
    QTest::newRow("smallest normal double") << ext(0x8000000000000000ull, 0x3C01) << quint64(0x0010000000000000ull);
    QTest::newRow("becomes a subnormal") << ext(0x8000000000000000ull, 0x3C00) << quint64(0x0008000000000000ull);
    // 0x3BCD means 2^-1074, the smallest subnormal. 0x3BCC is half of it, a tie that rounds to
    // even zero.
    QTest::newRow("smallest subnormal double") << ext(0x8000000000000000ull, 0x3BCD) << quint64(1);
    QTest::newRow("half the smallest subnormal goes to even zero") << ext(0x8000000000000000ull, 0x3BCC)
                                                                   << quint64(0);
    // 0xC000… at 2^-1075 is 0.75 of the smallest subnormal, above the halfway point, so it rounds
    // up to 1.
    QTest::newRow("three quarters of it rounds up") << ext(0xC000000000000000ull, 0x3BCC) << quint64(1);
    // The sign bit of 0xBB00 survives underflow, giving -0.0.
    QTest::newRow("negative underflow keeps its sign") << ext(0x8000000000000000ull, 0xBB00)
                                                        << quint64(0x8000000000000000ull);
    // Extended subnormals lie far below the double range, so they all become zero.
    QTest::newRow("extended subnormal is zero as double") << ext(1, 0) << quint64(0);
    QTest::newRow("negative zero") << ext(0, 0x8000) << quint64(0x8000000000000000ull);
    QTest::newRow("infinity") << ext(0x8000000000000000ull, 0x7FFF) << quint64(0x7FF0000000000000ull);
    QTest::newRow("minus infinity") << ext(0x8000000000000000ull, 0xFFFF) << quint64(0xFFF0000000000000ull);
    // The extended indefinite NaN maps to the quiet double NaN with the sign bit set.
    QTest::newRow("indefinite NaN") << ext(0xC000000000000000ull, 0xFFFF) << quint64(0xFFF8000000000000ull);
}

void TestConverters::extendedToDouble()
{
    QFETCH(QByteArray, extended);
    QFETCH(quint64, doubleBits);
    // Compares the bits as hex strings, so a failure prints readable bits and -0/+0 or different
    // NaN patterns are told apart.
    QCOMPARE(QString::number(std::bit_cast<quint64>(elvor::extendedToDouble(extended)), 16),
             QString::number(doubleBits, 16));
}

void TestConverters::doubleToExtendedIsExactAndReversible()
{
    // Widening is exact. The 52 fraction bits move up under the explicit integer bit, so 0.1's
    // fraction …999A becomes significand …CCCD000, and a double subnormal comes out normalised
    // with exponent 0x3BCD.
    const struct {
        double value;
        QByteArray bytes;
    } known[] = {
        {1.0, ext(0x8000000000000000ull, 0x3FFF)},
        {-2.5, ext(0xA000000000000000ull, 0xC000)},
        {0.1, ext(0xCCCCCCCCCCCCD000ull, 0x3FFB)},
        {std::bit_cast<double>(quint64(1)), ext(0x8000000000000000ull, 0x3BCD)},
        {DBL_MAX, ext(0xFFFFFFFFFFFFF800ull, 0x43FE)},
        {-0.0, ext(0, 0x8000)},
        {qInf(), ext(0x8000000000000000ull, 0x7FFF)},
        {std::bit_cast<double>(quint64(0xFFF8000000000000ull)), ext(0xC000000000000000ull, 0xFFFF)},
    };
    for (const auto &k : known)
        QCOMPARE(doubleToExtended(k.value).toHex(' '), k.bytes.toHex(' '));

    // Random bit patterns, subnormals included: double -> extended -> double gives the same bits.
    QRandomGenerator rng(20130112);
    for (int i = 0; i < 20000; ++i) {
        quint64 bits = rng.generate64();
        // Every fourth pattern keeps only the sign and fraction bits, so its exponent is zero: a
        // subnormal or ±0.
        if (i % 4 == 0)
            bits &= 0x800FFFFFFFFFFFFFull;   // subnormals
        const double v = std::bit_cast<double>(bits);
        const quint64 back = std::bit_cast<quint64>(elvor::extendedToDouble(doubleToExtended(v)));
        // A NaN is only required to come back as some NaN, not with the same bits.
        if (std::isnan(v))
            QVERIFY(std::isnan(std::bit_cast<double>(back)));
        else if (back != bits)
            QFAIL(qPrintable(QString::number(bits, 16) + QStringLiteral(" came back as ") + QString::number(back, 16)));
    }
}

void TestConverters::doubleTextsAgreeWithPrintf()
{
    // The C library prints the exact value of a double rounded to the requested digits: an
    // independent check of our own digit generation for singles and doubles alike.
    QRandomGenerator rng(290);
    for (int i = 0; i < 3000; ++i) {
        quint64 bits = rng.generate64();
        // Every fifth pattern is forced to a zero exponent, giving a subnormal or ±0.
        if (i % 5 == 0)
            bits &= 0x800FFFFFFFFFFFFFull;
        const double d = std::bit_cast<double>(bits);
        // Only finite values are compared with printf.
        if (!std::isfinite(d))
            continue;
        // The hex text is built from the value's wire bytes, so the converter parses the same
        // bytes the device format carries.
        const QString ours = hexToDoubleText(QString::fromLatin1(doubleBytes(d).toHex(' ')));
        // 16 digits and a 4-digit exponent match the double text format.
        QCOMPARE(ours, printfExponent(d, 16, 4));

        // The low 32 bits of the same pattern are reused as a single; a non-finite single ends
        // this iteration early.
        const float f = std::bit_cast<float>(quint32(bits));
        if (!std::isfinite(f))
            continue;
        QByteArray fb(4, '\0');
        qToLittleEndian(quint32(bits), fb.data());
        // Widening float to double is exact, so printf's 8 digits are rounded from the single's
        // own value.
        QCOMPARE(hexToSingleText(QString::fromLatin1(fb.toHex(' '))), printfExponent(double(f), 8, 2));
    }
}

void TestConverters::decimalParsingAgreesWithStrtod()
{
    // The C library converts decimal text to the nearest double and single: random texts of up
    // to 25 digits and wide exponents, subnormal and near-overflow ranges included.
    QRandomGenerator rng(829);
    for (int i = 0; i < 3000; ++i) {
        QString digits;
        // 1 to 25 random digits, a point at any position including the two ends, and an exponent
        // from -340 to 309.
        const int n = 1 + int(rng.bounded(25));
        for (int k = 0; k < n; ++k)
            digits += QChar(u'0' + rng.bounded(10));
        const int point = int(rng.bounded(n + 1));
        const int exponent = int(rng.bounded(-340, 310));
        const QString text = digits.left(point) + u'.' + digits.mid(point) + QStringLiteral("e") + QString::number(exponent);
        if (text.startsWith(u'.') && digits.mid(point).isEmpty())
            continue;
        const QByteArray c = text.toLatin1();

        // strtod's nearest double is the reference. Where it overflows to infinity, the converter
        // must refuse the text instead.
        const double d = std::strtod(c.constData(), nullptr);
        if (std::isfinite(d))
            QCOMPARE(doubleTextToHex(text), QString::fromLatin1(doubleBytes(d).toHex(' ').toUpper()));
        else
            QVERIFY_THROWS_EXCEPTION(InputError, doubleTextToHex(text));

        // strtof rounds the text straight to float, so the single converter is also checked
        // against one rounding step, not a rounding through double.
        const float f = std::strtof(c.constData(), nullptr);
        QByteArray fb(4, '\0');
        qToLittleEndian(std::bit_cast<quint32>(f), fb.data());
        if (std::isfinite(f))
            QCOMPARE(singleTextToHex(text), QString::fromLatin1(fb.toHex(' ').toUpper()));
        else
            QVERIFY_THROWS_EXCEPTION(InputError, singleTextToHex(text));
    }
}

// Creates no GUI application object. The moc include supplies the meta-object code for the
// Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestConverters)
#include "tst_converters.moc"
