/*
 * Moves the device's gas-change list between the device link and dBASE tables. readList reads the
 * raw change stream, decodes it into records and writes one row per record into a freshly made
 * temporary table. save then copies that table's rows into an archive table, creating, replacing
 * or appending to it after checking that the archive's field names give the same compressibility
 * method. The interactive wrappers put Prompter questions in front of save and of the device
 * erase, and keep the chosen archive path in the settings. All user texts come from the registered
 * "PlynArchiv" entries.
 */
#include "archive/GasArchive.h"

#include "archive/dbf/DbfTable.h"
#include "base/Errors.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"

#include <QDir>
#include <QFileInfo>

namespace elvor::GasArchive {

namespace {

// Registered at static initialisation so that text() can find these keys under the "PlynArchiv"
// group; the third value of each entry is the text shown.
const TextRegistration kTexts{
    {"PlynArchiv", "Str1", "Datum a čas nastavení"},
    {"PlynArchiv", "Zmenil", "Změnil"},
    {"PlynArchiv", "Str4", "Jste si jist, že chcete vymazat všechny záznamy"},
    {"PlynArchiv", "Str5", "o změnách parametrů plynu v ELVORu?"},
    {"PlynArchiv", "Str6", "Opravdu staré záznamy nepotřebujete?"},
    {"PlynArchiv", "Str7", "je pro jinou kompresibilitu - vyberte jiný soubor."},
    {"PlynArchiv", "Str8", "Soubor  záznamy  již  obsahuje."},
    {"PlynArchiv", "Str9", "Připojit seznam na konec souboru?"},
    {"PlynArchiv", "Str10", "Data nebyly uloženy"},
    {"PlynArchiv", "SDDbfTitle", "Uložení změn parametrů složení plynu do databáze "},
    {"PlynArchiv", "SDDbfFilter", "DBase              *.dbf|*.dbf"},
    {"PlynArchiv", "OffLine", "Chyba komunikace. Nastaven režim offline prohlížení"},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("PlynArchiv"), QString::fromLatin1(key));
}

// Adds one record and fills exactly GasArchiveFields::Count fields. A shorter row leaves the
// missing fields empty, because QStringList::value returns an empty string past the end. Extra
// entries are ignored.
void appendRow(DbfTable &table, const QStringList &row)
{
    table.append();
    for (int f = 0; f < GasArchiveFields::Count; ++f)
        table.setString(f, row.value(f));
    table.post();
}

} // namespace

void createTable(const QString &path, int method)
{
    const QStringList names = gasArchiveFieldNames(method);
    QVector<FieldDef> fields;
    for (int f = 0; f < GasArchiveFields::Count; ++f) {
        // The first field holds the time and the last the author; every field between them holds a
        // value. Each kind has its own string width.
        const int width = f == 0 ? GasArchiveFields::TimeWidth
                          : f == GasArchiveFields::Count - 1 ? GasArchiveFields::AuthorWidth
                                                             : GasArchiveFields::ValueWidth;
        fields.append(FieldDef::stringField(names[f], width));
    }
    DbfTable::create(path, fields);
}

// The method is recovered only from the names of fields 1 and 3. A table with fewer fields passes
// empty names for the ones it lacks.
int tableMethod(const QString &path)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    const QString f1 = t.fieldCount() > 1 ? t.field(1).name : QString();
    const QString f3 = t.fieldCount() > 3 ? t.field(3).name : QString();
    return gasMethodOfFields(f1, f3);
}

QList<QStringList> tableRows(const QString &path)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    QList<QStringList> rows;
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (int f = 0; f < t.fieldCount(); ++f)
            row.append(t.asString(f));
        rows.append(row);
    }
    return rows;
}

std::optional<QString> readMethodName(DeviceCommands &commands)
{
    try {
        // Multi-line text is flattened into one line with single spaces. Only ElvorError becomes
        // nullopt; other exceptions pass on.
        return readTextObject(commands, GasObjects::Command, GasObjects::CurrentSubcode).lines().join(u' ').trimmed();
    } catch (const ElvorError &) {
        return std::nullopt;
    }
}

int readDeviceMethod(DeviceCommands &commands)
{
    const QByteArray r = commands.readBlock(GasObjects::Command, GasObjects::CurrentSubcode);
    // A reply shorter than one record cannot be decoded, so the method falls back to 1.
    return r.size() >= GasRecord::Size ? GasRecord::decode(r).method : 1;
}

