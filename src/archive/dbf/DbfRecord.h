#pragma once

#include "archive/dbf/DbfHeader.h"
#include "archive/dbf/TextForm.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace elvor {

// The values of a record: a field's bytes in the record read as, and written from, the
// caller's types by the field's type. A record starts with its deletion flag; the fields lie at
// their offsets (DbfField::offset) and every function here trusts the record to be as long as
// the header's record length.
//
// Stored forms: Float a little-endian double; Integer a little-endian 32-bit integer; DateTime
// the Julian day and the milliseconds of the day as two little-endian 32-bit integers, day 0
// being null; Currency a little-endian 64-bit integer of 1/10000 units; String characters in
// the table's code page, blank-padded; Numeric a number as right-aligned text; Date "YYYYMMDD";
// Logical one of "TtYyFfNn", anything else ("?", blank) null.
//
// Date-time values are wall-clock times without a zone: they are read as QDateTime in Qt::UTC
// so that no daylight-saving rule shifts or rejects them, and written from the date() and
// time() of whatever QDateTime is given.

// Day 0 of the float form of a date-time (30 December 1899) as a Julian day.
constexpr qint64 kJulianDayOf18991230 = 2415019;

// Text in a table's code page: 1250, 1251, the DOS code pages 437, 850, 852 and 866, or 1252,
// as tables of other programs are marked.
QString decodeTableText(const QByteArray &bytes, int codePage);
QByteArray encodeTableText(const QString &text, int codePage);

// Reading. Floats, integers and strings are never null.
bool fieldIsNull(const DbfField &f, const char *record);
// Any field as a number: dates as days since 30 December 1899, logicals 1 or 0, text fields
// read as numbers (a decimal comma allowed), memo and unknown fields 0.
double fieldFloat(const DbfField &f, const char *record);
// An integer field as it is, any other the number of fieldFloat rounded (0 when not finite).
qint64 fieldInteger(const DbfField &f, const char *record);
// The bytes of a string, date, logical or numeric field as stored, trailing blanks cut.
QByteArray fieldBytes(const DbfField &f, const char *record);
// Date-time or date as Julian day and milliseconds since midnight; false when null.
bool fieldDateTime(const DbfField &f, const char *record, qint64 *julianDay, int *msecs);
// The text form: floats in the general form, dates by the form's patterns.
QString fieldText(const DbfField &f, const char *record, int codePage, const TextForm &form = TextForm());

// Writing. Each writer converts the value to the field's type, so that the readers above give
// it back, and throws TableError when a number does not fit the field or a text does not read
// as a value of its type; strings longer than the field are cut. Currency, memo and unknown
// fields take only null. A blank record holds zeros in the binary fields, blanks elsewhere.
QByteArray blankRecord(const QVector<DbfField> &fields, int recordLength);
void setFieldFloat(const DbfField &f, char *record, double value, int codePage);
void setFieldInteger(const DbfField &f, char *record, qint32 value, int codePage);
// Numbers and dates in text: "1,5" and "1.5"; ISO date-times, "d.M.yyyy H:mm:ss" and
// "d.M.yyyy". Logical fields take T for any of "TtYyAa1" as the first character, F otherwise.
void setFieldString(const DbfField &f, char *record, const QString &value, int codePage);
void setFieldDateTime(const DbfField &f, char *record, const QDateTime &value, int codePage);   // invalid: null
void setFieldNull(const DbfField &f, char *record);

// Whether a field's value can be typed in (the viewer's grid): memo, currency and unknown fields
// cannot.
bool fieldIsEditable(const DbfField &f);
// A value typed by the user, checked strictly by the field's type, where the writers above are
// lenient: a float in general or exponent form with a point, a comma or the form's decimal
// point ("NAN", "INF" too); an integer as whole digits within the 32-bit range; a date or
// date-time in the form's pattern, "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy" or ISO; a
// logical as T, F, A, N, Y or 1, 0; a string within the field's width and code page. An empty
// text makes a date, date-time or logical field null. Throws TableError with a message that
// names the value, the field and what the field takes; the record is then unchanged.
void setFieldEditText(const DbfField &f, char *record, const QString &text, int codePage, const TextForm &form);

} // namespace elvor
