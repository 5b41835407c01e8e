#include "archive/dbf/ParadoxReader.h"

#include "archive/dbf/DbfRecord.h"
#include "archive/dbf/TableError.h"

#include "base/TextRegistry.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace elvor {

namespace {

// What is wrong with a Paradox file: "%2" of ParadoxChybnaStruktura; "%1", "%2", "%3" of the
// reasons are numbers.
const TextRegistration kTexts{
    {"LangStr", "ParadoxChybnaStruktura", "Soubor \"%1\" není platná tabulka Paradox: %2"},
    {"LangStr", "ParadoxKratkaHlavicka", "hlavička je zkrácená"},
    {"LangStr", "ParadoxNeniTabulka", "soubor není datová tabulka (typ souboru %1, verze %2)"},
    {"LangStr", "ParadoxVelikostBloku", "neznámá velikost datového bloku (%1)"},
    {"LangStr", "ParadoxSifrovana", "tabulka je zašifrovaná"},
    {"LangStr", "ParadoxPocetPoli", "hlavička udává %1 polí"},
    {"LangStr", "ParadoxChybnePole", "pole %1 typu %2 má chybnou délku %3"},
    {"LangStr", "ParadoxDelkaZaznamu", "délka záznamu v hlavičce (%1 B) nesouhlasí s délkami polí (%2 B)"},
    {"LangStr", "ParadoxJmenaPoli", "jména polí přesahují hlavičku"},
    {"LangStr", "ParadoxPrilisMnohoZaznamu", "hlavička udává %1 záznamů, soubor jich pojme nejvýše %2"},
    {"LangStr", "ParadoxBlokChybi", "datový blok %1 v souboru není (soubor je zkrácený nebo poškozený)"},
    {"LangStr", "ParadoxSmyckaBloku", "řetězec datových bloků se vrací k bloku %1"},
    {"LangStr", "ParadoxPlnyBlok", "datový blok %1 udává %2 záznamů, pojme nejvýše %3"},
    {"LangStr", "ParadoxChybiZaznamy", "datové bloky obsahují %1 záznamů, hlavička udává %2"},
};

// Field types of the header's field list.
enum ParadoxType : quint8 {
    kAlpha = 0x01, kDate = 0x02, kShort = 0x03, kLong = 0x04, kCurrency = 0x05, kNumber = 0x06,
    kLogical = 0x09, kTime = 0x14, kTimestamp = 0x15, kAutoInc = 0x16, kBcd = 0x17,
};

constexpr int kFixedHeader = 0x58;          // the part every version has
constexpr int kFixedHeaderV4 = 0x78;        // with the part that version 4 added
constexpr int kBlockHead = 6;               // next block, previous block, bytes used beyond one record
constexpr int kBcdLength = 17;              // the header's size of a BCD field is its decimals
constexpr int kBcdDigits = 32;
constexpr qint64 kJulianDayOfParadoxDay0 = 1721425;   // Paradox counts days from 1 January 1
constexpr qint64 kMsPerDay = 86400000;

// A field as the file stores it, beside the field of the record codec it becomes.
struct SourceField {
    quint8 type = 0;
    int size = 0;       // bytes in the file's record
    int decimals = 0;   // BCD only
};

[[noreturn]] void malformed(const QString &path, const QString &why)
{
    throw TableError(tableMessage("ParadoxChybnaStruktura").arg(path, why));
}

QString reason(const char *key)
{
    return tableMessage(key);
}

// The size a field of a fixed-size type has in the file; 0 for the types whose size the header
// gives.
int fixedSize(quint8 type)
{
    switch (type) {
    case kLogical: return 1;
    case kShort: return 2;
    case kDate: case kLong: case kTime: case kAutoInc: return 4;
    case kCurrency: case kNumber: case kTimestamp: return 8;
    case kBcd: return kBcdLength;
    default: return 0;
    }
}

DbfField recordField(quint8 type, int size)
{
    DbfField f;
    switch (type) {
    case kAlpha: f.type = FieldType::String; f.code = 'C'; f.length = size; break;
    case kDate: f.type = FieldType::Date; f.code = 'D'; f.length = 8; break;
    case kShort: case kLong: case kAutoInc: f.type = FieldType::Integer; f.code = 'I'; f.length = 4; break;
    case kCurrency: case kNumber: case kBcd: f.type = FieldType::Float; f.code = 'B'; f.length = 8; break;
    case kLogical: f.type = FieldType::Logical; f.code = 'L'; f.length = 1; break;
    case kTime: case kTimestamp: f.type = FieldType::DateTime; f.code = 'T'; f.length = 8; break;
    default: f.type = FieldType::Memo; f.code = 'M'; f.length = 10; break;   // memos, blobs, bytes
    }
    return f;
}

// Numbers are stored big-endian with the sign bit inverted, so that all zero bytes are blank:
// a positive number has the top bit set, a negative one is stored as its complement (integers
// with only the top bit flipped, which is the same for two's complement).
quint64 bigEndian(const char *d, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(d[i]);
    return v;
}

// false when blank
bool readInteger(const char *d, int bytes, qint32 *value)
{
    const quint64 raw = bigEndian(d, bytes);
    if (raw == 0)
        return false;
    const quint64 sign = quint64(1) << (8 * bytes - 1);
    const quint64 v = raw ^ sign;
    *value = bytes == 2 ? qint32(qint16(quint16(v))) : qint32(quint32(v));
    return true;
}

bool readDouble(const char *d, double *value)
{
    quint64 raw = bigEndian(d, 8);
    if (raw == 0)
        return false;
    constexpr quint64 kSign = quint64(1) << 63;
    raw = (raw & kSign) ? raw & ~kSign : ~raw;
    std::memcpy(value, &raw, 8);
    return true;
}

// A BCD field: the first byte holds the sign (top bit set: positive) and the decimals; then
// 32 digits as nibbles, the last `decimals` of them after the point, complemented when the number
// is negative. A blank field, or one with a nibble that is no digit, reads as 0.
double readBcd(const char *d, int decimals)
{
    if (d[0] == 0)
        return 0;
    const bool negative = !(quint8(d[0]) & 0x80);
    char text[kBcdDigits + 3];
    int n = 0;
    text[n++] = negative ? '-' : '+';
    for (int i = 0; i < kBcdDigits; ++i) {
        const quint8 byte = quint8(d[1 + i / 2]);
        int digit = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
        if (negative)
            digit = 15 - digit;
        if (digit > 9)
            return 0;
        if (i == kBcdDigits - decimals)
            text[n++] = '.';
        text[n++] = char('0' + digit);
    }
    return QByteArray(text, n).toDouble();
}

// One value of a Paradox record (data) into its field of a record of the codec (out).
void convertValue(const SourceField &source, const DbfField &f, const char *data, char *out)
{
    switch (source.type) {
    case kAlpha: {
        const char *end = static_cast<const char *>(std::memchr(data, 0, size_t(source.size)));
        const size_t length = end ? size_t(end - data) : size_t(source.size);
        std::memcpy(out, data, std::min(length, size_t(f.length)));
        break;
    }
    case kShort: case kLong: case kAutoInc: {
        qint32 v = 0;
        readInteger(data, source.size, &v);
        qToLittleEndian<qint32>(v, out);
        break;
    }
    case kDate: {
        qint32 days = 0;
        if (readInteger(data, 4, &days) && days > 0) {
            const QByteArray ymd = QDate::fromJulianDay(days + kJulianDayOfParadoxDay0).toString(u"yyyyMMdd").toLatin1();
            std::memcpy(out, ymd.constData(), size_t(std::min<qsizetype>(ymd.size(), 8)));
        }
        break;
    }
    case kTime: {
        qint32 ms = 0;
        std::memset(out, 0, 8);
        if (readInteger(data, 4, &ms)) {
            qToLittleEndian<qint32>(qint32(kJulianDayOf18991230), out);
            qToLittleEndian<qint32>(ms, out + 4);
        }
        break;
    }
    case kTimestamp: {
        double ms = 0;
        std::memset(out, 0, 8);
        // Milliseconds since 1 January 1; a value whose day no 32-bit day number holds is blank.
        if (readDouble(data, &ms) && ms > 0 && ms < double(INT32_MAX - kJulianDayOfParadoxDay0) * kMsPerDay) {
            const double days = std::floor(ms / double(kMsPerDay));
            qToLittleEndian<qint32>(qint32(days) + qint32(kJulianDayOfParadoxDay0), out);
            qToLittleEndian<qint32>(qint32(ms - days * double(kMsPerDay)), out + 4);
        }
        break;
    }
    case kCurrency: case kNumber: {
        double v = 0;
        readDouble(data, &v);
        qToLittleEndian(v, out);
        break;
    }
    case kBcd:
        qToLittleEndian(readBcd(data, source.decimals), out);
        break;
    case kLogical:
        // Blank is null; the top bit marks the stored value, whose other bits say true.
        *out = data[0] == 0 ? '?' : ((quint8(data[0]) & 0x80) && !(quint8(data[0]) & 0x7F) ? 'F' : 'T');
        break;
    default:
        break;
    }
}

} // namespace

