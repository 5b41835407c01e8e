/*
 * Qt table model over one read-only DbfTable handle, which reads records on demand in pages of
 * kPageRows and keeps them in a small most-recently-used cache. The single row in edit is shown
 * from an in-memory copy. Writes never go through the read handle: editing and period deletion
 * open a separate writable handle, then refresh the read handle and clear the cache so the grid
 * reads again. The edit state (editRow_, editMark_, editRecord_, editTexts_) is set by startEdit,
 * grown by setEditText and dropped by endEdit, which opening, closing and deleting call before
 * they touch the table.
 */
#include "archive/TableModel.h"

#include "archive/TableMaintenance.h"

#include <QtEndian>

namespace elvor {

TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TableModel::openTable(const QString &path)
{
    // An edit in progress is dropped without posting; its bookmark would not fit the new table.
    endEdit();
    beginResetModel();
    clearCache();
    // A failed open still ends the reset with an empty model, so begin and end stay paired before
    // the error is rethrown.
    try {
        table_.open(path, DbfTable::OpenMode::ReadOnly);
    } catch (...) {
        rows_ = 0;
        timeField_ = -1;
        endResetModel();
        throw;
    }
    labels_ = LabelFile::read(path);
    timeField_ = timeFieldOf(table_);
    // Qt models count rows in int, so a larger table shows only its first INT_MAX rows.
    rows_ = int(std::min<qint64>(table_.rowCount(), INT_MAX));
    endResetModel();
}

void TableModel::closeTable()
{
    endEdit();
    beginResetModel();
    table_.close();
    clearCache();
    rows_ = 0;
    timeField_ = -1;
    endResetModel();
}

QString TableModel::columnTitle(int column) const
{
    const QString name = table_.field(column).name;
    // The viewer's own time column gets the generic date-time title; every other column takes its
    // label from the label file.
    if (column == 0 && name.compare(u"CAS_ELVOR", Qt::CaseInsensitive) == 0)
        return dateTimeLabel();
    return labels_.labelFor(name);
}

int TableModel::columnWidth(FieldType type)
{
    switch (type) {
    case FieldType::String: return 140;
    case FieldType::Integer: return 90;
    default: return 120;
    }
}

void TableModel::setFloatAlignment(int alignment)
{
    // Values outside 0..2 fall back to right alignment; for example, 5 gives AlignRight.
    floatAlignment_ = alignment >= AlignLeft && alignment <= AlignCenter ? alignment : AlignRight;
    // The cached pages stay, because only the alignment role changes, not the records.
    if (rows_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1), {Qt::TextAlignmentRole});
}

void TableModel::setFloatFormat(const QString &format)
{
    // Both "default" and an empty string select the general form; data() uses the general form
    // whenever floatDecimals_ is negative.
    const QString f = format == u"default" ? QString() : format;
    floatDecimals_ = displayFormatDecimals(f);
    if (rows_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1), {Qt::DisplayRole});
}

void TableModel::setTextForm(const TextForm &form)
{
    form_ = form;
    if (rows_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1), {Qt::DisplayRole});
}

void TableModel::refresh()
{
    if (!table_.isOpen())
        return;
    const int before = rows_;
    // Rows may have been appended or rewritten through another handle, so the cached pages are
    // stale.
    table_.refresh();
    clearCache();
    if (isEditing()) {
        // The edited row keeps its changes where it now stands; gone, the edit ends.
        table_.goToBookmark(editMark_);
        // A bookmark that lands on another physical row means the edited row is gone.
        if (table_.bookmark().physicalRow == editMark_.physicalRow)
            editRow_ = int(table_.rowNumber());
        else
            endEdit();
    }
    const int now = int(std::min<qint64>(table_.rowCount(), INT_MAX));
    // Growth is reported as an insertion of the new tail plus a repaint of the old rows, which may
    // have changed too. For example, 1000 rows before and 1200 now inserts rows 1000..1199 and
    // repaints rows 0..999.
    if (now > before) {
        beginInsertRows(QModelIndex(), before, now - 1);
        rows_ = now;
        endInsertRows();
        if (before > 0)
            Q_EMIT dataChanged(index(0, 0), index(before - 1, columnCount() - 1));
    } else if (now != before) {
        beginResetModel();
        rows_ = now;
        endResetModel();
    } else if (now > 0) {
        Q_EMIT dataChanged(index(0, 0), index(now - 1, columnCount() - 1));
    }
}

