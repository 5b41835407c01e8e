/*
 * Reads one archive block from the device into a dBASE table and keeps that table free of
 * duplicates across repeated reads. readBlock fetches the block's column types, names and groups,
 * derives the table layout, and opens the block table or, after two confirmations, recreates it.
 * It then asks the device for records from just before the newest stored time. The raw records go
 * first into a temporary table with a sort key, then in key order into the block table, skipping
 * rows already stored and, when filtering, rows not newer than the last one appended. Finally,
 * status-word changes become rows of a status table. The other functions build the user texts, map
 * the period selection to and from settings, and format progress.
 */
#include "archive/ArchiveReadout.h"

#include "archive/BlockFileName.h"
#include "archive/dbf/DbfTable.h"
#include "base/Errors.h"
#include "base/Locale.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/PkTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace elvor::ArchiveReadout {

namespace {

const TextRegistration kTexts{
    {"CteniArch", "Caption", "Vyčtení archivační paměti"},
    {"CteniArch", "NeKonfiguraciArchivace", "Nepodařilo se načíst hlavní konfiguraci archivace!"},
    {"CteniArch", "StrukturaNesouhlasiSmazat",
     "Struktura databaze (Blok %d) nesouhlasí s nastavením archivace v ELVORu. Mají se stará data smazat?"},
    {"CteniArch", "SkutecneNepotrebujete", "Skutečně původní data nepotřebujete? (Blok %d)"},
    {"CteniArch", "StrukturaNesouhlasi", "Struktura databaze (Blok %d) nesouhlasí s nastavením archivace v ELVORu."},
    {"CteniArch", "ArchivaciNelzeNacist", " Archivaci nelze načíst!"},
    {"CteniArch", "VycteniBlok", "Vyčtení archivace - Blok %d)"},
    {"CteniArch", "VznikChyby", "Vznik chyby"},
    {"CteniArch", "ZruseniChyby", "Zrušení chyby"},
    {"CteniArch", "SouborNenalezen", "Soubor \"%s\" nebyl nalezen."},
    {"CteniArch", "PreskocenoCteni",
     "Pro \"diskontinuitu reálného času v záznamech\" nepřečteny některé záznamy [%d x]."},
    {"CteniArch", "CteniPreruseno",
     "Čtení bloku %1 bylo přerušeno: %2\r\nUloženo %3 celých záznamů (přijato %4). Další čtení bloku naváže na poslední uložený záznam."},
    {"CteniArch", "DelkaZaznamu",
     "Blok %1: zařízení poslalo %2 B, což není celý počet záznamů po %3 B. Nic nebylo uloženo."},
    {"CteniArch", "PrubehCteni", "Záznam %1 z %2, zbývá %3"},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("CteniArch"), QString::fromLatin1(key));
}

constexpr quint32 MarkerBits = 0xFF800000u;
constexpr double MarkerValue = -1.2345678e-37;
constexpr quint32 NoEndPk = 0xFF3F7EFBu;   // 31.12.2063 23:59:59
constexpr quint32 ColumnTypesSubcode = 0x14000000u;
constexpr quint32 ColumnGroupsSubcode = 0x28000000u;
constexpr quint32 ColumnNamesSubcode = 0x2C000000u;
constexpr quint32 StatusNamesSubcode = 0x40000000u;

// Assembles a 32-bit value from four raw record bytes, least significant byte first.
quint32 u32At(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}

void copyField(const DbfTable &from, DbfTable &to, int field)
{
    // Nulls stay nulls; every field type other than integer, date-time or string is copied as a
    // float.
    if (from.isNull(field)) {
        to.setNull(field);
        return;
    }
    switch (from.field(field).type) {
    case FieldType::Integer: to.setInteger(field, from.asInteger(field)); break;
    case FieldType::DateTime: to.setDateTime(field, from.asDateTime(field)); break;
    case FieldType::String: to.setString(field, from.asString(field)); break;
    default: to.setFloat(field, from.asFloat(field)); break;
    }
}

