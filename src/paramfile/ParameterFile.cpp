// The device parameter file, section by section in the order the writer puts them:
//
// IDENT      serial, typ, calcVersion (texts of 16), iTypOut, iTypOut2 (0 none, 1 current,
//            2 pulse output), iOutVerze (1: output 1 answered at the newer Subcodes), and
//            nenacteno: the sections the state dump could not read from the device (their keys
//            are left out), only when there are any. A file without IDENT is not a parameter file.
// SetELVOR   the general settings record, then verzeUSART (length of the serial line record) and
//            the 24 bytes of that record in three groups of 8, then basePtr
// Okruh      Nazev1, Nazev2: the circuit name (texts of 64)
// USER       xor, Pocet (P, operating pages), x0..x(P+2) or Naslednik_k / Predchudce_k, k = 0..P;
// USER2/3    Yes, and the keys of their menu only when Yes is 1 (all three erased first)
// ErrMsg     Pocet M, Blik k / Hold k / Msg k = bits 0 / 1 / 2 of flag byte k (erased first)
// IOUT(2)    current output 1 (2) when iTypOut (iTypOut2) is 1
// IMPOUT(2)  pulse output 1 (2) when iTypOut (iTypOut2) is 2 (erased first)
// UZKONST    user constants, MKKONST metrological constants: Pocet, Item k (erased first)
// USRSUMY    user sums (erased first)
// MBusA, MBusB, ModBusA, ModBusB   telegram item lists (each erased first)
// UserGas    user gas composition (never read back)
// Bilance    balance settings
// Archivace  Nazev, dostupnaPamet; Archivace_0..3 the four blocks (with the raw bits of the
//            condition constants in Akonst, Bkonst); then SeStartem, pktime
// ArchivRec  item k / calcGroup k: the 124 item codes of the archive variable list
// SUMY       sums (erased first)
// Time       operating times
// AD_zal, DA_zal, DA1_zal, DA2_zal   the old calibration values the file held before
// AD         A/D inputs: pocetVstupu, offset k, scale k
// DA, DA2    P4mA, P20mA of current outputs 1 and 2
//
// Integers are decimal; bytes unsigned except againOffset and contrast; 32-bit fields unsigned
// (a negative value read from an older file is taken modulo 2^32). Booleans "1" / "0".

#include "paramfile/ParameterFile.h"

#include "base/IniFile.h"
#include "base/Locale.h"
#include "base/ResourceConsts.h"
#include "base/Texts.h"
#include "archive/ArchiveConfig.h"
#include "base/Errors.h"
#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "paramfile/DeviceStateImage.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace elvor {

