/*
 * Builds the field layouts and names of the tables this system creates, and the label files kept
 * beside them. deriveFieldNames turns column or item names into field names that are unique
 * ignoring letter case, each with a label. The layout functions build FieldDef lists from those
 * names. createLabelledTable creates a table, writes its label file and removes its graph settings
 * file. companionPath derives every side file from the table path: labels, status table and graph
 * settings. LabelFile writes and reads the Item section of the ".lbg" file.
 */
#include "archive/TableLayouts.h"

#include "base/TextRegistry.h"
#include "archive/IniText.h"
#include "base/Errors.h"

#include <QFile>
#include <QFileInfo>

namespace elvor {

namespace {
// The time field's name, shared by block, status and collection tables.
const QString kTimeName = QStringLiteral("CAS_ELVOR");
constexpr int kMaxNameLength = 60;
constexpr int kMaxLabelLength = 100;
} // namespace

QString dateTimeLabel()
{
    return registeredText(QStringLiteral("IDCasy"), QStringLiteral("DATUM_CAS"));
}

QString replaceNameCharacters(const QString &name)
{
    static const QString kReplaced = QStringLiteral(" %()+-./[]°");
    QString out = name;
    for (QChar &c : out)
        if (kReplaced.contains(c))
            c = u'_';
    return out;
}

QVector<NamedField> deriveFieldNames(const QVector<NamedField> &input, NameSource source)
{
    QVector<NamedField> out;
    out.reserve(input.size());
    const QString timeLabel = dateTimeLabel();
    for (int i = 0; i < input.size(); ++i) {
        // Names and labels are cut first, so the time-name test and the duplicate test see the cut
        // name.
        QString name = input.at(i).name.left(kMaxNameLength);
        QString label = input.at(i).label.left(kMaxLabelLength);
        if (source == NameSource::ArchiveColumns) {
            // Both the device's RTC column and an existing CAS_ELVOR field become the time field
            // with the language's label.
            if (name.compare(u"rtc [pktime]", Qt::CaseInsensitive) == 0 || name.compare(kTimeName, Qt::CaseInsensitive) == 0) {
                name = kTimeName;
                label = timeLabel;
            } else if (name.isEmpty()) {
                // Example: an empty third column becomes "pom2" with the label "pom".
                name = QStringLiteral("pom%1").arg(i);
                label = QStringLiteral("pom");
            }
        } else if (name == timeLabel.left(kMaxNameLength)) {
            name = kTimeName;
            label = timeLabel;
        }
        // Characters are replaced before the duplicate test, so "a b" after "a_b" becomes "a_b_1".
        name = replaceNameCharacters(name);

        auto taken = [&out](const QString &candidate) {
            for (const NamedField &f : out)
                if (f.name.compare(candidate, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // Each name is checked only against the names already placed. "Temp", "temp", "TEMP" give
        // "Temp", "temp_1", "TEMP_2".
        if (taken(name)) {
            QString candidate;
            int suffix = 1;
            for (; suffix <= 9; ++suffix) {
                candidate = name + u'_' + QString::number(suffix);
                if (!taken(candidate))
                    break;
            }
            if (suffix > 9)
                throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("PrilisMnohoPromennych")));
            name = candidate;
        }
        out.append({name, label});
    }
    return out;
}

QVector<FieldDef> blockTableFields(const QVector<int> &columnTypes, const QVector<NamedField> &names)
{
    QVector<FieldDef> fields;
    for (int i = 0; i < columnTypes.size(); ++i) {
        const QString name = names.value(i).name;
        // Only the low two bits decide the type: 0x07 gives 3, packed time.
        switch (columnTypes.at(i) & 3) {
        case PackedTime:
            // Only a packed time in the first column becomes the date-time field; later ones are
            // kept as 60-character texts.
            fields.append(i == 0 ? FieldDef::dateTimeField(name) : FieldDef::stringField(name, 60));
            break;
        case StatusWord: fields.append(FieldDef::integerField(name)); break;
        case OperatingTime: fields.append(FieldDef::stringField(name, 60)); break;
        default: fields.append(FieldDef::floatField(name)); break;
        }
    }
    return fields;
}

QVector<FieldDef> statusTableFields()
{
    return {FieldDef::dateTimeField(kTimeName), FieldDef::integerField(QStringLiteral("STATUS")),
            FieldDef::stringField(QStringLiteral("ERRMESSAGE"), 68), FieldDef::stringField(QStringLiteral("STAV"), 20)};
}

QVector<NamedField> statusTableLabels()
{
    return {{kTimeName, dateTimeLabel()}, {QStringLiteral("STATUS"), QStringLiteral("STATUS")},
            {QStringLiteral("ERRMESSAGE"), QStringLiteral("ERRMESSAGE")}, {QStringLiteral("STAV"), QStringLiteral("STAV")}};
}

QString companionPath(const QString &tablePath, const QString &extension)
{
    const QFileInfo info(tablePath);
    const QString dir = info.path();
    // A path without a folder gets none: "t.dbf" gives "t.lbg", but "./t.dbf" gives "./t.lbg".
    // completeBaseName drops only the last suffix, so "a.b.dbf" gives "a.b.lbg".
    return (dir == u"." && !tablePath.startsWith(u"./") ? QString() : dir + u'/') + info.completeBaseName() + extension;
}

QString statusTablePath(const QString &blockTablePath)
{
    return companionPath(blockTablePath, QStringLiteral("_STATUS.dbf"));
}

QVector<FieldDef> temporaryTableFields(const QVector<FieldDef> &blockFields)
{
    QVector<FieldDef> fields = blockFields;
    fields.append(FieldDef::integerField(QStringLiteral("KEY")));
    return fields;
}

IndexDef temporaryTableIndex()
{
    return {QStringLiteral("IKEY"), QStringLiteral("KEY"), true};
}

QString temporaryTableName()
{
    return QStringLiteral("temp20.dbf");
}

QVector<FieldDef> collectionTableFields(const QVector<CollectionItem> &items, QVector<NamedField> *itemLabels)
{
    QVector<NamedField> input{{kTimeName, dateTimeLabel()}};
    for (const CollectionItem &item : items)
        input.append({item.name, item.name});
    const QVector<NamedField> names = deriveFieldNames(input, NameSource::CollectionItems);
    QVector<FieldDef> fields{FieldDef::dateTimeField(kTimeName)};
    if (itemLabels)
        itemLabels->clear();
    for (int i = 0; i < items.size(); ++i) {
        // i + 1 skips the time name at index 0 of names.
        const NamedField &n = names.at(i + 1);
        switch (items.at(i).kind) {
        case 9: fields.append(FieldDef::dateTimeField(n.name)); break;
        case 10: fields.append(FieldDef::stringField(n.name, 30)); break;
        default: fields.append(FieldDef::floatField(n.name)); break;
        }
        if (itemLabels)
            itemLabels->append(n);
    }
    return fields;
}

void createLabelledTable(const QString &path, const QVector<FieldDef> &fields, const QVector<NamedField> &labels,
                         const std::optional<IndexDef> &index, int codePage)
{
    // The table is created first, then its labels are written, then a leftover ".dbg" file is
    // removed.
    DbfTable::create(path, fields, index, codePage);
    LabelFile::write(path, labels);
    QFile::remove(companionPath(path, QStringLiteral(".dbg")));
}

void LabelFile::write(const QString &tablePath, const QVector<NamedField> &labels)
{
    const QString path = companionPath(tablePath, QStringLiteral(".lbg"));
    // The existing file is read, so its other sections survive; only the Item section is rebuilt.
    archive::IniText ini = archive::IniText::fromFile(path);
    ini.eraseSection(QStringLiteral("Item"));
    ini.setValue(QStringLiteral("Item"), QStringLiteral("Items"), QString::number(labels.size()));
    for (const NamedField &f : labels)
        ini.setValue(QStringLiteral("Item"), f.name, f.label);
    QString error;
    // A save that fails throws TableError with the path and the error text.
    if (!ini.save(path, &error))
        throw TableError(tableMessage("DbfZapisSelhal").arg(path, error));
}

LabelFile LabelFile::read(const QString &tablePath)
{
    LabelFile file;
    const archive::IniText ini = archive::IniText::fromFile(companionPath(tablePath, QStringLiteral(".lbg")));
    for (const QString &key : ini.keys(QStringLiteral("Item")))
        if (key.compare(u"Items", Qt::CaseInsensitive) != 0)
            file.labels_.append({key, ini.value(QStringLiteral("Item"), key)});
    return file;
}

bool LabelFile::contains(const QString &fieldName) const
{
    for (const NamedField &f : labels_)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString LabelFile::labelFor(const QString &fieldName) const
{
    for (const NamedField &f : labels_)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return f.label;
    // The first match ignoring letter case wins; with no match the field name itself is returned.
    return fieldName;
}

} // namespace elvor
