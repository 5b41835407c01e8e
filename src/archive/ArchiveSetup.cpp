/*
 * Reads the device's archive setup into an ArchiveSetup, edits a working copy of it block by
 * block, and writes it back. readArchiveSetup fetches the cost table, catalogues, names, unit and
 * status-bit names, configuration, variable list, memory and RAM sizes and calculation types,
 * throwing InputError on any wrong length. ArchiveParamLogic splits the flat variable list into
 * one name grid per block. It tracks each block's memory and RAM use against the device totals and
 * turns BlockForm values into ArchiveBlock fields in `working_`. changedBlocks then tells which
 * blocks need erasing, and applyArchiveSetup writes the configuration, runs the erasures, and then
 * writes the variable list and names in that order.
 */
#include "archive/ArchiveSetup.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "model/Bytes.h"
#include "model/Catalogue.h"
#include "model/TextObject.h"

#include <cmath>
#include <limits>

namespace elvor {

namespace {

// Each entry is section, key and default text; text() below looks only in section AParam, while
// eraseBoxText reads the AErase entries itself.
const TextRegistration kTexts{
    {"AParam", "NEZaznamyHodnotArchivace", "Nepodařilo se načíst záznamy hodnot archivace!"},
    {"AParam", "NEDostupnouEEPROM", "Nepodařilo se načíst hodnotu dostupné paměti archivace!"},
    {"AParam", "NEDostupnouRAM", "Nepodařilo se načíst hodnotu dostupne RAM paměti archivace!"},
    {"AParam", "vEEPROMneDalsiPromenna", "V paměti EEPROM není dostatek místa pro přidání další proměnné."},
    {"AParam", "vRAMneniMisto", "V paměti RAM není dostatek místa pro přidání dalšího výpočtu v archivace."},
    {"AParam", "MaxZaznamu", "Max. zaznamů :"},
    {"AParam", "VyhrazeneMistoBlok", "Vyhrazené místo pro blok:"},
    {"AParam", "OdhadPretoceniEEPROM", "Odhad přetočení paměti. Minimálně cca: "},
    {"AParam", "sec", "sec"},
    {"AParam", "min", "min"},
    {"AParam", "hod", "hod"},
    {"AParam", "den", "den"},
    {"AParam", "dnu", "dnů"},
    {"AParam", "dny", "dny"},
    {"AParam", "mes2", "měs"},
    {"AParam", "rok", "rok"},
    {"AParam", "let", "let"},
    {"AParam", "MazuProBlok", "Mažu prostor pro blok číslo"},
    {"AErase", "Povinne", "Data %s bloku musí být smazána"},
    {"AErase", "Volitelne", "Smazat archovavaná data bloku %s ?"},
};

QString text(const char *key) { return registeredText(QStringLiteral("AParam"), QString::fromLatin1(key)); }

constexpr quint8 Cmd = ArchiveConfig::Command;
constexpr quint32 PeriodUnitsSubcode = 0x24000000u;
constexpr quint32 RamSubcode = 0x1C000000u;
constexpr quint32 CalcTypesSubcode = 0x04000000u;
constexpr quint32 CostTableSubcode = 0x08000000u;
constexpr quint8 ErrorsCommand = 13;
constexpr quint32 StatusBitsSubcode = 0x40000000u;
constexpr quint8 DeviceNameCommand = 16;
// The cap on list entries over all four blocks that prepareSelector starts from before subtracting
// the other blocks' rows.
constexpr int MaxListVariables = 121;

// One decimal and grouped thousands, the way the estimate shows its numbers.
QString groupedNumber(double value)
{
    // Digits are grouped by hand. QString::number always writes '.', so the point can be found in
    // `digits`, and the locale's separator is put back at the end. Example: 12345.67 with a '.'
    // locale gives "12345.7", then "12,345.7"; with a ',' locale it gives "12 345,7".
    const QChar dec = Locale::current().decimalSeparator();
    const QChar group = dec == u',' ? QChar(u' ') : QChar(u',');
    // The sign is removed before grouping so that '-' is not counted as a digit, and added back on
    // return.
    QString digits = QString::number(std::fabs(value), 'f', 1);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = digits.left(point);
    const QString frac = digits.mid(point + 1);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, group);
    return (value < 0 ? QStringLiteral("-") : QString()) + whole + dec + frac;
}

} // namespace

