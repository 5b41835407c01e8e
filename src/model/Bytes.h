#pragma once

#include <QByteArray>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <cstring>

namespace elvor {

// Little-endian fields of device records. Every read and in-place write checks that the field
// lies inside the record and throws InputError (a clear "record too short" text) when it does
// not, so a short reply can never make a decoder read or write past its end.

// Throws unless bytes [offset, offset + size) lie inside `record`.
void requireBytes(const QByteArray &record, qsizetype offset, qsizetype size);

// A float that is not a number travels as 0xFFC00000; doubles use the matching 0xFFF8....
constexpr quint32 FloatNanBits = 0xFFC00000u;
constexpr quint64 DoubleNanBits = 0xFFF8000000000000ull;

namespace bytes_detail {
template <typename T>
T load(const QByteArray &record, qsizetype offset)
{
    requireBytes(record, offset, sizeof(T));
    return qFromLittleEndian<T>(record.constData() + offset);
}
template <typename T>
void store(QByteArray &record, qsizetype offset, T value)
{
    requireBytes(record, offset, sizeof(T));
    qToLittleEndian<T>(value, record.data() + offset);
}
template <typename T>
void push(QByteArray &record, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    record.append(raw, sizeof(T));
}
inline quint32 floatBits(float v) { return std::isnan(v) ? FloatNanBits : std::bit_cast<quint32>(v); }
inline quint64 doubleBits(double v) { return std::isnan(v) ? DoubleNanBits : std::bit_cast<quint64>(v); }
} // namespace bytes_detail

inline quint8 readU8(const QByteArray &r, qsizetype offset) { return bytes_detail::load<quint8>(r, offset); }
inline quint16 readU16(const QByteArray &r, qsizetype offset) { return bytes_detail::load<quint16>(r, offset); }
inline qint16 readI16(const QByteArray &r, qsizetype offset) { return bytes_detail::load<qint16>(r, offset); }
inline quint32 readU32(const QByteArray &r, qsizetype offset) { return bytes_detail::load<quint32>(r, offset); }
inline qint32 readI32(const QByteArray &r, qsizetype offset) { return bytes_detail::load<qint32>(r, offset); }
inline quint64 readU64(const QByteArray &r, qsizetype offset) { return bytes_detail::load<quint64>(r, offset); }
inline float readF32(const QByteArray &r, qsizetype offset) { return std::bit_cast<float>(readU32(r, offset)); }
inline double readF64(const QByteArray &r, qsizetype offset) { return std::bit_cast<double>(readU64(r, offset)); }

// In place: the record keeps its size.
inline void writeU8(QByteArray &r, qsizetype offset, quint8 v) { bytes_detail::store(r, offset, v); }
inline void writeU16(QByteArray &r, qsizetype offset, quint16 v) { bytes_detail::store(r, offset, v); }
inline void writeI16(QByteArray &r, qsizetype offset, qint16 v) { bytes_detail::store(r, offset, v); }
inline void writeU32(QByteArray &r, qsizetype offset, quint32 v) { bytes_detail::store(r, offset, v); }
inline void writeI32(QByteArray &r, qsizetype offset, qint32 v) { bytes_detail::store(r, offset, v); }
inline void writeU64(QByteArray &r, qsizetype offset, quint64 v) { bytes_detail::store(r, offset, v); }
inline void writeF32(QByteArray &r, qsizetype offset, float v) { writeU32(r, offset, bytes_detail::floatBits(v)); }
inline void writeF64(QByteArray &r, qsizetype offset, double v) { writeU64(r, offset, bytes_detail::doubleBits(v)); }

// At the end of a record being built.
inline void appendU8(QByteArray &r, quint8 v) { bytes_detail::push(r, v); }
inline void appendU16(QByteArray &r, quint16 v) { bytes_detail::push(r, v); }
inline void appendI16(QByteArray &r, qint16 v) { bytes_detail::push(r, v); }
inline void appendU32(QByteArray &r, quint32 v) { bytes_detail::push(r, v); }
inline void appendI32(QByteArray &r, qint32 v) { bytes_detail::push(r, v); }
inline void appendU64(QByteArray &r, quint64 v) { bytes_detail::push(r, v); }
inline void appendF32(QByteArray &r, float v) { appendU32(r, bytes_detail::floatBits(v)); }
inline void appendF64(QByteArray &r, double v) { appendU64(r, bytes_detail::doubleBits(v)); }

} // namespace elvor
