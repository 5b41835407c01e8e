#include "archive/dbf/ParadoxReader.h"

#include "archive/dbf/DbfRecord.h"
#include "archive/dbf/TableError.h"

#include <QFile>
#include <QtEndian>

extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace elvor {

namespace {

constexpr qint64 kJulianDayOfParadoxDay0 = 1721425;   // Paradox counts days from 1 January 1

// pxlib reports its errors through a callback while a call runs; the last one is kept for the
// message.
thread_local QString paradoxError;
void paradoxErrorHandler(pxdoc_t *, int, const char *message, void *)
{
    paradoxError = QString::fromLocal8Bit(message);
}

[[noreturn]] void cannotOpen(const QString &path, const QString &why)
{
    throw TableError(tableMessage("DbfNelzeOtevrit").arg(path, why));
}

[[noreturn]] void malformed(const QString &path)
{
    throw TableError(tableMessage("DbfChybnaStruktura").arg(path, paradoxError));
}

DbfField fieldOf(const pxfield_t &pf, int codePage)
{
    DbfField f;
    f.name = decodeTableText(QByteArray(pf.px_fname), codePage);
    switch (pf.px_ftype) {
    case pxfAlpha: f.type = FieldType::String; f.code = 'C'; f.length = std::max(1, pf.px_flen); break;
    case pxfDate: f.type = FieldType::Date; f.code = 'D'; f.length = 8; break;
    case pxfShort: case pxfLong: case pxfAutoInc: f.type = FieldType::Integer; f.code = 'I'; f.length = 4; break;
    case pxfCurrency: case pxfNumber: case pxfBCD: f.type = FieldType::Float; f.code = 'B'; f.length = 8; break;
    case pxfLogical: f.type = FieldType::Logical; f.code = 'L'; f.length = 1; break;
    case pxfTime: case pxfTimestamp: f.type = FieldType::DateTime; f.code = 'T'; f.length = 8; break;
    default: f.type = FieldType::Memo; f.code = 'M'; f.length = 10; break;
    }
    return f;
}

// One value of a Paradox record (data, in pxlib's form) into a field of a record (out).
void convertValue(pxdoc_t *doc, const pxfield_t &pf, const DbfField &f, char *data, char *out)
{
    switch (pf.px_ftype) {
    case pxfAlpha: {
        char *value = nullptr;
        if (PX_get_data_alpha(doc, data, pf.px_flen, &value) > 0 && value) {
            std::memcpy(out, value, std::min<size_t>(std::strlen(value), size_t(f.length)));
            doc->free(doc, value);
        }
        break;
    }
    case pxfShort: {
        short v = 0;
        qToLittleEndian<qint32>(PX_get_data_short(doc, data, pf.px_flen, &v) > 0 ? v : 0, out);
        break;
    }
    case pxfLong: case pxfAutoInc: {
        long v = 0;
        qToLittleEndian<qint32>(PX_get_data_long(doc, data, pf.px_flen, &v) > 0 ? qint32(v) : 0, out);
        break;
    }
    case pxfDate: {
        long days = 0;
        if (PX_get_data_long(doc, data, pf.px_flen, &days) > 0 && days > 0) {
            const QByteArray ymd = QDate::fromJulianDay(days + kJulianDayOfParadoxDay0).toString(u"yyyyMMdd").toLatin1();
            std::memcpy(out, ymd.constData(), size_t(std::min<qsizetype>(ymd.size(), 8)));
        }
        break;
    }
    case pxfTime: {
        long ms = 0;
        std::memset(out, 0, 8);
        if (PX_get_data_long(doc, data, pf.px_flen, &ms) > 0) {
            qToLittleEndian<qint32>(qint32(kJulianDayOf18991230), out);
            qToLittleEndian<qint32>(qint32(ms), out + 4);
        }
        break;
    }
    case pxfTimestamp: {
        double ms = 0;
        std::memset(out, 0, 8);
        if (PX_get_data_double(doc, data, pf.px_flen, &ms) > 0 && ms > 0) {
            const double days = std::floor(ms / 86400000.0);
            qToLittleEndian<qint32>(qint32(days) + qint32(kJulianDayOfParadoxDay0), out);
            qToLittleEndian<qint32>(qint32(ms - days * 86400000.0), out + 4);
        }
        break;
    }
    case pxfCurrency: case pxfNumber: {
        double v = 0;
        if (PX_get_data_double(doc, data, pf.px_flen, &v) <= 0)
            v = 0;
        std::memcpy(out, &v, 8);
        break;
    }
    case pxfBCD: {
        char *value = nullptr;
        double v = 0;
        if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char *>(data), pf.px_fdc, &value) > 0 && value) {
            v = QByteArray(value).toDouble();
            doc->free(doc, value);
        }
        std::memcpy(out, &v, 8);
        break;
    }
    case pxfLogical: {
        char v = 0;
        const int got = PX_get_data_byte(doc, data, pf.px_flen, &v);
        *out = got > 0 ? (v ? 'T' : 'F') : '?';
        break;
    }
    default:
        break;
    }
}

} // namespace

ParadoxReader::ParadoxReader(const QString &path)
{
    paradoxError.clear();
    pxdoc_t *doc = PX_new2(paradoxErrorHandler, nullptr, nullptr, nullptr);
    if (!doc)
        cannotOpen(path, QStringLiteral("pxlib"));
    struct Closer {
        pxdoc_t *doc;
        ~Closer() { PX_close(doc); PX_delete(doc); }
    };
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0) {
        PX_delete(doc);
        cannotOpen(path, paradoxError);
    }
    Closer closer{doc};
    const int fieldCount = PX_get_num_fields(doc);
    const int rowCount = PX_get_num_records(doc);
    pxfield_t *pxFields = PX_get_fields(doc);
    if (fieldCount <= 0 || !pxFields || rowCount < 0)
        malformed(path);
    codePage_ = doc->px_head && doc->px_head->px_doscodepage == 1251 ? 1251 : 1250;
    int offset = 1;
    int sourceLength = 0;
    for (int i = 0; i < fieldCount; ++i) {
        DbfField f = fieldOf(pxFields[i], codePage_);
        f.offset = offset;
        offset += f.length;
        sourceLength += pxFields[i].px_flen;
        fields_.append(f);
    }
    recordLength_ = offset;
    rows_ = QByteArray(qint64(rowCount) * recordLength_, ' ');
    QByteArray source(sourceLength + 16, '\0');
    for (int r = 0; r < rowCount; ++r) {
        if (!PX_get_record(doc, r, source.data()))
            malformed(path);
        char *record = rows_.data() + qint64(r) * recordLength_;
        int at = 0;
        for (int i = 0; i < fieldCount; ++i) {
            const DbfField &f = fields_.at(i);
            convertValue(doc, pxFields[i], f, source.data() + at, record + f.offset);
            at += pxFields[i].px_flen;
        }
    }
    rowCount_ = rowCount;
}

int ParadoxReader::readRecords(qint64 first, int count, QByteArray &buffer) const
{
    if (first < 0 || first >= rowCount_ || count <= 0) {
        buffer.clear();
        return 0;
    }
    count = int(std::min<qint64>(count, rowCount_ - first));
    buffer = rows_.mid(first * recordLength_, qint64(count) * recordLength_);
    return count;
}

} // namespace elvor