// Keeps at most five names. If any of them is non-empty they are returned unchanged, and an empty
// device-name list also leaves them as they are. Otherwise they are built from the first
// device-name line: for "X" the result is "X", "X_#1", "X_#2", "X_#3", "X_#4".
QStringList namesWithDeviceFallback(QStringList names, const QStringList &deviceName)
{
    names = padArchiveNames(names).mid(0, 5);
    for (const QString &n : names)
        if (!n.isEmpty())
            return names;
    if (deviceName.isEmpty())
        return names;
    const QString l = deviceName.first();
    return {l, l + QStringLiteral("_#1"), l + QStringLiteral("_#2"), l + QStringLiteral("_#3"), l + QStringLiteral("_#4")};
}

// The reads run in a fixed order, and the first failed length check throws InputError. Nothing is
// returned partially filled.
ArchiveSetup readArchiveSetup(DeviceCommands &commands)
{
    ArchiveSetup s;
    // 1. The catalogues (the cost table first: without it nothing can be priced).
    if (commands.readBlock(Cmd, CostTableSubcode).size() != 16)
        throw InputError(costTableError());
    // One catalogue source feeds both catalogues: the archive one serves the variable grids and
    // RAM costs, the plain one the condition operands.
    const CatalogueSource source = ItemCatalogue::read(commands);
    s.archiveCatalogue->build(source, CatalogueMode::Archive);
    s.plainCatalogue->build(source, CatalogueMode::Plain);
    // 2. Names.
    QStringList names = padArchiveNames(readTextObject(commands, Cmd, ArchiveConfig::NamesSubcode).lines()).mid(0, 5);
    bool allEmpty = true;
    for (const QString &n : names)
        allEmpty = allEmpty && n.isEmpty();
    // A device without a name object keeps the empty names.
    s.names = allEmpty
        ? namesWithDeviceFallback(names, readOptionalTextObject(commands, DeviceNameCommand, 0).value_or(TextObject()).lines())
        : names;
    // 3. Unit and status bit names.
    s.periodUnits = readTextObject(commands, Cmd, PeriodUnitsSubcode).lines();
    s.statusBits = readTextObject(commands, ErrorsCommand, StatusBitsSubcode).lines();
    // 4. The configuration.
    s.config = ArchiveConfig::decode(commands.readBlock(Cmd, ArchiveConfig::Subcode));
    // 5. The variable list.
    if (s.config.formatVersion() > 1) {
        // Two bytes per list entry. In this format the list length must match exactly, and 128 or
        // more variables (256 bytes or more) is rejected before anything is read.
        const int expected = 2 * s.config.totalVariables();
        if (expected >= 256)
            throw InputError(QStringLiteral("nemozna chyba"));
        s.variables = commands.readBlock(Cmd, ArchiveConfig::VariableListSubcode);
        if (s.variables.size() != expected)
            throw InputError(text("NEZaznamyHodnotArchivace"));
        s.listEntries = expected / 2;
    } else {
        // Older format: the list has whatever length the device sends. Each two bytes are one
        // entry, and it may hold more entries than the blocks use.
        s.variables = commands.readBlock(Cmd, ArchiveConfig::VariableListSubcode);
        s.listEntries = int(s.variables.size() / 2);
        // A fixed-length list that does not hold the variables the blocks count cannot be
        // shown without inventing entries.
        if (s.listEntries < s.config.totalVariables())
            throw InputError(text("NEZaznamyHodnotArchivace"));
    }
    // 6, 7. Sizes.
    const QByteArray memory = commands.readBlock(Cmd, ArchiveConfig::MemorySubcode);
    if (memory.size() != 4)
        throw InputError(text("NEDostupnouEEPROM"));
    // Both sizes are four-byte values read from offset 0. The checks just before them guarantee
    // exactly four bytes.
    s.memorySize = readU32(memory, 0);
    const QByteArray ram = commands.readBlock(Cmd, RamSubcode);
    if (ram.size() != 4)
        throw InputError(text("NEDostupnouRAM"));
    s.ramSize = readU32(ram, 0);
    // 9. Calculation types of the groups.
    s.calculationTypes = commands.readBlock(Cmd, CalcTypesSubcode);
    if (s.calculationTypes.size() != 16)
        throw InputError(calculationTypeError());
    return s;
}

