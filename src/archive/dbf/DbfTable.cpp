#include "archive/dbf/DbfTable.h"

#include "base/Texts.h"
#include "base/CodePage.h"

#include <QDate>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace elvor {

namespace {

constexpr char kEndOfFile = 0x1A;
constexpr char kHeaderEnd = 0x0D;
constexpr int kDatabaseLinkSize = 263;          // the empty database link of version 0x30 tables
constexpr char kExtensionMagic[4] = {'E', 'L', 'V', 'X'};
constexpr quint8 kExtensionVersion = 1;
constexpr quint8 kFlagHasDeleted = 0x01;
constexpr int kExtensionFlagsOffset = 5;         // from the start of the block
constexpr qint64 kScanChunk = 4 << 20;           // bytes read at a time when scanning rows
constexpr qint64 kJulianDayOf18991230 = 2415019; // day 0 of the float date-time form

// Messages of the engine (language section LangStr).
QString text(const char *key, const char *czech) { return langText(QStringLiteral("LangStr"), QString::fromLatin1(key), QString::fromUtf8(czech)); }

quint8 codePageMark(int codePage) { return codePage == 1251 ? 0xC9 : 0xC8; }

int codePageFromMark(quint8 mark)
{
    switch (mark) {
    case 0xC9: case 0x26: case 0x65: return 1251;
    case 0x01: case 0x02: case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
    default: return 1250;   // 0xC8 and anything unknown: the code page of this program's users
    }
}

QString decodeText(const QByteArray &bytes, int codePage)
{
    return codePage == 1252 ? QString::fromLatin1(bytes) : decodeCodePage(bytes, codePage);
}

QByteArray encodeText(const QString &text, int codePage)
{
    return codePage == 1252 ? text.toLatin1() : encodeCodePage(text, codePage);
}

QByteArray trimmedRight(const char *data, int length)
{
    while (length > 0 && (data[length - 1] == ' ' || data[length - 1] == '\0'))
        --length;
    return QByteArray(data, length);
}

// Keys that sort as bytes in the order of their values.
void appendBigEndian(QByteArray &out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray sortableDouble(double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, 8);
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    QByteArray out;
    appendBigEndian(out, bits, 8);
    return out;
}

bool isBinaryDoubleCode(char code, int version)
{
    return code == 'O' || (code == 'B' && (version == 0x30 || version == 0x31 || version == 0x32));
}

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

} // namespace

DbfTable::DbfTable() = default;
DbfTable::~DbfTable() = default;

void DbfTable::fail(const QString &message) const
{
    throw TableError(message);
}

// ---------------------------------------------------------------------------------------------
// Creating and deleting

void DbfTable::create(const QString &path, const QVector<FieldDef> &fields, const std::optional<IndexDef> &index,
                      int codePage)
{
    auto bad = [&path](const QString &why) {
        throw TableError(text("DbfNelzeVytvorit", "Tabulku \"%1\" nelze vytvořit: %2").arg(path, why));
    };
    if (fields.isEmpty())
        bad(QStringLiteral("žádná pole"));
    if (codePage != 1251)
        codePage = 1250;

    QByteArray descriptors;
    QByteArray names;   // the full names, UTF-8, for the block after the database link
    QList<QByteArray> shortNames;
    int recordLength = 1;
    int indexField = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        if (f.name.trimmed().isEmpty())
            bad(QStringLiteral("pole %1 nemá jméno").arg(i + 1));
        for (int j = 0; j < i; ++j)
            if (fields.at(j).name.compare(f.name, Qt::CaseInsensitive) == 0)
                bad(QStringLiteral("pole \"%1\" je dvakrát").arg(f.name));
        char code = 0;
        int length = 0;
        int decimals = 0;
        switch (f.type) {
        case FieldType::Float: code = 'O'; length = 8; decimals = 0; break;
        case FieldType::Integer: code = 'I'; length = 4; break;
        case FieldType::DateTime: code = 'T'; length = 8; break;
        case FieldType::String:
            if (f.length < 1 || f.length > 254)
                bad(QStringLiteral("délka pole \"%1\" musí být 1 až 254").arg(f.name));
            code = 'C'; length = f.length;
            break;
        default:
            bad(QStringLiteral("typ pole \"%1\" nelze vytvořit").arg(f.name));
        }
        // The descriptor holds at most 10 bytes of the name; shortened names are kept distinct
        // so that other readers see distinct columns.
        QByteArray shortName = encodeText(f.name, codePage).replace('\0', '_').left(10);
        auto taken = [&shortNames](const QByteArray &n) {
            for (const QByteArray &s : shortNames)
                if (s.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        for (int k = 1; taken(shortName); ++k) {
            const QByteArray suffix = '~' + QByteArray::number(k);
            shortName = shortName.left(10 - suffix.size()) + suffix;
        }
        shortNames.append(shortName);

        QByteArray d(32, '\0');
        std::memcpy(d.data(), shortName.constData(), size_t(shortName.size()));
        d[11] = code;
        qToLittleEndian<quint32>(quint32(recordLength), d.data() + 12);
        d[16] = char(length);
        d[17] = char(decimals);
        descriptors += d;
        recordLength += length;

        const QByteArray full = f.name.toUtf8();
        if (full.size() > 255)
            bad(QStringLiteral("jméno pole \"%1\" je dlouhé").arg(f.name));
        names.append(char(full.size()));
        names += full;
        if (index && f.name.compare(index->field, Qt::CaseInsensitive) == 0)
            indexField = i;
    }
    if (index && indexField < 0)
        bad(QStringLiteral("index \"%1\": pole \"%2\" neexistuje").arg(index->name, index->field));

    QByteArray extension(kExtensionMagic, 4);
    extension.append(char(kExtensionVersion));
    extension.append(char(0));   // flags
    QByteArray word(2, '\0');
    qToLittleEndian<qint16>(qint16(indexField), word.data());
    extension += word;
    const QByteArray indexName = index ? index->name.toUtf8().left(255) : QByteArray();
    extension.append(char(indexName.size()));
    extension += indexName;
    extension.append(char(index && index->primary ? 1 : 0));
    extension += names;

    const qint64 headerLength = 32 + descriptors.size() + 1 + kDatabaseLinkSize + extension.size();
    if (headerLength > 65535 || recordLength > 65535)
        bad(QStringLiteral("příliš mnoho polí"));

    QByteArray header(32, '\0');
    const QDate today = QDate::currentDate();
    header[0] = char(0x30);
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    qToLittleEndian<quint16>(quint16(headerLength), header.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), header.data() + 10);
    header[29] = char(codePageMark(codePage));
    header += descriptors;
    header.append(kHeaderEnd);
    header += QByteArray(kDatabaseLinkSize, '\0');
    header += extension;
    header.append(kEndOfFile);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(header) != header.size() || !file.commit())
        bad(file.errorString());
}

