/*
 * Reads board test samples from the device and logs them to dBASE tables in two layouts.
 * BoardTestReader fetches the name lists once through text objects, then per row the system and
 * instantaneous float objects and the sums, stamping the sample with the system object's time as
 * text. BoardTestTables spreads a sample over three tables and BoardTestFile writes it as one row
 * of prefixed fields. Both create missing tables in their constructors, then open, append and post
 * a row on every append call. BoardTestFile also keeps view settings in an INI file beside the
 * table and formats values for display.
 */
#include "archive/BoardTestLog.h"

#include "archive/dbf/DbfTable.h"
#include "base/IniFile.h"
#include "base/Locale.h"
#include "device/SumsReader.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "model/Catalogue.h"
#include "model/Sums.h"
#include "model/PkTime.h"

#include <QFileInfo>
#include <cmath>

namespace elvor {

namespace {

// Names and values of one quantity share a command code and differ only by subcode; SumNames has
// the same value as SystemNames but is used with the sum codes.
constexpr quint32 SystemNames = 0x00000000u;
constexpr quint32 SystemValues = 0x01000000u;
constexpr quint32 InstantNames = 0x40000000u;
constexpr quint32 InstantValues = 0x41000000u;
constexpr quint32 SumNames = 0x00000000u;

// The instantaneous read passes null because only the system object's time stamps a sample.
QList<double> floatsOf(const QByteArray &object, PkTime *time)
{
    const ValueObject v = ValueObject::decode(object);
    if (time)
        *time = v.time;
    QList<double> out;
    for (qsizetype i = 0; i < v.count(); ++i)
        out << double(v.value(i));
    return out;
}

// The sums with their time stamps in the extended format, or the next format the device has
// (an older device answers 16/17 for a format it lacks).
QList<double> sumsOf(DeviceCommands &commands, quint8 code)
{
    // The request is rebuilt inside the lambda for each format tried, because the subcode depends
    // on the format.
    int format = 3;
    return sumValuesAsDoubles(withSumFormatFallback(format, [&](int f) {
        return decodeSumValues(commands.readRequest(code, sumValuesSubcode(f)), f);
    }));
}

// Fills the float fields named prefix + (first .. first + n - 1) from the values, as far as
// both go; a NaN stays an empty field.
void putValues(DbfTable &t, const QString &prefix, int first, const QList<double> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const int f = t.fieldIndex(prefix + QString::number(first + i));
        // A value whose field the table lacks is dropped, and fields beyond the values stay empty,
        // so an older table with other counts still takes rows.
        if (f < 0)
            continue;
        if (std::isnan(values.at(i)))
            t.setNull(f);
        else
            t.setFloat(f, values.at(i));
    }
}

void createIfMissing(const QString &path, const QVector<FieldDef> &fields)
{
    // An existing table is kept as it is; its fields are not compared with the current names.
    if (!QFileInfo::exists(path))
        DbfTable::create(path, fields);
}

QVector<FieldDef> itemFields(int count)
{
    QVector<FieldDef> f{FieldDef::stringField(QStringLiteral("ELVOR"), 25)};
    for (int i = 0; i < count; ++i)
        f << FieldDef::floatField(QStringLiteral("Item_%1").arg(i));
    return f;
}

QString besideWithSuffix(const QString &path, const char *suffix)
{
    const QFileInfo fi(path);
    // Only the last extension is replaced: "/data/a.b.dbf" gives "/data/a.b_sum.dbf".
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(suffix);
}

} // namespace

BoardTestNames BoardTestReader::readNames(bool withUserSums)
{
    BoardTestNames n;
    // User sums are read only when asked for; otherwise the list stays empty and fieldsFor adds no
    // USRSUMA_ fields.
    n.system = readTextObject(commands_, XVariables, SystemNames).lines();
    n.sums = readTextObject(commands_, XSum, SumNames).lines();
    n.instant = readTextObject(commands_, XVariables, InstantNames).lines();
    if (withUserSums)
        n.userSums = readTextObject(commands_, XUsrSum, SumNames).lines();
    return n;
}

BoardTestSample BoardTestReader::read(bool withUserSums)
{
    BoardTestSample s;
    PkTime time = 0;
    s.system = floatsOf(commands_.readBlock(XVariables, SystemValues), &time);
    s.time = PkTimeToText(time);
    s.sums = sumsOf(commands_, XSum);
    s.instant = floatsOf(commands_.readBlock(XVariables, InstantValues), nullptr);
    if (withUserSums)
        s.userSums = sumsOf(commands_, XUsrSum);
    return s;
}

BoardTestTables::BoardTestTables(const QString &path, const BoardTestNames &names) : path_(path)
{
    // The system table always gets 30 item fields whatever the device lists; the other two are
    // sized by their name counts.
    createIfMissing(path_, itemFields(SystemFields));
    createIfMissing(sumsPath(), itemFields(int(names.sums.size())));
    createIfMissing(instantPath(), itemFields(int(names.instant.size())));
}

// The two further tables lie beside the chosen one, not in whatever folder is current.
QString BoardTestTables::sumsPath() const
{
    return besideWithSuffix(path_, "_sum.dbf");
}

QString BoardTestTables::instantPath() const
{
    return besideWithSuffix(path_, "_ok.dbf");
}