// Trigger 0 shows the period and condition groups, 1 only conditions, 2 the status group; reset
// maxima shows for 0, 1 and 3. Units 0–3 and 5–7 take a period value, unit 4 a weekday, units 0–7
// the start controls. Unit 6 allows a value up to 31, the others up to 255.
BlockVisibility blockVisibility(int trigger, int unit)
{
    BlockVisibility v{};
    v.periodGroup = trigger == 0;
    v.conditionsGroup = trigger < 2;
    v.statusGroup = trigger == 2;
    v.resetMaxima = trigger < 2 || trigger == 3;
    v.periodValue = unit < 4 || (unit >= 5 && unit <= 7);
    v.weekday = unit == 4;
    v.startControls = unit < 8;
    v.periodMaximum = unit == 6 ? 31 : 255;
    return v;
}

// Counts a month as 30 days (2592000 s) and a year as 365 days. Units 4 and 6 ignore
// `periodValue`, and units 8–12 use fixed steps of 300 to 1800 s per record. Example: unit 1,
// value 15, 1000 records gives 15·1000·60 = 900000 s. Unknown units give -1.
qint64 secondsUntilFull(int unit, int periodValue, qint64 records)
{
    const qint64 v = periodValue, n = records;
    switch (unit) {
    case 0: return v * n;
    case 1: return v * n * 60;
    case 2: return v * n * 3600;
    case 3: return v * n * 86400;
    case 4: return n * 7 * 86400;
    case 5: return v * n * 2592000;
    case 6: return n * 2592000;
    case 7: return v * n * 365 * 86400;
    case 8: return n * 300;
    case 9: return n * 600;
    case 10: return n * 900;
    case 11: return n * 1200;
    case 12: return n * 1800;
    default: return -1;
    }
}

// An unknown unit (-1) gives an empty text, and zero seconds shows "-". Example: 900000 s falls in
// the day range, 10.4166 is rounded to 10.4 and shown with "dnů" because it is 5 or more. Days are
// rounded before the word is chosen, so 1.96 days becomes 2.0 and takes "dny".
QString wrapAroundEstimate(int unit, int periodValue, qint64 records)
{
    const qint64 s = secondsUntilFull(unit, periodValue, records);
    if (s < 0)
        return QString();
    constexpr qint64 Year = 365 * 86400;
    QString t = QStringLiteral("-");
    const double ds = double(s);
    if (s >= 1 && s < 60)
        t = groupedNumber(ds) + u' ' + text("sec");
    else if (s >= 60 && s < 3600)
        t = groupedNumber(ds / 60) + u' ' + text("min");
    else if (s >= 3600 && s < 86400)
        t = groupedNumber(ds / 3600) + u' ' + text("hod");
    else if (s >= 86400 && s < 2592000) {
        const double x = std::round(ds / 86400 * 10) / 10;
        t = groupedNumber(x) + u' ' + (x < 2 ? text("den") : x >= 5 ? text("dnu") : text("dny"));
    } else if (s >= 2592000 && s < Year)
        t = groupedNumber(ds / 2592000) + u' ' + text("mes2");
    else if (s >= Year) {
        const double y = ds / double(Year);
        // Exactly one year takes "rok"; only more than one takes "let".
        t = groupedNumber(y) + u' ' + (y > 1 ? text("let") : text("rok"));
    }
    return text("OdhadPretoceniEEPROM") + u' ' + t;
}

// `block` is zero-based, so block 0 is shown as 1 in place of "%s".
QString eraseBoxText(int block, bool forced)
{
    QString t = registeredText(QStringLiteral("AErase"), forced ? QStringLiteral("Povinne") : QStringLiteral("Volitelne"));
    return t.replace(QStringLiteral("%s"), QString::number(block + 1));
}

// The variable list is consumed in block order: block 0's entries come first, then block 1's, and
// so on. Each block takes as many entries as its configured variable count. An entry beyond the
// end of the list reads as code 0, and its RAM cost is summed into that block's total.
ArchiveParamLogic::ArchiveParamLogic(ArchiveSetup setup) : setup_(std::move(setup))
{
    working_ = setup_.config;
    names_ = padArchiveNames(setup_.names).mid(0, 5);
    // The shown block from the configuration is clamped to 0–3 so that it always names a real
    // block.
    current_ = qBound(0, int(working_.shownBlock()), 3);
    int at = 0;
    for (int b = 0; b < 4; ++b) {
        const int n = working_.block(b).variableCount();
        for (int r = 0; r < n; ++r, ++at) {
            const quint16 code = 2 * at + 1 < setup_.variables.size() ? readU16(setup_.variables, 2 * at) : 0;
            grids_[size_t(b)] << archiveCatalogue().nameOfCode(code);
            ram_[size_t(b)] += archiveCatalogue().ramCostOfCode(code);
        }
    }
}

