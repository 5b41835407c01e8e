#pragma once

#include "archive/TableLayouts.h"
#include "archive/dbf/DbfTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>

#include <functional>

namespace elvor {

// The rows of a table for the viewer's grid. Rows are read from the file when the grid asks
// for them, a page at a time, and only a few pages are kept: a table of millions of rows opens
// at once. Column titles come from the label file; float columns take the chosen alignment and
// number format. One row at a time can be edited (the navigator's Edit, Post and Cancel).
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The viewer's alignment choices for float columns (setting ZarovnaniFloat).
    enum FloatAlignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    explicit TableModel(QObject *parent = nullptr);

    void openTable(const QString &path);
    void closeTable();
    bool isOpen() const { return table_.isOpen(); }
    const DbfTable &table() const { return table_; }

    // The row time field (see timeFieldOf), -1 when there is none.
    int timeField() const { return timeField_; }
    QString columnTitle(int column) const;
    // Grid column widths by field type: 140 strings, 90 integers, 120 others.
    static int columnWidth(FieldType type);

    void setFloatAlignment(int alignment);
    int floatAlignment() const { return floatAlignment_; }
    // "default" (or "") for the general form, or "0.0" ... "0.00000000000000000".
    void setFloatFormat(const QString &format);
    void setTextForm(const TextForm &form);

    // Rows appended through another handle (the data collection) become visible.
    void refresh();

    // Values for the chart: the float value and the row time of a row.
    double numberAt(int row, int column) const;
    QDateTime timeAt(int row) const;

    // Deletes the rows of the period through a writable handle and shows what is left;
    // returns the number deleted. The period "vše" closes the model and deletes the file.
    qint64 deletePeriod(const QDateTime &start, const QDateTime &end,
                        const std::function<void(qint64, qint64)> &progress = {});

    // Editing one row. startEdit() takes a row into edit (a row in edit is posted first); the
    // cells of its editable fields then take typed values (setEditText, or the grid through
    // setData), which the grid shows at once and which reach the file only with postEdit():
    // through a writable handle, the row in one write, the header's row count untouched, so that
    // the table is whole whenever the program stops. A cell whose text is given back unchanged
    // keeps its stored value. Each throws TableError: startEdit on a Paradox table or a file that
    // cannot be written, setEditText on a text that is no value of its field (which names the
    // field and what it takes; the row keeps its other changes), postEdit when the row was
    // deleted meanwhile (the edit stays until cancelled).
    void startEdit(int row);
    bool isEditing() const { return editRow_ >= 0; }
    int editedRow() const { return editRow_; }
    void setEditText(int column, const QString &text);
    void postEdit();
    void cancelEdit();

    // Rows held in memory now (whole pages of the cache): stays small whatever the table size.
    qint64 cachedRowCount() const { return qint64(pages_.size()) * kPageRows; }
    static constexpr qint64 maxCachedRows() { return qint64(kPageRows) * kMaxPages; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The edited row's cells of editable fields are editable; their edit text is the text form
    // with floats in the general form.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A value typed into a cell of the edited row (setEditText); a refused value is told through
    // editRefused() and gives false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void editRefused(const QString &message);

private:
    const char *recordAt(int row) const;
    void clearCache() const;
    void endEdit();

    DbfTable table_;
    LabelFile labels_;
    int rows_ = 0;
    int timeField_ = -1;
    int floatAlignment_ = AlignRight;
    int floatDecimals_ = -1;   // the float columns' display format: decimals, -1 the general form
    TextForm form_;

    int editRow_ = -1;
    DbfTable::Bookmark editMark_;     // the edited row's place in the file
    QByteArray editRecord_;           // the edited row with the changes so far
    QMap<int, QString> editTexts_;    // the typed texts by column, applied again when posting

    static constexpr int kPageRows = 256;
    static constexpr int kMaxPages = 32;
    mutable QHash<qint64, QByteArray> pages_;
    mutable QList<qint64> recent_;   // most recently used page last
};

} // namespace elvor
