/*
 * Collects device values periodically into a DBF table, and prepares that table when the setup is
 * saved. saveCollectionSetup checks the table name and structure, asks through the Prompter before
 * deleting data, writes the configuration and creates the table. DataCollection is used in this
 * order: start (which loads the configuration), then due once per second, then runCycle whenever
 * due returns true, and finally stop. start resolves the item names against the device catalogue,
 * opens a table whose fields match the items, and starts the schedule. Each cycle appends one row,
 * with the device time in field 0 and item i in field i + 1.
 */
#include "collect/DataCollection.h"

#include "base/Errors.h"
#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "link/LinkError.h"
#include "model/PkTime.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace elvor {

namespace {

// Default texts of the SberDat section, fetched through collectionText. formatText puts the file
// or item name where %S stands.
const TextRegistration kTexts{
    {"SberDat", "DChybaNacteniSouboru", "Chyba při načtení selectoru"},
    {"SberDat", "DZmanilaSeStrukturaDat", "Databáze \"%S\" - změnila se struktura dat. Smazat původní databázi? [Ano]"},
    {"SberDat", "DSouborSeNepodariloVymazat", "Soubor \"%S\" se nepodařilo vymazat."},
    {"SberDat", "DSouborExistuje1", "Soubor \"%S\" již existuje. Smazat původni data? [Ano]"},
    {"SberDat", "DSouborExistuje2", "nebo pokračovat v zapisu dat na konec souboru [Ne]"},
    {"SberDat", "DNeplatnaPripona", "Neplatná přípona souboru"},
    {"SberDat", "DJinaStruktura",
     "Databáze \"%S\" má jiná pole, než jaká dávají vybrané položky. Uložte nastavení sběru dat znovu."},
    {"SberDat", "DNeznamaPolozka", "Položka \"%S\" není v katalogu přístroje."},
    {"SberDat", "DZadnyCas", "Přístroj dosud neposlal svůj čas, řádek nelze zapsat."},
};

// The device objects behind the kinds: a kind whose object failed in this cycle is not asked
// again until the next one.
int objectOfKind(int kind)
{
    // Kinds answered by one object share a number. For example, a failed sums read also fails the
    // device time, operating time and status word items of that cycle. All unlisted kinds share
    // -1, and with it one failure.
    switch (kind) {
    case KindSums: case KindDeviceTime: case KindOperatingTimes: case KindStatusWord: return 0;
    case KindUserSums: return 1;
    case KindSystem: return 2;
    case KindAuxiliary: return 3;
    case KindInstant: return 4;
    case KindUserConstants: return 5;
    case KindMaxima: case KindAverages: case KindPeaks: return 6;
    default: return -1;
    }
}

void removeTableFiles(const QString &path)
{
    // A failed delete is not reported here. Whether the file is gone afterwards decides if an
    // error is thrown.
    try {
        DbfTable::deleteTable(path);
    } catch (const ElvorError &) {
    }
    // The companion .dbg file is removed along with the table.
    QFile::remove(companionPath(path, QStringLiteral(".dbg")));
    if (QFileInfo::exists(path))
        throw InputError(formatText(collectionText("DSouborSeNepodariloVymazat"), {path}));
}

QVector<CollectionItem> layoutItems(const QVector<ResolvedItem> &items)
{
    QVector<CollectionItem> out;
    // An item the catalogue does not know is laid out as KindSystem. Every item therefore still
    // gets an entry, keeping item i at field i + 1 as writeRow expects.
    for (const ResolvedItem &i : items)
        out.append({i.name, i.kind.value_or(KindSystem)});
    return out;
}

bool hasDbfExtension(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString collectionText(const char *key)
{
    return registeredText(QStringLiteral("SberDat"), QLatin1String(key));
}

QVector<FieldDef> collectionFields(const QVector<ResolvedItem> &items, QVector<NamedField> *labels)
{
    return collectionTableFields(layoutItems(items), labels);
}

bool sameStructure(const DbfTable &table, const QVector<FieldDef> &fields)
{
    // Names compare without case, and only String fields must also match in length; fields of
    // other types may differ in length.
    if (table.fieldCount() != fields.size())
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        const DbfField &f = table.field(i);
        if (f.name.compare(fields.at(i).name, Qt::CaseInsensitive) != 0 || f.type != fields.at(i).type)
            return false;
        if (f.type == FieldType::String && f.length != fields.at(i).length)
            return false;
    }
    return true;
}

bool saveCollectionSetup(const CollectionConfig &config, const QVector<ResolvedItem> &items, const QString &configPath,
                         Prompter &prompter)
{
    // Checked first: a name the table cannot have must not cost the user an existing table.
    if (!hasDbfExtension(config.dbfFile)) {
        prompter.message(Prompter::Icon::Error, collectionText("DNeplatnaPripona") + QStringLiteral("  ") + config.dbfFile);
        return false;
    }
    QVector<NamedField> labels;
    const QVector<FieldDef> fields = collectionFields(items, &labels);
    const QString table = config.dbfFile;
    bool keepTable = false;
    // An existing table that differs, or cannot be read, is deleted only after the user answers
    // Yes. No returns false before anything is written.
    if (QFileInfo::exists(table)) {
        bool same = false;
        try {
            DbfTable t;
            t.open(table, DbfTable::OpenMode::ReadOnly);
            same = sameStructure(t, fields);
        } catch (const ElvorError &) {
            same = false;   // not a table we can read: it cannot take the rows either
        }
        if (!same) {
            if (prompter.ask(Prompter::Icon::Error, formatText(collectionText("DZmanilaSeStrukturaDat"), {table}),
                             Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
                return false;
            removeTableFiles(table);
        }
    }
    // The configuration is saved before the second question, so it stays saved even if deleting
    // the table afterwards throws.
    config.write(configPath);
    // At this point the table still exists only if its structure matched. Yes deletes it and a new
    // empty one is made; No keeps it, so new rows are appended to the old data.
    if (QFileInfo::exists(table)) {
        const QString question = formatText(collectionText("DSouborExistuje1"), {table}) + QStringLiteral("\r\n")
            + collectionText("DSouborExistuje2");
        if (prompter.ask(Prompter::Icon::Question, question, Prompter::Buttons::YesNo) == Prompter::Answer::Yes)
            removeTableFiles(table);
        else
            keepTable = true;
    }
    if (!keepTable)
        createLabelledTable(table, fields, labels);
    return true;
}

// Without a clock, the PC's current time is used.
DataCollection::DataCollection(DeviceCommands &commands, Clock clock)
    : commands_(commands), clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      cache_(commands)
{
}

DataCollection::~DataCollection() = default;

void DataCollection::load(const QString &configPath)
{
    config_ = CollectionConfig::read(configPath);
    configPath_ = configPath;
    // The configuration is already taken over when the catalogue fails. That failure is rethrown
    // as InputError, with the load message placed before the original message.
    try {
        catalogue_.fill(commands_, CatalogueMode::Plain);
    } catch (const ElvorError &e) {
        throw InputError(collectionText("DChybaNacteniSouboru") + QStringLiteral("\n") + e.message());
    }
    items_ = resolve(config_.items);
}

// The catalogue is not refilled here, so the names are resolved against the catalogue of the last
// load.
void DataCollection::adopt(const CollectionConfig &config)
{
    config_ = config;
    items_ = resolve(config.items);
}

QVector<ResolvedItem> DataCollection::resolve(const QStringList &names) const
{
    // Every name is looked up on its own: one name the device no longer knows must not take the
    // items after it out of the collection.
    QVector<ResolvedItem> out;
    for (const QString &name : names) {
        ResolvedItem r;
        r.name = name;
        // A name that is not found leaves kind empty, and writeRow then writes the failure marker
        // into its field.
        const std::optional<int> index = catalogue_.indexOfName(name);
        if (index) {
            r.kind = catalogue_.entries().at(*index).kind;
            r.item = catalogue_.entries().at(*index).item;
        }
        out.append(r);
    }
    return out;
}

void DataCollection::start(const QString &configPath, const QString &tablePath)
{
    // Any running collection is ended and its table closed before the new configuration is loaded.
    stop();
    load(configPath);
    tablePath_ = tablePath.isEmpty() ? config_.dbfFile : tablePath;
    if (!hasDbfExtension(tablePath_))
        throw InputError(collectionText("DNeplatnaPripona") + QStringLiteral("  ") + tablePath_);
    // A missing table is created with the items' layout. An existing one must match that layout,
    // or openTable throws.
    if (!QFileInfo::exists(tablePath_)) {
        QVector<NamedField> labels;
        createLabelledTable(tablePath_, collectionFields(items_, &labels), labels);
    }
    openTable();
    schedule_.start(clock_(), config_.periodSeconds());
    busy_ = false;
    enabled_ = true;
}

void DataCollection::openTable()
{
    table_.open(tablePath_, DbfTable::OpenMode::ReadWrite);
    // Rows of other items in the fields of the old ones would be wrong data, not just old data.
    if (!sameStructure(table_, collectionFields(items_))) {
        // The table is left closed, so the next runCycle calls openTable again and repeats this
        // check.
        table_.close();
        throw InputError(formatText(collectionText("DJinaStruktura"), {tablePath_}));
    }
}

void DataCollection::stop()
{
    enabled_ = false;
    busy_ = false;
    if (table_.isOpen()) {
        if (table_.state() != DbfTable::State::Browse)
            table_.cancel();
        table_.close();
    }
}

bool DataCollection::due()
{
    // While the link is busy or a transfer runs, schedule_.due is not called, so the countdown
    // does not run down during those seconds.
    if (commands_.link().busy() || (transferRunning_ && transferRunning_()))
        return false;
    return schedule_.due(clock_(), enabled_, busy_);
}

CycleOutcome DataCollection::runCycle()
{
    CycleOutcome outcome;
    try {
        if (!table_.isOpen())
            openTable();
        cache_.clear();
        busy_ = true;
        // The grid moves on before the row is written, so a cycle that then fails has already
        // advanced it. cycleFailed only requests a retry on the next second.
        schedule_.beginCycle();
        writeRow(outcome);
        busy_ = false;
    } catch (...) {
        if (table_.isOpen() && table_.state() != DbfTable::State::Browse)
            table_.cancel();   // the row of a failed cycle is dropped, never half-filled
        busy_ = false;
        schedule_.cycleFailed();
        // Rethrown so that the caller, such as runCollection, records the reason.
        throw;
    }
    return outcome;
}

void DataCollection::writeRow(CycleOutcome &outcome)
{
    QSet<int> failedObjects;
    // Reads one value. After the first failure of an object, every later item of that object gets
    // ReadFailedMarker without asking the device. Only that first failure goes into
    // outcome.failures.
    const auto read = [&](int kind, int item, const QString &name, bool *ok) -> double {
        const int object = objectOfKind(kind);
        if (failedObjects.contains(object)) {
            *ok = false;
            return ReadFailedMarker;
        }
        const double v = cache_.value(kind, item);
        *ok = cache_.lastError().isEmpty();
        if (!*ok) {
            failedObjects.insert(object);
            outcome.failures << name + QStringLiteral(": ") + cache_.lastError();
        }
        return v;
    };

    bool timeOk = false;
    // The device time is read before the row is appended. If this read fails, object 0 is marked
    // failed for the rest of the row.
    read(KindDeviceTime, 0, QStringLiteral("CAS_ELVOR"), &timeOk);
    const QDateTime time = cache_.deviceTime();   // the last one read when this read failed
    // With no valid device time, no row is appended at all, and the failures gathered so far are
    // joined into the LinkError message.
    if (!time.isValid()) {
        QString reason = collectionText("DZadnyCas");
        if (!outcome.failures.isEmpty())
            reason += QStringLiteral(" ") + outcome.failures.join(QStringLiteral("; "));
        throw LinkError(reason);
    }
    outcome.rowTime = time;

    table_.append();
    table_.setDateTime(0, time);
    for (int i = 0; i < items_.size(); ++i) {
        const ResolvedItem &it = items_.at(i);
        const int field = i + 1;
        // An unresolved item still gets the marker, so every field of the row holds a value.
        if (!it.kind) {
            table_.setFloat(field, ReadFailedMarker);
            outcome.failures << formatText(collectionText("DNeznamaPolozka"), {it.name});
            continue;
        }
        bool ok = false;
        switch (*it.kind) {
        case KindDeviceTime:
            read(KindDeviceTime, it.item, it.name, &ok);
            table_.setDateTime(field, time);
            break;
        case KindOperatingTimes: {
            read(KindOperatingTimes, it.item, it.name, &ok);
            if (ok) {
                // Items 0 and 1 take their counters from the cache. Any other item of this kind
                // stores the row's device time converted by DateTimeToPkTime. Both are written as
                // OperatingTimeText.
                const quint32 seconds = it.item == 0 || it.item == 1 ? cache_.operatingTime(it.item)
                                                                      : DateTimeToPkTime(time);
                table_.setString(field, OperatingTimeText(seconds));
            } else {
                // A failed read writes an empty text here rather than the numeric marker, because
                // this field holds text.
                table_.setString(field, QString());
            }
            break;
        }
        default:
            table_.setFloat(field, read(*it.kind, it.item, it.name, &ok));
            break;
        }
    }
    // The row becomes part of the table only at post. An exception before this point reaches
    // runCycle, which cancels the appended row.
    table_.post();
}

} // namespace elvor
