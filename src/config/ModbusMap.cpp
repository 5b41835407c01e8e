/*
 * Builds a text report of the Modbus RTU input-register addresses under which a device publishes
 * its quantities, and saves that report to a file. readModbusMapSource gathers everything from the
 * device into a ModbusMapSource. modbusMapReport turns that data into lines without touching the
 * device. saveModbusMapCommand asks for a path and hands the lines to saveModbusMap. Each address
 * comes from modbusRegister, which combines the kFormats table with the group bases of
 * modbusMapGroups. The source's groups and the report both walk that group list by index, so its
 * order ties them together.
 */
#include "config/ModbusMap.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "config/TelegramLists.h"
#include "device/IdentityReader.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "model/Catalogue.h"
#include "model/DeviceIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace elvor {

namespace {

// Default texts for the save dialog, fetched through registeredText by section "ModBusAdresy" and
// the keys SaveTitle and SaveFilter.
const TextRegistration kTexts{
    {"ModBusAdresy", "SaveTitle", "Uložit adresy ModBus RTU adres"},
    {"ModBusAdresy", "SaveFilter", "ModBusRTU adresy *.txt|*.txt"},
};

// One value format, indexed by the column numbers in ModbusMapGroup::columns: the heading printed
// above its column and the register area its addresses start from.
struct ValueFormat {
    const char *title;
    quint16 base;
    int registers;   // registers of one value in addressing version 1
};
// Format 9 (the time of a maximum, an operating time) shares the base of the integers.
const std::array<ValueFormat, 10> kFormats = {{
    {"integer", 0x0000, 2},     {"single", 0x1000, 2},      {"double", 0x2000, 4},
    {"extended", 0x3000, 5},    {"trim int.", 0x4000, 2},   {"trim single", 0x5000, 2},
    {"trim double", 0x6000, 4}, {"extended", 0x7000, 5},    {"string", 0x8000, 0},
    {"pktime", 0x0000, 2},
}};

// Sums are published in formats 0 to 6, so each sum line gets seven addresses.
const QList<int> kSumColumns = {0, 1, 2, 3, 4, 5, 6};
constexpr int kSingle = 1;
constexpr int kPkTime = 9;
constexpr int kInteger = 0;

// Pads on the right without ever truncating, so a longer name pushes the following columns further
// right instead of being cut.
QString left(const QString &text, int width) { return text.leftJustified(width, u' ', false); }
QString number3(int n) { return QString::number(n).rightJustified(3, u' ', false); }

// "0x%-8x  " or "%-10d  ". Hexadecimal digits are written in capitals, as everywhere in the
// program's texts about registers.
QString address(quint32 value, bool hex)
{
    // For example 0x208C gives "0x208C" padded to ten characters plus two spaces, the same width
    // as the decimal form, so the columns line up in both modes.
    if (hex)
        return QStringLiteral("0x") + left(QString::number(value, 16).toUpper(), 8) + QStringLiteral("  ");
    return left(QString::number(value), 10) + QStringLiteral("  ");
}

// Lists the user telegram of one line: entry p shows the catalogue item whose number is byte p of
// the telegram, at register UserTelegramRegisterBase OR p (p = 5 gives 0x1F85).
void telegramSection(QStringList &out, QChar line, const QByteArray &telegram, const QStringList &catalogue, bool hex)
{
    out << QStringLiteral("Uživatelský telegram pro linku %1: (aktuální nastavení)").arg(line)
        << QStringLiteral("Pořadí   Název    Formát : single           \"Base\" adresa");
    for (int p = 0; p < telegram.size(); ++p) {
        // QList::value yields an empty string for a byte beyond the catalogue, so an unknown item
        // number prints a blank name instead of failing.
        const QString item = catalogueItemText(catalogue.value(quint8(telegram.at(p))));
        out << QLatin1Char(' ') + number3(p) + QStringLiteral("  ") + left(item, 44) + QLatin1Char(' ')
                   + address(UserTelegramRegisterBase | quint32(p), hex);
    }
    out << QString();
}

} // namespace