namespace {

enum class Width { U8, I8, U16, U32, F32 };

// One key of a section and the record field behind it.
struct Field {
    const char *key;
    int offset;
    Width width;
    double def;   // the reader's default
};

const Field settingsFields[] = {
    {"againOffset", 0, Width::I8, 0},           {"tempRate", 1, Width::U8, 64},
    {"language", 12, Width::U8, 0},             {"charset", 13, Width::U8, 0},
    {"summerShift", 14, Width::U8, 0},          {"contrast", 15, Width::I8, 0},
    {"blackLightingTimeout", 16, Width::U32, 0}, {"refreshValues", 20, Width::U32, 21},
    {"periodicEvents", 24, Width::U32, 4},      {"balanceExchangeTime", 28, Width::U32, 5},
    {"menuRotationPeriod", 36, Width::U32, 3},  {"menuRotationDelay", 32, Width::U32, 10},
};

// Offsets within the 8-byte group of line n (the group starts at 8n); keys end with n.
const Field lineFields[] = {
    {"address", 1, Width::U8, 1},  {"priznaky", 2, Width::U8, 0},    {"speed", 0, Width::U8, 8},
    {"mbusPlus", 4, Width::U16, 8}, {"mbusStd", 3, Width::U8, 8},    {"modbusPlus", 6, Width::U16, 8},
};
const Field basePtrField{"basePtr", 12, Width::U16, 8};

const Field currentNewerFields[] = {
    {"Promenna", 24, Width::U8, 0}, {"Min", 12, Width::F32, 0.0}, {"Max", 16, Width::F32, 1.0}, {"Tangent", 20, Width::F32, 0.0}};
const Field currentOlderFields[] = {
    {"Promenna", 20, Width::U8, 0}, {"Min", 8, Width::F32, 0.0}, {"Max", 12, Width::F32, 1.0}, {"Tangent", 16, Width::F32, 0.0}};

const Field pulseNewerFields[] = {
    {"errWordBitMask", 12, Width::U32, 1}, {"pulseWidth", 4, Width::U32, 100}, {"increment", 8, Width::F32, 1.0},
    {"index", 16, Width::U8, 0},           {"mode", 17, Width::U8, 0},         {"TimeUnit", 0, Width::U32, 1}};
const Field pulseOlderFields[] = {
    {"errWordBitMask", 0, Width::U32, 1}, {"pulseWidth", 4, Width::U32, 100}, {"increment", 8, Width::F32, 1.0},
    {"index", 12, Width::U8, 0},          {"rezim", 13, Width::U8, 0},        {"inverted", 14, Width::U8, 0},
    {"TimeUnit", 16, Width::U32, 1}};

const Field gasFields[] = {
    {"Item_1", 0, Width::F32, 0.0}, {"Item_2", 4, Width::F32, 0.0}, {"Item_3", 8, Width::F32, 0.0},
    {"Item_4", 12, Width::F32, 0.0}, {"Kompres", 37, Width::U8, 0}};

const Field balanceFields[] = {
    {"hourAlarm", 0, Width::U32, 6},  {"yearIndex", 4, Width::U32, 3},   {"monthIndex", 8, Width::U32, 27},
    {"dayIndex", 12, Width::U32, 72}, {"hourIndex", 16, Width::U32, 200}};

// Offsets within the 40-byte block k (at 40k of the archive configuration).
const Field blockFields[] = {
    {"flags", 0, Width::U8, 0},         {"archType", 1, Width::U8, 0},      {"hodnotaPeriody", 2, Width::U8, 1},
    {"typPeriody", 3, Width::U8, 2},    {"Aflags", 4, Width::U8, 0},        {"Arelop", 7, Width::U8, 0},
    {"AleftGroup", 8, Width::U8, 0},    {"AleftItem", 9, Width::U8, 0},     {"ArightGroup", 10, Width::U8, 0},
    {"ArightItem", 11, Width::U8, 0},   {"Bflags", 16, Width::U8, 0},       {"Brelop", 19, Width::U8, 0},
    {"BleftGroup", 20, Width::U8, 0},   {"BleftItem", 21, Width::U8, 0},    {"BrightGroup", 22, Width::U8, 0},
    {"BrightItem", 23, Width::U8, 0},   {"errWordBitMask", 28, Width::U32, 0},
    {"pocetZaznamuVExterniPameti", 32, Width::U32, 0}, {"pocetHodnotVBloku", 36, Width::U8, 0}};
// The condition constants (32-bit integer or float by the condition's flags) as their raw bits,
// so that neither kind depends on the decimal separator. Files of older installations lack them;
// a load then sends what the image holds.
const Field blockConstantFields[] = {{"Akonst", 12, Width::U32, 0}, {"Bkonst", 24, Width::U32, 0}};
const Field archiveTailFields[] = {{"SeStartem", 164, Width::U8, 0}, {"pktime", 160, Width::U32, 0}};

const Field timeFields[] = {{"Work", 0, Width::U32, 0}, {"Error", 4, Width::U32, 0}, {"Error2", 8, Width::U32, 0}};
const Field daFields[] = {{"P4mA", 0, Width::F32, 0.1}, {"P20mA", 4, Width::F32, 0.9}};

const char *const telegramSections[4] = {"MBusA", "MBusB", "ModBusA", "ModBusB"};

// The most entries a device record of each list can have: a record travels in one block of at
// most 255 bytes (constants and sums after a 4-byte time stamp).
constexpr int MaxConstants = 63;
constexpr int MaxUserSums = 25;     // ten-byte values
constexpr int MaxSums = 62;         // four-byte values in the smallest format
constexpr int MaxBytesList = 255;   // messages, telegram items
constexpr int MaxAdInputs = 12;

constexpr int TextWidth = 16;
constexpr int NameWidth = 64;
constexpr int ArchiveListItems = 124;

QString S(const char *s) { return QString::fromLatin1(s); }
QString indexed(const char *key, int k) { return S(key) + QString::number(k); }
QString blockSection(int k) { return QStringLiteral("Archivace_") + QString::number(k); }
const QString menuSection(int m) { return m == 0 ? QStringLiteral("USER") : QStringLiteral("USER%1").arg(m + 1); }

QStringList padArchiveNamesOf(const DeviceStateImage &img) { return padArchiveNames(img.archiveNames); }

// A double as a float field holds it: rounded to the nearest float. The 15 digits the writer
// gives the largest float lie just above it and must come back as that float; only from halfway
// between it and 2^128 does a value round to infinity.
float toFloat(double v)
{
    constexpr double overflow = 0x1.ffffffp127;   // halfway between FLT_MAX and 2^128
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    if (v >= overflow)
        return std::numeric_limits<float>::infinity();
    if (v <= -overflow)
        return -std::numeric_limits<float>::infinity();
    return float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

// The key of IDENT that names the sections a state dump could not read from the device.
constexpr const char *NotReadKey = "nenacteno";

// The sections of the parts a state dump could not read, in file order.
QStringList absentSections(const DeviceStateImage &img)
{
    QStringList out;
    const auto add = [&](ImagePart part, std::initializer_list<const char *> sections) {
        if (img.has(part))
            return;
        for (const char *sec : sections)
            if (!out.contains(S(sec)))
                out.append(S(sec));
    };
    add(ImagePart::Identity, {"IDENT"});
    add(ImagePart::Settings, {"SetELVOR"});
    add(ImagePart::CircuitName, {"Okruh"});
    add(ImagePart::MenuLength, {"USER", "USER2", "USER3"});
    add(ImagePart::Menu1, {"USER"});
    add(ImagePart::ErrorFlags, {"ErrMsg"});
    add(ImagePart::UserSums, {"USRSUMY"});
    for (int t = 0; t < 4; ++t)
        add(DeviceStateImage::telegramPart(t), {telegramSections[t]});
    add(ImagePart::Balance, {"Bilance"});
    return out;
}

// ---- writing -------------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(IniFile &ini) : ini_(ini) {}

    void text(const QString &sec, const QString &key, const QString &value) { ini_.writeString(sec, key, value); }
    void integer(const QString &sec, const QString &key, qint64 value) { ini_.writeInt(sec, key, value); }
    void boolean(const QString &sec, const QString &key, bool value) { ini_.writeBool(sec, key, value); }
    void real(const QString &sec, const QString &key, double value)
    {
        ini_.writeString(sec, key, Locale::current().formatFloat(value));
    }

    void field(const QString &sec, const QString &key, const QByteArray &rec, int at, Width w)
    {
        switch (w) {
        case Width::U8: integer(sec, key, readU8(rec, at)); break;
        case Width::I8: integer(sec, key, qint8(readU8(rec, at))); break;
        case Width::U16: integer(sec, key, readU16(rec, at)); break;
        case Width::U32: integer(sec, key, readU32(rec, at)); break;
        case Width::F32: real(sec, key, double(readF32(rec, at))); break;
        }
    }
    template <size_t N>
    void fields(const QString &sec, const QByteArray &rec, const Field (&table)[N], int base = 0)
    {
        for (const Field &f : table)
            field(sec, S(f.key), rec, base + f.offset, f.width);
    }

    void write(const DeviceStateImage &img);

private:
    void menus(const DeviceStateImage &img);
    void floatList(const QString &sec, const QByteArray &floats, bool itemsOnlyWhenAny);
    void extendedList(const QString &sec, const QByteArray &values);
    void backups(const DeviceStateImage &img);

    IniFile &ini_;
};

void Writer::menus(const DeviceStateImage &img)
{
    for (int m = 0; m < 3; ++m)
        ini_.eraseSection(menuSection(m));
    // Without the number of pages no menu can be told apart from the bytes after it.
    if (!img.has(ImagePart::MenuLength))
        return;
    const int p = img.menuEntries;
    boolean(QStringLiteral("USER"), QStringLiteral("xor"), img.menuXor);
    integer(QStringLiteral("USER"), QStringLiteral("Pocet"), p);
    for (int m = 0; m < 3; ++m) {
        const QString sec = menuSection(m);
        if (m > 0) {
            const bool read = m == 1 ? img.menu2Read : img.menu3Read;
            boolean(sec, QStringLiteral("Yes"), read);
            if (!read)
                continue;
        } else if (!img.has(ImagePart::Menu1)) {
            continue;
        }
        const QByteArray &rec = img.menus[size_t(m)];
        if (img.menuXor) {
            for (int k = 0; k <= p + 2; ++k)
                field(sec, indexed("x", k), rec, k, Width::U8);
        } else {
            for (int k = 0; k <= p; ++k) {
                field(sec, indexed("Naslednik_", k), rec, 2 * k, Width::U8);
                field(sec, indexed("Predchudce_", k), rec, 2 * k + 1, Width::U8);
            }
        }
    }
}

void Writer::floatList(const QString &sec, const QByteArray &floats, bool itemsOnlyWhenAny)
{
    ini_.eraseSection(sec);
    const int n = int(floats.size() / 4);
    integer(sec, QStringLiteral("Pocet"), n);
    if (itemsOnlyWhenAny && n == 0)
        return;
    for (int k = 0; k < n; ++k)
        real(sec, indexed("Item", k), double(readF32(floats, 4 * k)));
}

void Writer::extendedList(const QString &sec, const QByteArray &values)
{
    ini_.eraseSection(sec);
    const int n = int(values.size() / DeviceStateImage::ExtendedSize);
    integer(sec, QStringLiteral("Pocet"), n);
    for (int k = 0; k < n; ++k)
        real(sec, indexed("Item", k), extendedToDouble(values, qsizetype(k) * DeviceStateImage::ExtendedSize));
}

// Floats already in the file may have been written under the other decimal separator.
double oldFloat(const IniFile &ini, const QString &sec, const QString &key, double def)
{
    if (!ini.hasKey(sec, key))
        return def;
    bool ok = false;
    const double v = Locale::current().parseFloatAnySeparator(ini.readString(sec, key), &ok);
    return ok ? v : def;
}

void Writer::backups(const DeviceStateImage &img)
{
    const int inputs = (int(img.adConfig.size()) - 4) / 20;
    integer(QStringLiteral("AD_zal"), QStringLiteral("pocetVstupu"), ini_.readInt(QStringLiteral("AD"), QStringLiteral("pocetVstupu"), 0));
    for (int k = 0; k < inputs; ++k) {
        real(QStringLiteral("AD_zal"), indexed("offset", k), oldFloat(ini_, QStringLiteral("AD"), indexed("offset", k), 0.0));
        real(QStringLiteral("AD_zal"), indexed("scale", k), oldFloat(ini_, QStringLiteral("AD"), indexed("scale", k), 1.0));
    }
    const QString from[3] = {QStringLiteral("DA"), QStringLiteral("DA1"), QStringLiteral("DA2")};
    for (const QString &sec : from) {
        const QString to = sec + QStringLiteral("_zal");
        for (const char *key : {"P4mA", "P20mA"})
            real(to, S(key), oldFloat(ini_, sec, S(key), 0.0));
    }
}

void Writer::write(const DeviceStateImage &img)
{
    const QString ident = QStringLiteral("IDENT");
    const QStringList identity = {QStringLiteral("serial"), QStringLiteral("typ"), QStringLiteral("calcVersion")};
    if (img.has(ImagePart::Identity)) {
        text(ident, identity[0], img.serial.left(TextWidth));
        text(ident, identity[1], img.typ.left(TextWidth));
        text(ident, identity[2], img.calcVersion.left(TextWidth));
    } else {
        for (const QString &key : identity)
            ini_.eraseKey(ident, key);
    }
    integer(ident, QStringLiteral("iTypOut"), int(img.output1Kind));
    integer(ident, QStringLiteral("iTypOut2"), int(img.output2Kind));
    integer(ident, QStringLiteral("iOutVerze"), img.output1Newer ? 1 : 0);
    const QStringList notRead = absentSections(img);
    if (notRead.isEmpty())
        ini_.eraseKey(ident, S(NotReadKey));
    else
        text(ident, S(NotReadKey), notRead.join(QLatin1Char(',')));

    const QString set = QStringLiteral("SetELVOR");
    if (img.has(ImagePart::Settings))
        fields(set, img.settings, settingsFields);
    else
        for (const Field &f : settingsFields)
            ini_.eraseKey(set, S(f.key));
    integer(set, QStringLiteral("verzeUSART"), img.serialLineLength);
    for (int n = 0; n < 3; ++n)
        for (const Field &f : lineFields)
            field(set, indexed(f.key, n), img.serialLines, 8 * n + f.offset, f.width);
    field(set, S(basePtrField.key), img.serialLines, basePtrField.offset, basePtrField.width);

    if (img.has(ImagePart::CircuitName)) {
        text(QStringLiteral("Okruh"), QStringLiteral("Nazev1"), img.circuitName1.left(NameWidth));
        text(QStringLiteral("Okruh"), QStringLiteral("Nazev2"), img.circuitName2.left(NameWidth));
    } else {
        ini_.eraseSection(QStringLiteral("Okruh"));
    }

    menus(img);

    const QString err = QStringLiteral("ErrMsg");
    ini_.eraseSection(err);
    if (img.has(ImagePart::ErrorFlags)) {
        integer(err, QStringLiteral("Pocet"), img.errorFlags.size());
        for (int k = 0; k < img.errorFlags.size(); ++k) {
            const quint8 b = quint8(img.errorFlags.at(k));
            boolean(err, indexed("Blik", k), b & 0x01);
            boolean(err, indexed("Hold", k), b & 0x02);
            boolean(err, indexed("Msg", k), b & 0x04);
        }
    }

    const bool newer = img.output1Newer;
    if (img.output1Kind == OutputKind::Current) {
        if (newer)
            fields(QStringLiteral("IOUT"), img.currentOutput1, currentNewerFields);
        else
            fields(QStringLiteral("IOUT"), img.currentOutput1, currentOlderFields);
    }
    if (img.output2Kind == OutputKind::Current)
        fields(QStringLiteral("IOUT2"), img.currentOutput2, currentNewerFields);
    if (img.output1Kind == OutputKind::Pulse) {
        ini_.eraseSection(QStringLiteral("IMPOUT"));
        if (newer)
            fields(QStringLiteral("IMPOUT"), img.pulseOutput1, pulseNewerFields);
        else
            fields(QStringLiteral("IMPOUT"), img.pulseOutput1, pulseOlderFields);
    }
    if (img.output2Kind == OutputKind::Pulse) {
        ini_.eraseSection(QStringLiteral("IMPOUT2"));
        fields(QStringLiteral("IMPOUT2"), img.pulseOutput2, pulseNewerFields);
    }

    floatList(QStringLiteral("UZKONST"), img.userConstants, false);
    floatList(QStringLiteral("MKKONST"), img.metroConstants, true);
    if (img.has(ImagePart::UserSums))
        extendedList(QStringLiteral("USRSUMY"), img.userSums);
    else
        ini_.eraseSection(QStringLiteral("USRSUMY"));

    for (int t = 0; t < 4; ++t) {
        const QString sec = S(telegramSections[t]);
        const QByteArray &items = img.telegrams[size_t(t)];
        ini_.eraseSection(sec);
        if (!img.has(DeviceStateImage::telegramPart(t)))
            continue;
        integer(sec, QStringLiteral("Pocet"), items.size());
        for (int k = 0; k < items.size(); ++k)
            field(sec, indexed("Item", k), items, k, Width::U8);
    }

    fields(QStringLiteral("UserGas"), img.userGas, gasFields);
    if (img.has(ImagePart::Balance))
        fields(QStringLiteral("Bilance"), img.balance, balanceFields);
    else
        ini_.eraseSection(QStringLiteral("Bilance"));

    const QString arch = QStringLiteral("Archivace");
    const QStringList names = padArchiveNamesOf(img);
    text(arch, QStringLiteral("Nazev"), names.at(0));
    integer(arch, QStringLiteral("dostupnaPamet"), img.archiveMemory);
    for (int k = 0; k < 4; ++k) {
        text(blockSection(k), QStringLiteral("NazevBloku"), names.at(k + 1));
        fields(blockSection(k), img.archiveConfig, blockFields, 40 * k);
        fields(blockSection(k), img.archiveConfig, blockConstantFields, 40 * k);
    }
    fields(arch, img.archiveConfig, archiveTailFields);

    for (int k = 0; k < ArchiveListItems; ++k) {
        field(QStringLiteral("ArchivRec"), indexed("item", k), img.archiveVariables, 2 * k, Width::U8);
        field(QStringLiteral("ArchivRec"), indexed("calcGroup", k), img.archiveVariables, 2 * k + 1, Width::U8);
    }

    extendedList(QStringLiteral("SUMY"), img.sums);
    fields(QStringLiteral("Time"), img.operatingTimes, timeFields);

    backups(img);

    const int inputs = (int(img.adConfig.size()) - 4) / 20;
    integer(QStringLiteral("AD"), QStringLiteral("pocetVstupu"), qMax(0, inputs));
    for (int k = 0; k < inputs; ++k) {
        field(QStringLiteral("AD"), indexed("offset", k), img.adConfig, 16 + 20 * k, Width::F32);
        field(QStringLiteral("AD"), indexed("scale", k), img.adConfig, 20 + 20 * k, Width::F32);
    }
    fields(QStringLiteral("DA"), img.currentOutput1, daFields);
    fields(QStringLiteral("DA2"), img.currentOutput2, daFields);
}

// ---- reading -------------------------------------------------------------------------------------

class Reader {
public:
    Reader(const IniFile &ini, const QString &path) : ini_(ini), path_(path) {}

