/*
 * Checks the byte codec for a single dBASE record field: reading a field as null, number, text or
 * day-and-time, the lenient writers chosen by a value's type, the strict writer for text typed
 * into a grid, and the builder of blank records. Each case builds an in-memory record with the
 * field at offset 1, behind a flag byte and ahead of one more guard byte, so a writer that touches
 * a byte outside its field changes a guard. Data-driven rows pair a field with its stored bytes.
 * Writes start from a field filled with '%', and a refused value must raise TableError and leave
 * the whole record as it was.
 */
#include "archive/dbf/DbfRecord.h"
#include "archive/dbf/TableError.h"

#include "base/TextRegistry.h"

#include <QTest>

#include <limits>

using namespace elvor;

namespace {

// A field at offset 1, right after the deletion flag.
DbfField fieldOf(FieldType type, char code, int length, int decimals = 0)
{
    // The name is "F", the decimals default to 0 and the offset is 1, so with recordWith the
    // field's bytes run from index 1 to its length and the record is length + 2 bytes long.
    return DbfField{QStringLiteral("F"), type, code, length, decimals, 1};
}

// A record of one field between two guard bytes: the deletion flag and one byte after it.
QByteArray recordWith(const QByteArray &fieldBytes)
{
    // Comparisons always cover the whole record, so a writer that spills past either end of the
    // field changes one of the '#' bytes and fails the comparison.
    return '#' + fieldBytes + '#';
}

// Uses Qt::UTC so the expected values do not depend on the time zone of the machine running the
// tests.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Writes a value through the writer of its type.
void write(const DbfField &f, char *record, const QVariant &value, int codePage)
{
    // The QVariant's type picks the writer, whatever the field's type. A QString sent to a Float
    // field goes through setFieldString and a double sent to an Integer field goes through
    // setFieldFloat, so the rows also cover each writer converting into a field of another type.
    // Any other type id, such as Bool, records a failure.
    switch (value.typeId()) {
    case QMetaType::Double: setFieldFloat(f, record, value.toDouble(), codePage); break;
    case QMetaType::Int: setFieldInteger(f, record, value.toInt(), codePage); break;
    case QMetaType::QDateTime: setFieldDateTime(f, record, value.toDateTime(), codePage); break;
    case QMetaType::QString: setFieldString(f, record, value.toString(), codePage); break;
    default: QFAIL("no writer for this value");
    }
}

} // namespace

