/*
 * Backs the remote operator panel: page titles from the language registry, wrapping page steps,
 * the schema settings in panel.ini, the exit-password comparison and the balance reload schedule.
 * RemotePanelReader turns each page into reads over DeviceCommands, combining text objects, value
 * blocks and sum readings. Between calls it keeps only the user-menu form, which drops from XOR to
 * pairs once a device reports it lacks the XOR form.
 */
#include "app/RemotePanel.h"

#include "base/IniFile.h"
#include "base/TextRegistry.h"
#include "device/CatalogueReader.h"
#include "device/DeviceClock.h"
#include "device/SumsReader.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/Catalogue.h"
#include "model/Sums.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace elvor {

namespace {

// Default tab texts for the language section Panel, under the same keys as kPageKeys.
const TextRegistration kTexts{
    {"Panel", "TSUzivatel", "Uživatel"},
    {"Panel", "TSProvoz", " Provoz "},
    {"Panel", "TSBilance", "Bilance"},
    {"Panel", "TSDiagnostika", "Diagnostika     "},
    {"Panel", "TSSumy", " Sumy "},
    {"Panel", "TSKonfigurace", "Konfigurace"},
    {"Panel", "TSServis", "Servis"},
    {"Panel", "TSSchema", " Schéma"},
};

// Indexed by page number, so the order must follow PanelPage.
const char *const kPageKeys[PanelPageCount] = {"TSUzivatel", "TSProvoz", "TSBilance", "TSDiagnostika",
                                               "TSSumy", "TSKonfigurace", "TSServis", "TSSchema"};

} // namespace

QString panelPageTitle(int page)
{
    // Stepping by 0 first folds any page number into 0..7, so -1 gives the title of page 7.
    return registeredText(QStringLiteral("Panel"), QLatin1String(kPageKeys[panelStepPage(page, 0)]));
}

int panelStepPage(int page, int delta)
{
    // In C++, % keeps the sign of a negative left side, hence the second wrap: page 0 with delta
    // -1 gives (-1 + 8) % 8 = 7.
    return ((page + delta) % PanelPageCount + PanelPageCount) % PanelPageCount;
}

const char *PanelSchemaConfig::variableKey(int i)
{
    // Callers must keep i within 0..6, because the array is indexed directly.
    static const char *const keys[VariableCount] = {"teploPara", "prutokPara", "teplotaPara", "tlakPara",
                                                    "teploKond", "prutokKond", "teplotaKond"};
    return keys[i];
}

const char *PanelSchemaConfig::sumKey(int i)
{
    static const char *const keys[SumCount] = {"energiePara", "prutokPara", "energie2"};
    return keys[i];
}

PanelSchemaConfig PanelSchemaConfig::load(const QString &path)
{
    const IniFile ini(path);
    PanelSchemaConfig c;
    for (int i = 0; i < VariableCount; ++i)
        c.variables[size_t(i)] = ini.readInt(QStringLiteral("OP"), QLatin1String(variableKey(i)), 0);
    for (int i = 0; i < SumCount; ++i)
        c.sums[size_t(i)] = ini.readInt(QStringLiteral("SUM"), QLatin1String(sumKey(i)), 0);
    c.caption = ini.readString(QStringLiteral("Schema"), QStringLiteral("popis"), QString());
    return c;
}

QString panelIniPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("panel.ini"));
}

bool panelPasswordMatches(const QString &typed, const QString &expected)
{
    const QByteArray a = typed.toUtf8();
    const QByteArray b = expected.toUtf8();
    // Every byte of the longer text is visited, so the time depends on the lengths only.
    const qsizetype n = std::max(a.size(), b.size());
    // Unequal lengths fail from the start. Without this, "abc" would match "abc" followed by a NUL
    // byte, because the shorter text is padded with zeros.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned x = i < a.size() ? quint8(a[i]) : 0u;
        const unsigned y = i < b.size() ? quint8(b[i]) : 0u;
        diff |= x ^ y;
    }
    return diff == 0;
}

bool PanelBalanceSchedule::due(const QDateTime &now) const
{
    if (!last_)
        return true;
    // Exactly 900 seconds after a reload is not yet due, 901 is. A negative age means the PC clock
    // went back.
    const qint64 age = last_->secsTo(now);
    return age < 0 || age > ReloadAfterSecs;
}