const QList<ModbusMapGroup> &modbusMapGroups()
{
    // Built once on first call. The position of "Uživatelské konstanty" (5) must stay equal to
    // ModbusMapUserConstantsGroup, because both the read and the report pick that group by index.
    static const QList<ModbusMapGroup> groups = {
        {"Sumy", XSum, 0, 0x000, kSumColumns},
        {"Uživatelské sumy", XUsrSum, 0, 0x080, kSumColumns},
        {"Systemové proměnné", XVariables, 0, 0x100, {kSingle}},
        {"Pomocné proměnné", XVariables, 0x20000000u, 0x180, {kSingle}},
        {"Okamžité proměnné", XVariables, 0x40000000u, 0x200, {kSingle}},
        {"Uživatelské konstanty", XConst, 0x40000000u, 0x280, {kSingle}},
        {"Čtvrthodinové maxima", XMaxima, 0x20000000u, 0x300, {kSingle}},
        {"Čtvrthodinové maxima / čas dosažení", XMaxima, 0x20000000u, 0x380, {kPkTime}},
        {"Minutové maxima", XMaxima, 0x10000000u, 0x400, {kSingle}},
        {"Minutové maxima / čas dosažení", XMaxima, 0x10000000u, 0x480, {kPkTime}},
        {"Maxima", XMaxima, 0x10000000u, 0x500, {kSingle}},
        {"Maxima / čas dosažení", XMaxima, 0x10000000u, 0x580, {kPkTime}},
        {"RTC", XTime, 0, 0x600, {kPkTime}},
        {"Provozní časy", XTime, 0x20000000u, 0x680, {kPkTime}},
        {"Chybové slovo", XErrors, 0x10000000u, 0x700, {kInteger}},
    };
    return groups;
}

// Worked example, group base 0x080, column 2 ("double", base 0x2000, four registers), index 3:
// version 1 gives 0x2000 | 0x080 | 12 = 0x208C, and version 2 gives 0x2000 | 0x080 | 3 = 0x2083.
quint32 modbusRegister(int version, quint16 groupBase, int column, int index)
{
    const ValueFormat &f = kFormats.at(size_t(column));
    const quint32 indexPart = version == 2 ? quint32(index) : quint32(index) * quint32(f.registers);
    // OR gives the same result as a sum only while the index part shares no bits with the group
    // base.
    return quint32(f.base) | quint32(groupBase) | indexPart;
}

ModbusMapSource readModbusMapSource(DeviceCommands &commands)
{
    ModbusMapSource s;
    // Version 2 is set only after all three reads succeed. A failure part-way resets the whole
    // source, so no stray telegram or catalogue survives into a version-1 report.
    try {
        s.telegramA = readTelegram(commands, TelegramProtocol::Modbus, 0);
        s.telegramB = readTelegram(commands, TelegramProtocol::Modbus, 1);
        s.catalogue = readTelegramCatalogue(commands);
        s.version = 2;
    } catch (const ElvorError &) {
        // A device without Modbus telegrams addresses its registers the older way.
        s = ModbusMapSource();
    }
    // These reads sit outside any try, so their errors leave the function and no report is
    // produced.
    s.identityLabels = readTextObject(commands, XElvor, IdentityLabelsSubcode).lines();
    s.identityValues = readTextObject(commands, XElvor, IdentityValuesSubcode).lines();
    const QList<ModbusMapGroup> &groups = modbusMapGroups();
    // Exactly one Group is appended per table entry, even when its reads fail, so source.groups
    // stays aligned with modbusMapGroups().
    for (int g = 0; g < groups.size(); ++g) {
        ModbusMapSource::Group group;
        try {
            group.names = readTextObject(commands, groups[g].command, groups[g].namesSubcode).lines();
            if (g == ModbusMapUserConstantsGroup) {
                // Cleared before the value read, so a failure there keeps the names (the header is
                // still printed) but suppresses the entries.
                group.complete = false;
                group.values = ValueObject::decode(commands.readBlock(XConst, UserConstantValuesSubcode)).bits;
                group.complete = true;
            }
        } catch (const ElvorError &) {
            // The report goes on with the next group.
        }
        s.groups.append(group);
    }
    return s;
}