BlockForm ArchiveParamLogic::form(int b) const
{
    const ArchiveBlock blk = working_.block(b);
    BlockForm f;
    f.fileName = names_.value(b + 1);
    f.enabled = blk.flags() & ArchiveBlock::Enabled;
    f.cyclic = blk.flags() & ArchiveBlock::Cyclic;
    f.resetMaxima = blk.flags() & ArchiveBlock::ResetMaxima;
    f.startSync = blk.flags() & ArchiveBlock::StartSync;
    f.andJoin = blk.flags() & ArchiveBlock::AndConditions;
    f.trigger = blk.archType();
    f.recordCount = blk.recordCount();
    f.periodValue = blk.periodValue();
    f.periodUnit = blk.periodUnit();
    for (int c = 0; c < 2; ++c) {
        const ArchiveCondition ac = blk.condition(c);
        ConditionForm &cf = f.conditions[size_t(c)];
        cf.enabled = ac.flags & 1;
        cf.constant = ac.flags & 2;
        cf.integer = ac.flags & 4;
        cf.relop = ac.relop;
        cf.left = plainCatalogue().nameOfPair(ac.leftGroup, ac.leftItem);
        cf.right = plainCatalogue().nameOfPair(ac.rightGroup, ac.rightItem);
        cf.value = cf.integer ? double(qint32(ac.constantBits)) : double(floatFromBits(ac.constantBits));
    }
    f.statusMask = blk.errWordBitMask();
    return f;
}

// The variable count comes from the block's grid, not from the form. The period value and unit are
// clamped to 0–255, and an operand name missing from the plain catalogue is stored as group 0,
// item 0.
void ArchiveParamLogic::store(int b, const BlockForm &f)
{
    names_[b + 1] = f.fileName;
    ArchiveBlock blk = working_.block(b);
    quint8 flags = 0;
    flags |= f.enabled ? ArchiveBlock::Enabled : 0;
    flags |= f.cyclic ? ArchiveBlock::Cyclic : 0;
    flags |= f.resetMaxima ? ArchiveBlock::ResetMaxima : 0;
    flags |= f.startSync ? ArchiveBlock::StartSync : 0;
    flags |= f.andJoin ? ArchiveBlock::AndConditions : 0;
    blk.setFlags(flags);
    blk.setRecordCount(f.recordCount);
    blk.setVariableCount(quint8(grids_[size_t(b)].size()));
    blk.setArchType(quint8(f.trigger));
    blk.setPeriodValue(quint8(qBound(0, f.periodValue, 255)));
    blk.setPeriodUnit(quint8(qBound(0, f.periodUnit, 255)));
    for (int c = 0; c < 2; ++c) {
        const ConditionForm &cf = f.conditions[size_t(c)];
        ArchiveCondition ac = blk.condition(c);
        ac.flags = quint8((cf.enabled ? 1 : 0) | (cf.constant ? 2 : 0) | (cf.integer ? 4 : 0));
        if (cf.integer) {
            // Truncated towards zero; beyond the 32-bit range the nearest end is kept instead of
            // an arbitrary wrapped number.
            const double t = std::trunc(cf.value);
            // A NaN value is stored as 0.
            const double clamped = std::isnan(t) ? 0.0 : qBound(double(std::numeric_limits<qint32>::min()), t,
                                                                double(std::numeric_limits<qint32>::max()));
            ac.constantBits = quint32(qint32(clamped));
        } else {
            ac.constantBits = bitsFromFloat(float(cf.value));
        }
        ac.relop = quint8(cf.relop);
        const auto left = plainCatalogue().pairOfName(cf.left);
        ac.leftGroup = quint8(left ? left->first : 0);
        ac.leftItem = quint8(left ? left->second : 0);
        const auto right = plainCatalogue().pairOfName(cf.right);
        ac.rightGroup = quint8(right ? right->first : 0);
        ac.rightItem = quint8(right ? right->second : 0);
        blk.setCondition(c, ac);
    }
    quint32 mask = 0;
    // Only bits that have a status-bit name survive, and at most 32. Example: with 5 names, a form
    // mask of 0xFF is stored as 0x1F.
    for (int i = 0; i < 32 && i < setup_.statusBits.size(); ++i)
        if (f.statusMask & (1u << i))
            mask |= 1u << i;
    blk.setErrWordBitMask(mask);
    working_.setBlock(b, blk);
}