    ParameterFileReport read(DeviceStateImage &img);

private:
    // The load groups that need the keys read while it lives: a key missing from the file leaves
    // each of them with a gap. Keys the file need not have (a menu it says was not read, the
    // record of the other kind of output) are read without one.
    class Needs {
    public:
        Needs(Reader &r, const QList<int> &groups) : r_(r), saved_(r.needs_) { r.needs_ = groups; }
        ~Needs() { r_.needs_ = saved_; }
        Needs(const Needs &) = delete;
        Needs &operator=(const Needs &) = delete;

    private:
        Reader &r_;
        QList<int> saved_;
    };

    void need(const QString &sec, const QString &key)
    {
        if (needs_.isEmpty() || ini_.hasKey(sec, key))
            return;
        const QString why = notRead_.contains(sec, Qt::CaseInsensitive)
                                ? QStringLiteral("sekci [%1] se při uložení nepodařilo načíst z ELVORu").arg(sec)
                            : !ini_.hasSection(sec) ? QStringLiteral("v souboru chybí sekce [%1]").arg(sec)
                                                    : QStringLiteral("sekce [%1] je neúplná, chybí %2").arg(sec, key);
        for (int g : std::as_const(needs_))
            if (report_.gaps[size_t(g)].isEmpty())
                report_.gaps[size_t(g)] = why;
    }