DeviceList readList(DeviceCommands &commands, const QString &temporaryPath, int deviceMethod)
{
    // The temporary table is dropped and recreated so that rows of an earlier read never mix with
    // this one.
    DbfTable::deleteTable(temporaryPath);
    createTable(temporaryPath, deviceMethod);
    DeviceList list;
    list.method = deviceMethod;
    const QByteArray bytes = commands.readStreamProgress(GasObjects::Command, GasObjects::LabelsSubcode, 0);
    const QList<GasRecord> records = decodeGasChanges(bytes);
    DbfTable table;
    table.open(temporaryPath);
    for (const GasRecord &r : records)
        appendRow(table, gasArchiveRow(r));
    // Method, time and count come from the first record only. With no records the list keeps
    // deviceMethod and a zero time and count.
    if (!records.isEmpty()) {
        list.method = records.first().method;
        list.time = records.first().time;
        list.count = records.first().count;
    }
    list.rows = records.size();
    return list;
}

qsizetype save(const QString &temporaryPath, const QString &archivePath, int deviceMethod,
               const std::function<ExistingTable()> &ask)
{
    if (QFileInfo::exists(archivePath)) {
        // The method is checked before ask runs, so an archive of another method is refused
        // without a question.
        if (tableMethod(archivePath) != deviceMethod)
            throw InputError(archivePath + QLatin1Char(' ') + text("Str7"));
        switch (ask()) {
        case ExistingTable::Append: break;
        case ExistingTable::Replace:
            // Replace loses every earlier row of the archive: the table is deleted and created
            // empty with the device's fields.
            DbfTable::deleteTable(archivePath);
            createTable(archivePath, deviceMethod);
            break;
        case ExistingTable::Cancel: throw InputError(text("Str10"));
        }
    } else {
        createTable(archivePath, deviceMethod);
    }
    DbfTable source;
    source.open(temporaryPath, DbfTable::OpenMode::ReadOnly);
    DbfTable target;
    target.open(archivePath);
    qsizetype added = 0;
    for (source.first(); !source.eof(); source.next()) {
        QStringList row;
        for (int f = 0; f < GasArchiveFields::Count; ++f)
            row.append(f < source.fieldCount() ? source.asString(f) : QString());
        appendRow(target, row);
        ++added;
    }
    return added;
}

QString openArchiveTable(Settings &settings, const QString &documentsFolder, int method)
{
    const QString current = settings.ZPArchiv.File;
    // A file the user chose is reused only while it exists. The default file name, compared
    // case-insensitively, is never reused: it is rebuilt empty each time, so its previous rows are
    // lost.
    if (QFileInfo::exists(current)
        && QFileInfo(current).fileName().compare(QLatin1String(DefaultArchiveName), Qt::CaseInsensitive) != 0)
        return current;
    const QString path = QDir(documentsFolder).filePath(QString::fromLatin1(DefaultArchiveName));
    settings.ZPArchiv.File = path;
    DbfTable::deleteTable(path);
    createTable(path, method);
    return path;
}

QString saveInteractive(Prompter &prompter, Settings &settings, const QString &temporaryPath, int deviceMethod)
{
    const QString path =
        prompter.saveFileName(text("SDDbfTitle"), settings.ZPArchiv.File, text("SDDbfFilter"));
    if (path.isEmpty())
        return {};
    // ask runs only for an existing archive of the same method. Yes appends and No replaces; any
    // other answer cancels, which makes save throw before the setting changes.
    save(temporaryPath, path, deviceMethod, [&prompter] {
        switch (prompter.ask(Prompter::Icon::Question, appendQuestion(), Prompter::Buttons::YesNoCancel)) {
        case Prompter::Answer::Yes: return ExistingTable::Append;
        case Prompter::Answer::No: return ExistingTable::Replace;
        default: return ExistingTable::Cancel;
        }
    });
    // Reached only when save did not throw, so the setting names a file that received the rows.
    settings.ZPArchiv.File = path;
    return path;
}

bool eraseInteractive(Prompter &prompter, DeviceCommands &commands)
{
    // Only Yes to the first question followed by No to the second reaches the erase. Every other
    // combination returns false without touching the device.
    if (prompter.ask(Prompter::Icon::Question, eraseQuestion(), Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return false;
    if (prompter.ask(Prompter::Icon::Question, eraseSecondQuestion(), Prompter::Buttons::YesNo) != Prompter::Answer::No)
        return false;
    eraseDeviceList(commands);
    return true;
}

QString eraseQuestion()
{
    // The two halves are joined with CR LF so that the question shows on two lines.
    return text("Str4") + QStringLiteral("\r\n") + text("Str5");
}

QString eraseSecondQuestion()
{
    return text("Str6");
}

QString appendQuestion()
{
    return text("Str8") + QStringLiteral("\r\n") + text("Str9");
}

QString offlineMessage()
{
    return text("OffLine");
}

void eraseDeviceList(DeviceCommands &commands)
{
    // Writing an empty block to the erase subcode is the whole erase command.
    commands.writeBlock(GasObjects::Command, GasObjects::EraseSubcode, QByteArray());
}

} // namespace elvor::GasArchive