// Replaces the grid and its RAM use and updates only the variable count; the record count is left
// as it was.
void ArchiveParamLogic::setVariables(int b, const QStringList &names, int usedRam)
{
    grids_[size_t(b)] = names;
    ram_[size_t(b)] = usedRam;
    ArchiveBlock blk = working_.block(b);
    blk.setVariableCount(quint8(names.size()));
    working_.setBlock(b, blk);
}

qint64 ArchiveParamLogic::blockSize(int b) const
{
    // The block's reservation in bytes: record count times the size of one record for the grid's
    // variable count.
    return qint64(working_.block(b).recordCount()) * ArchiveBlock::recordSize(int(grids_[size_t(b)].size()));
}

qint64 ArchiveParamLogic::freeSpace() const
{
    qint64 used = 0;
    for (int b = 0; b < 4; ++b)
        used += blockSize(b);
    // Goes negative when the blocks reserve more than the device memory.
    return qint64(setup_.memorySize) - used;
}

qint64 ArchiveParamLogic::maxRecords(int b) const
{
    const qint64 d = ArchiveBlock::recordSize(int(grids_[size_t(b)].size()));
    // The block may grow into its own reservation plus the free space. Example: memory 10000,
    // other blocks 6000, this block 1000 gives free 3000, room 4000, and with 20-byte records that
    // is 200.
    const qint64 room = blockSize(b) + freeSpace();
    // Over-committed memory leaves room for no records at all (not for a wrapped huge number).
    return room <= 0 ? 0 : room / d;
}

// Moves forward through RecordCounts while the next value is not above `wanted`. Unless that value
// equals `wanted`, the count is returned unchanged. Otherwise it steps back while the value
// exceeds maxRecords, but never below the first entry, even if that one does not fit either.
qint32 ArchiveParamLogic::fittingRecordCount(int b, qint32 wanted) const
{
    const qint64 e = maxRecords(b);
    const auto &list = ArchiveBlock::RecordCounts;
    int i = 0;
    while (i + 1 < int(list.size()) && list[size_t(i + 1)] <= wanted)
        ++i;
    if (list[size_t(i)] != wanted)
        return wanted;   // not a list value: the selection stays as it was
    while (i > 0 && list[size_t(i)] > e)
        --i;
    return list[size_t(i)];
}

QString ArchiveParamLogic::maxRecordsText(int b) const
{
    const qint64 e = maxRecords(b);
    qint32 best = 0;
    // Keeps the last list value strictly below maxRecords, or 0 if there is none.
    for (qint32 v : ArchiveBlock::RecordCounts)
        if (v < e)
            best = v;
    return text("MaxZaznamu") + u' ' + QString::number(best);
}

QString ArchiveParamLogic::reservedText(int b) const
{
    return text("VyhrazeneMistoBlok") + u' ' + QString::number(blockSize(b)) + QStringLiteral(" B");
}

QString ArchiveParamLogic::freeSpaceText() const { return QString::number(freeSpace()) + QStringLiteral(" B"); }

QString ArchiveParamLogic::blockRamText(int b) const
{
    return QStringLiteral("RAM : ") + QString::number(ram_[size_t(b)]) + QStringLiteral(" B");
}

qint64 ArchiveParamLogic::freeRam() const
{
    qint64 used = 0;
    for (int r : ram_)
        used += r;
    return qint64(setup_.ramSize) - used;
}

QString ArchiveParamLogic::freeRamText() const { return QString::number(freeRam()) + QStringLiteral(" B"); }

// Reset maxima may be set on one block at a time: the option is offered when no block has it, or
// when this block is the one that does.
bool ArchiveParamLogic::resetMaximaEnabled(int b) const
{
    bool any = false;
    for (int k = 0; k < 4; ++k)
        any = any || (working_.block(k).flags() & ArchiveBlock::ResetMaxima);
    return !any || (working_.block(b).flags() & ArchiveBlock::ResetMaxima);
}

