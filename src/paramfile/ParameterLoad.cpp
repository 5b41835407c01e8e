#include "paramfile/ParameterLoad.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "archive/ArchiveConfig.h"
#include "config/CircuitName.h"
#include "config/ErrorMessageFlags.h"
#include "config/UserMenuRecord.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"
#include "model/Bytes.h"
#include "model/TextObject.h"
#include "paramfile/ParameterFile.h"
#include "paramfile/StateDump.h"
#include "device/TextObjectReader.h"
#include "device/IdentityReader.h"

namespace elvor {

namespace {

const QString Section = QStringLiteral("SetParamELVOR");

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
};

QString text(const char *key, const char *czech)
{
    return langText(Section, QString::fromLatin1(key), QString::fromUtf8(czech));
}

QString groupBaseText(int group)
{
    switch (group) {
    case GroupSettings: return text("DElvor1", "ELVOR - (podsvětlení displeje, jazyk,...");
    case GroupCircuitName: return text("DNazevOkruhu", "Název okruhu");
    case GroupMenu1:
    case GroupMenu2:
    case GroupMenu3: return text("DUzivMenu", "Menu uživatel");
    case GroupMessages: return text("DChyboveHlaseni", "Chybové hlášení");
    case GroupCurrent1:
    case GroupCurrent2: return text("DIout", "Proudový výstup");
    case GroupPulse1:
    case GroupPulse2: return text("DImpOut", "Impulsní výstup");
    case GroupMbusA:
    case GroupMbusB: return text("MBusTelegram", "M-Bus telegram linka");
    case GroupModbusA:
    case GroupModbusB: return text("ModBusTelegram", "ModBus telegram linka");
    case GroupUserConstants: return text("DUzivKonstanty", "Uživatelské konstanty");
    default: return text("DArchivace", "Archivace !! nastavení smaže uložená data !!");
    }
}

int telegramOf(int group) { return group - GroupMbusA; }
int userConstantCount(const DeviceStateImage &file) { return int(file.userConstants.size() / 4); }

constexpr int MemoLines = 19;
constexpr int ArchiveNameWidth = 19;

} // namespace

DeviceShape readDeviceShape(DeviceCommands &c)
{
    DeviceShape s;
    s.identity = readDeviceIdentity(c);
    s.menuEntries = int(readTextObject(c, XDisplay, UserMenuRecord::PageCountSubcode).count());
    s.messages = int(readTextObject(c, XErrors, ErrorMessageFlags::Subcode).count());
    s.userConstants = int(readTextObject(c, XConst, 0x40000000u).count());
    s.telegramItems = int(readTextObject(c, XCommunication, DeviceStateImage::TelegramSubcodes[0]).count());
    const OutputProbe out1 = probeOutput1(c);
    s.output1 = out1.kind;
    s.output1Newer = out1.newer;
    s.output2 = probeOutput(c, 1).kind;
    const QByteArray memory = c.readBlock(ArchiveConfig::Command, ArchiveConfig::MemorySubcode);
    s.archiveMemory = memory.size() == 4 ? readU32(memory, 0) : 0;
    return s;
}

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

bool loadGroupEnabled(int group, const DeviceStateImage &file, const DeviceShape &device)
{
    const bool menus = file.menuEntries == device.menuEntries;
    const bool sameVersion = file.output1Newer == device.output1Newer;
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
        return device.telegramItems >= file.telegrams[size_t(telegramOf(group))].size() && file.serialLineLength == 24;
    case GroupUserConstants: return userConstantCount(file) == device.userConstants;
    case GroupArchive:
        return device.archiveMemory >= file.archiveMemory && file.calcVersion == device.identity.calcVersion;
    default: return false;
    }
}

QString securityText(const DeviceIdentity &identity)
{
    return identity.security ? QStringLiteral("Security YES") : QStringLiteral("Security NO");
}

ParameterLoad::ParameterLoad(DeviceCommands &commands, DeviceStateImage &image)
    : commands_(commands), image_(image)
{
}

void ParameterLoad::prepare(const QString &path)
{
    device_ = readDeviceShape(commands_);
    ReadParameterFile(image_, path);
}

