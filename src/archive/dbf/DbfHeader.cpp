/*
 * Builds, encodes and parses the header of a dBASE-style table file. define() lays out a new
 * table's fields, offsets and lengths. encode() turns that layout into bytes: a 32-byte prefix,
 * one 32-byte descriptor per field, the 0x0D terminator, an empty database link and this program's
 * extension block. parse() reads such a header back, including level 7 descriptors, and takes the
 * full names, the index and the deleted-rows flag from the extension block when the block reads
 * whole. declaredLength() tells a reader how many bytes to fetch before parse(), and
 * encodeUpdate() gives the date and row-count bytes for an update in place.
 */
#include "archive/dbf/DbfHeader.h"

#include "archive/dbf/DbfRecord.h"
#include "archive/dbf/TableError.h"

#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace elvor {

namespace {

constexpr char kHeaderEnd = 0x0D;
constexpr int kPrefixLength = 32;               // the fixed part before the field descriptors
constexpr int kDescriptorLength = 32;
constexpr int kShortNameLength = 10;            // name bytes of a descriptor we write
constexpr int kDatabaseLinkSize = 263;          // the empty database link of version 0x30 tables
constexpr char kExtensionMagic[4] = {'E', 'L', 'V', 'X'};
constexpr quint8 kExtensionVersion = 1;
constexpr int kExtensionFlagsOffset = 5;         // from the start of the block

// Both helpers throw instead of returning; the why text fills %2 after the path.
[[noreturn]] void malformed(const QString &path, const QString &why)
{
    throw TableError(tableMessage("DbfChybnaStruktura").arg(path, why));
}

[[noreturn]] void refused(const QString &path, const QString &why)
{
    throw TableError(tableMessage("DbfNelzeVytvorit").arg(path, why));
}

// Only 1251 gets its own mark. Every other code page is written as 0xC8, which codePageFromMark
// reads back as 1250.
quint8 codePageMark(int codePage) { return codePage == 1251 ? 0xC9 : 0xC8; }

// The language driver mark of byte 29: DOS code pages are read as such, not as their Windows
// neighbours (852 is not 1250: "č" is 0x9F in one and 0xE8 in the other).
int codePageFromMark(quint8 mark)
{
    switch (mark) {
    case 0xC9: return 1251;
    case 0x01: return 437;
    case 0x02: return 850;
    case 0x64: return 852;
    case 0x26: case 0x65: return 866;
    case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
    default: return 1250;   // 0xC8 and anything unknown: the code page of this program's users
    }
}

// 'O' is always a binary double; 'B' is one only in versions 0x30 to 0x32 and a memo reference
// otherwise.
bool isBinaryDoubleCode(char code, int version)
{
    return code == 'O' || (code == 'B' && (version == 0x30 || version == 0x31 || version == 0x32));
}

// A fixed-width type is Unknown when its descriptor gives another length, for example an 'I' field
// of 2 bytes.
FieldType typeOfCode(char code, int version, int length)
{
    switch (code) {
    case 'C': case 'V': return FieldType::String;
    case 'I': case '+': return length == 4 ? FieldType::Integer : FieldType::Unknown;
    case 'T': case '@': return length == 8 ? FieldType::DateTime : FieldType::Unknown;
    case 'D': return FieldType::Date;
    case 'L': return FieldType::Logical;
    case 'N': case 'F': return FieldType::Numeric;
    case 'Y': return length == 8 ? FieldType::Currency : FieldType::Unknown;
    case 'M': case 'G': case 'P': return FieldType::Memo;
    case 'B': case 'O':
        if (isBinaryDoubleCode(code, version))
            return length == 8 ? FieldType::Float : FieldType::Unknown;
        return FieldType::Memo;
    default: return FieldType::Unknown;
    }
}

// The descriptor holds at most 10 bytes of a name; shortened names are kept distinct so that
// other readers see distinct columns.
QList<QByteArray> shortNames(const QVector<DbfField> &fields, int codePage)
{
    QList<QByteArray> names;
    // Compares case-insensitively against the names already chosen.
    auto taken = [&names](const QByteArray &n) {
        for (const QByteArray &s : names)
            if (s.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const DbfField &f : fields) {
        // NUL bytes become '_' because a reader takes the name up to its first NUL; the first 10
        // bytes are then kept.
        QByteArray name = encodeTableText(f.name, codePage).replace('\0', '_').left(kShortNameLength);
        // For example, TEMPERATURE1 and TEMPERATURE2 both cut to TEMPERATUR. The second name is
        // taken, so it becomes TEMPERAT~1, and a third one would become TEMPERAT~2.
        for (int k = 1; taken(name); ++k) {
            const QByteArray suffix = '~' + QByteArray::number(k);
            name = name.left(kShortNameLength - suffix.size()) + suffix;
        }
        names.append(name);
    }
    return names;
}

} // namespace

QByteArray DbfHeader::encodeUpdate(QDate date, qint64 rows)
{
    QByteArray bytes(kUpdateLength, '\0');
    // The year is stored in one byte as years since 1900.
    bytes[0] = char(date.year() - 1900);
    bytes[1] = char(date.month());
    bytes[2] = char(date.day());
    // The row count goes at its prefix offset relative to the update block, cast to 32 bits.
    qToLittleEndian<quint32>(quint32(rows), bytes.data() + kRowCountOffset - kUpdateOffset);
    return bytes;
}

qint64 DbfHeader::flagsOffset() const
{
    // -1 when the header has no extension block, so there is no flags byte to rewrite.
    return extensionOffset < 0 ? -1 : extensionOffset + kExtensionFlagsOffset;
}

// ---------------------------------------------------------------------------------------------
// A new table

DbfHeader DbfHeader::define(const QVector<FieldDef> &defs, const std::optional<IndexDef> &indexDef, int codePage,
                            const QDate &date, const QString &path)
{
    if (defs.isEmpty())
        refused(path, QStringLiteral("žádná pole"));
    DbfHeader h;
    // New tables are always version 0x30.
    h.version = 0x30;
    h.lastUpdate = date;
    // Any code page other than 1251 becomes 1250, the two code pages codePageMark can write.
    h.codePage = codePage == 1251 ? 1251 : 1250;
    h.hasDeleted = false;
    // Byte 0 of each record is the dBASE deletion mark, so fields start at offset 1.
    int offset = 1;
    for (int i = 0; i < defs.size(); ++i) {
        const FieldDef &d = defs.at(i);
        if (d.name.trimmed().isEmpty())
            refused(path, QStringLiteral("pole %1 nemá jméno").arg(i + 1));
        // Names must be unique case-insensitively; each field is checked against all earlier ones.
        for (int j = 0; j < i; ++j)
            if (defs.at(j).name.compare(d.name, Qt::CaseInsensitive) == 0)
                refused(path, QStringLiteral("pole \"%1\" je dvakrát").arg(d.name));
        DbfField f;
        f.name = d.name;
        f.type = d.type;
        // Only float, integer, date-time and string fields can be created; every other type is
        // refused.
        switch (d.type) {
        case FieldType::Float: f.code = 'O'; f.length = 8; break;
        case FieldType::Integer: f.code = 'I'; f.length = 4; break;
        case FieldType::DateTime: f.code = 'T'; f.length = 8; break;
        case FieldType::String:
            if (d.length < 1 || d.length > 254)
                refused(path, QStringLiteral("délka pole \"%1\" musí být 1 až 254").arg(d.name));
            f.code = 'C';
            f.length = d.length;
            break;
        default:
            refused(path, QStringLiteral("typ pole \"%1\" nelze vytvořit").arg(d.name));
        }
        // The extension block stores each full name after a single length byte, so at most 255
        // UTF-8 bytes fit.
        if (d.name.toUtf8().size() > 255)
            refused(path, QStringLiteral("jméno pole \"%1\" je dlouhé").arg(d.name));
        f.offset = offset;
        offset += f.length;
        // Names are unique, so at most one field matches the index field.
        if (indexDef && d.name.compare(indexDef->field, Qt::CaseInsensitive) == 0)
            h.indexField = i;
        h.fields.append(f);
    }
    if (indexDef && h.indexField < 0)
        refused(path, QStringLiteral("index \"%1\": pole \"%2\" neexistuje").arg(indexDef->name, indexDef->field));
    h.index = indexDef;
    h.recordLength = offset;
    // The extension block's size depends on the fields and the index, so both must be set before
    // this length is computed.
    const qint64 descriptorsEnd = kPrefixLength + qint64(h.fields.size()) * kDescriptorLength;
    const qint64 headerLength = descriptorsEnd + 1 + kDatabaseLinkSize + h.extensionBlock().size();
    // The header and record lengths are stored in 16 bits.
    if (headerLength > 65535 || h.recordLength > 65535)
        refused(path, QStringLiteral("příliš mnoho polí"));
    h.headerLength = int(headerLength);
    // The block starts after the terminator byte and the database link.
    h.extensionOffset = descriptorsEnd + 1 + kDatabaseLinkSize;
    return h;
}

// Our block: magic, version, flags, index field (16 bits, -1 for none), index name, primary
// flag, then the full field names in UTF-8, each after its length byte.
QByteArray DbfHeader::extensionBlock() const
{
    // Offsets in the block are magic 0..3, version 4, flags 5, index field 6..7 and name length 8.
    // With an empty index name the fixed part ends at 10 bytes, the minimum parse() checks for.
    QByteArray block(kExtensionMagic, 4);
    block.append(char(kExtensionVersion));
    block.append(char(hasDeleted ? kHasDeletedFlag : 0));
    QByteArray word(2, '\0');
    qToLittleEndian<qint16>(qint16(index ? indexField : -1), word.data());
    block += word;
    // The index name is cut to 255 bytes to fit its length byte. Field names are not cut here,
    // because define() refuses longer ones.
    const QByteArray indexName = index ? index->name.toUtf8().left(255) : QByteArray();
    block.append(char(indexName.size()));
    block += indexName;
    block.append(char(index && index->primary ? 1 : 0));
    for (const DbfField &f : fields) {
        const QByteArray name = f.name.toUtf8();
        block.append(char(name.size()));
        block += name;
    }
    return block;
}

QByteArray DbfHeader::encode() const
{
    QByteArray header(kPrefixLength, '\0');
    // Always written as version 0x30, whatever the version member holds.
    header[0] = char(0x30);
    // An invalid date leaves the three date bytes zero.
    if (lastUpdate.isValid()) {
        header[1] = char(lastUpdate.year() - 1900);
        header[2] = char(lastUpdate.month());
        header[3] = char(lastUpdate.day());
    }
    qToLittleEndian<quint32>(quint32(rowCount), header.data() + kRowCountOffset);
    qToLittleEndian<quint16>(quint16(headerLength), header.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), header.data() + 10);
    header[29] = char(codePageMark(codePage));
    const QList<QByteArray> names = shortNames(fields, codePage);
    for (int i = 0; i < fields.size(); ++i) {
        const DbfField &f = fields.at(i);
        QByteArray d(kDescriptorLength, '\0');
        // The short name fills at most bytes 0..9, so byte 10 stays NUL and ends it.
        std::memcpy(d.data(), names.at(i).constData(), size_t(names.at(i).size()));
        d[11] = f.code;
        qToLittleEndian<quint32>(quint32(f.offset), d.data() + 12);
        // For example, a character field of 300 bytes gets 44 in byte 16 and 1 in byte 17 (300 =
        // 256 + 44).
        d[16] = char(f.length & 0xFF);
        // Character fields longer than 255 keep the high byte where others keep the decimals.
        d[17] = char(f.code == 'C' ? f.length >> 8 : f.decimals);
        header += d;
    }
    header.append(kHeaderEnd);
    header += QByteArray(kDatabaseLinkSize, '\0');
    header += extensionBlock();
    return header;
}

