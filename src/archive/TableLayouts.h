#pragma once

#include "archive/dbf/DbfTable.h"

#include <QString>
#include <QVector>

#include <optional>

namespace elvor {

// A field name and its display label, as the label file keeps them.
struct NamedField {
    QString name;
    QString label;
    bool operator==(const NamedField &) const = default;
};

// Where the names come from: the device's archive columns or the collection's items.
enum class NameSource { ArchiveColumns, CollectionItems };

// The text of the time field's label (language section IDCasy, key DATUM_CAS).
QString dateTimeLabel();

// Characters that cannot stand in a field name (space % ( ) + - . / [ ] °) become "_".
QString replaceNameCharacters(const QString &name);

// The field names and labels of the tables this system creates, derived from the names and
// labels of the columns or items: lengths cut to 60 and 100 characters, the time column named
// CAS_ELVOR, empty archive names "pom<index>", characters replaced, duplicates (ignoring letter
// case) suffixed "_1" to "_9". A tenth duplicate raises an InputError
// ("Příliš mnoho proměnných se stejným jménem.").
QVector<NamedField> deriveFieldNames(const QVector<NamedField> &input, NameSource source);

// Column types of an archive block (the low two bits of the device's type byte).
enum ArchiveColumnType { MeasuredValue = 0, OperatingTime = 1, StatusWord = 2, PackedTime = 3 };

// Layout of an archive block table: one field per column, the names already derived.
QVector<FieldDef> blockTableFields(const QVector<int> &columnTypes, const QVector<NamedField> &names);

// Layout of the status table of a block table and its name (<base>_STATUS.dbf).
QVector<FieldDef> statusTableFields();
QVector<NamedField> statusTableLabels();
QString statusTablePath(const QString &blockTablePath);

// The readout's temporary table: the block table's fields and KEY, with the primary index IKEY.
QVector<FieldDef> temporaryTableFields(const QVector<FieldDef> &blockFields);
IndexDef temporaryTableIndex();
QString temporaryTableName();   // "temp20.dbf"

// An item of the data collection: its catalogue name and its group kind.
struct CollectionItem {
    QString name;
    int kind = 0;   // 9 device time, 10 operating time, others float
};
// CAS_ELVOR, then one field per item. The names are derived with CAS_ELVOR counted as the
// first name, so an item cannot give the table a second field of that name.
QVector<FieldDef> collectionTableFields(const QVector<CollectionItem> &items, QVector<NamedField> *itemLabels = nullptr);

// Creates a table with its label file (the labels given) and removes an old graph settings
// file: what every table of this system gets when it is created or re-created.
void createLabelledTable(const QString &path, const QVector<FieldDef> &fields, const QVector<NamedField> &labels,
                         const std::optional<IndexDef> &index = std::nullopt, int codePage = 1250);

// Companion files share the table's folder and base name.
QString companionPath(const QString &tablePath, const QString &extension);   // extension with dot

// Label file (".lbg"): section Item, key Items = count, one key per field name.
class LabelFile {
public:
    // Erases the section Item and writes these labels.
    static void write(const QString &tablePath, const QVector<NamedField> &labels);
    // The labels of a table; a missing file gives none.
    static LabelFile read(const QString &tablePath);
    // The label of a field, or the field name when the file has no key for it.
    QString labelFor(const QString &fieldName) const;
    bool contains(const QString &fieldName) const;
    int count() const { return int(labels_.size()); }

private:
    QVector<NamedField> labels_;
};

} // namespace elvor