std::optional<QList<ParameterLoad::Result>> ParameterLoad::run(const QSet<int> &ticked, Prompter &prompter,
                                                               const std::function<void(int, Result)> &afterGroup)
{
    const auto wanted = [&](int g) { return ticked.contains(g) && groupEnabled(g); };
    if (wanted(GroupArchive)) {
        if (prompter.ask(Prompter::Icon::Warning,
                         text("DataBudouSmazana", "S nastavením archivace budou smazana archivována data !!!"),
                         Prompter::Buttons::YesNo)
            != Prompter::Answer::Yes)
            return std::nullopt;
        if (prompter.ask(Prompter::Icon::Question, text("SkutecneNepotrebujete", "Skutečně původní data nepotřebujete?"),
                         Prompter::Buttons::YesNo)
            != Prompter::Answer::No)
            return std::nullopt;
    }
    QList<Result> results(LoadGroupCount, Result::NotRun);
    for (int g = 0; g < LoadGroupCount; ++g) {
        if (!wanted(g))
            continue;
        try {
            writeGroup(g, prompter);
            results[g] = Result::Ok;
        } catch (const ElvorError &) {
            results[g] = Result::Err;
        }
        if (afterGroup)
            afterGroup(g, results[g]);
    }
    return results;
}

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
        c.writeBlock(XConfig, 0, f.settings.left(DeviceStateImage::SettingsSize));
        return;
    case GroupCircuitName:
        // The first line fills the display's width, so the second starts on a line of its own.
        c.writeStreamLong(XElvor, CircuitName::writeSubcode(0),
                          CircuitName{f.circuitName1, f.circuitName2}.encode(c.link().textCodePage(), 16));
        return;
    case GroupMenu1:
    case GroupMenu2:
    case GroupMenu3: {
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
        c.writeBlock(XIOut, outputSubcode(0, f.output1Form()), f.currentOutput1.left(CurrentOutputRecord::Size));
        return;
    case GroupPulse1:
        c.writeBlock(XImpOut, outputSubcode(0, f.output1Form()), f.pulseOutput1.left(PulseOutputRecord::Size));
        return;
    case GroupCurrent2:
        c.writeBlock(XIOut, newerOutputSubcode(1), f.currentOutput2.left(CurrentOutputRecord::Size));
        return;
    case GroupPulse2:
        c.writeBlock(XImpOut, newerOutputSubcode(1), f.pulseOutput2.left(PulseOutputRecord::Size));
        return;
    case GroupMbusA:
    case GroupMbusB:
    case GroupModbusA:
    case GroupModbusB: {
        const int t = telegramOf(group);
        c.writeBlock(XCommunication, DeviceStateImage::TelegramSubcodes[size_t(t)], f.telegrams[size_t(t)]);
        return;
    }
    case GroupUserConstants:
        c.writeBlock(XConst, 0x41000000u, f.userConstants.left(4 * device_.userConstants));
        return;
    case GroupArchive:
        writeArchive(prompter);
        return;
    default:
        throw InputError(QStringLiteral("Skupina %1 neexistuje").arg(group));
    }
}

void ParameterLoad::writeArchive(Prompter &prompter)
{
    DeviceCommands &c = commands_;
    const DeviceStateImage &f = image_;
    const ArchiveConfig config = ArchiveConfig::decode(f.archiveConfig);
    c.writeBlock(ArchiveConfig::Command, ArchiveConfig::Subcode, config.encode());

    // The layout changed: every block's space is erased before the device archives again.
    static const char *const captions[4][2] = {
        {"MazuBlok1", "Mažu prostor pro blok číslo 1"},
        {"MazuBlok2", "Mažu prostor pro blok číslo 2"},
        {"MazuBlok3", "Mažu prostor pro blok číslo 3"},
        {"MazuBlok4", "Mažu prostor pro blok čislo 4"},
    };
    for (int b = 0; b < 4; ++b) {
        if (caption_)
            caption_(text(captions[b][0], captions[b][1]));
        c.runCommand(quint8(XArchiveBlock1 + b), config.block(b).recordCount());
    }

    // The list's length follows the format the device reports, not the file's.
    const ArchiveConfig written = ArchiveConfig::decode(c.readBlock(ArchiveConfig::Command, ArchiveConfig::Subcode));
    const int listBytes = written.variableListBytes();
    if (listBytes > f.archiveVariables.size())
        throw InputError(QStringLiteral("Seznam archivovaných veličin má %1 položek, soubor jich nese nejvýše %2")
                             .arg(listBytes / 2)
                             .arg(f.archiveVariables.size() / 2));
    c.writeBlock(ArchiveConfig::Command, ArchiveConfig::VariableListSubcode, f.archiveVariables.left(listBytes));

    QStringList names =
        padArchiveNames(readTextObject(c, ArchiveConfig::Command, ArchiveConfig::NamesSubcode).lines()).mid(0, 5);
    const bool anyName = std::any_of(names.cbegin(), names.cend(), [](const QString &n) { return !n.isEmpty(); });
    if (anyName
        && prompter.ask(Prompter::Icon::Question,
                        text("ZachovatNazvyArchivace",
                             "Zachovat původní název archivace a názvy archivačních bloků (souborů) ELVORu? [Ano]\r\n Smazat [Ne]"),
                        Prompter::Buttons::YesNo)
               == Prompter::Answer::No)
        names = padArchiveNames(f.archiveNames).mid(0, 5);
    if (names[0].isEmpty())
        names[0] = f.serial;
    for (int k = 1; k <= 4; ++k)
        if (names[k].isEmpty())
            names[k] = QString(f.serial + QStringLiteral("_#") + QString::number(k)).left(ArchiveNameWidth);
    c.writeStream(ArchiveConfig::Command, ArchiveConfig::NamesSubcode, TextObject(names).encode(c.link().textCodePage()), 255);
}

} // namespace elvor