// Non-const because a block with no records is first given 32 in the working configuration, so the
// division below never divides by zero.
ArchiveParamLogic::SelectorLimits ArchiveParamLogic::prepareSelector(int b)
{
    SelectorLimits lim;
    qint64 limit = MaxListVariables;
    for (int k = 0; k < 4; ++k)
        if (k != b)
            limit -= gridRows(k);
    ArchiveBlock blk = working_.block(b);
    if (blk.recordCount() <= 0) {
        blk.setRecordCount(32);
        working_.setBlock(b, blk);
    }
    const qint64 n = grids_[size_t(b)].size();
    const qint64 records = blk.recordCount();
    // Algebraically this is n plus the free space divided by four bytes per record. Example: 100
    // records, 5 variables, 2000 B free gives (3000 + 2000 − 1000) / 400 = 10.
    const qint64 fits = (records * (n * 4 + 10) + freeSpace() - records * 10) / (records * 4);
    limit = qMin(limit, fits);
    limit = qMin<qint64>(limit, ArchiveBlock::MaxVariables);
    const qint64 ramAvailable = ram_[size_t(b)] + freeRam();
    lim.maximum = int(qMax<qint64>(limit, std::numeric_limits<int>::min()));
    lim.availableRam = int(ramAvailable);
    lim.usedRam = ram_[size_t(b)];
    // The EEPROM message takes precedence over the RAM message. RAM counts as short when fewer
    // than 4 bytes remain, including what this block already uses.
    if (limit <= 0)
        lim.error = text("vEEPROMneDalsiPromenna");
    else if (ramAvailable < 4)
        lim.error = text("vRAMneniMisto");
    return lim;
}

// Two bytes per name, low byte first, across all blocks in order. A block's names stop at its
// first empty one, and a name unknown to the archive catalogue becomes code 0.
QByteArray ArchiveParamLogic::buildVariableList() const
{
    QByteArray out;
    for (int b = 0; b < 4; ++b)
        for (const QString &name : grids_[size_t(b)]) {
            if (name.isEmpty())
                break;
            const quint16 code = archiveCatalogue().codeOfName(name).value_or(0);
            out.append(char(code & 0xFF));
            out.append(char(code >> 8));
        }
    return out;
}

// A block counts as changed when its record count, variable count or any code at its list position
// differs from the list as read. Positions follow the new counts, so a shorter old list compares
// as different. Once a block is marked, every later block is marked too.
std::array<bool, 4> ArchiveParamLogic::changedBlocks() const
{
    const QByteArray now = buildVariableList();
    QByteArray then = setup_.variables;
    std::array<bool, 4> marks{};
    bool earlier = false;
    int at = 0;
    for (int b = 0; b < 4; ++b) {
        const ArchiveBlock was = setup_.config.block(b);
        const ArchiveBlock is = working_.block(b);
        bool changed = was.recordCount() != is.recordCount() || was.variableCount() != is.variableCount();
        for (int r = 0; r < is.variableCount() && !changed; ++r) {
            const int pos = 2 * (at + r);
            const QByteArray a = now.mid(pos, 2), c = then.mid(pos, 2);
            changed = a != c;
        }
        at += is.variableCount();
        earlier = earlier || changed;
        marks[size_t(b)] = earlier;
    }
    return marks;
}

QByteArray ArchiveParamLogic::configToWrite() const
{
    ArchiveConfig c = working_;
    // The block shown when the dialog opened is written back as the shown block; nothing in this
    // file changes current_ after the constructor.
    c.setShownBlock(quint8(current_));
    return c.encode();
}

QByteArray ArchiveParamLogic::variableListToWrite() const
{
    // The newer format goes out at the length it was built with.
    QByteArray list = buildVariableList();
    if (working_.formatVersion() > 1)
        return list;
    // The fixed-length form goes back at the length the device delivered.
    const qsizetype length = setup_.variables.size();
    list.truncate(length);
    // Truncated first, so the appended zero padding is never negative in length.
    list.append(QByteArray(length - list.size(), '\0'));
    return list;
}

QByteArray ArchiveParamLogic::namesToWrite(int codePage) const { return TextObject(names_).encode(codePage); }

// The configuration goes out before any erasure, and the variable list and names after them. Block
// b is erased by command 2+b with the record count from the working configuration. `caption` is
// optional and is shown before each erasure.
void applyArchiveSetup(DeviceCommands &commands, const ArchiveParamLogic &logic, const std::array<bool, 4> &erase,
                       const std::function<void(const QString &)> &caption)
{
    commands.writeBlock(Cmd, ArchiveConfig::Subcode, logic.configToWrite());
    for (int b = 0; b < 4; ++b) {
        if (!erase[size_t(b)])
            continue;
        if (caption)
            caption(text("MazuProBlok") + u' ' + QString::number(b + 1));
        commands.runCommand(quint8(2 + b), logic.working().block(b).recordCount());
    }
    commands.writeBlock(Cmd, ArchiveConfig::VariableListSubcode, logic.variableListToWrite());
    // The names are encoded in the link's text code page.
    commands.writeStream(Cmd, ArchiveConfig::NamesSubcode, logic.namesToWrite(commands.link().textCodePage()), 255);
}

} // namespace elvor