void DbfTable::deleteTable(const QString &path)
{
    const QString mdx = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + u".mdx";
    for (const QString &p : {path, mdx}) {
        if (QFile::exists(p) && !QFile::remove(p))
            throw TableError(text("DbfNelzeSmazat", "Soubor \"%1\" se nepodařilo vymazat.").arg(p));
    }
}

// ---------------------------------------------------------------------------------------------
// Opening

void DbfTable::open(const QString &path, OpenMode mode)
{
    close();
    if (!QFileInfo::exists(path))
        fail(text("DbfNenalezena", "Tabulka \"%1\" nebyla nalezena.").arg(path));
    try {
        if (path.endsWith(u".db", Qt::CaseInsensitive))
            openParadox(path);
        else
            openDbf(path, mode);
    } catch (...) {
        close();
        throw;
    }
    displayFormats_ = QVector<QString>(fields_.size());
    open_ = true;
    first();
}

void DbfTable::openDbf(const QString &path, OpenMode mode)
{
    path_ = path;
    file_ = std::make_unique<QFile>(path);
    readOnly_ = mode == OpenMode::ReadOnly;
    const QIODevice::OpenMode flags = (readOnly_ ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered;
    if (!file_->open(flags))
        fail(text("DbfNelzeOtevrit", "Tabulku \"%1\" nelze otevřít: %2").arg(path, file_->errorString()));
    readHeader();
    rebuildOrder();
}

void DbfTable::readHeader()
{
    auto bad = [this](const QString &why) {
        fail(text("DbfChybnaStruktura", "Soubor \"%1\" není platná tabulka dBASE: %2").arg(path_, why));
    };
    const qint64 fileSize = file_->size();
    file_->seek(0);
    const QByteArray head = file_->read(32);
    if (head.size() < 32)
        bad(QStringLiteral("hlavička je zkrácená"));
    version_ = quint8(head[0]);
    const bool level7 = (version_ & 0x07) == 0x04;
    physicalCount_ = qFromLittleEndian<quint32>(head.constData() + 4);
    headerLength_ = qFromLittleEndian<quint16>(head.constData() + 8);
    recordLength_ = qFromLittleEndian<quint16>(head.constData() + 10);
    codePage_ = codePageFromMark(quint8(head[29]));
    const int firstDescriptor = level7 ? 68 : 32;
    const int descriptorSize = level7 ? 48 : 32;
    if (headerLength_ < firstDescriptor + 1 || recordLength_ < 2)
        bad(QStringLiteral("chybná délka hlavičky nebo záznamu"));
    if (fileSize < headerLength_)
        bad(QStringLiteral("soubor je kratší než jeho hlavička"));
    file_->seek(0);
    const QByteArray header = file_->read(headerLength_);
    if (header.size() < headerLength_)
        bad(QStringLiteral("hlavička je zkrácená"));

    fields_.clear();
    int offset = 1;
    int pos = firstDescriptor;
    while (pos < headerLength_ && header[pos] != kHeaderEnd) {
        if (pos + descriptorSize > headerLength_)
            bad(QStringLiteral("popis pole %1 je zkrácený").arg(fields_.size() + 1));
        const char *d = header.constData() + pos;
        DbfField f;
        const int nameBytes = level7 ? 32 : 11;
        f.name = decodeText(QByteArray(d, int(qstrnlen(d, uint(nameBytes)))), codePage_).trimmed();
        f.code = d[level7 ? 32 : 11];
        f.length = quint8(d[level7 ? 33 : 16]);
        f.decimals = quint8(d[level7 ? 34 : 17]);
        if (f.code == 'C' && !level7) {   // character fields longer than 255 keep the high byte here
            f.length |= f.decimals << 8;
            f.decimals = 0;
        }
        f.type = level7 && (f.code == 'I' || f.code == 'O' || f.code == '@' || f.code == '+')
                     ? FieldType::Unknown   // level 7 stores these in a sort order of its own
                     : typeOfCode(f.code, version_, f.length);
        if (f.length <= 0)
            bad(QStringLiteral("pole %1 má nulovou délku").arg(fields_.size() + 1));
        if ((f.code == 'I' || f.code == 'T' || f.code == 'Y') && f.length != (f.code == 'I' ? 4 : 8))
            bad(QStringLiteral("pole \"%1\" typu %2 má délku %3").arg(f.name, QChar::fromLatin1(f.code)).arg(f.length));
        if (f.name.isEmpty())
            f.name = QStringLiteral("FIELD%1").arg(fields_.size() + 1);
        f.offset = offset;
        offset += f.length;
        fields_.append(f);
        pos += descriptorSize;
    }
    if (fields_.isEmpty())
        bad(QStringLiteral("tabulka nemá žádná pole"));
    if (offset > recordLength_)
        bad(QStringLiteral("pole jsou delší než záznam"));

    // Our block with the full field names and the index, after the database link.
    extensionOffset_ = -1;
    hasDeleted_ = true;   // unknown for tables of other programs: their rows are checked
    index_.reset();
    indexField_ = -1;
    const qint64 ext = qint64(pos) + 1 + kDatabaseLinkSize;
    if (header.size() > pos && header[pos] == kHeaderEnd && ext + 10 <= headerLength_
        && std::memcmp(header.constData() + ext, kExtensionMagic, 4) == 0
        && quint8(header[ext + 4]) == kExtensionVersion) {
        const quint8 flags = quint8(header[ext + kExtensionFlagsOffset]);
        const int indexField = qFromLittleEndian<qint16>(header.constData() + ext + 6);
        qint64 p = ext + 8;
        const int indexNameLength = quint8(header[p]);
        bool ok = p + 1 + indexNameLength + 1 <= headerLength_;
        QByteArray indexName;
        bool primary = false;
        if (ok) {
            indexName = header.mid(p + 1, indexNameLength);
            p += 1 + indexNameLength;
            primary = header[p] != 0;
            ++p;
        }
        QStringList names;
        for (int i = 0; ok && i < fields_.size(); ++i) {
            if (p >= headerLength_) { ok = false; break; }
            const int n = quint8(header[p]);
            if (p + 1 + n > headerLength_ || n == 0) { ok = false; break; }
            names.append(QString::fromUtf8(header.constData() + p + 1, n));
            p += 1 + n;
        }
        if (ok && indexField >= -1 && indexField < fields_.size()) {
            for (int i = 0; i < fields_.size(); ++i)
                fields_[i].name = names.at(i);
            extensionOffset_ = ext;
            hasDeleted_ = flags & kFlagHasDeleted;
            if (indexField >= 0) {
                index_ = IndexDef{QString::fromUtf8(indexName), fields_.at(indexField).name, primary};
                indexField_ = indexField;
            }
        }
    }

    // A header that counts more rows than the file holds (a copy cut short): the whole rows
    // that are there are shown.
    const qint64 available = (fileSize - headerLength_) / recordLength_;
    if (physicalCount_ > available)
        physicalCount_ = available;
}

// Paradox tables are converted row by row into records of the binary types above, kept in
// memory: they come from older installations and are small.
namespace {
thread_local QString paradoxError;
void paradoxErrorHandler(pxdoc_t *, int, const char *message, void *)
{
    paradoxError = QString::fromLocal8Bit(message);
}
} // namespace

void DbfTable::openParadox(const QString &path)
{
    path_ = path;
    readOnly_ = true;
    paradox_ = true;
    paradoxError.clear();
    pxdoc_t *doc = PX_new2(paradoxErrorHandler, nullptr, nullptr, nullptr);
    if (!doc)
        fail(text("DbfNelzeOtevrit", "Tabulku \"%1\" nelze otevřít: %2").arg(path, QStringLiteral("pxlib")));
    struct Closer {
        pxdoc_t *doc;
        ~Closer() { PX_close(doc); PX_delete(doc); }
    };
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0) {
        PX_delete(doc);
        fail(text("DbfNelzeOtevrit", "Tabulku \"%1\" nelze otevřít: %2").arg(path, paradoxError));
    }
    Closer closer{doc};
    const int fieldCount = PX_get_num_fields(doc);
    const int rowCount = PX_get_num_records(doc);
    pxfield_t *pxFields = PX_get_fields(doc);
    if (fieldCount <= 0 || !pxFields || rowCount < 0)
        fail(text("DbfChybnaStruktura", "Soubor \"%1\" není platná tabulka dBASE: %2").arg(path, paradoxError));
    codePage_ = doc->px_head && doc->px_head->px_doscodepage == 1251 ? 1251 : 1250;
    version_ = 0x30;
    fields_.clear();
    int offset = 1;
    int sourceLength = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const pxfield_t &pf = pxFields[i];
        DbfField f;
        f.name = decodeText(QByteArray(pf.px_fname), codePage_);
        switch (pf.px_ftype) {
        case pxfAlpha: f.type = FieldType::String; f.code = 'C'; f.length = std::max(1, pf.px_flen); break;
        case pxfDate: f.type = FieldType::Date; f.code = 'D'; f.length = 8; break;
        case pxfShort: case pxfLong: case pxfAutoInc: f.type = FieldType::Integer; f.code = 'I'; f.length = 4; break;
        case pxfCurrency: case pxfNumber: case pxfBCD: f.type = FieldType::Float; f.code = 'B'; f.length = 8; break;
        case pxfLogical: f.type = FieldType::Logical; f.code = 'L'; f.length = 1; break;
        case pxfTime: case pxfTimestamp: f.type = FieldType::DateTime; f.code = 'T'; f.length = 8; break;
        default: f.type = FieldType::Memo; f.code = 'M'; f.length = 10; break;
        }
        f.offset = offset;
        offset += f.length;
        sourceLength += pf.px_flen;
        fields_.append(f);
    }
    recordLength_ = offset;
    memoryRows_ = QByteArray(qint64(rowCount) * recordLength_, ' ');
    QByteArray source(sourceLength + 16, '\0');
    for (int r = 0; r < rowCount; ++r) {
        if (!PX_get_record(doc, r, source.data()))
            fail(text("DbfChybnaStruktura", "Soubor \"%1\" není platná tabulka dBASE: %2").arg(path, paradoxError));
        char *rec = memoryRows_.data() + qint64(r) * recordLength_;
        int src = 0;
        for (int i = 0; i < fieldCount; ++i) {
            const pxfield_t &pf = pxFields[i];
            const DbfField &f = fields_.at(i);
            char *data = source.data() + src;
            char *out = rec + f.offset;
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
                    const QByteArray ymd = QDate::fromJulianDay(days + 1721425).toString(u"yyyyMMdd").toLatin1();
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
                    qToLittleEndian<qint32>(qint32(days) + 1721425, out);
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
            src += pf.px_flen;
        }
    }
    physicalCount_ = rowCount;
    hasDeleted_ = false;
    rebuildOrder();
}