    QString text(const QString &sec, const QString &key, const QString &def, int width)
    {
        need(sec, key);
        return ini_.readString(sec, key, def).left(width);
    }
    bool boolean(const QString &sec, const QString &key, bool def)
    {
        need(sec, key);
        return ini_.readBool(sec, key, def);
    }
    // A value that does not fit the field's width, read signed or unsigned, is malformed.
    qint64 integer(const QString &sec, const QString &key, qint64 def, qint64 min, qint64 max)
    {
        need(sec, key);
        const qint64 v = ini_.readInt64(sec, key, def);
        return v < min || v > max ? def : v;
    }
    double lenient(const QString &sec, const QString &key, double def)
    {
        need(sec, key);
        if (!ini_.hasKey(sec, key))
            return def;
        const QString t = ini_.readString(sec, key).trimmed();
        if (const auto inf = infinity(t))
            return *inf;
        bool ok = false;
        const double v = Locale::current().parseFloatAnySeparator(t, &ok);
        return ok ? v : def;
    }
    // Constants: "NAN" (also the default) is the not-a-number pattern, anything else must be a
    // number.
    float strict(const QString &sec, const QString &key)
    {
        need(sec, key);
        const QString t = ini_.readString(sec, key, QStringLiteral("NAN")).trimmed();
        if (t.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0)
            return std::bit_cast<float>(FloatNanBits);
        if (const auto inf = infinity(t))
            return float(*inf);
        bool ok = false;
        const double v = Locale::current().parseFloatAnySeparator(t, &ok);
        if (!ok)
            throw InputError(formatText(platformText("rs_SUInvalidFloat"), {t})
                             + QStringLiteral(" ([%1] %2, %3)").arg(sec, key, path_));
        return toFloat(v);
    }
    // The writer puts infinities as "INF" and "-INF"; they read back as such.
    static std::optional<double> infinity(const QString &t)
    {
        if (t.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::infinity();
        if (t.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0)
            return -std::numeric_limits<double>::infinity();
        return std::nullopt;
    }
    // A count decides how many items a list has, so a text that is not a plain number is an
    // error rather than an empty list.
    int count(const QString &sec, const QString &key, int limit, int def = 0)
    {
        need(sec, key);
        if (!ini_.hasKey(sec, key))
            return def;
        const QString t = ini_.readString(sec, key).trimmed();
        bool ok = false;
        const qint64 v = t.toLongLong(&ok, 10);
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!ok && !digits.match(t).hasMatch())
            throw InputError(QStringLiteral("Soubor parametrů %1: [%2] %3=%4 není počet (celé číslo 0 až %5)")
                                 .arg(path_, sec, key, t)
                                 .arg(limit));
        if (!ok || v < 0 || v > limit)
            throw InputError(QStringLiteral("Soubor parametrů %1: [%2] %3=%4 je mimo rozsah 0 až %5")
                                 .arg(path_, sec, key, t)
                                 .arg(limit));
        return int(v);
    }