void BoardTestTables::append(const BoardTestSample &sample)
{
    // User sums have no table in this layout and are not written here.
    const std::pair<QString, const QList<double> *> parts[] = {
        {path_, &sample.system}, {sumsPath(), &sample.sums}, {instantPath(), &sample.instant}};
    for (const auto &[file, values] : parts) {
        // Each table is opened and posted on its own, once per sample.
        DbfTable t;
        t.open(file);
        t.append();
        if (const int f = t.fieldIndex(QStringLiteral("ELVOR")); f >= 0)
            t.setString(f, sample.time);
        putValues(t, QStringLiteral("Item_"), 0, *values);
        t.post();
    }
}

QVector<FieldDef> BoardTestFile::fieldsFor(const BoardTestNames &names)
{
    // Groups follow a fixed order, numbered from 1: two system names give SP_1 and SP_2, followed
    // by SUMA_1 and so on.
    QVector<FieldDef> f{FieldDef::stringField(QStringLiteral("Popis"), 25), FieldDef::stringField(QStringLiteral("ELVOR"), 25)};
    const std::pair<const char *, const QStringList *> groups[] = {
        {"SP_", &names.system}, {"SUMA_", &names.sums}, {"OK_", &names.instant}, {"USRSUMA_", &names.userSums}};
    for (const auto &[prefix, list] : groups)
        for (int i = 1; i <= list->size(); ++i)
            f << FieldDef::floatField(QLatin1String(prefix) + QString::number(i));
    return f;
}

BoardTestFile::BoardTestFile(const QString &path, const BoardTestNames &names) : path_(path)
{
    createIfMissing(path_, fieldsFor(names));
}

void BoardTestFile::append(const QString &description, const BoardTestSample &sample)
{
    DbfTable t;
    t.open(path_);
    t.append();
    // Cut to 25 characters to fit the Popis field's width.
    if (const int f = t.fieldIndex(QStringLiteral("Popis")); f >= 0)
        t.setString(f, description.left(25));
    if (const int f = t.fieldIndex(QStringLiteral("ELVOR")); f >= 0)
        t.setString(f, sample.time);
    // Numbering starts at 1 to match the fields made by fieldsFor.
    putValues(t, QStringLiteral("SP_"), 1, sample.system);
    putValues(t, QStringLiteral("SUMA_"), 1, sample.sums);
    putValues(t, QStringLiteral("OK_"), 1, sample.instant);
    putValues(t, QStringLiteral("USRSUMA_"), 1, sample.userSums);
    t.post();
}

QString BoardTestFile::settingsPath(const QString &tablePath)
{
    return besideWithSuffix(tablePath, ".ini");
}

BoardTestFile::ViewSettings BoardTestFile::loadSettings(const QString &tablePath, int columns)
{
    const IniFile ini(settingsPath(tablePath));
    ViewSettings s;
    s.description = ini.readString(QStringLiteral("D"), QStringLiteral("Popis"));
    // Values from the file are clamped: alignment to 0–2, format to 0–17, the indexes of
    // formatTexts.
    s.alignment = qBound(0, ini.readInt(QStringLiteral("D"), QStringLiteral("CBAlligment"), 0), 2);
    s.format = qBound(0, ini.readInt(QStringLiteral("D"), QStringLiteral("CBFormat"), 0), 17);
    // A column missing from the file is visible.
    for (int i = 0; i < columns; ++i)
        s.visible << ini.readBool(QStringLiteral("visible"), QStringLiteral("A%1").arg(i), true);
    return s;
}

void BoardTestFile::saveSettings(const QString &tablePath, const ViewSettings &settings)
{
    IniFile ini(settingsPath(tablePath));
    // A description with a line break could not stay one value of the file.
    QString description = settings.description;
    description.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    ini.writeString(QStringLiteral("D"), QStringLiteral("Popis"), description);
    ini.writeInt(QStringLiteral("D"), QStringLiteral("CBAlligment"), settings.alignment);
    ini.writeInt(QStringLiteral("D"), QStringLiteral("CBFormat"), settings.format);
    for (int i = 0; i < settings.visible.size(); ++i)
        ini.writeBool(QStringLiteral("visible"), QStringLiteral("A%1").arg(i), settings.visible.at(i));
    ini.save();
}

QStringList BoardTestFile::formatTexts()
{
    QStringList out{QStringLiteral("default")};
    // Index d gives "0." followed by d zeros, so the list has 18 entries and index 0 is "default".
    for (int d = 1; d <= 17; ++d)
        out << QStringLiteral("0.") + QString(d, QLatin1Char('0'));
    return out;
}

QString BoardTestFile::formatValue(double value, int format)
{
    // Format 0 or below uses the locale's general float text; otherwise fixed decimals, with the
    // point swapped for the locale's separator: 3.14159 with format 2 gives "3.14", or "3,14" with
    // a comma locale.
    if (format <= 0)
        return Locale::current().formatFloat(value);
    QString s = QString::number(value, 'f', format);
    s.replace(QLatin1Char('.'), Locale::current().decimalSeparator());
    return s;
}

QStringList BoardTestFile::rowTexts(const QString &description, const BoardTestSample &sample, int format)
{
    QStringList cells{description, sample.time};
    // Cell order matches the field order of fieldsFor, after the description and time.
    for (const QList<double> *part : {&sample.system, &sample.sums, &sample.instant, &sample.userSums})
        for (double v : *part)
            cells << formatValue(v, format);
    return cells;
}

QStringList BoardTestFile::threeTableRowTexts(const BoardTestSample &sample)
{
    QStringList cells{sample.time};
    // At most the first 30 system values are shown, matching Item_0 to Item_29, always in the
    // general format.
    for (double v : sample.system.mid(0, BoardTestTables::SystemFields))
        cells << formatValue(v, 0);
    return cells;
}

} // namespace elvor