// A Qt Test object whose private slots run as test functions; each slot with a _data twin runs
// once per row that the twin adds.
class TestDbfRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row: a field, the bytes it holds, what the readers make of them and, when the row
    // has a value to write, the writer that gives exactly those bytes.
    void fieldBytesReadAndWrite_data()
    {
        QTest::addColumn<DbfField>("field");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("written");   // invalid: the row is only read
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        // none is an invalid QVariant, so rows that carry it only exercise the readers:
        // fieldBytesReadAndWrite returns before writing.
        const QVariant none;
        // These widths are fixed for the rows: O and T take 8 bytes, I 4, C 6, N 8 with 2
        // decimals, D 8 and L 1. The slot checks each row's bytes against the width.
        const DbfField o = fieldOf(FieldType::Float, 'O', 8);
        const DbfField i = fieldOf(FieldType::Integer, 'I', 4);
        const DbfField t = fieldOf(FieldType::DateTime, 'T', 8);
        const DbfField c = fieldOf(FieldType::String, 'C', 6);
        const DbfField n = fieldOf(FieldType::Numeric, 'N', 8, 2);
        const DbfField d = fieldOf(FieldType::Date, 'D', 8);
        const DbfField l = fieldOf(FieldType::Logical, 'L', 1);

        QTest::newRow("O 1.5") << o << 1250 << QByteArray::fromHex("000000000000f83f") << QVariant(1.5) << false << 1.5 << QStringLiteral("1.5");
        // A tiny negative double is kept bit for bit, written back as the same 8 bytes, and shown
        // in exponent form.
        QTest::newRow("O the device's error value") << o << 1250 << QByteArray::fromHex("f0ccce184d0145b8") << QVariant(-1.2345678e-37)
                                                    << false << -1.2345678e-37 << QStringLiteral("-1.2345678e-37");
        // A string written into a Float field is trimmed and read with a decimal comma, so " 1,5 "
        // stores the same bytes as 1.5.
        QTest::newRow("O from text with a decimal comma") << o << 1250 << QByteArray::fromHex("000000000000f83f") << QVariant(QStringLiteral(" 1,5 "))
                                                          << false << 1.5 << QStringLiteral("1.5");
        // Worked number: 5 March 2024 is 45356 days after 30 December 1899, so a Float field given
        // that midnight stores 45356.0, and its text shows no decimals.
        QTest::newRow("O from a date-time: days since 30.12.1899") << o << 1250 << QByteArray::fromHex("000000008025e640")
                                                                    << QVariant(utc(2024, 3, 5)) << false << 45356.0 << QStringLiteral("45356");
        QTest::newRow("I -2") << i << 1250 << QByteArray::fromHex("feffffff") << QVariant(-2) << false << -2.0 << QStringLiteral("-2");
        // setFieldFloat into an Integer field rounds 2.5 to 3, and the field then reads back as
        // 3.0 and "3".
        QTest::newRow("I from the float 2.5: rounded away from zero") << i << 1250 << QByteArray::fromHex("03000000") << QVariant(2.5)
                                                                       << false << 3.0 << QStringLiteral("3");
        // The auto-increment type '+' is read as a 4-byte Integer field; the row only reads.
        QTest::newRow("+ (auto-increment) 7") << fieldOf(FieldType::Integer, '+', 4) << 1250 << QByteArray::fromHex("07000000") << none
                                               << false << 7.0 << QStringLiteral("7");
        // Worked number: 07:08:09.045 is 7 × 3600000 + 8 × 60000 + 9 × 1000 + 45 = 25689045 ms
        // after midnight. fieldFloat gives 45356 days plus 25689045 / 86400000 of a day, while
        // fieldText drops the milliseconds.
        QTest::newRow("T 5.3.2024 07:08:09.045") << t << 1250 << QByteArray::fromHex("d78a2500d5fb8701") << QVariant(utc(2024, 3, 5, 7, 8, 9, 45))
                                                  << false << 45356.0 + 25689045.0 / 86400000.0 << QStringLiteral("05.03.2024 07:08:09");
        // Eight zero bytes are a null date-time, read as 0 and empty text; writing an invalid
        // QDateTime produces those zeros.
        QTest::newRow("T null") << t << 1250 << QByteArray(8, '\0') << QVariant(QDateTime()) << true << 0.0 << QString();
        // The typed text has no milliseconds and so stores 25689000 ms: only the last four bytes
        // differ from the row above.
        QTest::newRow("T from text") << t << 1250 << QByteArray::fromHex("d78a2500a8fb8701") << QVariant(QStringLiteral("5.3.2024 7:08:09"))
                                      << false << 45356.0 + 25689000.0 / 86400000.0 << QStringLiteral("05.03.2024 07:08:09");
        // The text is encoded in the row's code page and padded with spaces to the 6-byte width;
        // fieldText takes the padding off again.
        QTest::newRow("C in code page 1250") << c << 1250 << QByteArray("M\xec\xf8   ") << QVariant(QStringLiteral("Měř")) << false << 0.0
                                              << QStringLiteral("Měř");
        QTest::newRow("C in code page 1251") << c << 1251 << QByteArray("\xc6\xf3\xea   ") << QVariant(QStringLiteral("Жук")) << false << 0.0
                                              << QStringLiteral("Жук");
        // setFieldString cuts an 8-character value to the field's 6 bytes instead of refusing it;
        // setFieldEditText refuses the same case below.
        QTest::newRow("C cut to its width") << c << 1250 << QByteArray("abcdef") << QVariant(QStringLiteral("abcdefgh")) << false << 0.0
                                             << QStringLiteral("abcdef");
        // A double written into a C field is stored left-aligned as text, and fieldFloat parses
        // that text back to -0.25.
        QTest::newRow("C of a number") << c << 1250 << QByteArray("-0.25 ") << QVariant(-0.25) << false << -0.25 << QStringLiteral("-0.25");
        // A date-time written into a 19-character C field uses the same day.month.year form as the
        // text of a T field, without milliseconds.
        QTest::newRow("C of a date-time") << fieldOf(FieldType::String, 'C', 19) << 1250 << QByteArray("05.03.2024 07:08:09")
                                           << QVariant(utc(2024, 3, 5, 7, 8, 9, 45)) << false << 0.0 << QStringLiteral("05.03.2024 07:08:09");
        // N fields hold right-aligned text with the field's decimals: -12.5 with 2 decimals
        // becomes "-12.50" behind two spaces, which fills 8 bytes.
        QTest::newRow("N -12.5 with 2 decimals") << n << 1250 << QByteArray("  -12.50") << QVariant(-12.5) << false << -12.5
                                                  << QStringLiteral("-12.50");
        // Worked number: "0,126" is read with a decimal comma and rounded to 2 decimals, which
        // gives "0.13" right-aligned in 8 bytes; it reads back as 0.13.
        QTest::newRow("N from text with a comma") << n << 1250 << QByteArray("    0.13") << QVariant(QStringLiteral("0,126")) << false << 0.13
                                                   << QStringLiteral("0.13");
        // An empty string blanks an N field with spaces, and every reader treats those spaces as
        // null.
        QTest::newRow("N blank") << n << 1250 << QByteArray(8, ' ') << QVariant(QString()) << true << 0.0 << QString();
        // The stars of an overflowing number do not make the field null: fieldFloat reads the
        // digits after them as 1.5, and fieldText shows the bytes as they are.
        QTest::newRow("N overflow stars") << n << 1250 << QByteArray("*****1.5") << none << false << 1.5 << QStringLiteral("*****1.5");
        // 'F' is read as a Numeric field too: 0.125 with 4 decimals fills 10 bytes as "
        // 0.1250".
        QTest::newRow("F 0.125 with 4 decimals") << fieldOf(FieldType::Numeric, 'F', 10, 4) << 1250 << QByteArray("    0.1250") << QVariant(0.125)
                                                  << false << 0.125 << QStringLiteral("0.1250");
        // D fields keep only yyyyMMdd, so the hour 13 of the written value is dropped. fieldFloat
        // counts days since 30.12.1899 and gives 45351, five fewer than for 5 March 2024.
        QTest::newRow("D 29.2.2024") << d << 1250 << QByteArray("20240229") << QVariant(utc(2024, 2, 29, 13)) << false << 45351.0
                                      << QStringLiteral("29.02.2024");
        // Spaces and "00000000" are both null for D; writing an invalid QDateTime gives the
        // spaces.
        QTest::newRow("D blank") << d << 1250 << QByteArray(8, ' ') << QVariant(QDateTime()) << true << 0.0 << QString();
        QTest::newRow("D zeros") << d << 1250 << QByteArray("00000000") << none << true << 0.0 << QString();
        // "ano" written as a string stores 'T'. Lower-case y and n read as true and false and show
        // as "T" and "F". '?' is null and comes from an empty string, and the integer 0 stores
        // 'F'.
        QTest::newRow("L T") << l << 1250 << QByteArray("T") << QVariant(QStringLiteral("ano")) << false << 1.0 << QStringLiteral("T");
        QTest::newRow("L y") << l << 1250 << QByteArray("y") << none << false << 1.0 << QStringLiteral("T");
        QTest::newRow("L n") << l << 1250 << QByteArray("n") << none << false << 0.0 << QStringLiteral("F");
        QTest::newRow("L F from 0") << l << 1250 << QByteArray("F") << QVariant(0) << false << 0.0 << QStringLiteral("F");
        QTest::newRow("L ? is null") << l << 1250 << QByteArray("?") << QVariant(QString()) << true << 0.0 << QString();
        // Currency and memo fields are only read here: Y yields 12.3456 both as a number and as
        // text, and the M field with these bytes is null, with 0 and empty text.
        QTest::newRow("Y 12.3456") << fieldOf(FieldType::Currency, 'Y', 8) << 1250 << QByteArray::fromHex("40e2010000000000") << none << false
                                    << 12.3456 << QStringLiteral("12.3456");
        QTest::newRow("M: not read") << fieldOf(FieldType::Memo, 'M', 10) << 1250 << QByteArray("        12") << none << true << 0.0 << QString();
    }

    void fieldBytesReadAndWrite()
    {
        QFETCH(DbfField, field);
        QFETCH(int, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, written);
        QFETCH(bool, isNull);
        QFETCH(double, number);
        QFETCH(QString, text);
        // Checks the row itself: bytes of the wrong width would make the readers see a guard byte
        // or miss part of the field.
        QCOMPARE(bytes.size(), field.length);
        const QByteArray record = recordWith(bytes);
        // Each reader gets the record's start and finds the field by its offset; only fieldText
        // needs the code page.
        QCOMPARE(fieldIsNull(field, record.constData()), isNull);
        QCOMPARE(fieldFloat(field, record.constData()), number);
        QCOMPARE(fieldText(field, record.constData(), codePage), text);
        if (!written.isValid())
            return;
        // Every byte of the field is written, none beside it.
        QByteArray out = recordWith(QByteArray(field.length, '%'));
        write(field, out.data(), written, codePage);
        // Comparing hex with spaces makes a failure show which byte differs.
        QCOMPARE(out.toHex(' '), record.toHex(' '));
    }

    void dateTimeReaderGivesDayAndTime_data()
    {
        QTest::addColumn<DbfField>("field");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QDateTime>("expected");   // invalid: null
        const DbfField t = fieldOf(FieldType::DateTime, 'T', 8);
        QTest::newRow("T") << t << QByteArray::fromHex("d78a2500d5fb8701") << utc(2024, 3, 5, 7, 8, 9, 45);
        // The first four bytes match the row above. The time part amounts to a whole day and rolls
        // over to midnight of 6 March instead of being refused.
        QTest::newRow("T milliseconds past midnight carry into the day") << t << QByteArray::fromHex("d78a2500005c2605")
                                                                          << utc(2024, 3, 6, 0, 0, 0, 0);
        QTest::newRow("T null") << t << QByteArray(8, '\0') << QDateTime();
        QTest::newRow("D") << fieldOf(FieldType::Date, 'D', 8) << QByteArray("19991231") << utc(1999, 12, 31);
        // 30 February is no date, and a C field that holds date-like digits is still not a
        // date-time: fieldDateTime reports false for both.
        QTest::newRow("D not a date") << fieldOf(FieldType::Date, 'D', 8) << QByteArray("20240230") << QDateTime();
        QTest::newRow("C is no date") << fieldOf(FieldType::String, 'C', 8) << QByteArray("20240229") << QDateTime();
    }

    // fieldDateTime gives a Julian day number and milliseconds since midnight, which
    // QDate::fromJulianDay and QTime::fromMSecsSinceStartOfDay turn back into the expected UTC
    // value. Its result tells whether there was a date at all, so day and ms are compared only
    // when it is true.
    void dateTimeReaderGivesDayAndTime()
    {
        QFETCH(DbfField, field);
        QFETCH(QByteArray, bytes);
        QFETCH(QDateTime, expected);
        const QByteArray record = recordWith(bytes);
        qint64 day = 0;
        int ms = 0;
        const bool found = fieldDateTime(field, record.constData(), &day, &ms);
        QCOMPARE(found, expected.isValid());
        if (found)
            QCOMPARE(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC), expected);
    }

    void refusedValueLeavesTheFieldAsItWas_data()
    {
        QTest::addColumn<DbfField>("field");
        QTest::addColumn<QVariant>("value");
        // 3e9 and infinity lie outside qint32, so an Integer field refuses them.
        QTest::newRow("I: 3e9") << fieldOf(FieldType::Integer, 'I', 4) << QVariant(3e9);
        QTest::newRow("I: infinity") << fieldOf(FieldType::Integer, 'I', 4) << QVariant(std::numeric_limits<double>::infinity());
        // Text with a unit is no number for a Float field.
        QTest::newRow("O: not a number") << fieldOf(FieldType::Float, 'O', 8) << QVariant(QStringLiteral("12 m3"));
        // Worked number: 123.0 with 1 decimal needs "123.0", which is five characters, and the
        // field holds 4.
        QTest::newRow("N: wider than the field") << fieldOf(FieldType::Numeric, 'N', 4, 1) << QVariant(123.0);
        QTest::newRow("N: not a number") << fieldOf(FieldType::Numeric, 'N', 8, 2) << QVariant(QStringLiteral("x"));
        // 31 February is not a date, so a T field refuses it.
        QTest::newRow("T: not a date") << fieldOf(FieldType::DateTime, 'T', 8) << QVariant(QStringLiteral("31.2.2024"));
        // Y and M fields take no writes at all, not even a plain value.
        QTest::newRow("Y: not written") << fieldOf(FieldType::Currency, 'Y', 8) << QVariant(1.0);
        QTest::newRow("M: not written") << fieldOf(FieldType::Memo, 'M', 10) << QVariant(QStringLiteral("text"));
    }

    void refusedValueLeavesTheFieldAsItWas()
    {
        QFETCH(DbfField, field);
        QFETCH(QVariant, value);
        QByteArray record = recordWith(QByteArray(field.length, '%'));
        const QByteArray before = record;
        // The copy taken before the write shows that the throwing writer left every byte as it
        // was, the guards and the '%' fill included.
        QVERIFY_THROWS_EXCEPTION(TableError, write(field, record.data(), value, 1250));
        QCOMPARE(record, before);
    }

    // A value typed into the grid: the form's decimal comma and date pattern are read, other
    // common forms too; the stored bytes are those of the typed value.
    void typedTextIsStoredByTheFieldsType_data()
    {
        QTest::addColumn<DbfField>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        const DbfField o = fieldOf(FieldType::Float, 'O', 8);
        const DbfField i = fieldOf(FieldType::Integer, 'I', 4);
        const DbfField t = fieldOf(FieldType::DateTime, 'T', 8);
        const DbfField d = fieldOf(FieldType::Date, 'D', 8);
        const DbfField l = fieldOf(FieldType::Logical, 'L', 1);
        const DbfField c = fieldOf(FieldType::String, 'C', 6);
        const DbfField n = fieldOf(FieldType::Numeric, 'N', 8, 2);
        QTest::newRow("O decimal comma") << o << QStringLiteral(" 1,5 ") << QByteArray::fromHex("000000000000f83f");
        QTest::newRow("O decimal point") << o << QStringLiteral("1.5") << QByteArray::fromHex("000000000000f83f");
        // The exponent form is accepted next to the comma and point forms.
        QTest::newRow("O exponent") << o << QStringLiteral("-2e-3") << QByteArray::fromHex("fca9f1d24d6260bf");
        QTest::newRow("I negative") << i << QStringLiteral("-70000") << QByteArray::fromHex("90eefeff");
        // 2147483647 is the largest qint32, so it still fits; one more is refused below.
        QTest::newRow("I largest") << i << QStringLiteral("2147483647") << QByteArray::fromHex("ffffff7f");
        QTest::newRow("T in the grid's form") << t << QStringLiteral("5.3.2024 7:08:09") << QByteArray::fromHex("d78a2500a8fb8701");
        // ISO text keeps the milliseconds and gives the same bytes as the 07:08:09.045 value in
        // the first table, while the grid's form stores whole seconds.
        QTest::newRow("T ISO") << t << QStringLiteral("2024-03-05T07:08:09.045") << QByteArray::fromHex("d78a2500d5fb8701");
        // A date alone is taken as midnight, so the last four bytes are zero.
        QTest::newRow("T date only: midnight") << t << QStringLiteral("5.3.2024") << QByteArray::fromHex("d78a250000000000");
        // For T, D and L an empty or blank text means null: zeros for T, spaces for D and '?' for
        // L.
        QTest::newRow("T empty: null") << t << QString() << QByteArray(8, '\0');
        QTest::newRow("D") << d << QStringLiteral("29.2.2024") << QByteArray("20240229");
        QTest::newRow("D empty: null") << d << QStringLiteral(" ") << QByteArray(8, ' ');
        // "A" stores 'T' and "0" stores 'F'.
        QTest::newRow("L ano") << l << QStringLiteral("A") << QByteArray("T");
        QTest::newRow("L 0") << l << QStringLiteral("0") << QByteArray("F");
        QTest::newRow("L empty: null") << l << QString() << QByteArray("?");
        // The four characters of "žluť" encode to four bytes in 1250, followed by two spaces of
        // padding.
        QTest::newRow("C Czech in 1250, padded") << c << QStringLiteral("žluť") << QByteArray("\x9e" "lu\x9d  ");
        // Six characters fill the 6-byte field with no padding; this is the longest text accepted.
        QTest::newRow("C exactly the width") << c << QStringLiteral("šest56") << QByteArray("\x9a" "est56");
        // "-1,5" is stored right-aligned with 2 decimals as "   -1.50".
        QTest::newRow("N right-aligned") << n << QStringLiteral("-1,5") << QByteArray("   -1.50");
    }

    void typedTextIsStoredByTheFieldsType()
    {
        QFETCH(DbfField, field);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        // The grid's form for this slot is a decimal comma, day.month.year dates and 24-hour
        // times. The rows show that a decimal point and ISO text are also accepted.
        TextForm form;
        form.decimalPoint = ',';
        form.dateTimeFormat = QStringLiteral("d.M.yyyy H:mm:ss");
        form.dateFormat = QStringLiteral("d.M.yyyy");
        QByteArray record = recordWith(QByteArray(field.length, '%'));
        setFieldEditText(field, record.data(), typed, 1250, form);
        QCOMPARE(record.toHex(' '), recordWith(bytes).toHex(' '));
    }

    // What the lenient writers would round, cut or read as something else is refused, with a
    // message that names the typed text, the field and what it takes.
    void typedTextThatIsNoValueOfTheFieldIsRefused_data()
    {
        QTest::addColumn<DbfField>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        const DbfField o = fieldOf(FieldType::Float, 'O', 8);
        const DbfField i = fieldOf(FieldType::Integer, 'I', 4);
        const DbfField t = fieldOf(FieldType::DateTime, 'T', 8);
        const DbfField c = fieldOf(FieldType::String, 'C', 6);
        QTest::newRow("O with a unit") << o << QStringLiteral("12 m3") << "DbfNeniCislo";
        QTest::newRow("O empty") << o << QString() << "DbfNeniCislo";
        // An Integer field refuses 1.5 rather than rounding it, and 2147483648 is one past the
        // largest qint32.
        QTest::newRow("I with decimals") << i << QStringLiteral("1.5") << "DbfNeniCeleCislo";
        QTest::newRow("I beyond 32 bits") << i << QStringLiteral("2147483648") << "DbfNeniCeleCislo";
        QTest::newRow("I empty") << i << QString() << "DbfNeniCeleCislo";
        // 31 February, a word and a 13th month are not dates.
        QTest::newRow("T 31 February") << t << QStringLiteral("31.2.2024 10:00:00") << "DbfNeniDatum";
        QTest::newRow("T words") << t << QStringLiteral("včera") << "DbfNeniDatum";
        QTest::newRow("D 13th month") << fieldOf(FieldType::Date, 'D', 8) << QStringLiteral("1.13.2024") << "DbfNeniDatum";
        QTest::newRow("L maybe") << fieldOf(FieldType::Logical, 'L', 1) << QStringLiteral("možná") << "DbfNeniLogicka";
        // Seven characters do not fit the 6-wide C field. setFieldString would cut them, but typed
        // text is refused.
        QTest::newRow("C longer than the field") << c << QStringLiteral("sedm zn") << "DbfTextDelsiNezPole";
        QTest::newRow("C character the code page lacks") << c << QStringLiteral("€¥") << "DbfZnakMimoKodovani";
        // Worked number: 123 with 1 decimal needs five characters, "123.0", and the field holds 4.
        QTest::newRow("N wider than the field") << fieldOf(FieldType::Numeric, 'N', 4, 1) << QStringLiteral("123") << "DbfMimoRozsah";
        // Y takes no typed text and gives the number key.
        QTest::newRow("Y not typed") << fieldOf(FieldType::Currency, 'Y', 8) << QStringLiteral("1") << "DbfNeniCislo";
    }

    void typedTextThatIsNoValueOfTheFieldIsRefused()
    {
        QFETCH(DbfField, field);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QByteArray record = recordWith(QByteArray(field.length, '%'));
        const QByteArray before = record;
        try {
            // Uses the default TextForm, unlike the accepting slot above.
            setFieldEditText(field, record.data(), typed, 1250, TextForm());
            QFAIL("the text was taken");
        } catch (const TableError &e) {
            // registeredText looks up the key in "LangStr", and section(u'%', 0, 0) keeps the text
            // before the first '%'. Only the fixed start of the message is compared, while the
            // field name in double quotes and the typed text are looked for anywhere in it.
            const QString expected = registeredText(QStringLiteral("LangStr"), key).section(u'%', 0, 0);
            QVERIFY2(e.message().startsWith(expected) && e.message().contains(u'"' + field.name + u'"'),
                     qPrintable(e.message()));
            // An empty typed text is skipped, because every message contains the empty string.
            if (!typed.isEmpty())
                QVERIFY(e.message().contains(typed));
        }
        // Only reached through the catch, since QFAIL leaves the function. It shows that the
        // refusal left the record untouched.
        QCOMPARE(record, before);
        // Checked on every row: Y and M fields are not editable, in line with their refusals.
        QVERIFY(!fieldIsEditable(fieldOf(FieldType::Currency, 'Y', 8)) && !fieldIsEditable(fieldOf(FieldType::Memo, 'M', 10)));
    }

    void blankRecordIsZeroInBinaryFieldsAndBlankElsewhere()
    {
        // Each offset is the previous offset plus its length, starting at 1 after the flag byte:
        // 1, 9, 13, 21, 29, 32, 37, 45.
        const QVector<DbfField> fields{
            DbfField{QStringLiteral("O"), FieldType::Float, 'O', 8, 0, 1}, DbfField{QStringLiteral("I"), FieldType::Integer, 'I', 4, 0, 9},
            DbfField{QStringLiteral("T"), FieldType::DateTime, 'T', 8, 0, 13}, DbfField{QStringLiteral("Y"), FieldType::Currency, 'Y', 8, 0, 21},
            DbfField{QStringLiteral("C"), FieldType::String, 'C', 3, 0, 29}, DbfField{QStringLiteral("N"), FieldType::Numeric, 'N', 5, 2, 32},
            DbfField{QStringLiteral("D"), FieldType::Date, 'D', 8, 0, 37}, DbfField{QStringLiteral("L"), FieldType::Logical, 'L', 1, 0, 45}};
        // Worked number: 46 bytes are the flag ' ', then O, I, T and Y with 8 + 4 + 8 + 8 = 28
        // zero bytes, then C, N, D and L with 3 + 5 + 8 + 1 = 17 spaces.
        const QByteArray blank = blankRecord(fields, 46);
        QCOMPARE(blank, QByteArray(" ") + QByteArray(28, '\0') + QByteArray(17, ' '));
        QCOMPARE(fieldFloat(fields[0], blank.constData()), 0.0);
        QVERIFY(fieldIsNull(fields[2], blank.constData()));
        QCOMPARE(fieldText(fields[4], blank.constData(), 1250), QString());
        // Blank N, D and L fields are null, like the zero T field checked above.
        for (int k : {5, 6, 7})
            QVERIFY(fieldIsNull(fields[k], blank.constData()));
    }
};

QTEST_GUILESS_MAIN(TestDbfRecord)
#include "tst_dbfrecord.moc"