QStringList modbusMapReport(const ModbusMapSource &source, bool hex, const QString &dateLine)
{
    QStringList out;
    out << QStringLiteral("MODBUS - RTU") << QStringLiteral("Adresy proměnných v Input Registrech (funkce 0x04) ")
        << QStringLiteral("Adresace verze %1").arg(source.version) << QString();
    for (int i = 0; i < source.identityLabels.size(); ++i)
        out << left(source.identityLabels.at(i), 30) + QLatin1Char(' ') + left(source.identityValues.value(i), 30);
    out << QString();

    const QList<ModbusMapGroup> &groups = modbusMapGroups();
    // Stops at the shorter of the two lists, so a source holding fewer groups than the table still
    // reports without overrunning.
    for (int g = 0; g < groups.size() && g < source.groups.size(); ++g) {
        const ModbusMapGroup &group = groups[g];
        const ModbusMapSource::Group &read = source.groups[g];
        // A group whose name list could not be read is left out of the report entirely, heading
        // included.
        if (!read.names)
            continue;
        out << QString::fromUtf8(group.title) + QLatin1Char(':');
        QString header = QStringLiteral("Pořadí   Název    Formát : ");
        for (const int d : group.columns)
            header += left(QLatin1String(kFormats.at(size_t(d)).title), 12);
        out << header;
        // An incomplete group ends after its header, without the blank separator line.
        if (!read.complete)
            continue;
        const bool skipNan = g == ModbusMapUserConstantsGroup;
        for (int i = 0; i < read.names->size(); ++i) {
            // A name with no value at its position is still listed; only a value whose bits are
            // NaN hides the entry.
            if (skipNan && i < read.values.size() && isNanBits(read.values.at(i)))
                continue;
            QString line = QLatin1Char(' ') + number3(i) + QStringLiteral("  ") + left(read.names->at(i), 20) + QLatin1Char(' ');
            for (const int d : group.columns)
                line += address(modbusRegister(source.version, group.base, d, i), hex);
            out << line;
        }
        out << QString();
    }

    // The telegram sections and the write address are shown only for version 2, since a version-1
    // source has no telegrams.
    if (source.version == 2) {
        out << QStringLiteral("Formát: hodnoty - single 4B")
            << QStringLiteral("Bilance a Maxima - single 4B + longWord(pktime) 4B")
            << QStringLiteral("RTC, provozní čas : longWord (pkTime) 4B") << QString();
        telegramSection(out, u'A', source.telegramA, source.catalogue, hex);
        telegramSection(out, u'B', source.telegramB, source.catalogue, hex);
        out << QString();
        out << QStringLiteral("Zápis dat (funkce 0x10) ")
            << QStringLiteral("Adresa : ") + (hex ? QStringLiteral("0x") + left(QStringLiteral("0"), 8)
                                                    : left(QStringLiteral("0"), 10))
                   + QStringLiteral(" - Nastavení času RTC ve formátu pkTime(4B)")
            << QString();
    }
    if (!dateLine.isEmpty())
        out << dateLine;
    return out;
}

QString modbusMapFileName(const QString &serial)
{
    return serialFileStem(serial) + QStringLiteral("_ModBus.txt");
}

void saveModbusMap(const QStringList &lines, const QString &path)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    // Tries code page 1250 first. The decode check catches characters that page cannot hold, and
    // then the text is written as UTF-8 with a byte-order mark instead.
    QByteArray bytes = encodeCodePage(text, 1250);
    if (decodeCodePage(bytes, 1250) != text)
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so every throw
    // below leaves any earlier file as it was.
    QSaveFile file(path);
    // Unbuffered, so that a short write shows here and the old file stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw InputError(path + QStringLiteral(": ") + file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        // Without cancelWriting, a later commit could still replace the target with the truncated
        // content.
        file.cancelWriting();
        throw InputError(path + QStringLiteral(": ") + reason);
    }
    if (!file.commit())
        throw InputError(path + QStringLiteral(": ") + file.errorString());
}

QString saveModbusMapCommand(DeviceCommands &commands, const QStringList &lines, Settings &settings, Prompter &prompter)
{
    const QString section = QStringLiteral("ModBusAdresy");
    try {
        // The stored value is the last saved file's path, so absolutePath gives its folder for the
        // suggested name.
        const QString folder = QFileInfo(settings.ALK.Adresar).absolutePath();
        // Reads the serial from the device now. Its failure is caught below, shown, and nothing is
        // saved.
        const QString offered = QDir(folder).filePath(modbusMapFileName(readDeviceIdentity(commands).serial));
        const QString path = prompter.saveFileName(registeredText(section, QStringLiteral("SaveTitle")), offered,
                                                   registeredText(section, QStringLiteral("SaveFilter")));
        // An empty path means the dialog was cancelled; the settings stay untouched.
        if (path.isEmpty())
            return {};
        saveModbusMap(lines, path);
        // Remembered only after a successful save, so a failed save keeps the previous folder.
        settings.ALK.Adresar = path;
        return path;
    } catch (const ElvorError &e) {
        prompter.message(Prompter::Icon::Error, e.message());
        return {};
    }
}

} // namespace elvor