ParadoxReader::ParadoxReader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TableError(tableMessage("DbfNelzeOtevrit").arg(path, file.errorString()));
    const qint64 fileSize = file.size();
    const auto readAt = [&](qint64 offset, qint64 size) {
        QByteArray bytes;
        if (file.seek(offset))
            bytes = file.read(size);
        if (bytes.size() != size)
            throw TableError(tableMessage("DbfNelzeOtevrit").arg(path, file.errorString()));
        return bytes;
    };

    // The fixed part of the header.
    if (fileSize < kFixedHeader)
        malformed(path, reason("ParadoxKratkaHlavicka"));
    QByteArray head = readAt(0, kFixedHeader);
    const char *h = head.constData();
    const int recordSize = qFromLittleEndian<quint16>(h);
    const int headerSize = qFromLittleEndian<quint16>(h + 0x02);
    const int fileType = quint8(h[0x04]);
    const int maxTableSize = quint8(h[0x05]);
    const quint32 declaredRows = qFromLittleEndian<quint32>(h + 0x06);
    const int firstBlock = qFromLittleEndian<quint16>(h + 0x0E);
    const int numFields = qFromLittleEndian<qint16>(h + 0x21);
    const quint32 encryption1 = qFromLittleEndian<quint32>(h + 0x25);
    const int version = quint8(h[0x39]);
    // Data tables only (0 keyed, 2 not keyed); versions 3.0 (3) to 7 (12).
    if ((fileType != 0 && fileType != 2) || version < 3 || version > 12)
        malformed(path, reason("ParadoxNeniTabulka").arg(fileType).arg(version));
    const bool version4 = version >= 5;
    const int fieldInfo = version4 ? kFixedHeaderV4 : kFixedHeader;
    if (headerSize < fieldInfo || headerSize > fileSize)
        malformed(path, reason("ParadoxKratkaHlavicka"));
    head = readAt(0, headerSize);
    h = head.constData();
    static constexpr int kBlockKilobytes[] = {1, 2, 3, 4, 8, 16, 32};
    if (std::find(std::begin(kBlockKilobytes), std::end(kBlockKilobytes), maxTableSize) == std::end(kBlockKilobytes))
        malformed(path, reason("ParadoxVelikostBloku").arg(maxTableSize));
    const int blockSize = maxTableSize * 0x400;
    if ((version4 ? qFromLittleEndian<quint32>(h + 0x5C) : encryption1) != 0)
        malformed(path, reason("ParadoxSifrovana"));
    // The code page the table was made in; its texts are read in the Windows code page of the
    // program's users unless the table is Cyrillic.
    codePage_ = version4 && qFromLittleEndian<quint16>(h + 0x6A) == 1251 ? 1251 : 1250;

    // The fields: types and sizes, then after the pointers of the running engine and the table
    // name, the names one after the other, each ended by a zero byte.
    const int tableNameLength = version >= 12 ? 261 : 79;
    qint64 namesAt = qint64(fieldInfo) + 2 * qint64(numFields) + 4 + 4 * qint64(numFields) + tableNameLength;
    if (numFields <= 0 || namesAt > headerSize)
        malformed(path, reason("ParadoxPocetPoli").arg(numFields));
    std::vector<SourceField> sources;
    int sourceLength = 0;
    int offset = 1;
    for (int i = 0; i < numFields; ++i) {
        SourceField s;
        s.type = quint8(h[fieldInfo + 2 * i]);
        s.size = quint8(h[fieldInfo + 2 * i + 1]);
        const int fixed = fixedSize(s.type);
        if (s.type == kBcd) {
            s.decimals = s.size;
            s.size = kBcdLength;
        }
        if ((fixed > 0 && s.size != fixed) || s.size == 0 || s.decimals > kBcdDigits)
            malformed(path, reason("ParadoxChybnePole").arg(i + 1).arg(s.type).arg(s.size));
        const qsizetype nameEnd = head.indexOf('\0', namesAt);
        if (nameEnd < 0)
            malformed(path, reason("ParadoxJmenaPoli"));
        DbfField f = recordField(s.type, s.size);
        f.name = decodeTableText(head.mid(namesAt, nameEnd - namesAt), codePage_);
        f.offset = offset;
        offset += f.length;
        namesAt = nameEnd + 1;
        sourceLength += s.size;
        sources.push_back(s);
        fields_.append(f);
    }
    // The header's record size is what each row takes in a block: it must be the fields' sum,
    // or the rows would be read at the wrong places.
    if (recordSize != sourceLength || kBlockHead + recordSize > blockSize)
        malformed(path, reason("ParadoxDelkaZaznamu").arg(recordSize).arg(sourceLength));
    recordLength_ = offset;

    // The rows, block by block along the chain. No count is taken on the header's word alone:
    // the file's size bounds the blocks, the blocks bound the rows.
    const qint64 blocksInFile = (fileSize - headerSize) / blockSize;
    const qint64 rowsPerBlock = (blockSize - kBlockHead) / recordSize;
    if (qint64(declaredRows) > blocksInFile * rowsPerBlock)
        malformed(path, reason("ParadoxPrilisMnohoZaznamu").arg(declaredRows).arg(blocksInFile * rowsPerBlock));
    const qint64 rows = declaredRows;
    rows_ = QByteArray(rows * recordLength_, ' ');
    std::vector<bool> visited(size_t(blocksInFile) + 1, false);
    qint64 done = 0;
    for (qint64 block = firstBlock; done < rows;) {
        if (block == 0)
            malformed(path, reason("ParadoxChybiZaznamy").arg(done).arg(rows));
        if (block > blocksInFile)
            malformed(path, reason("ParadoxBlokChybi").arg(block));
        if (visited[size_t(block)])
            malformed(path, reason("ParadoxSmyckaBloku").arg(block));
        visited[size_t(block)] = true;
        const QByteArray bytes = readAt(headerSize + (block - 1) * blockSize, blockSize);
        const char *b = bytes.constData();
        const int used = qFromLittleEndian<qint16>(b + 4);
        const qint64 inBlock = used < 0 ? 0 : used / recordSize + 1;
        if (inBlock > rowsPerBlock)
            malformed(path, reason("ParadoxPlnyBlok").arg(block).arg(inBlock).arg(rowsPerBlock));
        for (qint64 r = 0; r < inBlock && done < rows; ++r, ++done) {
            const char *source = b + kBlockHead + r * recordSize;
            char *record = rows_.data() + done * recordLength_;
            for (size_t i = 0; i < sources.size(); ++i) {
                convertValue(sources[i], fields_.at(qsizetype(i)), source, record + fields_.at(qsizetype(i)).offset);
                source += sources[i].size;
            }
        }
        block = qFromLittleEndian<quint16>(b);
    }
    rowCount_ = rows;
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