// The field bytes of a record without its deletion flag, `length` bytes of them.
QByteArray fieldBytes(const QByteArray &record, int length)
{
    // Byte 0 of a dBASE record is the deletion flag; e.g. a length of 41 gives the 40 field bytes
    // from offset 1.
    return record.mid(1, length - 1);
}

void removeTemporaryFiles(const QString &tempPath)
{
    // Every companion file is removed, so files left from an earlier run cannot be opened in place
    // of the new table.
    for (const char *ext : {".dbf", ".mdx", ".dbg", ".lbf", ".lbg"})
        QFile::remove(companionPath(tempPath, QString::fromLatin1(ext)));
}

// The time field of a block table: CAS_ELVOR when it is a date-time, else -1.
int timeFieldOf(const DbfTable &t)
{
    const int f = t.fieldIndex(QStringLiteral("CAS_ELVOR"));
    return f >= 0 && t.field(f).type == FieldType::DateTime ? f : -1;
}

} // namespace

RecordRange recordRange(const std::optional<QDateTime> &lastStored, const QDateTime &start, const QDateTime &end)
{
    RecordRange r;
    const PkTime from = lastStored && lastStored->isValid() ? DateTimeToPkTime(*lastStored) : DateTimeToPkTime(start);
    // One second is taken off the start, so the record stamped exactly at the newest stored time
    // is sent again and is then matched against the stored tail; a start of 0 stays 0 instead of
    // wrapping.
    r.from = qint32(from == 0 ? 0 : from - 1);
    const PkTime e = DateTimeToPkTime(end);
    // An end at or past NoEndPk, or one that converts to 0, means no upper limit (-1).
    r.to = e >= NoEndPk || e == 0 ? -1 : qint32(e);
    return r;
}

QString tableFileName(const QStringList &archiveNames, int block, int choice, const QDate &start, const QDate &end,
                      const QString &current)
{
    // A block index past the list gives an empty name.
    const QString name = archiveNames.value(block);
    switch (choice) {
    case NameFromDevice: return archiveFileNameFor(name, block);
    case NameFromDeviceAndDate: {
        const Locale &loc = Locale::current();
        return archiveFileNameFor(name + u'_' + loc.formatDate(start) + u'-' + loc.formatDate(end), block);
    }
    // Any other choice keeps the user's name; an empty one stays empty and does not go through
    // archiveFileNameFor.
    default: return current.isEmpty() ? current : archiveFileNameFor(current, block);
    }
}

BlockLayout blockLayout(const QByteArray &typeBytes, const QStringList &names, const QStringList &groups,
                        bool groupInLabel)
{
    BlockLayout layout;
    QVector<NamedField> input;
    for (int m = 0; m < typeBytes.size(); ++m) {
        // Only the low two bits of each type byte are kept, giving a kind from 0 to 3.
        layout.types.append(quint8(typeBytes[m]) & 3);
        const QString name = names.value(m);
        QString label = groupInLabel ? name + QStringLiteral(" (") + groups.value(m) + u')' : name;
        // Names are cut to 60 characters and labels to 100 before the naming rule runs; a missing
        // name or group reads as empty.
        input.append({name.left(60), label.left(100)});
    }
    layout.labels = deriveFieldNames(input, NameSource::ArchiveColumns);
    // A pkTime column is a date-time only as column 0; the name rule may have named another one
    // CAS_ELVOR (a device naming two columns "rtc [pktime]" gets CAS_ELVOR and CAS_ELVOR_1).
    layout.fields = blockTableFields(layout.types, layout.labels);
    return layout;
}

