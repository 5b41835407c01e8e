/*
 * Loads a parameter file into a connected device one group at a time. prepare reads the device's
 * shape (identity, list lengths, output kinds, archive memory) and then reads the file into the
 * shared image, keeping a report of gaps and byte masks. groupEnabled and groupRefusal compare the
 * image with that shape, so prepare must run first. run asks twice before an archive load, then
 * writes each ticked, enabled group in LoadGroup order. It records Ok or Err and any failure per
 * group, and calls afterGroup after each one. Records that the file holds only in part are merged
 * with the device's current bytes by withFileFields before they are sent.
 */
#include "paramfile/ParameterLoad.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "archive/ArchiveConfig.h"
#include "config/CircuitName.h"
#include "config/ErrorMessageFlags.h"
#include "config/UserMenuRecord.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/DeviceSettingsRecord.h"
#include "base/Errors.h"
#include "model/Bytes.h"
#include "model/TextObject.h"
#include "paramfile/ParameterFile.h"
#include "paramfile/StateDump.h"
#include "device/TextObjectReader.h"
#include "device/IdentityReader.h"

#include <algorithm>

namespace elvor {

namespace {

// Every text of this file is registered and looked up under this one section name.
const QString Section = QStringLiteral("SetParamELVOR");

// Default texts by section and key. Their %1.. placeholders are filled in order by outOfList,
// outOfRange and valueRefusal.
const TextRegistration texts{
    {"SetParamELVOR", "DElvor1", "ELVOR - (podsvětlení displeje, jazyk,..."},
    {"SetParamELVOR", "DNazevOkruhu", "Název okruhu"},
    {"SetParamELVOR", "DUzivMenu", "Menu uživatel"},
    {"SetParamELVOR", "DChyboveHlaseni", "Chybové hlášení"},
    {"SetParamELVOR", "DIout", "Proudový výstup"},
    {"SetParamELVOR", "DImpOut", "Impulsní výstup"},
    {"SetParamELVOR", "MBusTelegram", "M-Bus telegram linka"},
    {"SetParamELVOR", "ModBusTelegram", "ModBus telegram linka"},
    {"SetParamELVOR", "DUzivKonstanty", "Uživatelské konstanty"},
    {"SetParamELVOR", "DArchivace", "Archivace !! nastavení smaže uložená data !!"},
    {"SetParamELVOR", "DataBudouSmazana", "S nastavením archivace budou smazana archivována data !!!"},
    {"SetParamELVOR", "SkutecneNepotrebujete", "Skutečně původní data nepotřebujete?"},
    {"SetParamELVOR", "ZachovatNazvyArchivace",
     "Zachovat původní název archivace a názvy archivačních bloků (souborů) ELVORu? [Ano]\r\n Smazat [Ne]"},
    {"SetParamELVOR", "MazuBlok1", "Mažu prostor pro blok číslo 1"},
    {"SetParamELVOR", "MazuBlok2", "Mažu prostor pro blok číslo 2"},
    {"SetParamELVOR", "MazuBlok3", "Mažu prostor pro blok číslo 3"},
    {"SetParamELVOR", "MazuBlok4", "Mažu prostor pro blok čislo 4"},
    {"SetParamELVOR", "MimoSeznam", "[%1] %2=%3 je mimo seznam ELVORu (%4 položek)"},
    {"SetParamELVOR", "MimoRozsah", "[%1] %2=%3 je mimo rozsah %4 až %5"},
    {"SetParamELVOR", "NeniRezim", "[%1] mode=%2 není režim výstupu"},
    {"SetParamELVOR", "NeniPocetZaznamu", "[%1] pocetZaznamuVExterniPameti=%2 není počet záznamů, který archiv přijme"},
    {"SetParamELVOR", "MaloPameti", "archivace ze souboru potřebuje %1 B, ELVOR má %2 B"},
    {"SetParamELVOR", "JinaDelkaZaznamu", "ELVOR vrátil záznam %1/0x%2 o délce %3 B, soubor nese %4 B"},
};

QString text(const char *key)
{
    return registeredText(Section, QLatin1String(key));
}

// Groups that share a caption (three menus, two outputs of each kind, four telegram lines) get
// their number or line letter added by loadGroupText. Any value not listed, GroupArchive included,
// falls to the archive caption.
QString groupBaseText(int group)
{
    switch (group) {
    case GroupSettings: return text("DElvor1");
    case GroupCircuitName: return text("DNazevOkruhu");
    case GroupMenu1:
    case GroupMenu2:
    case GroupMenu3: return text("DUzivMenu");
    case GroupMessages: return text("DChyboveHlaseni");
    case GroupCurrent1:
    case GroupCurrent2: return text("DIout");
    case GroupPulse1:
    case GroupPulse2: return text("DImpOut");
    case GroupMbusA:
    case GroupMbusB: return text("MBusTelegram");
    case GroupModbusA:
    case GroupModbusB: return text("ModBusTelegram");
    case GroupUserConstants: return text("DUzivKonstanty");
    default: return text("DArchivace");
    }
}

// Index into telegrams for the four telegram groups. GroupMbusA is 10, so MbusA→0, MbusB→1,
// ModbusA→2, ModbusB→3, the same order as the sections array in valueRefusal.
int telegramOf(int group) { return group - GroupMbusA; }
// Constants take 4 bytes each, and integer division drops a partial one: 10 bytes count as 2.
int userConstantCount(const DeviceStateImage &file) { return int(file.userConstants.size() / 4); }

constexpr int MemoLines = 19;
// Block names made up from the serial number are cut to this width.
constexpr int ArchiveNameWidth = 19;
constexpr int CompensationPeriods = 4;   // 64, 128, 256, 512 s
constexpr int MaxContrast = 10;

// An index of the file beyond a list of the device whose length is known.
bool beyond(qint64 index, int listLength) { return listLength >= 0 && index >= listLength; }

// Fills MimoSeznam with section, key, offending value and list length.
QString outOfList(const QString &sec, const QString &key, qint64 value, int listLength)
{
    return text("MimoSeznam").arg(sec, key).arg(value).arg(listLength);
}

QString outOfRange(const QString &sec, const QString &key, qint64 value, qint64 min, qint64 max)
{
    return text("MimoRozsah").arg(sec, key).arg(value).arg(min).arg(max);
}

// A value of the file that the device does not take, so that the group is refused before
// anything of it is sent.
QString valueRefusal(int group, const DeviceStateImage &f, const DeviceShape &d)
{
    const auto S = [](const char *s) { return QString::fromLatin1(s); };
    // Checks run in order and the first failing one wins. Groups with no checks (circuit name,
    // menus, messages, user constants) reach default and pass.
    switch (group) {
    case GroupSettings: {
        // Only the first Size bytes of the settings are decoded.
        const DeviceSettingsRecord r = DeviceSettingsRecord::decode(f.settings.left(DeviceSettingsRecord::Size));
        const QString sec = S("SetELVOR");
        // Four periods, so indexes 0 to 3 are accepted.
        if (r.compensationIndex >= CompensationPeriods)
            return outOfList(sec, S("tempRate"), r.compensationIndex, CompensationPeriods);
        if (r.contrast < -MaxContrast || r.contrast > MaxContrast)
            return outOfRange(sec, S("contrast"), r.contrast, -MaxContrast, MaxContrast);
        // Language and charset go unchecked when the device refused to give its list.
        if (beyond(r.language, d.languages))
            return outOfList(sec, S("language"), r.language, d.languages);
        if (beyond(r.encoding, d.encodings))
            return outOfList(sec, S("charset"), r.encoding, d.encodings);
        return {};
    }
    case GroupCurrent1:
    case GroupCurrent2: {
        const bool first = group == GroupCurrent1;
        // The second output is always decoded in the Newer form. The first uses the form recorded
        // for the file.
        const CurrentOutputRecord r = CurrentOutputRecord::decode(first ? f.currentOutput1 : f.currentOutput2,
                                                                  first ? f.output1Form() : RecordForm::Newer);
        if (beyond(r.variable(), d.instantVariables))
            return outOfList(S(first ? "IOUT" : "IOUT2"), S("Promenna"), r.variable(), d.instantVariables);
        return {};
    }
    case GroupPulse1:
    case GroupPulse2: {
        const bool first = group == GroupPulse1;
        const RecordForm form = first ? f.output1Form() : RecordForm::Newer;
        const QByteArray &bytes = first ? f.pulseOutput1 : f.pulseOutput2;
        const QString sec = S(first ? "IMPOUT" : "IMPOUT2");
        const PulseOutputRecord r = PulseOutputRecord::decode(bytes, form);
        if (beyond(r.index(), d.sums))
            return outOfList(sec, S("index"), r.index(), d.sums);
        const PulseOutputRecord::Layout &at = PulseOutputRecord::layout(form);
        if (form == RecordForm::Newer) {
            // Bits 0 and 1 the mode (0 to 2), bit 2 the polarity.
            const quint8 mode = readU8(bytes, at.mode);
            // 0x06 (mode 2, polarity set) passes. 0x03 is refused as mode 3, and 0x08 is refused
            // because bit 3 is set.
            if ((mode & 0x03) > 2 || (mode & ~0x07) != 0)
                return text("NeniRezim").arg(sec).arg(mode);
        } else {
            // The older form keeps mode and inversion in separate bytes, each checked against its
            // own range.
            if (readU8(bytes, at.rezim) > 2)
                return outOfRange(sec, S("rezim"), readU8(bytes, at.rezim), 0, 2);
            if (readU8(bytes, at.inverted) > 1)
                return outOfRange(sec, S("inverted"), readU8(bytes, at.inverted), 0, 1);
        }
        return {};
    }
    case GroupMbusA:
    case GroupMbusB:
    case GroupModbusA:
    case GroupModbusB: {
        static const char *const sections[4] = {"MBusA", "MBusB", "ModBusA", "ModBusB"};
        // Each byte is one item index. The first item beyond the device's list is refused, named
        // Item plus its position k.
        const QByteArray &items = f.telegrams[size_t(telegramOf(group))];
        for (int k = 0; k < items.size(); ++k)
            if (beyond(quint8(items.at(k)), d.telegramItems))
                return outOfList(S(sections[telegramOf(group)]), S("Item") + QString::number(k), quint8(items.at(k)),
                                 d.telegramItems);
        return {};
    }
    case GroupArchive: {
        const ArchiveConfig config = ArchiveConfig::decode(f.archiveConfig);
        // All four blocks are checked in turn. Archive memory is checked only once every block has
        // passed.
        for (int b = 0; b < 4; ++b) {
            const ArchiveBlock block = config.block(b);
            const QString sec = QStringLiteral("Archivace_%1").arg(b);
            if (block.archType() >= ArchiveBlock::TriggerTypes)
                return outOfRange(sec, S("archType"), block.archType(), 0, ArchiveBlock::TriggerTypes - 1);
            if (beyond(block.periodUnit(), d.periodUnits))
                return outOfList(sec, S("typPeriody"), block.periodUnit(), d.periodUnits);
            for (int c = 0; c < 2; ++c)
                if (block.condition(c).relop >= ArchiveBlock::Operators)
                    return outOfRange(sec, S(c == 0 ? "Arelop" : "Brelop"), block.condition(c).relop, 0,
                                      ArchiveBlock::Operators - 1);
            const auto &counts = ArchiveBlock::RecordCounts;
            // The record count must equal one of the RecordCounts entries exactly; nearby values
            // are refused.
            if (std::find(counts.begin(), counts.end(), block.recordCount()) == counts.end())
                return text("NeniPocetZaznamu")
                    .arg(sec)
                    .arg(block.recordCount());
            if (block.variableCount() > ArchiveBlock::MaxVariables)
                return outOfRange(sec, S("pocetHodnotVBloku"), block.variableCount(), 0, ArchiveBlock::MaxVariables);
        }
        // The comparison is done in 64 bits on both sides.
        if (config.usedSpace() > qint64(d.archiveMemory))
            return text("MaloPameti")
                .arg(config.usedSpace())
                .arg(d.archiveMemory);
        return {};
    }
    default: return {};
    }
}

// The number of lines of a device list, or -1 when the device does not give it (any refusal: the
// device then judges the value itself). An empty list is a real answer and stays 0. A link that
// fails passes on like the rest of the shape's reads, rather than skipping the checks unseen.
int listLength(DeviceCommands &c, quint8 code, quint32 subcode)
{
    // Only DeviceError becomes -1. Link failures and other exceptions leave readDeviceShape.
    try {
        return int(readTextObject(c, code, subcode).count());
    } catch (const DeviceError &) {
        return -1;
    }
}

} // namespace

// Menus, messages, user constants and telegram items have no fallback: a refusal there leaves this
// function. Only the last five lengths can become -1.
DeviceShape readDeviceShape(DeviceCommands &c)
{
    DeviceShape s;
    s.identity = readDeviceIdentity(c);
    s.menuEntries = int(readTextObject(c, XDisplay, UserMenuRecord::PageCountSubcode).count());
    s.messages = int(readTextObject(c, XErrors, ErrorMessageFlags::Subcode).count());
    s.userConstants = int(readTextObject(c, XConst, 0x40000000u).count());
    // The item list of the first telegram gives the length used for all four telegrams.
    s.telegramItems = int(readTextObject(c, XCommunication, DeviceStateImage::TelegramSubcodes[0]).count());
    const OutputProbe out1 = probeOutput1(c);
    s.output1 = out1.kind;
    s.output1Newer = out1.newer;
    s.output2 = probeOutput(c, 1).kind;
    const QByteArray memory = c.readBlock(ArchiveConfig::Command, ArchiveConfig::MemorySubcode);
    // Any reply that is not 4 bytes counts as 0 memory. That enables the archive only for a file
    // whose memory is also 0.
    s.archiveMemory = memory.size() == 4 ? readU32(memory, 0) : 0;
    s.languages = listLength(c, XConfig, 0);
    s.encodings = listLength(c, XConfig, 0x40000000u);
    s.instantVariables = listLength(c, XVariables, 0x40000000u);
    s.sums = listLength(c, XSum, 0);
    s.periodUnits = listLength(c, ArchiveConfig::Command, 0x24000000u);
    return s;
}

// The caption shows the file's count against the device's. For menu 2 with 12 entries in the file
// and 10 in the device it gives base + "2 12 - 10".
QString loadGroupText(int group, const DeviceStateImage &file, const DeviceShape &device)
{
    const QString base = groupBaseText(group);
    const auto n = [](qint64 v) { return QString::number(v); };
    switch (group) {
    case GroupCircuitName:
        return base + QStringLiteral("  (") + file.circuitName1 + QLatin1Char(' ') + file.circuitName2 + QLatin1Char(')');
    case GroupMenu1:
    case GroupMenu2:
    case GroupMenu3:
        return base + n(group - GroupMenu1 + 1) + QLatin1Char(' ') + n(file.menuEntries) + QStringLiteral(" - ")
               + n(device.menuEntries);
    case GroupMessages:
        return base + QLatin1Char(' ') + n(file.errorFlags.size()) + QStringLiteral(" - ") + n(device.messages);
    case GroupCurrent1:
    case GroupPulse1: return base + QStringLiteral(" 1");
    case GroupCurrent2:
    case GroupPulse2: return base + QStringLiteral(" 2");
    case GroupMbusA:
    case GroupMbusB:
    case GroupModbusA:
    case GroupModbusB: {
        const bool lineB = group == GroupMbusB || group == GroupModbusB;
        return base + (lineB ? QStringLiteral(" B ") : QStringLiteral(" A ")) + n(file.telegrams[size_t(telegramOf(group))].size())
               + QStringLiteral(" <- ") + n(device.telegramItems);
    }
    case GroupUserConstants:
        return base + QLatin1Char(' ') + n(userConstantCount(file)) + QStringLiteral(" - ") + n(device.userConstants);
    default: return base;
    }
}

// Checks only whether the file's structure matches the device. The values are judged in
// loadGroupRefusal.
bool loadGroupEnabled(int group, const DeviceStateImage &file, const DeviceShape &device)
{
    // Menus need equal entry counts. Menus 2 and 3 also need the file to have read them.
    const bool menus = file.menuEntries == device.menuEntries;
    const bool sameVersion = file.output1Newer == device.output1Newer;
    // The second output is loadable only when both sides use the newer output form.
    const bool bothNewer = file.output1Newer && device.output1Newer;
    switch (group) {
    case GroupSettings:
    case GroupCircuitName: return true;
    case GroupMenu1: return menus;
    case GroupMenu2: return menus && file.menu2Read;
    case GroupMenu3: return menus && file.menu3Read;
    case GroupMessages: return file.errorFlags.size() == device.messages;
    case GroupCurrent1:
        return file.output1Kind == OutputKind::Current && device.output1 == OutputKind::Current && sameVersion;
    case GroupPulse1: return file.output1Kind == OutputKind::Pulse && device.output1 == OutputKind::Pulse && sameVersion;
    case GroupCurrent2:
        return file.output2Kind == OutputKind::Current && device.output2 == OutputKind::Current && bothNewer;
    case GroupPulse2: return file.output2Kind == OutputKind::Pulse && device.output2 == OutputKind::Pulse && bothNewer;
    case GroupMbusA:
    case GroupModbusA: return device.telegramItems >= file.telegrams[size_t(telegramOf(group))].size();
    case GroupMbusB:
    case GroupModbusB:
        // Line B also needs a serial-line record of 24 bytes in the file.
        return device.telegramItems >= file.telegrams[size_t(telegramOf(group))].size() && file.serialLineLength == 24;
    case GroupUserConstants: return userConstantCount(file) == device.userConstants;
    case GroupArchive:
        // The device needs at least as much archive memory as the file recorded, and the same
        // calculator version.
        return device.archiveMemory >= file.archiveMemory && file.calcVersion == device.identity.calcVersion;
    default: return false;
    }
}

// Gaps come before value checks, so a group the file lacks is never decoded from its defaults. A
// group index outside 0..15 gives an empty refusal.
QString loadGroupRefusal(int group, const DeviceStateImage &file, const ParameterFileReport &report,
                         const DeviceShape &device)
{
    if (group < 0 || group >= LoadGroupCount)
        return {};
    if (!report.gaps[size_t(group)].isEmpty())
        return report.gaps[size_t(group)];
    return valueRefusal(group, file, device);
}

QString securityText(const DeviceIdentity &identity)
{
    return identity.security ? QStringLiteral("Security YES") : QStringLiteral("Security NO");
}

ParameterLoad::ParameterLoad(DeviceCommands &commands, DeviceStateImage &image)
    : commands_(commands), image_(image)
{
}

// The device is read first. If that throws, the file is not read and the image stays as it was.
// ReadParameterFile leaves the image unchanged on its own errors, but device_ has already been
// replaced by then.
void ParameterLoad::prepare(const QString &path)
{
    device_ = readDeviceShape(commands_);
    report_ = ReadParameterFile(image_, path);
}

bool ParameterLoad::groupEnabled(int group) const
{
    // Both conditions are needed. A structurally disabled group is off even when it shows no
    // refusal text.
    return loadGroupEnabled(group, image_, device_) && groupRefusal(group).isEmpty();
}

QString ParameterLoad::groupRefusal(int group) const
{
    // A group the file lacks says so even when its defaults do not fit the device either; one
    // that does not fit the device says nothing more than its text shows.
    const QString refusal = loadGroupRefusal(group, image_, report_, device_);
    // A pulse-1 group whose file values are out of range, on a device with a current output, fails
    // loadGroupEnabled. Its value refusal is dropped and the text is empty, while a gap would
    // still show.
    if (refusal.isEmpty() || report_.gaps[size_t(group)] == refusal || loadGroupEnabled(group, image_, device_))
        return refusal;
    return {};
}

std::optional<QList<ParameterLoad::Result>> ParameterLoad::run(const QSet<int> &ticked, Prompter &prompter,
                                                               const std::function<void(int, Result)> &afterGroup)
{
    // Enabled state is judged again at run time from the current image and shape.
    const auto wanted = [&](int g) { return ticked.contains(g) && groupEnabled(g); };
    // The archive load continues only on Yes to the first question and No to the second. Any other
    // answer cancels the whole load with nullopt, before any group is written.
    if (wanted(GroupArchive)) {
        if (prompter.ask(Prompter::Icon::Warning, text("DataBudouSmazana"), Prompter::Buttons::YesNo)
            != Prompter::Answer::Yes)
            return std::nullopt;
        if (prompter.ask(Prompter::Icon::Question, text("SkutecneNepotrebujete"), Prompter::Buttons::YesNo)
            != Prompter::Answer::No)
            return std::nullopt;
    }
    // Indexed by group; groups not written stay NotRun.
    QList<Result> results(LoadGroupCount, Result::NotRun);
    // Failures from an earlier run are cleared, so each entry belongs to this run.
    failures_ = {};
    // Groups go in enum order, and a failed group does not stop the rest. Only DeviceError and
    // ElvorError are caught; any other exception ends the loop.
    for (int g = 0; g < LoadGroupCount; ++g) {
        if (!wanted(g))
            continue;
        try {
            writeGroup(g, prompter);
            results[g] = Result::Ok;
        } catch (const DeviceError &e) {
            results[g] = Result::Err;
            // A device error keeps its return code; other ElvorErrors record 0.
            failures_[size_t(g)] = {e.message(), e.returnCode()};
        } catch (const ElvorError &e) {
            results[g] = Result::Err;
            failures_[size_t(g)] = {e.message(), 0};
        }
        // Called only for groups that were attempted, with their Ok or Err.
        if (afterGroup)
            afterGroup(g, results[g]);
    }
    return results;
}

// One line per group, "OK" or "Err"; NotRun groups and lines past the results stay empty.
QStringList ParameterLoad::memoLines(const QList<Result> &results)
{
    QStringList lines(MemoLines, QString());
    for (int g = 0; g < results.size() && g < MemoLines; ++g) {
        if (results[g] == Result::Ok)
            lines[g] = QStringLiteral("OK");
        else if (results[g] == Result::Err)
            lines[g] = QStringLiteral("Err");
    }
    return lines;
}

void ParameterLoad::writeGroup(int group, Prompter &prompter)
{
    DeviceCommands &c = commands_;
    const DeviceStateImage &f = image_;
    switch (group) {
    case GroupSettings:
        // The settings record goes back with only the masked bytes taken from the file; the rest
        // come from the device's current record.
        c.writeBlock(XConfig, 0,
                     withFileFields(XConfig, 0, f.settings.left(DeviceStateImage::SettingsSize), report_.settingsMask));
        return;
    case GroupCircuitName:
        // The first line fills the display's width, so the second starts on a line of its own.
        c.writeStreamLong(XElvor, CircuitName::writeSubcode(0),
                          CircuitName{f.circuitName1, f.circuitName2}.encode(c.link().textCodePage(), 16));
        return;
    case GroupMenu1:
    case GroupMenu2:
    case GroupMenu3: {
        // The record form follows the file. Its length follows the device's entry count, which
        // loadGroupEnabled requires to equal the file's.
        const auto form = f.menuXor ? UserMenuRecord::Form::Xor : UserMenuRecord::Form::Pairs;
        const int menu = group - GroupMenu1 + 1;
        c.writeBlock(XDisplay, UserMenuRecord::subcode(form, menu),
                     f.menus[size_t(menu - 1)].left(UserMenuRecord::recordLength(form, device_.menuEntries)));
        return;
    }
    case GroupMessages:
        c.writeBlock(XErrors, ErrorMessageFlags::Subcode, f.errorFlags);
        return;
    case GroupCurrent1:
    case GroupPulse1:
    case GroupCurrent2:
    case GroupPulse2: {
        const bool current = group == GroupCurrent1 || group == GroupCurrent2;
        const bool first = group == GroupCurrent1 || group == GroupPulse1;
        const quint8 code = current ? XIOut : XImpOut;
        // The first output's subcode depends on the file's record form. The second always uses the
        // newer subcode for output index 1.
        const quint32 subcode = first ? outputSubcode(0, f.output1Form()) : newerOutputSubcode(1);
        const QByteArray &record = current ? (first ? f.currentOutput1 : f.currentOutput2)
                                           : (first ? f.pulseOutput1 : f.pulseOutput2);
        const QByteArray &mask = current ? (first ? report_.currentOutput1Mask : report_.currentOutput2Mask)
                                         : (first ? report_.pulseOutput1Mask : report_.pulseOutput2Mask);
        const int size = current ? CurrentOutputRecord::Size : PulseOutputRecord::Size;
        c.writeBlock(code, subcode, withFileFields(code, subcode, record.left(size), mask));
        return;
    }
    case GroupMbusA:
    case GroupMbusB:
    case GroupModbusA:
    case GroupModbusB: {
        const int t = telegramOf(group);
        // The telegram goes whole at the file's length. Enabling already ensured that length does
        // not exceed the device's item count.
        c.writeBlock(XCommunication, DeviceStateImage::TelegramSubcodes[size_t(t)], f.telegrams[size_t(t)]);
        return;
    }
    case GroupUserConstants:
        // Cut to the device's count of 4-byte constants, which enabling requires to equal the
        // file's.
        c.writeBlock(XConst, 0x41000000u, f.userConstants.left(4 * device_.userConstants));
        return;
    case GroupArchive:
        writeArchive(prompter);
        return;
    default:
        throw InputError(QStringLiteral("Skupina %1 neexistuje").arg(group));
    }
}

// Reads the device's record at the same code and subcode. The sizes must match exactly, otherwise
// InputError names code, subcode (8 hex digits) and both sizes. Then the masked file bytes are
// laid over the device's.
QByteArray ParameterLoad::withFileFields(quint8 code, quint32 subcode, const QByteArray &file, const QByteArray &mask)
{
    const QByteArray device = commands_.readBlock(code, subcode);
    if (device.size() != file.size())
        throw InputError(text("JinaDelkaZaznamu")
                             .arg(code)
                             .arg(subcode, 8, 16, QLatin1Char('0'))
                             .arg(device.size())
                             .arg(file.size()));
    return overlayFileBytes(device, file, mask);
}

// Runs in order: merge and write the configuration, erase the four blocks, read the configuration
// back, write the variable list, then the names. A failure part-way leaves the steps already done
// in place.
void ParameterLoad::writeArchive(Prompter &prompter)
{
    DeviceCommands &c = commands_;
    const DeviceStateImage &f = image_;
    // Bytes the file does not keep (the unused ones, the shown block, the list format) and the
    // condition constants of files that lack them stay the device's.
    const ArchiveConfig config = ArchiveConfig::decode(withFileFields(
        ArchiveConfig::Command, ArchiveConfig::Subcode, f.archiveConfig.left(ArchiveConfig::Size), report_.archiveConfigMask));
    c.writeBlock(ArchiveConfig::Command, ArchiveConfig::Subcode, config.encode());

    // The layout changed: every block's space is erased before the device archives again.
    static const char *const captions[4] = {"MazuBlok1", "MazuBlok2", "MazuBlok3", "MazuBlok4"};
    for (int b = 0; b < 4; ++b) {
        if (caption_)
            caption_(text(captions[b]));
        // Each block's erase command is XArchiveBlock1 + b, given that block's record count. The
        // caption callback, when set, runs before each erase.
        c.runCommand(quint8(XArchiveBlock1 + b), config.block(b).recordCount());
    }

    // The list's length follows the format the device reports, not the file's.
    const ArchiveConfig written = ArchiveConfig::decode(c.readBlock(ArchiveConfig::Command, ArchiveConfig::Subcode));
    // Each variable takes 2 bytes, hence the halving in the message. This check comes after the
    // configuration is written and the blocks erased.
    const int listBytes = written.variableListBytes();
    if (listBytes > f.archiveVariables.size())
        throw InputError(QStringLiteral("Seznam archivovaných veličin má %1 položek, soubor jich nese nejvýše %2")
                             .arg(listBytes / 2)
                             .arg(f.archiveVariables.size() / 2));
    c.writeBlock(ArchiveConfig::Command, ArchiveConfig::VariableListSubcode, f.archiveVariables.left(listBytes));

    // Index 0 is the archive's name and 1 to 4 the block names, taken from what the device holds
    // now.
    QStringList names =
        padArchiveNames(readTextObject(c, ArchiveConfig::Command, ArchiveConfig::NamesSubcode).lines()).mid(0, 5);
    // The user is asked only when the device has some name. No takes the file's names; Yes, or a
    // device with no names, keeps the device's.
    const bool anyName = std::any_of(names.cbegin(), names.cend(), [](const QString &n) { return !n.isEmpty(); });
    if (anyName
        && prompter.ask(Prompter::Icon::Question,
                        text("ZachovatNazvyArchivace"),
                        Prompter::Buttons::YesNo)
               == Prompter::Answer::No)
        names = padArchiveNames(f.archiveNames).mid(0, 5);
    // Empty names fall back to the serial number. A block name is the serial plus "_#k", cut to 19
    // characters, so a 17-character serial ends with "_#" and loses the number.
    if (names[0].isEmpty())
        names[0] = f.serial;
    for (int k = 1; k <= 4; ++k)
        if (names[k].isEmpty())
            names[k] = QString(f.serial + QStringLiteral("_#") + QString::number(k)).left(ArchiveNameWidth);
    c.writeStream(ArchiveConfig::Command, ArchiveConfig::NamesSubcode, TextObject(names).encode(c.link().textCodePage()), 255);
}

} // namespace elvor