// ---------------------------------------------------------------------------------------------
// Reading

int DbfHeader::declaredLength(const QByteArray &bytes)
{
    // Fewer than 32 bytes give 0. Otherwise this is the 16-bit header length from bytes 8..9, so a
    // reader can fetch the whole header before calling parse().
    return bytes.size() < kPrefixLength ? 0 : int(qFromLittleEndian<quint16>(bytes.constData() + 8));
}

DbfHeader DbfHeader::parse(const QByteArray &bytes, const QString &path)
{
    if (bytes.size() < kPrefixLength)
        malformed(path, QStringLiteral("hlavička je zkrácená"));
    // One pointer for the fixed part: each constData() call may give the one-byte buffer of an
    // empty array for all the compiler knows, which it would then see read beyond its end.
    const char *prefix = bytes.constData();
    DbfHeader h;
    h.version = quint8(prefix[0]);
    // Zero date bytes give an invalid QDate.
    h.lastUpdate = QDate(1900 + quint8(prefix[1]), quint8(prefix[2]), quint8(prefix[3]));
    // Level 7 tables (low three version bits equal to 4) use 48-byte descriptors with 32-byte
    // names, starting at byte 68.
    const bool level7 = (h.version & 0x07) == 0x04;
    h.rowCount = qFromLittleEndian<quint32>(prefix + kRowCountOffset);
    h.headerLength = qFromLittleEndian<quint16>(prefix + 8);
    h.recordLength = qFromLittleEndian<quint16>(prefix + 10);
    h.codePage = codePageFromMark(quint8(prefix[29]));
    const int firstDescriptor = level7 ? 68 : kPrefixLength;
    const int descriptorSize = level7 ? 48 : kDescriptorLength;
    // Two bytes is the smallest record: the deletion mark and a one-byte field.
    if (h.headerLength < firstDescriptor + 1 || h.recordLength < 2)
        malformed(path, QStringLiteral("chybná délka hlavičky nebo záznamu"));
    if (bytes.size() < h.headerLength)
        malformed(path, QStringLiteral("soubor je kratší než jeho hlavička"));
    const QByteArray header = bytes.left(h.headerLength);

    int offset = 1;
    int pos = firstDescriptor;
    // Descriptors run until the 0x0D terminator or the declared header end.
    while (pos < h.headerLength && header[pos] != kHeaderEnd) {
        if (pos + descriptorSize > h.headerLength)
            malformed(path, QStringLiteral("popis pole %1 je zkrácený").arg(h.fields.size() + 1));
        const char *d = header.constData() + pos;
        DbfField f;
        const int nameBytes = level7 ? 32 : 11;
        // The name ends at its first NUL or at the name width, whichever comes first.
        f.name = decodeTableText(QByteArray(d, int(qstrnlen(d, uint(nameBytes)))), h.codePage).trimmed();
        f.code = d[level7 ? 32 : 11];
        f.length = quint8(d[level7 ? 33 : 16]);
        f.decimals = quint8(d[level7 ? 34 : 17]);
        if (f.code == 'C' && !level7) {   // character fields longer than 255 keep the high byte here
            f.length |= f.decimals << 8;
            f.decimals = 0;
        }
        f.type = level7 && (f.code == 'I' || f.code == 'O' || f.code == '@' || f.code == '+')
                     ? FieldType::Unknown   // level 7 stores these in a sort order of its own
                     : typeOfCode(f.code, h.version, f.length);
        if (f.length <= 0)
            malformed(path, QStringLiteral("pole %1 má nulovou délku").arg(h.fields.size() + 1));
        if ((f.code == 'I' || f.code == 'T' || f.code == 'Y') && f.length != (f.code == 'I' ? 4 : 8))
            malformed(path, QStringLiteral("pole \"%1\" typu %2 má délku %3").arg(f.name, QChar::fromLatin1(f.code)).arg(f.length));
        // An unnamed field gets FIELDn, with n its 1-based position.
        if (f.name.isEmpty())
            f.name = QStringLiteral("FIELD%1").arg(h.fields.size() + 1);
        // Offsets come from summing lengths from byte 1; they are not read from the descriptor.
        f.offset = offset;
        offset += f.length;
        h.fields.append(f);
        pos += descriptorSize;
    }
    if (h.fields.isEmpty())
        malformed(path, QStringLiteral("tabulka nemá žádná pole"));
    // Fields may be shorter than the record, but never longer.
    if (offset > h.recordLength)
        malformed(path, QStringLiteral("pole jsou delší než záznam"));

    // Our block with the full field names and the index, after the database link. A block that
    // does not read whole is ignored: the table is then read like one of another program.
    const qint64 ext = qint64(pos) + 1 + kDatabaseLinkSize;
    // The block is read only when a terminator was found and its fixed 10 bytes, magic and version
    // fit.
    if (header.size() > pos && header[pos] == kHeaderEnd && ext + 10 <= h.headerLength
        && std::memcmp(header.constData() + ext, kExtensionMagic, 4) == 0
        && quint8(header[ext + 4]) == kExtensionVersion) {
        const quint8 flags = quint8(header[ext + kExtensionFlagsOffset]);
        const int indexField = qFromLittleEndian<qint16>(header.constData() + ext + 6);
        qint64 p = ext + 8;
        const int indexNameLength = quint8(header[p]);
        // The index name and the primary-flag byte after it must fit in the header.
        bool ok = p + 1 + indexNameLength + 1 <= h.headerLength;
        QByteArray indexName;
        bool primary = false;
        if (ok) {
            indexName = header.mid(p + 1, indexNameLength);
            p += 1 + indexNameLength;
            primary = header[p] != 0;
            ++p;
        }
        QStringList names;
        for (int i = 0; ok && i < h.fields.size(); ++i) {
            if (p >= h.headerLength) { ok = false; break; }
            const int n = quint8(header[p]);
            // An empty or overflowing name voids the whole block.
            if (p + 1 + n > h.headerLength || n == 0) { ok = false; break; }
            names.append(QString::fromUtf8(header.constData() + p + 1, n));
            p += 1 + n;
        }
        // Nothing from the block is applied unless every name was read and the index field is -1
        // or a valid field; a partial block leaves the descriptor names in place.
        if (ok && indexField >= -1 && indexField < h.fields.size()) {
            for (int i = 0; i < h.fields.size(); ++i)
                h.fields[i].name = names.at(i);
            h.extensionOffset = ext;
            h.hasDeleted = flags & kHasDeletedFlag;
            if (indexField >= 0) {
                h.index = IndexDef{QString::fromUtf8(indexName), h.fields.at(indexField).name, primary};
                h.indexField = indexField;
            }
        }
    }
    return h;
}

} // namespace elvor
