/*
 * Implements a table cursor over a dBASE file, or over a Paradox file read-only. open() reads the
 * header and builds the row order. Navigation then moves a position through that order and loads
 * one record into current_. edit() and append() copy a record into editBuffer_, which post()
 * writes straight to the unbuffered file at computed offsets. Positions map to physical rows
 * through order_ only while mapped_ is set, which happens once rows are marked deleted or an index
 * is active. The sorted key set of a primary index is built lazily so post() can refuse duplicate
 * keys by binary search.
 */
#include "archive/dbf/DbfTable.h"

#include "archive/dbf/ParadoxReader.h"

#include <QDate>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace elvor {

namespace {

// Written after the last record; create(), post() and the append rollback each leave it at the end
// of the file.
constexpr char kEndOfFile = 0x1A;
// 4 << 20 is 4 MiB; scanRows divides it by the record length, so with 100-byte records each read
// covers 41943 rows.
constexpr qint64 kScanChunk = 4 << 20;           // bytes read at a time when scanning rows

// Keys that sort as bytes in the order of their values.
void appendBigEndian(QByteArray &out, quint64 v, int bytes)
{
    // Most significant byte first, so comparing two keys bytewise compares the numbers; v = 0x0102
    // with bytes = 2 gives 01 02.
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Maps a double to 8 bytes whose bytewise order matches numeric order: negatives have every bit
// flipped so larger magnitudes sort lower, and non-negatives get the sign bit set so they sort
// above every negative.
QByteArray sortableDouble(double v)
{
    quint64 bits = 0;
    // memcpy takes the bit pattern without aliasing the double as an integer.
    std::memcpy(&bits, &v, 8);
    // For 1.0 (0x3FF0000000000000) this gives 0xBFF0000000000000; for -1.0 (0xBFF0000000000000) it
    // gives 0x400FFFFFFFFFFFFF, which sorts below.
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    QByteArray out;
    appendBigEndian(out, bits, 8);
    return out;
}

} // namespace

DbfTable::DbfTable() = default;
DbfTable::~DbfTable() = default;

// Every check ends here: the message is thrown as a TableError, so code after a failed check does
// not run.
void DbfTable::fail(const QString &message) const
{
    throw TableError(message);
}

// ---------------------------------------------------------------------------------------------
// Creating and deleting

void DbfTable::create(const QString &path, const QVector<FieldDef> &fields, const std::optional<IndexDef> &index,
                      int codePage)
{
    // The header is built from the definitions and stamped with today's date, and the end mark
    // follows it directly, so the new table holds no rows.
    QByteArray bytes = DbfHeader::define(fields, index, codePage, QDate::currentDate(), path).encode();
    bytes.append(kEndOfFile);
    // QSaveFile writes to a temporary file and replaces path only on commit(), so a failed write
    // leaves any earlier table of that name as it was.
    QSaveFile file(path);
    // A short write counts as a failure, as do open and commit errors.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        throw TableError(tableMessage("DbfNelzeVytvorit").arg(path, file.errorString()));
}

void DbfTable::deleteTable(const QString &path)
{
    // The index file shares the table's directory and base name with the suffix .mdx: for
    // /data/a.dbf that is /data/a.mdx.
    const QString mdx = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + u".mdx";
    for (const QString &p : {path, mdx}) {
        // A missing file is skipped; the table file is tried first, so a failure to remove it
        // leaves the index file in place.
        if (QFile::exists(p) && !QFile::remove(p))
            throw TableError(tableMessage("DbfNelzeSmazat").arg(p));
    }
}

// ---------------------------------------------------------------------------------------------
// Opening

void DbfTable::open(const QString &path, OpenMode mode)
{
    // Any table already open is released first, so a failed open leaves the object closed rather
    // than on the previous table.
    close();
    if (!QFileInfo::exists(path))
        fail(tableMessage("DbfNenalezena").arg(path));
    try {
        // The ending is compared ignoring case; every other name, including one without an
        // extension, is opened as dBASE.
        if (path.endsWith(u".db", Qt::CaseInsensitive))
            openParadox(path);
        else
            openDbf(path, mode);
    } catch (...) {
        // Partial state from a failed open, such as an open file or a half-read header, is dropped
        // before the error propagates.
        close();
        throw;
    }
    // open_ must be set before first(), which reaches requireOpen() through goToRow().
    open_ = true;
    first();
}

void DbfTable::openDbf(const QString &path, OpenMode mode)
{
    path_ = path;
    file_ = std::make_unique<QFile>(path);
    readOnly_ = mode == OpenMode::ReadOnly;
    // Unbuffered, so each read goes to the file and sees what other handles wrote, and each write
    // is passed on at once rather than held in a Qt buffer.
    const QIODevice::OpenMode flags = (readOnly_ ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered;
    if (!file_->open(flags))
        fail(tableMessage("DbfNelzeOtevrit").arg(path, file_->errorString()));
    // The header must be read before rebuildOrder(), which needs the record length and the row
    // count.
    readHeader();
    rebuildOrder();
}

void DbfTable::readHeader()
{
    const qint64 fileSize = file_->size();
    file_->seek(0);
    // The first 32 bytes give the declared header length; only when it is longer is the whole
    // header read again.
    QByteArray bytes = file_->read(32);
    const int declared = DbfHeader::declaredLength(bytes);
    if (declared > bytes.size()) {
        file_->seek(0);
        bytes = file_->read(declared);
    }
    // parse throws on a malformed header, leaving header_ and physicalCount_ as they were. With
    // headerLength 65, recordLength 20, a 1065-byte file and a header counting 60 rows,
    // physicalCount_ becomes min(60, 1000 / 20) = 50.
    DbfHeader header = DbfHeader::parse(bytes, path_);
    // A header that counts more rows than the file holds (a copy cut short): the whole rows
    // that are there are shown.
    physicalCount_ = std::min(header.rowCount, (fileSize - header.headerLength) / header.recordLength);
    header_ = std::move(header);
}

void DbfTable::openParadox(const QString &path)
{
    path_ = path;
    // Paradox tables are only read, whatever mode open() was given.
    readOnly_ = true;
    paradox_ = std::make_unique<ParadoxReader>(path);
    // A fresh header is filled only with what the cursor uses (fields, code page, record length);
    // its other members keep their defaults.
    header_ = DbfHeader();
    header_.fields = paradox_->fields();
    header_.codePage = paradox_->codePage();
    header_.recordLength = paradox_->recordLength();
    header_.hasDeleted = false;
    physicalCount_ = paradox_->rowCount();
    // Without an active index rebuildOrder() returns at once for Paradox, so positions are the
    // reader's rows.
    rebuildOrder();
}

// Resets the cursor and all table state to the values of a new object, except path_, which keeps
// the last path; open() relies on this before opening and after a failed attempt.
void DbfTable::close()
{
    // Destroying the QFile closes it.
    file_.reset();
    paradox_.reset();
    open_ = false;
    readOnly_ = true;
    header_ = DbfHeader();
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

// Reads count records from the physical row first on into out; returns how many whole records
// were there.
qint64 DbfTable::readPhysical(qint64 first, qint64 count, char *out) const
{
    const int length = header_.recordLength;
    // Paradox: the reader fills a buffer that is copied out. dBASE: one seek and one read of count
    // records.
    if (paradox_) {
        QByteArray records;
        const int got = paradox_->readRecords(first, int(count), records);
        std::memcpy(out, records.constData(), size_t(records.size()));
        return got;
    }
    if (!file_->seek(header_.headerLength + first * length))
        return 0;
    // The integer division drops a partial trailing record, and a read error (-1) counts as none:
    // 250 bytes read with length 100 gives 2.
    return std::max<qint64>(file_->read(out, count * length), 0) / length;
}

// ---------------------------------------------------------------------------------------------
// Order of the rows

// Appends to order_ the physical rows from .. physicalCount_ - 1 that carry no deletion mark;
// returns whether some row did.
bool DbfTable::scanRows(qint64 from)
{
    // The first byte of each record is its deletion flag; '*' marks the row deleted.
    bool marked = false;
    const int length = header_.recordLength;
    // At least one row per chunk, so a record longer than kScanChunk still lets the loop advance.
    const qint64 perChunk = std::max<qint64>(1, kScanChunk / length);
    QByteArray chunk;
    for (qint64 row = from; row < physicalCount_; row += perChunk) {
        const qint64 n = std::min(perChunk, physicalCount_ - row);
        chunk.resize(n * length);
        const qint64 got = readPhysical(row, n, chunk.data());
        const char *data = chunk.constData();
        for (qint64 i = 0; i < got; ++i) {
            if (data[i * length] != '*')
                order_.push_back(row + i);
            else
                marked = true;
        }
        // A short read means the file ends before physicalCount_ rows; the rest are left out
        // rather than retried.
        if (got < n)
            break;
    }
    return marked;
}

void DbfTable::rebuildOrder()
{
    // Both maps are emptied first, so an early return leaves the unmapped identity order.
    order_.clear();
    orderKeys_.clear();
    mapped_ = false;
    // Paradox records carry no deletion mark.
    if (paradox_ && activeIndex_.isEmpty())
        return;
    // Every row is looked at, whatever the header's flag says: a program that knows nothing of
    // the flag marks rows deleted without setting it.
    order_.reserve(size_t(physicalCount_));
    const bool marked = scanRows(0);
    // With no deletion and no index the map is dropped; swapping with an empty vector also frees
    // the reserved memory, which clear() would keep.
    if (!marked && activeIndex_.isEmpty()) {
        // Nothing deleted: positions are physical rows, and the map need not be kept.
        std::vector<qint64>().swap(order_);
        return;
    }
    mapped_ = true;
    const int length = header_.recordLength;
    if (!activeIndex_.isEmpty()) {
        // With an index each visible row is read once more to get its key; order_ was filled in
        // ascending row order, so stable_sort keeps rows with equal keys in storage order.
        std::vector<std::pair<QByteArray, qint64>> keyed;
        keyed.reserve(order_.size());
        QByteArray rec(length, ' ');
        for (qint64 physical : order_) {
            readPhysical(physical, 1, rec.data());
            keyed.emplace_back(indexKey(rec.constData()), physical);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        order_.clear();
        for (auto &k : keyed) {
            // orderKeys_[i] is the key of order_[i]; post() uses them to place an appended row by
            // binary search.
            orderKeys_.push_back(std::move(k.first));
            order_.push_back(k.second);
        }
    }
}

qint64 DbfTable::physicalAt(qint64 position) const
{
    // Without a map a position and its physical row are the same number; with one, position must
    // lie within order_.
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
    // Under an index order_ is sorted by key, not by row, so it is searched linearly.
    auto it = std::find(order_.begin(), order_.end(), physical);
    return it != order_.end() ? qint64(it - order_.begin()) : -1;
}

// Builds a key whose bytewise order is the field's value order, for the sort in rebuildOrder and
// the duplicate checks in post().
QByteArray DbfTable::indexKey(const char *rec) const
{
    const DbfField &f = header_.fields.at(header_.indexField);
    QByteArray key;
    switch (f.type) {
    case FieldType::Integer:
        // Flipping the sign bit maps signed order to unsigned: -1 becomes 0x7FFFFFFF and 0 becomes
        // 0x80000000, so negatives sort first.
        appendBigEndian(key, quint32(qFromLittleEndian<qint32>(rec + f.offset)) ^ 0x80000000u, 4);
        return key;
    case FieldType::Float: case FieldType::Numeric: case FieldType::Currency:
        return sortableDouble(fieldFloat(f, rec));
    case FieldType::DateTime: {
        qint64 day = 0;
        int ms = 0;
        fieldDateTime(f, rec, &day, &ms);
        // Day first, then milliseconds, so an earlier day sorts first whatever the time; the day's
        // sign bit is flipped as for integers.
        appendBigEndian(key, quint64(day) ^ 0x8000000000000000ULL, 8);
        appendBigEndian(key, quint32(ms), 4);
        return key;
    }
    default:
        // Every other type is compared by its stored bytes as they are.
        return QByteArray(rec + f.offset, f.length);
    }
}

void DbfTable::setIndex(const QString &name)
{
    requireOpen();
    QString active;
    if (!name.isEmpty()) {
        // The name may be the index's own name or its field's, ignoring case; an empty name
        // selects storage order.
        if (!header_.index || (name.compare(header_.index->name, Qt::CaseInsensitive) != 0
                        && name.compare(header_.index->field, Qt::CaseInsensitive) != 0))
            fail(tableMessage("DbfIndexNeexistuje").arg(path_, name));
        // The name kept is the index's name, or its field's when the index has none.
        active = header_.index->name.isEmpty() ? header_.index->field : header_.index->name;
    }
    // The current row is remembered by its physical row, which survives the reorder; if it is no
    // longer found the cursor goes to the first row.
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
        throw TableError(tableMessage("DbfNeniOtevrena"));
}

void DbfTable::loadCurrent()
{
    current_.clear();
    // Outside 0 .. rowCount() - 1 current_ stays empty, which record() reports as no record.
    if (position_ < 0 || position_ >= rowCount())
        return;
    current_.resize(header_.recordLength);
    if (readPhysical(physicalAt(position_), 1, current_.data()) != 1)
        current_ = QByteArray(header_.recordLength, ' ');   // cut off under us: shown blank
}

void DbfTable::goToRow(qint64 position)
{
    requireOpen();
    // A pending edit or append is posted before moving; if post() throws, the cursor stays where
    // it was.
    if (state_ != State::Browse)
        post();
    const qint64 n = rowCount();
    // Positions out of range are clamped and flag the end they passed: -5 goes to row 0 with bof,
    // n + 3 to row n - 1 with eof.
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
    // bof is set even on a nonempty table, since goToRow(0) alone clears it.
    bof_ = true;
}

void DbfTable::last()
{
    goToRow(rowCount() - 1);
    // goToRow lands on the last row without eof, so eof is set here; on an empty table goToRow
    // already set both flags.
    eof_ = true;
    // bof stays set only on an empty table.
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
    // next() on the last row asks for position n, which goToRow clamps to n - 1 and flags eof;
    // this ends the loop described in the header.
    goToRow(position_ + distance);
}

DbfTable::Bookmark DbfTable::bookmark() const
{
    // An empty or out-of-range cursor gives an invalid bookmark, which goToBookmark treats as
    // first().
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
    // Paradox files are not read again.
    if (paradox_)
        return;
    // Unposted changes are discarded, not posted.
    if (state_ != State::Browse)
        cancel();
    const Bookmark mark = bookmark();
    const qint64 oldPosition = position_;
    const qint64 oldCount = physicalCount_;
    const bool oldDeleted = header_.hasDeleted;
    readHeader();
    // The order is rebuilt whole when it depends on keys, when deletions were or are flagged, or
    // when rows vanished; the key set is dropped as well, since it may hold keys of rows deleted
    // elsewhere.
    if (!activeIndex_.isEmpty() || header_.hasDeleted || oldDeleted || physicalCount_ < oldCount) {
        rebuildOrder();
        keySetBuilt_ = false;
        keySet_.clear();
    } else if (physicalCount_ > oldCount) {
        // Only rows were appended (the data collection's case, every few seconds): the new rows
        // are looked at for the mark, the others were when the table was opened.
        if (mapped_) {
            // The map is in storage order here, so the new unmarked rows are appended after it and
            // it stays sorted.
            scanRows(oldCount);
        } else if (scanRows(oldCount)) {
            // The first mark is among the new rows: the old rows, none of them marked, become 0 ..
            // oldCount - 1, followed by what scanRows added. With oldCount 3 and new unmarked rows
            // 3 and 5 the map is 0, 1, 2, 3, 5.
            std::vector<qint64> order(static_cast<size_t>(oldCount));
            std::iota(order.begin(), order.end(), qint64(0));
            order.insert(order.end(), order_.begin(), order_.end());
            order_.swap(order);
            mapped_ = true;
        } else {
            // scanRows pushed every new row into order_; clearing it makes rowCount() fall back to
            // physicalCount_.
            order_.clear();   // without deletions no map is kept
        }
    }
    // The row is found again by its physical row; if it is gone, the old position is kept, clamped
    // to the new count.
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
    return header_.fields.at(index);
}

int DbfTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < header_.fields.size(); ++i)
        if (header_.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DbfTable::fieldByName(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        fail(tableMessage("DbfPoleNeexistuje").arg(path_, name));
    return i;
}

void DbfTable::requireFieldIndex(int field) const
{
    if (field < 0 || field >= header_.fields.size())
        fail(tableMessage("DbfPoleNeexistuje").arg(path_).arg(field));
}

const char *DbfTable::record() const
{
    const QByteArray &r = currentRecord();
    // Null when there is no whole record, as on an empty table, so the readers return null or zero
    // instead of reading past the buffer.
    return r.size() == header_.recordLength ? r.constData() : nullptr;
}

const QByteArray &DbfTable::currentRecord() const
{
    // While editing or appending, reads see the edit buffer, so a value that was set reads back
    // before post().
    return state_ == State::Browse ? current_ : editBuffer_;
}

bool DbfTable::isNull(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    return !rec || elvor::fieldIsNull(header_.fields.at(field), rec);
}

double DbfTable::asFloat(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    return rec ? elvor::fieldFloat(header_.fields.at(field), rec) : 0;
}

qint32 DbfTable::asInteger(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    // Stored integers wider than 32 bits are clamped rather than truncated: 5000000000 reads as
    // 2147483647.
    return rec ? qint32(std::clamp<qint64>(elvor::fieldInteger(header_.fields.at(field), rec), INT32_MIN, INT32_MAX)) : 0;
}

QString DbfTable::asString(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    return rec ? fieldString(header_.fields.at(field), rec) : QString();
}

QDateTime DbfTable::asDateTime(int field) const
{
    requireFieldIndex(field);
    const char *rec = record();
    qint64 day = 0;
    int ms = 0;
    if (!rec || !elvor::fieldDateTime(header_.fields.at(field), rec, &day, &ms))
        return {};
    // The stored value is a Julian day plus milliseconds since midnight, taken as UTC.
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
}

QVariant DbfTable::value(int field) const
{
    if (isNull(field))
        return {};
    switch (header_.fields.at(field).type) {
    case FieldType::Float: case FieldType::Numeric: case FieldType::Currency: return asFloat(field);
    case FieldType::Integer: return asInteger(field);
    case FieldType::DateTime: return asDateTime(field);
    case FieldType::Date: return asDateTime(field).date();
    // Logical fields are read through asFloat and reported true when nonzero.
    case FieldType::Logical: return asFloat(field) != 0;
    default: return asString(field);
    }
}

char *DbfTable::writableRecord(int field)
{
    requireFieldIndex(field);
    // Setters change only the edit buffer; in Browse state they throw rather than touch current_.
    if (state_ == State::Browse)
        fail(tableMessage("DbfNeniEditace").arg(path_));
    return editBuffer_.data();
}

void DbfTable::setFloat(int field, double value)
{
    char *rec = writableRecord(field);
    setFieldFloat(header_.fields.at(field), rec, value, header_.codePage);
}

void DbfTable::setInteger(int field, qint32 value)
{
    char *rec = writableRecord(field);
    setFieldInteger(header_.fields.at(field), rec, value, header_.codePage);
}

void DbfTable::setString(int field, const QString &value)
{
    char *rec = writableRecord(field);
    setFieldString(header_.fields.at(field), rec, value, header_.codePage);
}

void DbfTable::setDateTime(int field, const QDateTime &value)
{
    char *rec = writableRecord(field);
    setFieldDateTime(header_.fields.at(field), rec, value, header_.codePage);
}

void DbfTable::setNull(int field)
{
    char *rec = writableRecord(field);
    setFieldNull(header_.fields.at(field), rec);
}

void DbfTable::setEditText(int field, const QString &text, const TextForm &form)
{
    char *rec = writableRecord(field);
    setFieldEditText(header_.fields.at(field), rec, text, header_.codePage, form);
}

// ---------------------------------------------------------------------------------------------
// Writing

void DbfTable::requireWritable() const
{
    requireOpen();
    if (readOnly_)
        fail(tableMessage("DbfJenProCteni").arg(path_));
}

void DbfTable::writeAt(qint64 offset, const char *data, qint64 size)
{
    // On failure the error text is taken and the error cleared before throwing, so later writes on
    // the same QFile can still proceed.
    if (!file_->seek(offset) || file_->write(data, size) != size) {
        const QString why = file_->errorString();
        file_->unsetError();
        fail(tableMessage("DbfZapisSelhal").arg(path_, why));
    }
}

qint64 DbfTable::readCountFromDisk()
{
    // Reads the count stored in the header now, which another handle may have raised; if that read
    // fails, the cached count is returned.
    char count[4];
    if (!file_->seek(DbfHeader::kRowCountOffset) || file_->read(count, 4) != 4)
        return physicalCount_;
    return qFromLittleEndian<quint32>(count);
}

void DbfTable::append()
{
    requireWritable();
    if (state_ != State::Browse)
        post();
    // The new blank row exists only in editBuffer_ until post().
    editBuffer_ = blankRecord(header_.fields, header_.recordLength);
    state_ = State::Append;
}

void DbfTable::edit()
{
    requireWritable();
    // edit() during an edit or append keeps the buffer as it is.
    if (state_ != State::Browse)
        return;
    if (position_ < 0 || current_.size() != header_.recordLength)
        fail(tableMessage("DbfPrazdna").arg(path_));
    editBuffer_ = current_;
    state_ = State::Edit;
}

void DbfTable::cancel()
{
    // Nothing reaches the file before post(), so dropping the buffer undoes the change.
    state_ = State::Browse;
    editBuffer_.clear();
}

void DbfTable::ensureKeySet()
{
    if (keySetBuilt_)
        return;
    // Every visible row is read by position in blocks of 4096 and the keys sorted; rows marked
    // deleted are not in the order, so they are not in the set.
    keySet_.clear();
    QByteArray buffer;
    const qint64 n = rowCount();
    for (qint64 p = 0; p < n; p += 4096) {
        const int got = readRecords(p, int(std::min<qint64>(4096, n - p)), buffer);
        for (int i = 0; i < got; ++i)
            keySet_.push_back(indexKey(buffer.constData() + qint64(i) * header_.recordLength));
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
    // Uniqueness is enforced only for a primary index whose field was found in the header.
    const bool primary = header_.index && header_.index->primary && header_.indexField >= 0;
    QByteArray key;
    if (state_ == State::Edit) {
        const qint64 physical = physicalAt(position_);
        if (primary) {
            key = indexKey(editBuffer_.constData());
            const QByteArray oldKey = indexKey(current_.constData());
            // An unchanged key needs no check. A changed one is refused if some row already has
            // it; otherwise the old key is removed from the set and the new one inserted in sorted
            // place.
            if (key != oldKey) {
                ensureKeySet();
                if (std::binary_search(keySet_.begin(), keySet_.end(), key))
                    fail(tableMessage("DbfDuplicitniKlic").arg(path_, header_.index->name));
                const auto old = std::lower_bound(keySet_.begin(), keySet_.end(), oldKey);
                if (old != keySet_.end() && *old == oldKey)
                    keySet_.erase(old);
                keySet_.insert(std::upper_bound(keySet_.begin(), keySet_.end(), key), key);
            }
        }
        // The row in one write, then the date of the last change: the row count stays as it is
        // on disk (another handle may have appended since this one read it).
        writeAt(header_.headerLength + physical * header_.recordLength, editBuffer_.constData(), header_.recordLength);
        const QByteArray date = DbfHeader::encodeUpdate(QDate::currentDate(), 0).left(DbfHeader::kRowCountOffset - DbfHeader::kUpdateOffset);
        writeAt(DbfHeader::kUpdateOffset, date.constData(), date.size());
        current_ = editBuffer_;
        state_ = State::Browse;
        editBuffer_.clear();
        // Under an index the changed key may move the row; after the rebuild the cursor follows
        // the row to its new position.
        if (!activeIndex_.isEmpty()) {
            rebuildOrder();
            goToRow(positionOfPhysical(physical));
        }
        return;
    }

    // Append. Rows posted through another handle come first.
    if (readCountFromDisk() > physicalCount_) {
        // refresh() cancels any edit, so the pending record is kept aside and put back afterwards.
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
            fail(tableMessage("DbfDuplicitniKlic").arg(path_, header_.index->name));
    }
    // The new row goes right after the last counted one, over the old end mark.
    const qint64 offset = header_.headerLength + physicalCount_ * header_.recordLength;
    QByteArray row = editBuffer_;
    // A space in the flag byte makes the row live.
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
        const QByteArray update = DbfHeader::encodeUpdate(QDate::currentDate(), physicalCount_ + 1);
        writeAt(DbfHeader::kUpdateOffset, update.constData(), update.size());
    } catch (const TableError &) {
        rollBack();
        throw;
    }
    // The cached count rises only after both writes succeeded.
    const qint64 physical = physicalCount_++;
    if (primary)
        keySet_.insert(std::upper_bound(keySet_.begin(), keySet_.end(), key), key);
    if (mapped_) {
        if (activeIndex_.isEmpty()) {
            order_.push_back(physical);
            position_ = qint64(order_.size()) - 1;
        } else {
            const QByteArray k = indexKey(editBuffer_.constData());
            // upper_bound puts the new row after every row with an equal key, where the stable
            // sort in rebuildOrder would place it.
            const auto at = std::upper_bound(orderKeys_.begin(), orderKeys_.end(), k) - orderKeys_.begin();
            orderKeys_.insert(orderKeys_.begin() + at, k);
            order_.insert(order_.begin() + at, physical);
            position_ = at;
        }
    } else {
        // Unmapped, the new physical row is also its position.
        position_ = physical;
    }
    // The end mark is dropped so current_ holds exactly one record.
    row.chop(1);
    current_ = row;
    state_ = State::Browse;
    editBuffer_.clear();
    bof_ = eof_ = false;
}

void DbfTable::markHasDeleted()
{
    // Nothing to do when the flag is already set and the map exists.
    if (header_.hasDeleted && mapped_)
        return;
    const qint64 flagsOffset = header_.flagsOffset();
    // The flag byte is changed on disk only when the header has one and the flag is not yet set;
    // the byte's other bits are kept.
    if (flagsOffset >= 0 && !header_.hasDeleted) {
        file_->seek(flagsOffset);
        QByteArray flags = file_->read(1);
        if (flags.size() == 1) {
            flags[0] = char(quint8(flags[0]) | DbfHeader::kHasDeletedFlag);
            writeAt(flagsOffset, flags.constData(), 1);
        }
    }
    header_.hasDeleted = true;
    // The callers erase from order_, so the identity map is built first when there was none.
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
    // A row being appended was never written, so deleting it only discards the buffer.
    if (state_ == State::Append) {
        cancel();
        return;
    }
    // An edit in progress is discarded.
    cancel();
    if (position_ < 0 || position_ >= rowCount())
        fail(tableMessage("DbfPrazdna").arg(path_));
    const qint64 physical = physicalAt(position_);
    // The table is first marked as holding deleted rows, then the row: a reader never misses
    // a deletion because of the order of the two writes.
    markHasDeleted();
    const char mark = '*';
    writeAt(header_.headerLength + physical * header_.recordLength, &mark, 1);
    // The key leaves the set only if the set was built; an unbuilt set is read from the rows when
    // next needed.
    if (header_.index && header_.index->primary && keySetBuilt_ && current_.size() == header_.recordLength) {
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
    // Deleting the last row moves to the new last row and sets eof; otherwise the following row
    // slides into the same position.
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
    // match sees each visible row in the current order, and progress is reported after each block.
    for (qint64 p = 0; p < n; p += kBlock) {
        const int got = readRecords(p, int(std::min<qint64>(kBlock, n - p)), buffer);
        for (int i = 0; i < got; ++i)
            if (match(buffer.constData() + qint64(i) * header_.recordLength))
                doomed.push_back(p + i);
        if (progress)
            progress(p + got, n);
    }
    if (doomed.empty())
        return 0;
    const Bookmark mark = bookmark();
    markHasDeleted();
    const char flag = '*';
    // Positions are turned into physical rows before the map changes, and each of those rows gets
    // its mark.
    for (qint64 position : doomed)
        writeAt(header_.headerLength + physicalAt(position) * header_.recordLength, &flag, 1);
    // Drop the deleted positions from the order in one pass.
    size_t out = 0;
    size_t d = 0;
    // doomed is ascending, so the single index d walks it alongside i while kept entries move down
    // to out. With order 4, 7, 9, 12 and doomed positions 1, 2 the result is 4, 12.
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
    // The key set is dropped whole rather than pruned; ensureKeySet rebuilds it when next needed.
    keySet_.clear();
    keySetBuilt_ = false;
    // If the current row was deleted, the cursor goes to the first row with bof set.
    const qint64 position = mark.isValid() ? positionOfPhysical(mark.physicalRow) : -1;
    goToRow(position >= 0 ? position : 0);
    if (position < 0)
        bof_ = true;
    return qint64(doomed.size());
}

// ---------------------------------------------------------------------------------------------
// Bulk reading

int DbfTable::readRecords(qint64 first, int count, QByteArray &buffer) const
{
    requireOpen();
    const qint64 n = rowCount();
    // An out-of-range start or a count of zero or less returns 0 and leaves buffer untouched.
    if (first < 0 || first >= n || count <= 0)
        return 0;
    const int length = header_.recordLength;
    // count is cut to the rows that remain after first.
    count = int(std::min<qint64>(count, n - first));
    buffer.resize(qint64(count) * length);
    int done = 0;
    while (done < count) {
        const qint64 physical = physicalAt(first + done);
        int run = 1;   // records that lie one after the other in the file are read at once
        // With positions mapping to rows 5, 6, 7, 10, rows 5 to 7 are read in one call and row 10
        // in another.
        while (done + run < count && physicalAt(first + done + run) == physical + run)
            ++run;
        const qint64 got = readPhysical(physical, run, buffer.data() + qint64(done) * length);
        done += int(got);
        if (got < run)
            break;
    }
    // After a short read the buffer is cut to the whole records that were returned.
    buffer.resize(qint64(done) * length);
    return done;
}

} // namespace elvor