// ----- reader -------------------------------------------------------------------------------

QString RemotePanelReader::readClock()
{
    return ReadDeviceClockText(commands_);
}

PageColumns RemotePanelReader::readUserPage()
{
    using Form = UserMenuRecord::Form;
    QByteArray bytes;
    // menuForm_ starts as Xor and, once switched to Pairs, stays there for the life of this
    // reader.
    if (menuForm_ == Form::Xor) {
        try {
            bytes = commands_.readBlock(XDisplay, UserMenuRecord::subcode(Form::Xor, 1));
        } catch (const DeviceError &e) {
            // Only a not-present return code switches the form; any other device error reaches the
            // caller.
            if (!isNotPresent(e.returnCode()))
                throw;
            menuForm_ = Form::Pairs;
        }
    }
    if (menuForm_ == Form::Pairs)
        bytes = commands_.readBlock(XDisplay, UserMenuRecord::subcode(Form::Pairs, 1));
    const UserMenuRecord record = UserMenuRecord::decode(bytes, menuForm_);
    const PageColumns pages = twoLinePages(readTextObject(commands_, XDisplay, OperatingPagesTwoLines));
    PageColumns out;
    // Menu entries are 1-based. An entry beyond the page count gets empty texts, because
    // QStringList::value returns an empty string when the index is out of range.
    for (const int e : record.walk(int(pages.rows())).entries) {
        out.first.append(pages.first.value(e - 1));
        out.second.append(pages.second.value(e - 1));
    }
    return out;
}

PageColumns RemotePanelReader::readPages(quint32 subcode)
{
    return twoLinePages(readTextObject(commands_, XDisplay, subcode));
}

RemotePanelReader::Sums RemotePanelReader::readSums()
{
    Sums s;
    s.names = readTextObject(commands_, XSum, SumNamesSubcode).lines();
    // Each call starts from format 6, and the reading reports the format it actually used, which
    // goes back with the values.
    const SumReading r = readSumValues(commands_, XSum, s.format);
    s.format = r.format;
    s.values = r.texts;
    return s;
}

PanelSchemaValues RemotePanelReader::readSchema(const PanelSchemaConfig &config)
{
    PanelSchemaValues v;
    const VariableGroup &instant = variableGroup(VariableGroupId::Instant);
    const ValueObject values = ValueObject::decode(commands_.readBlock(instant.command, instant.valuesSubcode));
    for (int i = 0; i < PanelSchemaConfig::VariableCount; ++i) {
        const int at = config.variables[size_t(i)];
        // An index outside the values read leaves that field empty instead of failing.
        if (at >= 0 && at < values.count())
            v.variables[size_t(i)] = formatVariableValue(values.value(at)).trimmed();
    }
    // The schema always asks for format 6 here, whatever readSums settled on.
    const SumReading sums = readSumValues(commands_, XSum, 6);
    for (int i = 0; i < PanelSchemaConfig::SumCount; ++i) {
        const int at = config.sums[size_t(i)];
        if (at >= 0 && at < sums.texts.size())
            v.sums[size_t(i)] = sums.texts.at(at);
    }
    return v;
}

QStringList RemotePanelReader::readMessages()
{
    return DisplayReader(commands_).readMessages();
}

void RemotePanelReader::clearMessages()
{
    DisplayReader(commands_).clearMessages();
}

PanelBalanceData RemotePanelReader::readBalance()
{
    BalanceReader reader(commands_);
    PanelBalanceData b;
    b.names = reader.readSumNames();
    b.layout = reader.readLayout();
    // Each page is read with the number of sum names and that page's record count from the layout.
    for (int p = 0; p < BalancePageCount; ++p) {
        const BalanceReader::PageReading r =
            reader.readPage(p, b.format, int(b.names.size()), BalancePeriod(), qint32(b.layout.count(p)));
        // A device without format 6 is asked for the smaller one once; later pages start there.
        b.format = r.format;
        b.pages[size_t(p)].setRecords(r.records.records);
    }
    return b;
}

} // namespace elvor
