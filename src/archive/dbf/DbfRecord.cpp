/*
 * Converts a field's bytes inside a record to and from the caller's numbers, text and date-times,
 * choosing the stored form by the field's type. Each function reads or writes only the bytes at
 * the field's offset and length. Readers build on one another: fieldText and fieldInteger go
 * through fieldFloat, and fieldFloat and fieldText go through fieldDateTime for dates. Writers
 * hand values between one another: setFieldString parses text and passes it to setFieldFloat or
 * setFieldDateTime, and setFieldFloat writes text fields back through setFieldString.
 * setFieldEditText checks typed text strictly before it hands the value to these writers.
 */
#include "archive/dbf/DbfRecord.h"

#include "archive/dbf/TableError.h"
#include "base/CodePage.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace elvor {

namespace {

// Cuts trailing blanks and NUL bytes: "AB \0" of length 4 gives "AB", and a field of only blanks
// gives an empty array.
QByteArray trimmedRight(const char *data, int length)
{
    while (length > 0 && (data[length - 1] == ' ' || data[length - 1] == '\0'))
        --length;
    return QByteArray(data, length);
}

[[noreturn]] void notAValue(const DbfField &f, const QString &value)
{
    throw TableError(tableMessage("DbfNeniCislo").arg(value, f.name));
}

[[noreturn]] void outOfRange(const DbfField &f, const QString &value)
{
    throw TableError(tableMessage("DbfMimoRozsah").arg(value, f.name));
}

} // namespace

QString decodeTableText(const QByteArray &bytes, int codePage)
{
    // Code page 1252 goes through Latin-1. Every other code page goes to the shared code-page
    // codec.
    return codePage == 1252 ? QString::fromLatin1(bytes) : decodeCodePage(bytes, codePage);
}