bool tableMatchesLayout(const DbfTable &table, const BlockLayout &layout)
{
    // Only the field count and the names, compared case-insensitively, are checked; field types
    // and widths are not.
    if (table.fieldCount() != layout.fields.size())
        return false;
    for (int i = 0; i < table.fieldCount(); ++i)
        if (table.field(i).name.compare(layout.fields[i].name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

void storeColumn(DbfTable &table, int field, int type, quint32 raw)
{
    switch (type) {
    case MeasuredValue: {
        // Three raw patterns are not measurements: MarkerBits is stored as the fixed MarkerValue,
        // and 0xFFFF0000 or 0x7FFFFFFF are stored as 0. Anything else is the bit image of a 32-bit
        // float.
        if (raw == MarkerBits) {
            table.setFloat(field, MarkerValue);
        } else if (raw == 0xFFFF0000u || raw == 0x7FFFFFFFu) {
            table.setFloat(field, 0.0);
        } else {
            float f;
            std::memcpy(&f, &raw, sizeof f);
            table.setFloat(field, double(f));
        }
        break;
    }
    case OperatingTime: table.setString(field, SecondsToDurationText(raw)); break;
    case StatusWord: table.setInteger(field, qint32(raw)); break;
    default:
        // A pkTime column becomes a date-time only where the table made its field one; otherwise
        // it is stored as text.
        if (table.field(field).type == FieldType::DateTime) {
            QDateTime t;
            // The not-occurred and unknown markers, like a stamp that makes no date, leave the
            // date-time empty.
            if (raw != PkTimeNotOccurred && raw != PkTimeUnknown) {
                // A stamp whose fields make no date stays empty rather than failing the read.
                try {
                    t = PkTimeToDateTime(raw);
                } catch (const InputError &) {
                }
            }
            table.setDateTime(field, t);
        } else {
            table.setString(field, PkTimeToText(raw));
        }
        break;
    }
}

qint32 KeyCounter::next(quint32 column1)
{
    // Equal consecutive values get a growing offset, and the offset never resets, so keys stay
    // distinct and in order: values 5, 5, 5, 6 give keys 5, 6, 7, 8.
    if (!first_ && column1 == previous_)
        ++extra_;
    first_ = false;
    previous_ = column1;
    // Counted in unsigned arithmetic: a counter near the top of the range wraps instead of
    // overflowing.
    return qint32(column1 + quint32(extra_));
}

QString structureQuestion(int block)
{
    // The text carries a printf-style %d, replaced by hand because arg() fills only %1-style
    // markers.
    return text("StrukturaNesouhlasiSmazat").replace(QLatin1String("%d"), QString::number(block));
}

QString structureSecondQuestion(int block)
{
    return text("SkutecneNepotrebujete").replace(QLatin1String("%d"), QString::number(block));
}

QString structureRefusedMessage(int block)
{
    // Two lines joined by CR LF: the mismatch, then the note that the archive cannot be read.
    return text("StrukturaNesouhlasi").replace(QLatin1String("%d"), QString::number(block)) + QStringLiteral("\r\n") +
           text("ArchivaciNelzeNacist");
}

QString skippedMessage(qint64 count)
{
    return text("PreskocenoCteni").replace(QLatin1String("%d"), QString::number(count));
}

QString interruptedMessage(const BlockResult &r)
{
    // CteniPreruseno fills %1 to %4 with the block, the failure text, the rows stored and the
    // records received.
    return text("CteniPreruseno").arg(r.block).arg(r.failure).arg(r.rowsAdded).arg(r.received);
}

QString progressCaption(int block)
{
    return text("VycteniBlok").replace(QLatin1String("%d"), QString::number(block));
}

namespace {

// Rows near the end of the block table whose time is not before `since`: the ones the device
// may send again. The device holds at most `capacity` records, so older rows cannot come back.
std::unordered_multiset<std::string> storedTail(DbfTable &block, int timeField, const QDateTime &since, qint64 capacity)
{
    std::unordered_multiset<std::string> tail;
    if (timeField < 0 || block.isEmpty())
        return tail;
    const qint64 rows = block.rowCount();
    // The scan covers the last capacity rows, but never fewer than 1024; e.g. 5000 rows with
    // capacity 2048 scan rows 2952 to 4999.
    const qint64 first = std::max<qint64>(0, rows - std::max<qint64>(capacity, 1024));
    QByteArray buffer;
    const int length = block.recordLength();
    const DbfField &tf = block.field(timeField);
    for (qint64 at = first; at < rows;) {
        // Rows are read 256 at a time into one buffer; a read that returns nothing ends the scan
        // early.
        const int got = block.readRecords(at, 256, buffer);
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i) {
            const char *rec = buffer.constData() + qsizetype(i) * length;
            qint64 jd = 0;
            int ms = 0;
            // Rows whose time field cannot be read are left out of the tail.
            if (!DbfTable::fieldDateTime(tf, rec, &jd, &ms))
                continue;
            const QDateTime t(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
            if (t >= since)
                tail.emplace(rec + 1, size_t(length - 1));
        }
        at += got;
    }
    return tail;
}

QDateTime lastTime(DbfTable &t, int timeField)
{
    if (timeField < 0 || t.isEmpty())
        return {};
    // Leaves the table's cursor on its last row.
    t.last();
    return t.asDateTime(timeField);
}

// Appends the status events of the block table's rows after the newest event already stored.
qint64 writeStatusEvents(DbfTable &block, int timeField, int statusField, const QString &statusPath,
                         const QStringList &bitNames, int codePage)
{
    if (!QFileInfo::exists(statusPath))
        createLabelledTable(statusPath, statusTableFields(), statusTableLabels(), std::nullopt, codePage);
    DbfTable status;
    status.open(statusPath);
    const int sTime = status.fieldByName(QStringLiteral("CAS_ELVOR"));
    const int sWord = status.fieldByName(QStringLiteral("STATUS"));
    const int sMessage = status.fieldByName(QStringLiteral("ERRMESSAGE"));
    const int sState = status.fieldByName(QStringLiteral("STAV"));
    // With an empty status table the previous word is 0, so every bit set in the first new row is
    // reported as arisen.
    quint32 prev = 0;
    QDateTime newest;
    if (!status.isEmpty()) {
        status.last();
        prev = quint32(status.asInteger(sWord));
        newest = status.asDateTime(sTime);
    }
    const QString arisen = text("VznikChyby");
    const QString cleared = text("ZruseniChyby");
    // At most 32 bits are checked, and none past the last name, so a bit without a name never
    // produces an event.
    const int bits = std::min<int>(int(bitNames.size()), 32);
    qint64 events = 0;
    for (block.first(); !block.eof(); block.next()) {
        const QDateTime t = block.asDateTime(timeField);
        // Rows without a time, and rows not newer than the newest stored event, are skipped, so
        // reading again does not log the same events twice.
        if (!t.isValid() || (newest.isValid() && t <= newest))
            continue;
        const quint32 w = quint32(block.asInteger(statusField));
        // XOR with the previous word gives the changed bits: previous 0101 and current 0110 change
        // bits 0 and 1, giving two rows, bit 0 cleared and bit 1 arisen.
        const quint32 d = w ^ prev;
        prev = w;
        for (int i = 0; i < bits; ++i) {
            if (!(d & (1u << i)))
                continue;
            status.append();
            status.setInteger(sWord, qint32(w));
            status.setDateTime(sTime, t);
            status.setString(sMessage, bitNames.at(i));
            status.setString(sState, (w & (1u << i)) ? arisen : cleared);
            status.post();
            ++events;
        }
    }
    status.close();
    return events;
}

} // namespace

BlockResult readBlock(DeviceCommands &commands, Prompter &prompter, int k, qint32 recordCount,
                      const BlockOptions &options)
{
    BlockResult result;
    result.block = k;
    // Block k (1 to 4) goes into the top byte of each subcode; e.g. block 3 ORs 0x02000000 into
    // the object's subcode.
    const quint32 f = quint32(k - 1) << 24;

    const QByteArray types = commands.readBlock(XArchiveCfg, ColumnTypesSubcode | f);
    const QStringList names = readTextObject(commands, XArchiveCfg, ColumnNamesSubcode | f).lines();
    const QStringList groups = readTextObject(commands, XArchiveCfg, ColumnGroupsSubcode | f).lines();
    const BlockLayout layout = blockLayout(types, names, groups, options.groupInLabel);
    const int n = int(layout.types.size());
    // A block with no columns cannot be read and is reported as a structure mismatch.
    if (n == 0)
        throw InputError(structureRefusedMessage(k));
    const bool hasStatus = layout.types.contains(int(StatusWord));
    // The bit names come before the records, so that no link failure can come between the rows
    // appended to the block table and their status events.
    const QStringList bitNames =
        hasStatus ? readTextObject(commands, XErrors, StatusNamesSubcode).lines() : QStringList();

    const QString path = QDir(options.directory).filePath(options.fileName);
    result.table = path;
    if (!QFileInfo::exists(path))
        createLabelledTable(path, layout.fields, layout.labels, std::nullopt, options.codePage);
    DbfTable block;
    block.open(path);
    if (!tableMatchesLayout(block, layout)) {
        // Recreating needs Yes and then No; every other pair of answers keeps the old table and
        // ends the read before any record is requested.
        const bool replace =
            prompter.ask(Prompter::Icon::Warning, structureQuestion(k), Prompter::Buttons::YesNo) ==
                Prompter::Answer::Yes &&
            prompter.ask(Prompter::Icon::Question, structureSecondQuestion(k), Prompter::Buttons::YesNo) ==
                Prompter::Answer::No;
        block.close();
        if (!replace) {
            prompter.message(Prompter::Icon::Error, structureRefusedMessage(k));
            result.structureRefused = true;
            return result;
        }
        createLabelledTable(path, layout.fields, layout.labels, std::nullopt, options.codePage);
        block.open(path);
    }

    const QString tempPath = QDir(options.temporaryFolder).filePath(temporaryTableName());
    removeTemporaryFiles(tempPath);
    struct TempCleanup {
        QString path;
        ~TempCleanup() { removeTemporaryFiles(path); }
    } cleanup{tempPath};
    const QVector<FieldDef> tempFields = temporaryTableFields(layout.fields);
    DbfTable::create(tempPath, tempFields, temporaryTableIndex(), options.codePage);

    const int timeField = timeFieldOf(block);
    const QDateTime newestStored = lastTime(block, timeField);
    // A table that already has rows continues from its newest row whatever the period says; an
    // empty one starts from the period's start.
    const RecordRange range = recordRange(newestStored.isValid() ? std::optional<QDateTime>(newestStored) : std::nullopt,
                                          options.start, options.end);

    QByteArray stream;
    try {
        commands.readRequest(quint8(XArchiveBlock1 + k - 1), 0, range.from, range.to, recordCount, stream);
        // complete is set only when readRequest returns; after a link failure or a cancel, the
        // records already in stream are still stored.
        result.complete = true;
    } catch (const LinkError &e) {
        result.failure = e.message();
    } catch (const TransferCancelled &e) {
        result.failure = e.message();
    } catch (const DeviceError &e) {
        // Refused before any record came: the device's answer, as for every other object.
        if (stream.isEmpty())
            throw;
        result.failure = e.message();
    }
    const qsizetype recordBytes = qsizetype(n) * 4;
    // Only a complete transfer must be a whole number of records; an interrupted one is cut to
    // whole records by the division, e.g. 250 bytes of 16-byte records give 15.
    if (result.complete && stream.size() % recordBytes != 0)
        throw InputError(text("DelkaZaznamu").arg(k).arg(stream.size()).arg(recordBytes));
    result.received = stream.size() / recordBytes;

    // Records into the temporary table, with their keys.
    {
        DbfTable temp;
        temp.open(tempPath);
        // The key is the field after the n data columns.
        const int keyField = n;
        KeyCounter keys;
        // A device that restarts a transfer sends its first records again within the same read;
        // a record identical in every column to one already received is that same record.
        std::unordered_set<std::string> seen;
        seen.reserve(size_t(result.received));
        for (qint64 r = 0; r < result.received; ++r) {
            const char *rec = stream.constData() + r * recordBytes;
            if (!seen.emplace(rec, size_t(recordBytes)).second) {
                ++result.alreadyStored;
                continue;
            }
            temp.append();
            for (int m = 0; m < n; ++m)
                storeColumn(temp, m, layout.types[m], u32At(rec + 4 * m));
            // The key follows column 1, with ties broken by KeyCounter; a one-column block uses
            // the record's position in the stream instead.
            temp.setInteger(keyField, keys.next(n > 1 ? u32At(rec + 4) : quint32(r)));
            temp.post();
        }
        temp.close();
    }

    // Ordered by KEY into the block table, whole rows only.
    {
        DbfTable temp;
        temp.open(tempPath, DbfTable::OpenMode::ReadOnly);
        // Walking the IKEY index visits rows in key order rather than in arrival order.
        temp.setIndex(QStringLiteral("IKEY"));
        // The stored tail is loaded only when the table already had rows; a match there counts as
        // already stored and is not appended.
        std::unordered_multiset<std::string> tail = newestStored.isValid()
            ? storedTail(block, timeField, newestStored, recordCount)
            : std::unordered_multiset<std::string>();
        const int length = block.recordLength();
        QDateTime current = newestStored.isValid() ? newestStored : QDateTime();
        for (temp.first(); !temp.eof(); temp.next()) {
            if (!tail.empty()) {
                const QByteArray bytes = fieldBytes(temp.currentRecord(), length);
                const auto it = tail.find(std::string(bytes.constData(), size_t(bytes.size())));
                // Each stored row is consumed once, so two identical new records against one
                // stored copy still append one.
                if (it != tail.end()) {
                    tail.erase(it);
                    ++result.alreadyStored;
                    continue;
                }
            }
            const QDateTime t = timeField >= 0 ? temp.asDateTime(timeField) : QDateTime();
            // The filter compares with the newest row appended (before the first one: the table's
            // last row, or the time 0 when it is empty); an empty time counts as 0.
            if (options.filter && timeField >= 0 && (!t.isValid() || (current.isValid() && current >= t))) {
                ++result.rowsSkipped;
                continue;
            }
            block.append();
            for (int m = 0; m < n; ++m)
                copyField(temp, block, m);
            block.post();
            ++result.rowsAdded;
            // The row just appended becomes the filter's reference; with no time field it stays
            // empty.
            current = t;
        }
        temp.close();
    }

    // Status events.
    if (hasStatus && timeField >= 0) {
        // The status column is the one with the derived name when it is an integer; otherwise the
        // first column of status-word type is used.
        int statusField = block.fieldIndex(QStringLiteral("err_word__4B_"));
        if (statusField < 0 || block.field(statusField).type != FieldType::Integer)
            statusField = int(layout.types.indexOf(int(StatusWord)));
        result.statusTable = statusTablePath(path);
        result.statusEvents = writeStatusEvents(block, timeField, statusField, result.statusTable, bitNames,
                                                options.codePage);
    }
    block.close();
    return result;
}

void reportResult(Prompter &prompter, const BlockResult &result)
{
    // Skipped rows bring a warning even after a complete read; an unfinished read is an error
    // unless the user refused the structure.
    if (result.rowsSkipped > 0)
        prompter.message(Prompter::Icon::Warning, skippedMessage(result.rowsSkipped));
    if (!result.complete && !result.structureRefused)
        prompter.message(Prompter::Icon::Error, interruptedMessage(result));
}

DeviceArchive readDeviceArchive(DeviceCommands &commands, int codePage)
{
    Q_UNUSED(codePage);
    DeviceArchive a;
    a.names = padArchiveNames(readTextObject(commands, ArchiveConfig::Command, ArchiveConfig::NamesSubcode).lines());
    const QByteArray cfg = commands.readBlock(ArchiveConfig::Command, ArchiveConfig::Subcode);
    // The length is checked here, so a wrong answer reports this dialog's own text before decode
    // could throw.
    if (cfg.size() != ArchiveConfig::Size)
        throw InputError(text("NeKonfiguraciArchivace"));
    a.config = ArchiveConfig::decode(cfg);
    return a;
}

PeriodSelection periodFromSettings(const Settings &settings, const QDateTime &now)
{
    const auto &s = settings.ArchivVycteni;
    const auto plausible = [&now](const QDateTime &t) {
        // A saved time that is invalid or outside the years 2000 to 2100 falls back to now.
        return t.isValid() && t.date() >= QDate(2000, 1, 1) && t.date() <= QDate(2100, 12, 31) ? t : now;
    };
    PeriodSelection p;
    // Saved indexes are clamped: the kind to 0..5, and the month to 0..11, then passed on as
    // 1..12.
    p.restore(PeriodSelection::fromDialogIndex(std::clamp(s.ObdobiIx, 0, 5)), s.ObdobiYear,
              std::clamp(s.ObdobiMonth, 0, 11) + 1, s.ObdobiDay, s.ObdobiWeek, plausible(s.DateTimeStart),
              plausible(s.DateTimeEnd));
    return p;
}

QDateTime readoutStart(const PeriodSelection &period)
{
    // The All period uses fixed bounds, the same ones resetPeriodSettings stores.
    return period.kind() == PeriodSelection::All ? QDateTime(QDate(2000, 1, 1), QTime(0, 0)) : period.start();
}

QDateTime readoutEnd(const PeriodSelection &period)
{
    return period.kind() == PeriodSelection::All ? QDateTime(QDate(2063, 12, 31), QTime(23, 59, 59, 999))
                                                 : period.end();
}

void periodToSettings(const PeriodSelection &period, Settings &settings)
{
    auto &s = settings.ArchivVycteni;
    s.ObdobiIx = PeriodSelection::toDialogIndex(period.kind());
    s.ObdobiYear = period.year();
    s.ObdobiMonth = period.month() - 1;
    s.ObdobiDay = period.day();
    s.ObdobiWeek = period.week();
    s.DateTimeStart = readoutStart(period);
    s.DateTimeEnd = readoutEnd(period);
}

void resetPeriodSettings(Settings &settings, const QDateTime &now)
{
    auto &s = settings.ArchivVycteni;
    s.DateTimeStart = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    s.DateTimeEnd = QDateTime(QDate(2063, 12, 31), QTime(23, 59, 59, 999));
    s.ObdobiIx = 6;
    s.ObdobiYear = 2000;
    s.ObdobiMonth = 0;
    s.ObdobiDay = 1;
    s.ObdobiWeek = PeriodSelection::weekOf(now.date());
}

ReadoutProgress::ReadoutProgress(ProgressSink *window, std::function<void(const QString &)> showText)
    : window_(window), showText_(std::move(showText))
{
}

void ReadoutProgress::progressStart(qint32 start, qint32 length)
{
    // The timer restarts with each transfer, so the estimate covers only the current one.
    timer_.start();
    total_ = length;
    if (window_)
        window_->progressStart(start, length);
}

void ReadoutProgress::progressUpdate(qint32 value)
{
    if (window_)
        window_->progressUpdate(value);
    // Text appears only once progressStart has started the timer.
    if (showText_ && timer_.isValid())
        showText_(text(value, total_, timer_.elapsed()));
}

void ReadoutProgress::progressFinish()
{
    if (window_)
        window_->progressFinish();
}

bool ReadoutProgress::cancelRequested()
{
    return window_ && window_->cancelRequested();
}

QString ReadoutProgress::text(qint64 done, qint64 total, qint64 elapsedMs)
{
    QString left = QStringLiteral("?");
    // Before the first record, or without a total, the time left shows as "?".
    if (done > 0 && total > 0) {
        const qint64 remaining = std::max<qint64>(0, total - done);
        // The elapsed time is scaled by the records left and rounded up to whole seconds: 100 of
        // 400 done after 20 s gives 20000 × 300 / 100 = 60000 ms, shown as 1:00.
        const qint64 secs = (elapsedMs * remaining / done + 999) / 1000;
        left = QStringLiteral("%1:%2").arg(secs / 60).arg(secs % 60, 2, 10, QLatin1Char('0'));
    }
    return ArchiveReadout::text("PrubehCteni").arg(done).arg(total).arg(left);
}

} // namespace elvor::ArchiveReadout
