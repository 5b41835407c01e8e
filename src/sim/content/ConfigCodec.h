#pragma once

// Small helpers with which the configuration and archive content builds and checks device
// records: little-endian fields, floats, the device's packed time, texts and refusals.

#include "sim/ObjectStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace elvor::sim::content {

// A float that is not a number travels as this bit pattern.
constexpr quint32 NanBits = 0xFFC00000u;
float nanFloat();

// Builds a record field by field, little-endian.
class RecordBuilder {
public:
    RecordBuilder &u8(int v);
    RecordBuilder &i8(int v) { return u8(v & 0xFF); }
    RecordBuilder &u16(quint32 v);
    RecordBuilder &u32(quint32 v);
    RecordBuilder &i32(qint32 v) { return u32(quint32(v)); }
    RecordBuilder &f32(float v);
    RecordBuilder &zeros(int count);
    RecordBuilder &bytes(const QByteArray &b);
    int size() const { return int(data_.size()); }
    QByteArray take() const { return data_; }

private:
    QByteArray data_;
};

// Field access; reading beyond the end gives 0 and writing beyond it does nothing, so a short
// record can never be read or written out of bounds.
quint8 getU8(const QByteArray &b, int offset);
quint16 getU16(const QByteArray &b, int offset);
quint32 getU32(const QByteArray &b, int offset);
float getF32(const QByteArray &b, int offset);
void putU8(QByteArray &b, int offset, quint8 v);
void putU16(QByteArray &b, int offset, quint16 v);
void putU32(QByteArray &b, int offset, quint32 v);
void putF32(QByteArray &b, int offset, float v);

// The device keeps its clock as calendar fields without zone or summer time, so its archive
// arithmetic works on seconds counted on that calendar from 2000-01-01 00:00:00.
qint64 deviceSeconds(const QDateTime &localTime);
// 0xFFFFFFFF for seconds outside the years 2000 to 2063 that the packed time can hold.
quint32 pkTimeFromSeconds(qint64 secs);
// -1 for the reserved values and for fields that are not a valid date and time.
qint64 secondsFromPkTime(quint32 pk);

// A text object's bytes: the lines joined with CR LF in the store's code page.
QByteArray textBytes(const ObjectStore &store, const QStringList &lines);
// The lines of a text object (CR LF, or a lone LF, ends a line).
QStringList textLines(const ObjectStore &store, const QByteArray &bytes);

// The device's refusals of a write. Each carries a short device text.
constexpr quint8 RcWrongLength = 20;    // the record has not the length the object needs
constexpr quint8 RcInvalidValue = 21;   // a field holds a value the device cannot take
constexpr quint8 RcNotAllowed = 22;     // the object cannot be written in this state
[[noreturn]] void refuseLength(const ObjectStore &store, int got, int expected);
[[noreturn]] void refuseValue(const ObjectStore &store, const QString &what);
[[noreturn]] void refuse(const ObjectStore &store, quint8 code, const QString &text);

} // namespace elvor::sim::content