QByteArray encodeTableText(const QString &text, int codePage)
{
    return codePage == 1252 ? text.toLatin1() : encodeCodePage(text, codePage);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool fieldIsNull(const DbfField &f, const char *rec)
{
    const char *d = rec + f.offset;
    switch (f.type) {
    case FieldType::Float: case FieldType::Integer: case FieldType::Currency: case FieldType::String:
        return false;
    case FieldType::DateTime:
        // A date-time is null by its day alone: a day of 0 makes the field null whatever its
        // milliseconds hold.
        return qFromLittleEndian<qint32>(d) == 0;
    case FieldType::Logical:
        // std::strchr also finds the string's terminator, so a NUL byte would match without the
        // d[0] test. With the test, a NUL byte counts as null.
        return !(std::strchr("TtYyFfNn", d[0]) && d[0]);
    case FieldType::Date: case FieldType::Numeric:
        // The field is null when every byte is blank or NUL. A Date field also counts '0' as
        // empty, so "00000000" is null.
        for (int i = 0; i < f.length; ++i)
            if (d[i] != ' ' && d[i] != '\0' && !(f.type == FieldType::Date && d[i] == '0'))
                return false;
        return true;
    case FieldType::Memo: case FieldType::Unknown:
        return true;
    }
    return true;
}

bool fieldDateTime(const DbfField &f, const char *rec, qint64 *julianDay, int *msecs)
{
    const char *d = rec + f.offset;
    if (f.type == FieldType::DateTime) {
        const qint32 day = qFromLittleEndian<qint32>(d);
        if (day == 0)
            return false;
        // The milliseconds are read unsigned, and any whole days in them are carried into the day.
        // For example, 90000000 ms gives day + 1 and 3600000 ms.
        const qint64 ms = qFromLittleEndian<quint32>(d + 4);
        *julianDay = day + ms / 86400000;
        *msecs = int(ms % 86400000);
        return true;
    }
    if (f.type == FieldType::Date && f.length >= 8) {
        // Only the first 8 bytes are read. A field shorter than 8, or bytes that are not a real
        // date, give false.
        const QDate date = QDate::fromString(QString::fromLatin1(d, 8), u"yyyyMMdd");
        if (!date.isValid())
            return false;
        *julianDay = date.toJulianDay();
        *msecs = 0;
        return true;
    }
    return false;
}

double fieldFloat(const DbfField &f, const char *rec)
{
    const char *d = rec + f.offset;
    switch (f.type) {
    case FieldType::Float: {
        double v = 0;
        // The bytes are copied out, not cast, because a field offset need not be aligned for a
        // double.
        std::memcpy(&v, d, 8);
        return qFromLittleEndian(v);
    }
    case FieldType::Integer: return qFromLittleEndian<qint32>(d);
    case FieldType::Currency: return double(qFromLittleEndian<qint64>(d)) / 10000.0;
    case FieldType::Numeric: case FieldType::String: {
        // Text numbers are trimmed and lose any leading '*'. A decimal comma becomes a point. Text
        // that does not parse reads as 0.
        QByteArray t = trimmedRight(d, f.length).trimmed();
        while (t.startsWith('*'))
            t.remove(0, 1);
        return t.replace(',', '.').toDouble();
    }
    // Same NUL guard as in fieldIsNull: only T, t, Y or y give 1.
    case FieldType::Logical: return std::strchr("TtYy", d[0]) && d[0] ? 1 : 0;
    case FieldType::DateTime: case FieldType::Date: {
        qint64 day = 0;
        int ms = 0;
        if (!fieldDateTime(f, rec, &day, &ms))
            return 0;
        // Days since 30 December 1899 with the time as a fraction. For example, Julian day 2415020
        // at noon gives 1.5.
        return double(day - kJulianDayOf18991230) + ms / 86400000.0;
    }
    default: return 0;
    }
}

qint64 fieldInteger(const DbfField &f, const char *rec)
{
    // Integers are read directly, so they never pass through a double.
    if (f.type == FieldType::Integer)
        return qFromLittleEndian<qint32>(rec + f.offset);
    const double v = fieldFloat(f, rec);
    if (!std::isfinite(v))
        return 0;
    // Clamping to ±9.2e18 keeps llround inside the qint64 range, which ends near 9.22e18.
    return qint64(std::llround(std::clamp(v, -9.2e18, 9.2e18)));
}

QByteArray fieldBytes(const DbfField &f, const char *rec)
{
    return trimmedRight(rec + f.offset, f.length);
}

QString fieldText(const DbfField &f, const char *rec, int codePage, const TextForm &form)
{
    char buffer[kMaxNumberText];
    switch (f.type) {
    case FieldType::Float: case FieldType::Currency:
        // writeGeneralNumber fills the buffer using the form's decimal point and returns the
        // length it wrote.
        return QString::fromLatin1(buffer, writeGeneralNumber(fieldFloat(f, rec), form.decimalPoint, buffer));
    case FieldType::Integer:
        // Integers ignore the form and never have a decimal point.
        return QString::number(qFromLittleEndian<qint32>(rec + f.offset));
    case FieldType::String:
        return decodeTableText(fieldBytes(f, rec), codePage);
    case FieldType::Numeric: {
        // Numeric text is shown as stored, trimmed. Only its point is swapped for the form's
        // decimal point.
        QByteArray t = fieldBytes(f, rec).trimmed();
        if (form.decimalPoint != '.')
            t.replace('.', form.decimalPoint);
        return QString::fromLatin1(t);
    }
    case FieldType::Logical:
        // A null logical gives empty text. Otherwise 'Y' gives "T" and 'N' gives "F".
        return fieldIsNull(f, rec) ? QString() : (fieldFloat(f, rec) != 0 ? QStringLiteral("T") : QStringLiteral("F"));
    case FieldType::DateTime: case FieldType::Date: {
        qint64 day = 0;
        int ms = 0;
        if (!fieldDateTime(f, rec, &day, &ms))
            return {};
        // A Date field uses the form's date pattern, and a DateTime field uses its date-time
        // pattern.
        const DateTimePattern pattern(f.type == FieldType::Date ? form.dateFormat : form.dateTimeFormat);
        return pattern.format(QDate::fromJulianDay(day), ms);
    }
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

QByteArray blankRecord(const QVector<DbfField> &fields, int recordLength)
{
    // Byte 0, the deletion flag, is left blank like the text fields. Zeroed binary fields read as
    // 0, and a zeroed date-time reads as null.
    QByteArray record(recordLength, ' ');
    for (const DbfField &f : fields)
        if (f.type == FieldType::Float || f.type == FieldType::Integer || f.type == FieldType::DateTime
            || f.type == FieldType::Currency)
            std::memset(record.data() + f.offset, 0, size_t(f.length));
    return record;
}

void setFieldFloat(const DbfField &f, char *rec, double value, int codePage)
{
    char *d = rec + f.offset;
    switch (f.type) {
    case FieldType::Float: {
        // The double is stored as it is, NaN and infinities included.
        const double le = qToLittleEndian(value);
        std::memcpy(d, &le, 8);
        return;
    }
    case FieldType::Integer:
        // A value outside the 32-bit range, or one that is not finite, is refused before any
        // conversion.
        if (!std::isfinite(value) || value < INT32_MIN || value > INT32_MAX)
            outOfRange(f, QString::number(value));
        qToLittleEndian<qint32>(qint32(std::llround(value)), d);
        return;
    case FieldType::DateTime: {
        // floor splits the day from its fraction. For example, 1.25 gives day 1, stored as Julian
        // day 2415020, and 21600000 ms. A value of -0.5 gives day -1 and 43200000 ms.
        const double day = std::floor(value);
        qToLittleEndian<qint32>(qint32(day) + qint32(kJulianDayOf18991230), d);
        qToLittleEndian<qint32>(qint32(std::llround((value - day) * 86400000.0)), d + 4);
        return;
    }
    default: {
        // Every other type receives the number as text with a '.' point, and setFieldString then
        // parses it or refuses it by the field's type.
        char buffer[kMaxNumberText];
        setFieldString(f, rec, QString::fromLatin1(buffer, writeGeneralNumber(value, '.', buffer)), codePage);
        return;
    }
    }
}

void setFieldInteger(const DbfField &f, char *rec, qint32 value, int codePage)
{
    // Integer fields are written directly and Float fields through setFieldFloat. Any other field
    // gets the number as decimal text.
    if (f.type == FieldType::Integer)
        qToLittleEndian<qint32>(value, rec + f.offset);
    else if (f.type == FieldType::Float)
        setFieldFloat(f, rec, value, codePage);
    else
        setFieldString(f, rec, QString::number(value), codePage);
}

void setFieldString(const DbfField &f, char *rec, const QString &value, int codePage)
{
    char *d = rec + f.offset;
    switch (f.type) {
    case FieldType::String: {
        // The text is cut to the field's width in encoded bytes, then blank-padded on the right.
        const QByteArray bytes = encodeTableText(value, codePage).left(f.length);
        std::memset(d, ' ', size_t(f.length));
        std::memcpy(d, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case FieldType::Float: case FieldType::Integer: {
        bool ok = false;
        // A comma is accepted as the decimal point. Text that does not parse throws.
        const double v = QString(value).replace(u',', u'.').trimmed().toDouble(&ok);
        if (!ok)
            notAValue(f, value);
        setFieldFloat(f, rec, v, codePage);
        return;
    }
    case FieldType::Numeric: {
        bool ok = false;
        const double v = QString(value).replace(u',', u'.').trimmed().toDouble(&ok);
        // Empty text leaves the field all blanks (null). Otherwise the number is reformatted with
        // the field's decimals and right-aligned. For example, "3,14159" in a 6-byte field with 2
        // decimals becomes "  3.14".
        if (!ok && !value.trimmed().isEmpty())
            notAValue(f, value);
        QByteArray t = value.trimmed().isEmpty() ? QByteArray() : QByteArray::number(v, 'f', f.decimals);
        // Text wider than the field throws rather than being cut.
        if (t.size() > f.length)
            outOfRange(f, value);
        std::memset(d, ' ', size_t(f.length));
        std::memcpy(d + f.length - t.size(), t.constData(), size_t(t.size()));
        return;
    }
    case FieldType::DateTime: case FieldType::Date: {
        // Three forms are tried in order: ISO with milliseconds, then "d.M.yyyy H:mm:ss", then a
        // bare date at midnight. Empty text stays invalid and is written as null.
        QDateTime dt = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(value, u"d.M.yyyy H:mm:ss");
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(value, u"d.M.yyyy"), QTime(0, 0));
        if (!dt.isValid() && !value.trimmed().isEmpty())
            notAValue(f, value);
        setFieldDateTime(f, rec, dt, codePage);
        return;
    }
    case FieldType::Logical:
        *d = value.isEmpty() ? '?' : (QStringLiteral("TtYyAa1").contains(value.at(0)) ? 'T' : 'F');
        return;
    default:
        // Currency, memo and unknown fields refuse any text.
        notAValue(f, value);
    }
}

void setFieldDateTime(const DbfField &f, char *rec, const QDateTime &value, int codePage)
{
    char *d = rec + f.offset;
    if (f.type == FieldType::DateTime) {
        // An invalid value writes 8 zero bytes, which fieldIsNull reads as null.
        if (!value.isValid()) {
            std::memset(d, 0, 8);
            return;
        }
        // Only the date and the time of day are stored, so the value's time zone plays no part.
        qToLittleEndian<qint32>(qint32(value.date().toJulianDay()), d);
        qToLittleEndian<qint32>(value.time().msecsSinceStartOfDay(), d + 4);
        return;
    }
    if (f.type == FieldType::Date) {
        // An invalid value writes 8 blanks, which read as a null date.
        const QByteArray ymd = value.isValid() ? value.date().toString(u"yyyyMMdd").toLatin1() : QByteArray(8, ' ');
        std::memcpy(d, ymd.constData(), size_t(std::min<qsizetype>(8, ymd.size())));
        return;
    }
    if (f.type == FieldType::String) {
        // A string field always gets the default form's date-time pattern, not a caller's form.
        setFieldString(f, rec, value.isValid() ? DateTimePattern(TextForm().dateTimeFormat).format(value.date(), value.time().msecsSinceStartOfDay()) : QString(), codePage);
        return;
    }
    // Any other type receives the value as days since 30 December 1899, with the time as a
    // fraction.
    if (!value.isValid())
        setFieldNull(f, rec);
    else
        setFieldFloat(f, rec, double(value.date().toJulianDay() - kJulianDayOf18991230) + value.time().msecsSinceStartOfDay() / 86400000.0, codePage);
}

void setFieldNull(const DbfField &f, char *rec)
{
    char *d = rec + f.offset;
    switch (f.type) {
    // Binary fields are zeroed, a logical gets '?', and every other field is filled with blanks.
    case FieldType::Float: case FieldType::Integer: case FieldType::Currency: case FieldType::DateTime:
        std::memset(d, 0, size_t(f.length));
        break;
    case FieldType::Logical:
        *d = '?';
        break;
    default:
        std::memset(d, ' ', size_t(f.length));
        break;
    }
}

bool fieldIsEditable(const DbfField &f)
{
    switch (f.type) {
    case FieldType::Float: case FieldType::Integer: case FieldType::String: case FieldType::DateTime:
    case FieldType::Date: case FieldType::Logical: case FieldType::Numeric:
        return true;
    default:
        return false;
    }
}

namespace {

// "%1" the text, "%2" the field, "%3" (when the message has it) what the field takes; filled in
// one pass, so that a "%" in the typed text stays as it is.
[[noreturn]] void refusedEdit(const char *key, const DbfField &f, const QString &value)
{
    throw TableError(tableMessage(key).arg(value, f.name));
}

[[noreturn]] void refusedEdit(const char *key, const DbfField &f, const QString &value, const QString &what)
{
    throw TableError(tableMessage(key).arg(value, f.name, what));
}

// A date-time in the first of the patterns that reads it whole; invalid when none does.
QDateTime parseDateTime(const QString &text, const QStringList &patterns)
{
    // Each pattern is tried first as a date-time and then as a date alone at midnight.
    for (const QString &pattern : patterns) {
        const QDateTime t = QDateTime::fromString(text, pattern);
        if (t.isValid())
            return t;
        const QDate d = QDate::fromString(text, pattern);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return {};
}

} // namespace

void setFieldEditText(const DbfField &f, char *rec, const QString &text, int codePage, const TextForm &form)
{
    // The trimmed text serves numbers, dates and logicals. A string field keeps the text exactly
    // as typed.
    const QString t = text.trimmed();
    switch (f.type) {
    case FieldType::Float: case FieldType::Numeric: {
        QString number = t;
        // The form's decimal point is turned into '.', and any comma as well. For example, with
        // ',' as the decimal point, "1,5" becomes "1.5".
        if (form.decimalPoint != '.')
            number.replace(QChar::fromLatin1(form.decimalPoint), u'.');
        bool ok = false;
        const double v = number.replace(u',', u'.').toDouble(&ok);
        // An empty Numeric is written as null before parsing is judged. An empty Float fails to
        // parse and is refused.
        if (f.type == FieldType::Numeric && t.isEmpty()) {
            setFieldNull(f, rec);
            return;
        }
        if (!ok)
            refusedEdit("DbfNeniCislo", f, text);
        if (f.type == FieldType::Float)
            setFieldFloat(f, rec, v, codePage);
        else
            setFieldString(f, rec, number, codePage);
        return;
    }
    case FieldType::Integer: {
        bool ok = false;
        // toLongLong takes whole digits only, so "1.0" or "1,5" is refused.
        const qlonglong v = t.toLongLong(&ok);
        if (!ok || v < INT32_MIN || v > INT32_MAX)
            refusedEdit("DbfNeniCeleCislo", f, text);
        qToLittleEndian<qint32>(qint32(v), rec + f.offset);
        return;
    }
    case FieldType::String: {
        const QByteArray bytes = encodeTableText(text, codePage);
        // Text is refused when its characters do not survive a round trip through the code page.
        if (decodeTableText(bytes, codePage) != text)
            refusedEdit("DbfZnakMimoKodovani", f, text, QString::number(codePage));
        // The width is checked in encoded bytes, the measure setFieldString cuts by.
        if (bytes.size() > f.length)
            refusedEdit("DbfTextDelsiNezPole", f, text, QString::number(f.length));
        setFieldString(f, rec, text, codePage);
        return;
    }
    case FieldType::DateTime: case FieldType::Date: {
        if (t.isEmpty()) {
            setFieldNull(f, rec);
            return;
        }
        const QString shown = f.type == FieldType::Date ? form.dateFormat : form.dateTimeFormat;
        // The form's own pattern is tried first, then the fixed patterns.
        QDateTime value = parseDateTime(t, {shown, QStringLiteral("d.M.yyyy H:mm:ss"), QStringLiteral("d.M.yyyy H:mm"),
                                            QStringLiteral("d.M.yyyy")});
        if (!value.isValid())
            value = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!value.isValid())
            refusedEdit("DbfNeniDatum", f, text, shown);
        setFieldDateTime(f, rec, value, codePage);
        return;
    }
    case FieldType::Logical:
        // A logical takes exactly one character, and empty text makes it null.
        if (t.isEmpty())
            rec[f.offset] = '?';
        else if (t.size() == 1 && QStringLiteral("TtAaYy1").contains(t.at(0)))
            rec[f.offset] = 'T';
        else if (t.size() == 1 && QStringLiteral("FfNn0").contains(t.at(0)))
            rec[f.offset] = 'F';
        else
            refusedEdit("DbfNeniLogicka", f, text);
        return;
    default:
        // Currency, memo and unknown fields refuse every edit.
        refusedEdit("DbfNeniCislo", f, text);
    }
}

} // namespace elvor