void TableModel::startEdit(int row)
{
    if (!table_.isOpen())
        throw TableError(tableMessage("DbfNeniOtevrena"));
    // Posting may throw, which leaves the previous edit in place and this one not started. Posting
    // also refreshes rows_, so the range check has to come after it.
    if (isEditing())
        postEdit();
    if (row < 0 || row >= rows_)
        throw TableError(tableMessage("DbfPrazdna").arg(table_.path()));
    {
        // Refused here, before anything is typed: a Paradox table, a file without write access.
        DbfTable writable;
        writable.open(table_.path(), DbfTable::OpenMode::ReadWrite);
        if (writable.isReadOnly())
            throw TableError(tableMessage("DbfJenProCteni").arg(table_.path()));
    }
    // The record copy taken here is what recordAt serves for this row until the edit ends.
    table_.goToRow(row);
    editMark_ = table_.bookmark();
    editRecord_ = table_.currentRecord();
    editTexts_.clear();
    editRow_ = row;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::setEditText(int column, const QString &text)
{
    if (!isEditing() || column < 0 || column >= columnCount())
        throw TableError(tableMessage("DbfNeniEditace").arg(table_.path()));
    const DbfField &f = table_.field(column);
    if (!fieldIsEditable(f))
        throw TableError(tableMessage("DbfNeniCislo").arg(text, f.name));
    // An unchanged text is not recorded, so posting leaves that field's stored bytes untouched.
    if (text == fieldText(f, editRecord_.constData(), table_.codePage(), form_))
        return;
    // Encoding into a copy keeps editRecord_ as it was if setFieldEditText throws.
    QByteArray changed = editRecord_;
    setFieldEditText(f, changed.data(), text, table_.codePage(), form_);
    editRecord_ = changed;
    // A later text for the same column replaces the earlier one.
    editTexts_.insert(column, text);
    Q_EMIT dataChanged(index(editRow_, column), index(editRow_, column));
}

void TableModel::postEdit()
{
    if (!isEditing())
        return;
    // An edit with no typed changes ends without opening the file.
    if (!editTexts_.isEmpty()) {
        DbfTable writable;
        writable.open(table_.path(), DbfTable::OpenMode::ReadWrite);
        // The row is found again by its bookmark in the fresh handle. A different physical row
        // means the row was deleted, and the throw leaves the edit in place until cancelEdit.
        writable.goToBookmark(editMark_);
        if (writable.bookmark().physicalRow != editMark_.physicalRow)
            throw TableError(tableMessage("DbfRadekSmazan").arg(table_.path()));
        writable.edit();
        // The typed texts are applied again to the writable handle's own copy of the row;
        // editRecord_ itself is not written.
        for (auto it = editTexts_.cbegin(); it != editTexts_.cend(); ++it)
            writable.setEditText(it.key(), it.value(), form_);
        writable.post();
    }
    endEdit();
    // Reads the file again so the grid shows what was written.
    refresh();
}

void TableModel::cancelEdit()
{
    // Taken before endEdit resets editRow_ to -1. The repaint then shows the stored record again,
    // since recordAt no longer serves the edit copy.
    const int row = editRow_;
    endEdit();
    if (row >= 0 && row < rows_)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::endEdit()
{
    editRow_ = -1;
    editMark_ = {};
    editRecord_.clear();
    editTexts_.clear();
}

qint64 TableModel::deletePeriod(const QDateTime &start, const QDateTime &end, const std::function<void(qint64, qint64)> &progress)
{
    // Read before the table is closed.
    const QString path = table_.path();
    endEdit();
    if (isWholeTablePeriod(start, end)) {
        closeTable();
        // Deleting the file returns 0, because no rows are counted.
        deleteTableFile(path);
        return 0;
    }
    qint64 deleted = 0;
    {
        // The writable handle is scoped so it goes away before the read handle refreshes.
        DbfTable writable;
        writable.open(path, DbfTable::OpenMode::ReadWrite);
        deleted = deleteRowsInPeriod(writable, start, end, progress);
    }
    // Deleted rows can lie anywhere, so the model resets instead of removing ranges.
    beginResetModel();
    table_.refresh();
    clearCache();
    rows_ = int(std::min<qint64>(table_.rowCount(), INT_MAX));
    endResetModel();
    return deleted;
}

void TableModel::clearCache() const
{
    pages_.clear();
    recent_.clear();
}

const char *TableModel::recordAt(int row) const
{
    if (row < 0 || row >= rows_)
        return nullptr;
    // The row in edit is served from its changed copy, not from the file.
    if (row == editRow_)
        return editRecord_.constData();
    // For example, row 1000 lies in page 3 (1000 / 256) at slot 232, so its bytes start 232 record
    // lengths into that page.
    const qint64 page = row / kPageRows;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // Once kMaxPages pages are held, the least recently used one (first in recent_) is
        // evicted, so at most 32 pages of 256 rows, 8192 rows, stay in memory.
        if (pages_.size() >= kMaxPages) {
            pages_.remove(recent_.takeFirst());
        }
        QByteArray records;
        table_.readRecords(page * kPageRows, kPageRows, records);
        it = pages_.insert(page, records);
        recent_.append(page);
    } else if (recent_.last() != page) {
        recent_.removeOne(page);
        recent_.append(page);
    }
    const qint64 offset = qint64(row % kPageRows) * table_.recordLength();
    // The last page is short when the table ends mid-page; slots beyond its data give nullptr.
    if (offset + table_.recordLength() > it->size())
        return nullptr;
    return it->constData() + offset;
}

double TableModel::numberAt(int row, int column) const
{
    const char *rec = recordAt(row);
    // A missing row or an out-of-range column gives 0.
    return rec && column >= 0 && column < table_.fieldCount() ? DbfTable::fieldFloat(table_.field(column), rec) : 0;
}

QDateTime TableModel::timeAt(int row) const
{
    const char *rec = recordAt(row);
    qint64 day = 0;
    int ms = 0;
    if (!rec || timeField_ < 0 || !DbfTable::fieldDateTime(table_.field(timeField_), rec, &day, &ms))
        return {};
    // Built in UTC so no local-time conversion shifts the stored date and time. An unset time
    // field or an unreadable value gives an invalid QDateTime.
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !table_.isOpen() ? 0 : table_.fieldCount();
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // With a closed table columnCount() is 0, so every index is turned away here before any field
    // lookup.
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const DbfField &f = table_.field(index.column());
    // Alignment needs no record, so it is answered before any page is read.
    if (role == Qt::TextAlignmentRole) {
        if (f.type == FieldType::Float) {
            const Qt::Alignment h = floatAlignment_ == AlignLeft ? Qt::AlignLeft
                                  : floatAlignment_ == AlignCenter ? Qt::AlignHCenter : Qt::AlignRight;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        const bool number = f.type == FieldType::Integer || f.type == FieldType::Numeric || f.type == FieldType::Currency;
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const char *rec = recordAt(index.row());
    if (!rec)
        return {};
    // The edit text comes from the field string, not from floatDecimals_.
    if (role == Qt::EditRole)
        return table_.fieldString(f, rec, form_);
    if (f.type == FieldType::Float) {
        char buffer[kMaxNumberText];
        const double v = DbfTable::fieldFloat(f, rec);
        // A negative floatDecimals_ selects the general form, otherwise a fixed number of
        // decimals; both use the text form's decimal point.
        const int n = floatDecimals_ < 0 ? writeGeneralNumber(v, form_.decimalPoint, buffer)
                                         : writeFixedNumber(v, floatDecimals_, form_.decimalPoint, buffer);
        return QString::fromLatin1(buffer, n);
    }
    return table_.fieldString(f, rec, form_);
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only cells of the row in edit whose fields are editable accept typing.
    if (index.isValid() && index.row() == editRow_ && index.column() < columnCount()
        && fieldIsEditable(table_.field(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Values are accepted only for the row that startEdit took into edit.
    if (role != Qt::EditRole || !index.isValid() || index.row() != editRow_)
        return false;
    try {
        setEditText(index.column(), value.toString());
    } catch (const TableError &e) {
        // A refused value is reported by signal, because setData's bool cannot carry the message.
        Q_EMIT editRefused(e.message());
        return false;
    }
    return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount() ? QVariant(columnTitle(section)) : QVariant();
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

} // namespace elvor