    void field(const QString &sec, const QString &key, QByteArray &rec, int at, Width w, double def)
    {
        int width = 4;
        switch (w) {
        case Width::U8:
        case Width::I8:
            writeU8(rec, at, quint8(integer(sec, key, qint64(def), -128, 255)));
            width = 1;
            break;
        case Width::U16:
            writeU16(rec, at, quint16(integer(sec, key, qint64(def), -32768, 65535)));
            width = 2;
            break;
        case Width::U32:
            writeU32(rec, at, quint32(integer(sec, key, qint64(def), std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<quint32>::max())));
            break;
        case Width::F32: writeF32(rec, at, toFloat(lenient(sec, key, def))); break;
        }
        for (const auto &[record, mask] : marks_)
            if (record == &rec && ini_.hasKey(sec, key))
                mask->replace(at, width, QByteArray(width, char(0xFF)));
    }
    template <size_t N>
    void fields(const QString &sec, QByteArray &rec, const Field (&table)[N], int base = 0)
    {
        for (const Field &f : table)
            field(sec, S(f.key), rec, base + f.offset, f.width, f.def);
    }

    QByteArray constants(const QString &sec);
    QByteArray extendedList(const QString &sec, int limit);

    const IniFile &ini_;
    QString path_;
    ParameterFileReport report_;
    QList<int> needs_;
    QStringList notRead_;    // sections the save could not read from the device
    // Records whose bytes from the file are marked in a mask of the report.
    std::vector<std::pair<const QByteArray *, QByteArray *>> marks_;
};

QByteArray Reader::constants(const QString &sec)
{
    const int n = count(sec, QStringLiteral("Pocet"), MaxConstants);
    QByteArray out;
    for (int k = 0; k < n; ++k)
        appendF32(out, strict(sec, indexed("Item", k)));
    return out;
}

QByteArray Reader::extendedList(const QString &sec, int limit)
{
    const int n = count(sec, QStringLiteral("Pocet"), limit);
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out.append(doubleToExtended(lenient(sec, indexed("Item", k), 0.0)));
    return out;
}

ParameterFileReport Reader::read(DeviceStateImage &img)
{
    const QString ident = QStringLiteral("IDENT");
    if (!ini_.hasSection(ident))
        throw InputError(QStringLiteral("Soubor %1 není soubor parametrů ELVORu: chybí sekce [IDENT]").arg(path_));
    notRead_ = ini_.readString(ident, S(NotReadKey)).split(QLatin1Char(','), Qt::SkipEmptyParts);
    img.absent.reset();
    report_.settingsMask = QByteArray(DeviceStateImage::SettingsSize, '\0');
    report_.currentOutput1Mask = QByteArray(CurrentOutputRecord::Size, '\0');
    report_.currentOutput2Mask = QByteArray(CurrentOutputRecord::Size, '\0');
    report_.pulseOutput1Mask = QByteArray(PulseOutputRecord::Size, '\0');
    report_.pulseOutput2Mask = QByteArray(PulseOutputRecord::Size, '\0');
    report_.archiveConfigMask = QByteArray(ArchiveConfig::Size, '\0');
    marks_ = {{&img.settings, &report_.settingsMask},
              {&img.currentOutput1, &report_.currentOutput1Mask},
              {&img.currentOutput2, &report_.currentOutput2Mask},
              {&img.pulseOutput1, &report_.pulseOutput1Mask},
              {&img.pulseOutput2, &report_.pulseOutput2Mask},
              {&img.archiveConfig, &report_.archiveConfigMask}};

    {
        const Needs scope(*this, {GroupArchive});
        img.serial = text(ident, QStringLiteral("serial"), QStringLiteral("00000000"), TextWidth);
        img.calcVersion = text(ident, QStringLiteral("calcVersion"), QStringLiteral("noname 0.00"), TextWidth);
    }
    img.typ = text(ident, QStringLiteral("typ"), QStringLiteral("820 xxx xxx"), TextWidth);
    const auto kind = [&](const char *key) {
        const qint64 v = integer(ident, S(key), 0, 0, 2);
        return v == 1 ? OutputKind::Current : v == 2 ? OutputKind::Pulse : OutputKind::None;
    };
    {
        const Needs scope(*this, {GroupCurrent1, GroupPulse1});
        img.output1Kind = kind("iTypOut");
    }
    {
        const Needs scope(*this, {GroupCurrent2, GroupPulse2});
        img.output2Kind = kind("iTypOut2");
    }
    {
        const Needs scope(*this, {GroupCurrent1, GroupPulse1, GroupCurrent2, GroupPulse2});
        img.output1Newer = integer(ident, QStringLiteral("iOutVerze"), 0, 0, 1) == 1;
    }

    const QString set = QStringLiteral("SetELVOR");
    {
        const Needs scope(*this, {GroupSettings});
        fields(set, img.settings, settingsFields);
    }
    {
        const Needs scope(*this, {GroupMbusB, GroupModbusB});
        img.serialLineLength = int(integer(set, QStringLiteral("verzeUSART"), 16, 0, 255));
    }
    for (int n = 0; n < 3; ++n)
        for (const Field &f : lineFields)
            field(set, indexed(f.key, n), img.serialLines, 8 * n + f.offset, f.width, f.def);
    field(set, S(basePtrField.key), img.serialLines, basePtrField.offset, basePtrField.width, basePtrField.def);

    {
        const Needs scope(*this, {GroupCircuitName});
        img.circuitName1 = text(QStringLiteral("Okruh"), QStringLiteral("Nazev1"), QString(), NameWidth);
        img.circuitName2 = text(QStringLiteral("Okruh"), QStringLiteral("Nazev2"), QString(), NameWidth);
    }

    {
        const Needs scope(*this, {GroupMenu1, GroupMenu2, GroupMenu3});
        img.menuXor = boolean(QStringLiteral("USER"), QStringLiteral("xor"), true);
        img.menuEntries = count(QStringLiteral("USER"), QStringLiteral("Pocet"), img.menuXor ? 253 : 126);
    }
    const int p = img.menuEntries;
    {
        const Needs scope(*this, {GroupMenu2});
        img.menu2Read = boolean(QStringLiteral("USER2"), QStringLiteral("Yes"), false);
    }
    {
        const Needs scope(*this, {GroupMenu3});
        img.menu3Read = boolean(QStringLiteral("USER3"), QStringLiteral("Yes"), false);
    }
    for (int m = 0; m < 3; ++m) {
        const bool read = m == 0 || (m == 1 ? img.menu2Read : img.menu3Read);
        const Needs scope(*this, read ? QList<int>{GroupMenu1 + m} : QList<int>{});
        const QString sec = menuSection(m);
        QByteArray &rec = img.menus[size_t(m)];
        if (rec.size() < DeviceStateImage::MenuCapacity)
            rec.resize(DeviceStateImage::MenuCapacity, '\0');
        if (img.menuXor) {
            for (int k = 0; k <= p + 2; ++k)
                field(sec, indexed("x", k), rec, k, Width::U8, 0);
        } else {
            for (int k = 0; k <= p; ++k) {
                field(sec, indexed("Naslednik_", k), rec, 2 * k, Width::U8, 255);
                field(sec, indexed("Predchudce_", k), rec, 2 * k + 1, Width::U8, 255);
            }
        }
    }

    {
        const Needs scope(*this, {GroupMessages});
        const QString err = QStringLiteral("ErrMsg");
        const int messages = count(err, QStringLiteral("Pocet"), MaxBytesList);
        img.errorFlags = QByteArray(messages, '\0');
        for (int k = 0; k < messages; ++k) {
            const int b = (boolean(err, indexed("Blik", k), false) ? 1 : 0)
                          + (boolean(err, indexed("Hold", k), false) ? 2 : 0)
                          + (boolean(err, indexed("Msg", k), false) ? 4 : 0);
            img.errorFlags[k] = char(b);
        }
    }

    const bool newer = img.output1Newer;
    const auto when = [](bool held, int group) { return held ? QList<int>{group} : QList<int>{}; };
    const bool current1 = img.output1Kind == OutputKind::Current, current2 = img.output2Kind == OutputKind::Current;
    img.currentOutput1.resize(CurrentOutputRecord::Size, '\0');
    img.currentOutput2.resize(CurrentOutputRecord::Size, '\0');
    img.pulseOutput1.resize(PulseOutputRecord::Size, '\0');
    img.pulseOutput2.resize(PulseOutputRecord::Size, '\0');
    {
        const Needs scope(*this, when(current1, GroupCurrent1));
        if (newer)
            fields(QStringLiteral("IOUT"), img.currentOutput1, currentNewerFields);
        else
            fields(QStringLiteral("IOUT"), img.currentOutput1, currentOlderFields);
    }
    {
        const Needs scope(*this, when(current2, GroupCurrent2));
        fields(QStringLiteral("IOUT2"), img.currentOutput2, currentNewerFields);
    }
    {
        const Needs scope(*this, when(img.output1Kind == OutputKind::Pulse, GroupPulse1));
        if (newer)
            fields(QStringLiteral("IMPOUT"), img.pulseOutput1, pulseNewerFields);
        else
            fields(QStringLiteral("IMPOUT"), img.pulseOutput1, pulseOlderFields);
    }
    {
        const Needs scope(*this, when(img.output2Kind == OutputKind::Pulse, GroupPulse2));
        fields(QStringLiteral("IMPOUT2"), img.pulseOutput2, pulseNewerFields);
    }

    {
        const Needs scope(*this, {GroupUserConstants});
        img.userConstants = constants(QStringLiteral("UZKONST"));
    }
    img.metroConstants = constants(QStringLiteral("MKKONST"));
    img.userSums = extendedList(QStringLiteral("USRSUMY"), MaxUserSums);

    for (int t = 0; t < 4; ++t) {
        const Needs scope(*this, {GroupMbusA + t});
        const QString sec = S(telegramSections[t]);
        const int n = count(sec, QStringLiteral("Pocet"), MaxBytesList);
        QByteArray items(n, '\0');
        for (int k = 0; k < n; ++k)
            field(sec, indexed("Item", k), items, k, Width::U8, 0);
        img.telegrams[size_t(t)] = items;
    }

    img.balance.resize(qMax<qsizetype>(img.balance.size(), DeviceStateImage::BalanceSize), '\0');
    fields(QStringLiteral("Bilance"), img.balance, balanceFields);

    {
        const Needs scope(*this, {GroupArchive});
        const QString arch = QStringLiteral("Archivace");
        img.archiveConfig.resize(168, '\0');
        img.archiveVariables.resize(qMax<qsizetype>(img.archiveVariables.size(), 2 * ArchiveListItems), '\0');
        img.archiveNames = padArchiveNamesOf(img);
        img.archiveNames[0] = text(arch, QStringLiteral("Nazev"), QStringLiteral("Archivace"), -1);
        img.archiveMemory = quint32(integer(arch, QStringLiteral("dostupnaPamet"), 0,
                                            std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max()));
        for (int k = 0; k < 4; ++k) {
            img.archiveNames[k + 1] =
                text(blockSection(k), QStringLiteral("NazevBloku"), QStringLiteral("blok%1").arg(k + 1), -1);
            fields(blockSection(k), img.archiveConfig, blockFields, 40 * k);
            for (const Field &f : blockConstantFields)
                if (ini_.hasKey(blockSection(k), S(f.key)))
                    field(blockSection(k), S(f.key), img.archiveConfig, 40 * k + f.offset, f.width, f.def);
        }
        fields(arch, img.archiveConfig, archiveTailFields);
        for (int k = 0; k < ArchiveListItems; ++k) {
            field(QStringLiteral("ArchivRec"), indexed("item", k), img.archiveVariables, 2 * k, Width::U8, 0);
            field(QStringLiteral("ArchivRec"), indexed("calcGroup", k), img.archiveVariables, 2 * k + 1, Width::U8, 0);
        }
    }

    img.sums = extendedList(QStringLiteral("SUMY"), MaxSums);
    img.operatingTimes.resize(qMax<qsizetype>(img.operatingTimes.size(), DeviceStateImage::OperatingTimesSize), '\0');
    fields(QStringLiteral("Time"), img.operatingTimes, timeFields);

    const int inputs = count(QStringLiteral("AD"), QStringLiteral("pocetVstupu"), MaxAdInputs, 2);
    img.adConfig.resize(4 + 20 * inputs, '\0');
    for (int k = 0; k < inputs; ++k) {
        field(QStringLiteral("AD"), indexed("offset", k), img.adConfig, 16 + 20 * k, Width::F32, 0.0);
        field(QStringLiteral("AD"), indexed("scale", k), img.adConfig, 20 + 20 * k, Width::F32, 30.0);
    }
    {
        // The D/A points travel with the current output they belong to.
        const Needs scope(*this, when(current1, GroupCurrent1));
        fields(QStringLiteral("DA"), img.currentOutput1, daFields);
    }
    {
        const Needs scope(*this, when(current2, GroupCurrent2));
        fields(QStringLiteral("DA2"), img.currentOutput2, daFields);
    }
    marks_.clear();
    return report_;
}

} // namespace

QByteArray overlayFileBytes(const QByteArray &device, const QByteArray &file, const QByteArray &mask)
{
    QByteArray out = device;
    for (qsizetype i = 0; i < out.size() && i < mask.size() && i < file.size(); ++i)
        if (mask.at(i))
            out[i] = file.at(i);
    return out;
}

void WriteParameterFile(const DeviceStateImage &image, const QString &path)
{
    IniFile ini(path);
    Writer(ini).write(image);
    ini.save(path);
}

ParameterFileReport ReadParameterFile(DeviceStateImage &image, const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw InputError(formatText(platformText("rs_SFOpenError"), {path}) + QStringLiteral(": soubor neexistuje"));
    const IniFile ini(path);
    DeviceStateImage next = image;
    ParameterFileReport report = Reader(ini, path).read(next);
    image = std::move(next);
    return report;
}

} // namespace elvor