void DbfTable::close()
{
    file_.reset();
    memoryRows_.clear();
    open_ = false;
    paradox_ = false;
    readOnly_ = true;
    fields_.clear();
    displayFormats_.clear();
    index_.reset();
    indexField_ = -1;
    activeIndex_.clear();
    mapped_ = false;
    order_.clear();
    orderKeys_.clear();
    keySet_.clear();
    keySetBuilt_ = false;
    physicalCount_ = 0;
    position_ = -1;
    eof_ = bof_ = true;
    state_ = State::Browse;
    current_.clear();
    editBuffer_.clear();
}

// ---------------------------------------------------------------------------------------------
// Order of the rows

void DbfTable::rebuildOrder()
{
    order_.clear();
    orderKeys_.clear();
    mapped_ = false;
    if (!hasDeleted_ && activeIndex_.isEmpty())
        return;
    mapped_ = true;
    order_.reserve(size_t(physicalCount_));
    const qint64 perChunk = std::max<qint64>(1, kScanChunk / recordLength_);
    QByteArray chunk;
    for (qint64 row = 0; row < physicalCount_; row += perChunk) {
        const qint64 n = std::min(perChunk, physicalCount_ - row);
        const char *data = nullptr;
        qint64 got = n;
        if (paradox_) {
            data = memoryRows_.constData() + row * recordLength_;
        } else {
            file_->seek(headerLength_ + row * recordLength_);
            chunk = file_->read(n * recordLength_);
            got = chunk.size() / recordLength_;
            data = chunk.constData();
        }
        for (qint64 i = 0; i < got; ++i)
            if (data[i * recordLength_] != '*')
                order_.push_back(row + i);
        if (got < n)
            break;
    }
    if (!activeIndex_.isEmpty()) {
        std::vector<std::pair<QByteArray, qint64>> keyed;
        keyed.reserve(order_.size());
        QByteArray rec;
        for (qint64 physical : order_) {
            if (paradox_) {
                rec = QByteArray::fromRawData(memoryRows_.constData() + physical * recordLength_, recordLength_);
            } else {
                file_->seek(headerLength_ + physical * recordLength_);
                rec = file_->read(recordLength_);
            }
            keyed.emplace_back(indexKey(rec.constData()), physical);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        order_.clear();
        for (auto &k : keyed) {
            orderKeys_.push_back(std::move(k.first));
            order_.push_back(k.second);
        }
    }
}

qint64 DbfTable::physicalAt(qint64 position) const
{
    return mapped_ ? order_[size_t(position)] : position;
}

qint64 DbfTable::positionOfPhysical(qint64 physical) const
{
    if (!mapped_)
        return physical < physicalCount_ ? physical : -1;
    if (activeIndex_.isEmpty()) {   // storage order: sorted
        auto it = std::lower_bound(order_.begin(), order_.end(), physical);
        return it != order_.end() && *it == physical ? qint64(it - order_.begin()) : -1;
    }
    auto it = std::find(order_.begin(), order_.end(), physical);
    return it != order_.end() ? qint64(it - order_.begin()) : -1;
}

QByteArray DbfTable::indexKey(const char *rec) const
{
    const DbfField &f = fields_.at(indexField_);
    QByteArray key;
    switch (f.type) {
    case FieldType::Integer:
        appendBigEndian(key, quint32(qFromLittleEndian<qint32>(rec + f.offset)) ^ 0x80000000u, 4);
        return key;
    case FieldType::Float: case FieldType::Numeric: case FieldType::Currency:
        return sortableDouble(fieldFloat(f, rec));
    case FieldType::DateTime: {
        qint64 day = 0;
        int ms = 0;
        fieldDateTime(f, rec, &day, &ms);
        appendBigEndian(key, quint64(day) ^ 0x8000000000000000ULL, 8);
        appendBigEndian(key, quint32(ms), 4);
        return key;
    }
    default:
        return QByteArray(rec + f.offset, f.length);
    }
}

void DbfTable::setIndex(const QString &name)
{
    requireOpen();
    QString active;
    if (!name.isEmpty()) {
        if (!index_ || (name.compare(index_->name, Qt::CaseInsensitive) != 0
                        && name.compare(index_->field, Qt::CaseInsensitive) != 0))
            fail(text("DbfIndexNeexistuje", "Tabulka \"%1\" nemá index \"%2\".").arg(path_, name));
        active = index_->name.isEmpty() ? index_->field : index_->name;
    }
    const Bookmark mark = bookmark();
    activeIndex_ = active;
    rebuildOrder();
    goToBookmark(mark);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void DbfTable::requireOpen() const
{
    if (!open_)
        throw TableError(text("DbfNeniOtevrena", "Tabulka není otevřena."));
}

void DbfTable::loadCurrent()
{
    current_.clear();
    if (position_ < 0 || position_ >= rowCount())
        return;
    const qint64 physical = physicalAt(position_);
    if (paradox_) {
        current_ = memoryRows_.mid(physical * recordLength_, recordLength_);
        return;
    }
    file_->seek(headerLength_ + physical * recordLength_);
    current_ = file_->read(recordLength_);
    if (current_.size() != recordLength_)
        current_ = QByteArray(recordLength_, ' ');   // cut off under us: shown blank
}

void DbfTable::goToRow(qint64 position)
{
    requireOpen();
    if (state_ != State::Browse)
        post();
    const qint64 n = rowCount();
    bof_ = eof_ = false;
    if (n == 0) {
        position_ = -1;
        bof_ = eof_ = true;
    } else if (position < 0) {
        position_ = 0;
        bof_ = true;
    } else if (position >= n) {
        position_ = n - 1;
        eof_ = true;
    } else {
        position_ = position;
    }
    loadCurrent();
}

void DbfTable::first()
{
    goToRow(0);
    bof_ = true;
}

void DbfTable::last()
{
    goToRow(rowCount() - 1);
    eof_ = true;
    if (rowCount() > 0)
        bof_ = false;
}

void DbfTable::next()
{
    moveBy(1);
}

void DbfTable::prior()
{
    moveBy(-1);
}

void DbfTable::moveBy(qint64 distance)
{
    requireOpen();
    goToRow(position_ + distance);
}

DbfTable::Bookmark DbfTable::bookmark() const
{
    if (!open_ || position_ < 0 || position_ >= rowCount())
        return {};
    return {physicalAt(position_)};
}

void DbfTable::goToBookmark(const Bookmark &mark)
{
    requireOpen();
    const qint64 position = mark.isValid() ? positionOfPhysical(mark.physicalRow) : -1;
    if (position < 0) {
        first();
        return;
    }
    goToRow(position);
}

void DbfTable::refresh()
{
    requireOpen();
    if (paradox_)
        return;
    if (state_ != State::Browse)
        cancel();
    const Bookmark mark = bookmark();
    const qint64 oldPosition = position_;
    const qint64 oldCount = physicalCount_;
    const bool oldDeleted = hasDeleted_;
    readHeader();
    if (!activeIndex_.isEmpty() || hasDeleted_ || oldDeleted || physicalCount_ < oldCount) {
        rebuildOrder();
        keySetBuilt_ = false;
        keySet_.clear();
    }
    const qint64 position = mark.isValid() ? positionOfPhysical(mark.physicalRow) : -1;
    if (position >= 0)
        goToRow(position);
    else
        goToRow(std::min(oldPosition, rowCount() - 1));
}

// ---------------------------------------------------------------------------------------------
// Fields and values

const DbfField &DbfTable::field(int index) const
{
    requireFieldIndex(index);
    return fields_.at(index);
}

int DbfTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DbfTable::fieldByName(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        fail(text("DbfPoleNeexistuje", "Tabulka \"%1\" nemá pole \"%2\".").arg(path_, name));
    return i;
}

void DbfTable::requireFieldIndex(int field) const
{
    if (field < 0 || field >= fields_.size())
        fail(text("DbfPoleNeexistuje", "Tabulka \"%1\" nemá pole \"%2\".").arg(path_).arg(field));
}

const char *DbfTable::record() const
{
    const QByteArray &r = currentRecord();
    return r.size() == recordLength_ ? r.constData() : nullptr;
}

const QByteArray &DbfTable::currentRecord() const
{
    return state_ == State::Browse ? current_ : editBuffer_;
}

bool DbfTable::fieldIsNull(const DbfField &f, const char *rec)
{
    const char *d = rec + f.offset;
    switch (f.type) {
    case FieldType::Float: case FieldType::Integer: case FieldType::Currency: case FieldType::String:
        return false;
    case FieldType::DateTime:
        return qFromLittleEndian<qint32>(d) == 0;
    case FieldType::Logical:
        return !(std::strchr("TtYyFfNn", d[0]) && d[0]);
    case FieldType::Date: case FieldType::Numeric:
        for (int i = 0; i < f.length; ++i)
            if (d[i] != ' ' && d[i] != '\0' && !(f.type == FieldType::Date && d[i] == '0'))
                return false;
        return true;
    case FieldType::Memo: case FieldType::Unknown:
        return true;
    }
    return true;
}

bool DbfTable::fieldDateTime(const DbfField &f, const char *rec, qint64 *julianDay, int *msecs)
{
    const char *d = rec + f.offset;
    if (f.type == FieldType::DateTime) {
        const qint32 day = qFromLittleEndian<qint32>(d);
        if (day == 0)
            return false;
        const qint64 ms = qFromLittleEndian<quint32>(d + 4);
        *julianDay = day + ms / 86400000;
        *msecs = int(ms % 86400000);
        return true;
    }
    if (f.type == FieldType::Date && f.length >= 8) {
        const QDate date = QDate::fromString(QString::fromLatin1(d, 8), u"yyyyMMdd");
        if (!date.isValid())
            return false;
        *julianDay = date.toJulianDay();
        *msecs = 0;
        return true;
    }
    return false;
}

double DbfTable::fieldFloat(const DbfField &f, const char *rec)
{
    const char *d = rec + f.offset;
    switch (f.type) {
    case FieldType::Float: {
        double v = 0;
        std::memcpy(&v, d, 8);
        return qFromLittleEndian(v);
    }
    case FieldType::Integer: return qFromLittleEndian<qint32>(d);
    case FieldType::Currency: return double(qFromLittleEndian<qint64>(d)) / 10000.0;
    case FieldType::Numeric: case FieldType::String: {
        QByteArray t = trimmedRight(d, f.length).trimmed();
        while (t.startsWith('*'))
            t.remove(0, 1);
        return t.replace(',', '.').toDouble();
    }
    case FieldType::Logical: return std::strchr("TtYy", d[0]) && d[0] ? 1 : 0;
    case FieldType::DateTime: case FieldType::Date: {
        qint64 day = 0;
        int ms = 0;
        if (!fieldDateTime(f, rec, &day, &ms))
            return 0;
        return double(day - kJulianDayOf18991230) + ms / 86400000.0;
    }
    default: return 0;
    }
}

qint64 DbfTable::fieldInteger(const DbfField &f, const char *rec)
{
    if (f.type == FieldType::Integer)
        return qFromLittleEndian<qint32>(rec + f.offset);
    const double v = fieldFloat(f, rec);
    if (!std::isfinite(v))
        return 0;
    return qint64(std::llround(std::clamp(v, -9.2e18, 9.2e18)));
}

QByteArray DbfTable::fieldBytes(const DbfField &f, const char *rec)
{
    return trimmedRight(rec + f.offset, f.length);
}

QString DbfTable::fieldString(const DbfField &f, const char *rec, const TextForm &form) const
{
    char buffer[kMaxNumberText];
    switch (f.type) {
    case FieldType::Float: case FieldType::Currency:
        return QString::fromLatin1(buffer, writeGeneralNumber(fieldFloat(f, rec), form.decimalPoint, buffer));
    case FieldType::Integer:
        return QString::number(qFromLittleEndian<qint32>(rec + f.offset));
    case FieldType::String:
        return decodeText(fieldBytes(f, rec), codePage_);
    case FieldType::Numeric: {
        QByteArray t = fieldBytes(f, rec).trimmed();
        if (form.decimalPoint != '.')
            t.replace('.', form.decimalPoint);
        return QString::fromLatin1(t);
    }
    case FieldType::Logical:
        return fieldIsNull(f, rec) ? QString() : (fieldFloat(f, rec) != 0 ? QStringLiteral("T") : QStringLiteral("F"));
    case FieldType::DateTime: case FieldType::Date: {
        qint64 day = 0;
        int ms = 0;
        if (!fieldDateTime(f, rec, &day, &ms))
            return {};
        const DateTimePattern pattern(f.type == FieldType::Date ? form.dateFormat : form.dateTimeFormat);
        return pattern.format(QDate::fromJulianDay(day), ms);
    }
    default:
        return {};
    }
}

bool DbfTable::isNull(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    return !rec || fieldIsNull(fields_.at(field), rec);
}

double DbfTable::asFloat(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    return rec ? fieldFloat(fields_.at(field), rec) : 0;
}

qint32 DbfTable::asInteger(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    return rec ? qint32(std::clamp<qint64>(fieldInteger(fields_.at(field), rec), INT32_MIN, INT32_MAX)) : 0;
}

QString DbfTable::asString(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    return rec ? fieldString(fields_.at(field), rec) : QString();
}

QDateTime DbfTable::asDateTime(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    qint64 day = 0;
    int ms = 0;
    if (!rec || !fieldDateTime(fields_.at(field), rec, &day, &ms))
        return {};
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
}

QVariant DbfTable::value(int field) const
{
    if (isNull(field))
        return {};
    switch (fields_.at(field).type) {
    case FieldType::Float: case FieldType::Numeric: case FieldType::Currency: return asFloat(field);
    case FieldType::Integer: return asInteger(field);
    case FieldType::DateTime: return asDateTime(field);
    case FieldType::Date: return asDateTime(field).date();
    case FieldType::Logical: return asFloat(field) != 0;
    default: return asString(field);
    }
}

QByteArray &DbfTable::writableRecord(int field)
{
    requireFieldIndex(field);
    if (state_ == State::Browse)
        fail(text("DbfNeniEditace", "Tabulka \"%1\" není v režimu úprav.").arg(path_));
    return editBuffer_;
}

void DbfTable::setFloat(int field, double value)
{
    QByteArray &rec = writableRecord(field);
    const DbfField &f = fields_.at(field);
    char *d = rec.data() + f.offset;
    switch (f.type) {
    case FieldType::Float: {
        const double le = qToLittleEndian(value);
        std::memcpy(d, &le, 8);
        return;
    }
    case FieldType::Integer:
        if (!std::isfinite(value) || value < INT32_MIN || value > INT32_MAX)
            fail(text("DbfMimoRozsah", "Hodnota %1 se nevejde do pole \"%2\".").arg(value).arg(f.name));
        qToLittleEndian<qint32>(qint32(std::llround(value)), d);
        return;
    case FieldType::DateTime: {
        const double day = std::floor(value);
        qToLittleEndian<qint32>(qint32(day) + qint32(kJulianDayOf18991230), d);
        qToLittleEndian<qint32>(qint32(std::llround((value - day) * 86400000.0)), d + 4);
        return;
    }
    default: {
        char buffer[kMaxNumberText];
        setString(field, QString::fromLatin1(buffer, writeGeneralNumber(value, '.', buffer)));
        return;
    }
    }
}

void DbfTable::setInteger(int field, qint32 value)
{
    QByteArray &rec = writableRecord(field);
    const DbfField &f = fields_.at(field);
    if (f.type == FieldType::Integer)
        qToLittleEndian<qint32>(value, rec.data() + f.offset);
    else if (f.type == FieldType::Float)
        setFloat(field, value);
    else
        setString(field, QString::number(value));
}

void DbfTable::setString(int field, const QString &value)
{
    QByteArray &rec = writableRecord(field);
    const DbfField &f = fields_.at(field);
    char *d = rec.data() + f.offset;
    auto notNumber = [&]() {
        fail(text("DbfNeniCislo", "\"%1\" není platná hodnota pole \"%2\".").arg(value, f.name));
    };
    switch (f.type) {
    case FieldType::String: {
        const QByteArray bytes = encodeText(value, codePage_).left(f.length);
        std::memset(d, ' ', size_t(f.length));
        std::memcpy(d, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case FieldType::Float: case FieldType::Integer: {
        bool ok = false;
        const double v = QString(value).replace(u',', u'.').trimmed().toDouble(&ok);
        if (!ok)
            notNumber();
        setFloat(field, v);
        return;
    }
    case FieldType::Numeric: {
        bool ok = false;
        const double v = QString(value).replace(u',', u'.').trimmed().toDouble(&ok);
        if (!ok && !value.trimmed().isEmpty())
            notNumber();
        QByteArray t = value.trimmed().isEmpty() ? QByteArray() : QByteArray::number(v, 'f', f.decimals);
        if (t.size() > f.length)
            fail(text("DbfMimoRozsah", "Hodnota %1 se nevejde do pole \"%2\".").arg(value, f.name));
        std::memset(d, ' ', size_t(f.length));
        std::memcpy(d + f.length - t.size(), t.constData(), size_t(t.size()));
        return;
    }
    case FieldType::DateTime: case FieldType::Date: {
        QDateTime dt = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(value, u"d.M.yyyy H:mm:ss");
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(value, u"d.M.yyyy"), QTime(0, 0));
        if (!dt.isValid() && !value.trimmed().isEmpty())
            notNumber();
        setDateTime(field, dt);
        return;
    }
    case FieldType::Logical:
        *d = value.isEmpty() ? '?' : (QStringLiteral("TtYyAa1").contains(value.at(0)) ? 'T' : 'F');
        return;
    default:
        notNumber();
    }
}

void DbfTable::setDateTime(int field, const QDateTime &value)
{
    QByteArray &rec = writableRecord(field);
    const DbfField &f = fields_.at(field);
    char *d = rec.data() + f.offset;
    if (f.type == FieldType::DateTime) {
        if (!value.isValid()) {
            std::memset(d, 0, 8);
            return;
        }
        qToLittleEndian<qint32>(qint32(value.date().toJulianDay()), d);
        qToLittleEndian<qint32>(value.time().msecsSinceStartOfDay(), d + 4);
        return;
    }
    if (f.type == FieldType::Date) {
        const QByteArray ymd = value.isValid() ? value.date().toString(u"yyyyMMdd").toLatin1() : QByteArray(8, ' ');
        std::memcpy(d, ymd.constData(), size_t(std::min<qsizetype>(8, ymd.size())));
        return;
    }
    if (f.type == FieldType::String) {
        setString(field, value.isValid() ? DateTimePattern(TextForm().dateTimeFormat).format(value.date(), value.time().msecsSinceStartOfDay()) : QString());
        return;
    }
    if (!value.isValid())
        setNull(field);
    else
        setFloat(field, double(value.date().toJulianDay() - kJulianDayOf18991230) + value.time().msecsSinceStartOfDay() / 86400000.0);
}

void DbfTable::setNull(int field)
{
    QByteArray &rec = writableRecord(field);
    const DbfField &f = fields_.at(field);
    char *d = rec.data() + f.offset;
    switch (f.type) {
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

// ---------------------------------------------------------------------------------------------
// Writing

void DbfTable::requireWritable() const
{
    requireOpen();
    if (readOnly_)
        fail(text("DbfJenProCteni", "Tabulka \"%1\" je otevřena jen pro čtení.").arg(path_));
}

void DbfTable::writeAt(qint64 offset, const char *data, qint64 size)
{
    if (!file_->seek(offset) || file_->write(data, size) != size) {
        const QString why = file_->errorString();
        file_->unsetError();
        fail(text("DbfZapisSelhal", "Zápis do tabulky \"%1\" selhal: %2").arg(path_, why));
    }
}

qint64 DbfTable::readCountFromDisk()
{
    char count[4];
    if (!file_->seek(4) || file_->read(count, 4) != 4)
        return physicalCount_;
    return qFromLittleEndian<quint32>(count);
}

void DbfTable::append()
{
    requireWritable();
    if (state_ != State::Browse)
        post();
    editBuffer_ = QByteArray(recordLength_, ' ');
    for (const DbfField &f : std::as_const(fields_))
        if (f.type == FieldType::Float || f.type == FieldType::Integer || f.type == FieldType::DateTime
            || f.type == FieldType::Currency)
            std::memset(editBuffer_.data() + f.offset, 0, size_t(f.length));
    state_ = State::Append;
}

void DbfTable::edit()
{
    requireWritable();
    if (state_ != State::Browse)
        return;
    if (position_ < 0 || current_.size() != recordLength_)
        fail(text("DbfPrazdna", "Tabulka \"%1\" je prázdná.").arg(path_));
    editBuffer_ = current_;
    state_ = State::Edit;
}

void DbfTable::cancel()
{
    state_ = State::Browse;
    editBuffer_.clear();
}

void DbfTable::ensureKeySet()
{
    if (keySetBuilt_)
        return;
    keySet_.clear();
    QByteArray buffer;
    const qint64 n = rowCount();
    for (qint64 p = 0; p < n; p += 4096) {
        const int got = readRecords(p, int(std::min<qint64>(4096, n - p)), buffer);
        for (int i = 0; i < got; ++i)
            keySet_.push_back(indexKey(buffer.constData() + qint64(i) * recordLength_));
    }
    std::sort(keySet_.begin(), keySet_.end());
    keySetBuilt_ = true;
}

void DbfTable::post()
{
    requireOpen();
    if (state_ == State::Browse)
        return;
    requireWritable();
    const bool primary = index_ && index_->primary && indexField_ >= 0;
    QByteArray key;
    if (state_ == State::Edit) {
        const qint64 physical = physicalAt(position_);
        if (primary) {
            key = indexKey(editBuffer_.constData());
            const QByteArray oldKey = indexKey(current_.constData());
            if (key != oldKey) {
                ensureKeySet();
                if (std::binary_search(keySet_.begin(), keySet_.end(), key))
                    fail(text("DbfDuplicitniKlic", "Tabulka \"%1\": klíč se opakuje (index %2).").arg(path_, index_->name));
                const auto old = std::lower_bound(keySet_.begin(), keySet_.end(), oldKey);
                if (old != keySet_.end() && *old == oldKey)
                    keySet_.erase(old);
                keySet_.insert(std::upper_bound(keySet_.begin(), keySet_.end(), key), key);
            }
        }
        writeAt(headerLength_ + physical * recordLength_, editBuffer_.constData(), recordLength_);
        current_ = editBuffer_;
        state_ = State::Browse;
        editBuffer_.clear();
        if (!activeIndex_.isEmpty()) {
            rebuildOrder();
            goToRow(positionOfPhysical(physical));
        }
        return;
    }

    // Append. Rows posted through another handle come first.
    if (readCountFromDisk() > physicalCount_) {
        const QByteArray pending = editBuffer_;
        state_ = State::Browse;
        refresh();
        editBuffer_ = pending;
        state_ = State::Append;
    }
    if (primary) {
        ensureKeySet();
        key = indexKey(editBuffer_.constData());
        if (std::binary_search(keySet_.begin(), keySet_.end(), key))
            fail(text("DbfDuplicitniKlic", "Tabulka \"%1\": klíč se opakuje (index %2).").arg(path_, index_->name));
    }
    const qint64 offset = headerLength_ + physicalCount_ * recordLength_;
    QByteArray row = editBuffer_;
    row[0] = ' ';
    row.append(kEndOfFile);
    // The row and the end mark first, then the count: a header never counts a row that is not
    // wholly on disk. On failure the file is cut back to the rows it counts.
    auto rollBack = [this, offset]() {
        file_->unsetError();
        if (file_->resize(offset) && file_->seek(offset))
            file_->write(&kEndOfFile, 1);
        file_->unsetError();
    };
    try {
        writeAt(offset, row.constData(), row.size());
        char head[7];
        const QDate today = QDate::currentDate();
        head[0] = char(today.year() - 1900);
        head[1] = char(today.month());
        head[2] = char(today.day());
        qToLittleEndian<quint32>(quint32(physicalCount_ + 1), head + 3);
        writeAt(1, head, 7);
    } catch (const TableError &) {
        rollBack();
        throw;
    }
    const qint64 physical = physicalCount_++;
    if (primary)
        keySet_.insert(std::upper_bound(keySet_.begin(), keySet_.end(), key), key);
    if (mapped_) {
        if (activeIndex_.isEmpty()) {
            order_.push_back(physical);
            position_ = qint64(order_.size()) - 1;
        } else {
            const QByteArray k = indexKey(editBuffer_.constData());
            const auto at = std::upper_bound(orderKeys_.begin(), orderKeys_.end(), k) - orderKeys_.begin();
            orderKeys_.insert(orderKeys_.begin() + at, k);
            order_.insert(order_.begin() + at, physical);
            position_ = at;
        }
    } else {
        position_ = physical;
    }
    row.chop(1);
    current_ = row;
    state_ = State::Browse;
    editBuffer_.clear();
    bof_ = eof_ = false;
}

void DbfTable::markHasDeleted()
{
    if (hasDeleted_ && mapped_)
        return;
    if (extensionOffset_ >= 0 && !hasDeleted_) {
        file_->seek(extensionOffset_ + kExtensionFlagsOffset);
        QByteArray flags = file_->read(1);
        if (flags.size() == 1) {
            flags[0] = char(quint8(flags[0]) | kFlagHasDeleted);
            writeAt(extensionOffset_ + kExtensionFlagsOffset, flags.constData(), 1);
        }
    }
    hasDeleted_ = true;
    if (!mapped_) {
        order_.resize(size_t(physicalCount_));
        for (qint64 i = 0; i < physicalCount_; ++i)
            order_[size_t(i)] = i;
        mapped_ = true;
    }
}

void DbfTable::deleteRow()
{
    requireWritable();
    if (state_ == State::Append) {
        cancel();
        return;
    }
    cancel();
    if (position_ < 0 || position_ >= rowCount())
        fail(text("DbfPrazdna", "Tabulka \"%1\" je prázdná.").arg(path_));
    const qint64 physical = physicalAt(position_);
    // The table is first marked as holding deleted rows, then the row: a reader never misses
    // a deletion because of the order of the two writes.
    markHasDeleted();
    const char mark = '*';
    writeAt(headerLength_ + physical * recordLength_, &mark, 1);
    if (index_ && index_->primary && keySetBuilt_ && current_.size() == recordLength_) {
        const QByteArray key = indexKey(current_.constData());
        auto it = std::lower_bound(keySet_.begin(), keySet_.end(), key);
        if (it != keySet_.end() && *it == key)
            keySet_.erase(it);
    }
    order_.erase(order_.begin() + position_);
    if (!orderKeys_.empty())
        orderKeys_.erase(orderKeys_.begin() + position_);
    const qint64 n = rowCount();
    if (n == 0) {
        position_ = -1;
        bof_ = eof_ = true;
        current_.clear();
        return;
    }
    const bool wasLast = position_ >= n;
    position_ = std::min(position_, n - 1);
    loadCurrent();
    eof_ = wasLast;
    bof_ = false;
}

qint64 DbfTable::deleteRowsIf(const std::function<bool(const char *record)> &match,
                              const std::function<void(qint64 done, qint64 total)> &progress)
{
    requireWritable();
    cancel();
    const qint64 n = rowCount();
    std::vector<qint64> doomed;   // positions, ascending
    QByteArray buffer;
    constexpr int kBlock = 4096;
    for (qint64 p = 0; p < n; p += kBlock) {
        const int got = readRecords(p, int(std::min<qint64>(kBlock, n - p)), buffer);
        for (int i = 0; i < got; ++i)
            if (match(buffer.constData() + qint64(i) * recordLength_))
                doomed.push_back(p + i);
        if (progress)
            progress(p + got, n);
    }
    if (doomed.empty())
        return 0;
    const Bookmark mark = bookmark();
    markHasDeleted();
    const char flag = '*';
    for (qint64 position : doomed)
        writeAt(headerLength_ + physicalAt(position) * recordLength_, &flag, 1);
    // Drop the deleted positions from the order in one pass.
    size_t out = 0;
    size_t d = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        if (d < doomed.size() && qint64(i) == doomed[d]) {
            ++d;
            continue;
        }
        order_[out] = order_[i];
        if (!orderKeys_.empty())
            orderKeys_[out] = std::move(orderKeys_[i]);
        ++out;
    }
    order_.resize(out);
    if (!orderKeys_.empty())
        orderKeys_.resize(out);
    keySet_.clear();
    keySetBuilt_ = false;
    const qint64 position = mark.isValid() ? positionOfPhysical(mark.physicalRow) : -1;
    goToRow(position >= 0 ? position : 0);
    if (position < 0)
        bof_ = true;
    return qint64(doomed.size());
}

// ---------------------------------------------------------------------------------------------
// Bulk reading and display formats

int DbfTable::readRecords(qint64 first, int count, QByteArray &buffer) const
{
    requireOpen();
    const qint64 n = rowCount();
    if (first < 0 || first >= n || count <= 0)
        return 0;
    count = int(std::min<qint64>(count, n - first));
    buffer.resize(qint64(count) * recordLength_);
    int done = 0;
    while (done < count) {
        const qint64 physical = physicalAt(first + done);
        int run = 1;   // records that lie one after the other in the file are read at once
        while (done + run < count && physicalAt(first + done + run) == physical + run)
            ++run;
        char *out = buffer.data() + qint64(done) * recordLength_;
        const qint64 bytes = qint64(run) * recordLength_;
        if (paradox_) {
            std::memcpy(out, memoryRows_.constData() + physical * recordLength_, size_t(bytes));
        } else {
            if (!file_->seek(headerLength_ + physical * recordLength_))
                break;
            const qint64 got = file_->read(out, bytes);
            if (got != bytes) {
                done += int(std::max<qint64>(got, 0) / recordLength_);
                break;
            }
        }
        done += run;
    }
    buffer.resize(qint64(done) * recordLength_);
    return done;
}

void DbfTable::setDisplayFormat(int field, const QString &format)
{
    requireFieldIndex(field);
    displayFormats_[field] = format;
}

QString DbfTable::displayFormat(int field) const
{
    requireFieldIndex(field);
    return displayFormats_.value(field);
}

} // namespace elvor
