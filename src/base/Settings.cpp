/*
 * Gives Settings its defaults, loading and saving through one table, visitSettings, which calls a
 * visitor with the section, key, default and limits of every field in file order. DefaultsVisitor
 * sets the defaults. LoadVisitor reads an IniFile in code page 1250, using Locale::current() for
 * floats and dates. SaveVisitor writes into the existing file read again from disk. load reads
 * into a separate default record and moves it in at the end. currentSettings() is one static
 * record that holds defaults until something loads it.
 */
#include "base/Settings.h"

#include "base/Folders.h"
#include "base/IniFile.h"
#include "base/Locale.h"

#include <type_traits>

namespace elvor {

// Key prefixes of the AD821 medium keys, e.g. "Voda_ChB_0". The index of a name is also its row in
// kAD821Etalons.
const std::array<const char *, Settings::kAD821MediaCount> Settings::kAD821Media = {
    "Voda", "Para", "NPara", "Plyn", "Kapalina", "Hmotnost", "Kondenzat", "ParaKondenzat"};

namespace {

// ReadOnly fields are defaulted and read like the others, but SaveVisitor never writes them, so a
// value set by hand in the file stays as it is.
enum Access { ReadWrite, ReadOnly };

// Longest texts of the fixed-length fields of the record.
// Port names are paths on some systems (/dev/serial/by-id/...): kept whole, like paths.
constexpr int kPortChars = 255;
// Enough for the period texts such as the default "1:00:00".
constexpr int kPeriodChars = 9;
constexpr int kPathChars = 255;

// The default etalons of the 6-input board per medium and input: resistance inputs 100.001 to
// 313.597 ohm (R313) or to 179.492 ohm (R179), current inputs 1 to 20 mA (I).
enum Etalon { R313, R179, I };
// Rows follow kAD821Media and columns are inputs 0 to 5. For example, Para input 0 is R313, giving
// defaults 100.001 to 313.597, and Para input 1 is I, giving 1 to 20.
constexpr Etalon kAD821Etalons[Settings::kAD821MediaCount][6] = {
    {R179, R179, I, R179, R179, I},   // Voda
    {R313, I, I, R313, I, I},         // Para
    {R313, R179, I, R313, R179, I},   // NPara
    {R179, I, I, R179, I, I},         // Plyn
    {R179, I, I, R179, I, I},         // Kapalina
    {I, I, I, I, I, I},               // Hmotnost
    {R179, I, I, R179, I, I},         // Kondenzat
    {R313, I, I, R179, I, I},         // ParaKondenzat
};
float etalonStart(Etalon e) { return e == I ? 1.0f : 100.001f; }
float etalonEnd(Etalon e) { return e == R313 ? 313.597f : e == R179 ? 179.492f : 20.0f; }

// Truncates to maxChars UTF-16 units. If the last kept unit is a high surrogate it is dropped too,
// so a 255-unit cut that would split a pair keeps 254.
QString cut(const QString &s, int maxChars)
{
    if (s.size() <= maxChars)
        return s;
    QString out = s.left(maxChars);
    if (out.back().isHighSurrogate())   // never keep half of a character
        out.chop(1);
    return out;
}

// indexed("TypVstupu", 3) gives "TypVstupu3".
QString indexed(const char *name, int n) { return QLatin1String(name) + QString::number(n); }

// The one table of the file: every section and key in file order with its form and default.
// The loader, the saver and the defaults walk it with their own visitor, so a key is named in
// one place only. S is Settings or const Settings.
template <class S, class V>
void visitSettings(S &s, V &v, const QString &docs)
{
    // The ArchivVycteni folder default is the documents folder without one trailing '/' or '\\'.
    // The file defaults append their names to docs as given.
    QString docsNoSlash = docs;
    if (docsNoSlash.endsWith(QLatin1Char('/')) || docsNoSlash.endsWith(QLatin1Char('\\')))
        docsNoSlash.chop(1);

    auto &mw = s.Main;
    v.integer("Main", "WTop", mw.WTop, 0);
    v.integer("Main", "WLeft", mw.WLeft, 0);
    v.integer("Main", "WHeight", mw.WHeight, 130);
    v.integer("Main", "WWidth", mw.WWidth, 400);
    v.boolean("Main", "StartTestZateze", mw.StartTestZateze, false);
    v.text("Main", "Language", mw.Language, QStringLiteral("czech.lang"), kPathChars);

    auto &pc = s.SetPC;
    v.integer("SetPC", "DA", pc.DA, 0);
    v.text("SetPC", "RS485PortName", pc.RS485PortName, QStringLiteral("COM0"), kPortChars);
    v.integer("SetPC", "RS485IxSpeed", pc.RS485IxSpeed, 6);
    v.integer("SetPC", "IParita", pc.IParita, 0);
    v.integer("SetPC", "SearchMinAdress", pc.SearchMinAdress, 0);
    v.integer("SetPC", "SearchMaxAdress", pc.SearchMaxAdress, 250);

    auto &adv = s.SetPCAdv;
    v.integer("SetPCAdv", "IFlowControl", adv.IFlowControl, 0);
    v.integer("SetPCAdv", "TimeSlot", adv.TimeSlot, 2000);
    v.integer("SetPCAdv", "TimeSlotStatus", adv.TimeSlotStatus, 300);
    // Stored as a bool but written as 128 or 0; see flag128 in the visitors.
    v.flag128("SetPCAdv", "CFiledProfiBus", adv.CFiledProfiBus);
    v.integer("SetPCAdv", "MaxRetransmission", adv.MaxRetransmission, 3);
    v.charSet("SetPCAdv", "CharSetElvor", adv.CharSetElvor);

    v.boolean("SetELVOR", "DlePC", s.SetELVOR.DlePC, false);

    v.boolean("ZDisplej", "PerCist", s.ZDisplej.PerCist, false);
    v.integer("ZDisplej", "Perioda", s.ZDisplej.Perioda, 5);
    v.boolean("ZDisplej", "ZobrObaSloupce", s.ZDisplej.ZobrObaSloupce, true);

    v.text("ZPArchiv", "File", s.ZPArchiv.File, docs + QStringLiteral("tempPLYN.dbf"), kPathChars);

    auto &db = s.Databaze;
    v.text("Databaze", "NameDat", db.NameDat, docs + QStringLiteral("default.dbf"), kPathChars);
    v.boolean("Databaze", "CtiDAT", db.CtiDAT, false);
    v.integer("Databaze", "SetCas", db.SetCas, 5);
    v.integer("Databaze", "Separator", db.Separator, 0);

    auto &er = s.ParDBFErase;
    v.integer("ParDBFErase", "ObdobiIx", er.ObdobiIx, 1);
    v.integer("ParDBFErase", "ObdobiYear", er.ObdobiYear, 2000);
    v.integer("ParDBFErase", "ObdobiMonth", er.ObdobiMonth, 1);
    v.integer("ParDBFErase", "ObdobiDay", er.ObdobiDay, 6);
    v.integer("ParDBFErase", "ObdobiWeek", er.ObdobiWeek, 1);
    v.dateTime("ParDBFErase", "DateTimeStart", er.DateTimeStart);
    v.dateTime("ParDBFErase", "DateTimeEnd", er.DateTimeEnd);

    auto &av = s.ArchivVycteni;
    v.text("ArchivVycteni", "Adresar", av.Adresar, docsNoSlash, kPathChars);
    v.integer("ArchivVycteni", "SouborZElvoru", av.SouborZElvoru, 0);
    v.integer("ArchivVycteni", "ObdobiIx", av.ObdobiIx, 5);
    v.integer("ArchivVycteni", "ObdobiYear", av.ObdobiYear, 0);
    v.integer("ArchivVycteni", "ObdobiMonth", av.ObdobiMonth, 0);
    v.integer("ArchivVycteni", "ObdobiDay", av.ObdobiDay, 0);
    v.integer("ArchivVycteni", "ObdobiWeek", av.ObdobiWeek, 0);
    v.dateTime("ArchivVycteni", "DateTimeStart", av.DateTimeStart);
    v.dateTime("ArchivVycteni", "DateTimeEnd", av.DateTimeEnd);
    v.boolean("ArchivVycteni", "FiltrovatDiskontinuituDat", av.FiltrovatDiskontinuituDat, true);
    v.boolean("ArchivVycteni", "DoNazvuIGroup", av.DoNazvuIGroup, true);

    auto &vs = s.VypSumy;
    v.text("VypSumy", "PathSum", vs.PathSum, docs + QStringLiteral("default.mit"), kPathChars);
    v.boolean("VypSumy", "AutoStop", vs.AutoStop, false);
    v.boolean("VypSumy", "ProvCas", vs.ProvCas, false);
    v.boolean("VypSumy", "PrirAbs", vs.PrirAbs, false);
    v.text("VypSumy", "Perioda", vs.Perioda, QStringLiteral("1:00:00"), kPeriodChars);
    v.text("VypSumy", "PeriodaMP", vs.PeriodaMP, QStringLiteral("1:00:00"), kPeriodChars);
    v.boolean("VypSumy", "TiskAll", vs.TiskAll, true);
    v.boolean("VypSumy", "StartSec", vs.StartSec, true);
    // ReadOnly: read with the default "CHIMES.WAV", never saved.
    v.text("VypSumy", "WAW", vs.WAW, QStringLiteral("CHIMES.WAV"), kPathChars, ReadOnly);

    auto &sd = s.SberDat;
    v.boolean("SberDat", "PoSpusteni", sd.PoSpusteni, false);
    v.text("SberDat", "Soubor", sd.Soubor, QString(), kPathChars);
    v.boolean("SberDat", "RefreshTable", sd.RefreshTable, false);
    v.integer("SberDat", "ZarovnaniFloat", sd.ZarovnaniFloat, 1);
    v.integer("SberDat", "FormatFloat", sd.FormatFloat, 0);
    v.boolean("SberDat", "RefreshGraf", sd.RefreshGraf, false);

    v.integer("ZatezProc", "Top", s.ZatezProc.Top, 30);
    v.integer("ZatezProc", "Left", s.ZatezProc.Left, 30);
    v.boolean("ZatezProc", "TopWindows", s.ZatezProc.TopWindows, false);

    v.text("BIN", "File", s.BIN.File, docs + QStringLiteral("default.bin"), kPathChars);

    v.text("Bilance", "File", s.Bilance.File, docs + QStringLiteral("default.csv"), kPathChars);
    v.integer("Bilance", "Separator", s.Bilance.Separator, 0);

    v.text("Panel", "Heslo", s.Panel.Heslo, QStringLiteral("hlina"), kPathChars, ReadOnly);

    v.text("Log", "File", s.Log.File, docs + QStringLiteral("default.csv"), kPathChars);
    v.integer("Log", "Separator", s.Log.Separator, 0);

    v.integer("NazevOkruhu", "Kodovani", s.NazevOkruhu.Kodovani, 0);

    v.text("ZkracenaZkouska", "Files", s.ZkracenaZkouska.Files, docs + QStringLiteral("zz.txt"), kPathChars);
    v.text("ZkracenaZkouska", "Misto", s.ZkracenaZkouska.Misto, QString(), kPathChars);

    v.text("AdresarHW", "Adresar", s.AdresarHW.Adresar, docs + QStringLiteral("default.e20"), kPathChars);
    v.text("Adresar", "PAT", s.Adresar.PAT, docs + QStringLiteral("default.pat"), kPathChars);
    v.text("ALK", "Adresar", s.ALK.Adresar, docs + QStringLiteral("defult_ModBus.txt"), kPathChars);
    v.text("Stav", "Adresar", s.Stav.Adresar, docs + QStringLiteral("defult_StavPo.txt"), kPathChars);

    v.text("url", "HomePage", s.url.HomePage, QString(), kPathChars);
    v.text("url", "VerzeUpDateSSL", s.url.VerzeUpDateSSL, QString(), kPathChars);

    // Both Meatest sections share the same five keys and defaults.
    auto meatest = [&](const char *section, auto &mt) {
        v.boolean(section, "Enabled", mt.Enabled, false);
        v.text(section, "Com", mt.Com, QStringLiteral("com1"), kPortChars);
        v.integer(section, "Baud", mt.Baud, 4);
        v.integer(section, "Funkce", mt.Funkce, 0);
        v.real(section, "Value", mt.Value, 100.0);
    };
    meatest("Meatest1", s.Meatest1);
    meatest("Meatest2", s.Meatest2);

    auto &a21 = s.AD821;
    v.integer("AD821", "PocVzorku", a21.PocVzorku, 15);
    v.boolean("AD821", "SkutHodn", a21.SkutHodn, true);
    v.boolean("AD821", "NamHodn", a21.NamHodn, false);
    v.boolean("AD821", "Odchylky", a21.Odchylky, false);
    // For each medium and each of the six inputs there are four keys, e.g. "Para_SkutHEnd_0". The
    // default range comes from the etalon table and the default deviation is 0.02.
    for (int m = 0; m < Settings::kAD821MediaCount; ++m) {
        const QString medium = QLatin1String(Settings::kAD821Media[m]);
        auto &md = a21.media[m];
        for (int n = 0; n < 6; ++n) {
            const QString suffix = QLatin1Char('_') + QString::number(n);
            v.boolean("AD821", medium + QStringLiteral("_ChB") + suffix, md.ChB[n], true);
            v.single("AD821", medium + QStringLiteral("_SkutHPoc") + suffix, md.SkutHPoc[n], etalonStart(kAD821Etalons[m][n]));
            v.single("AD821", medium + QStringLiteral("_SkutHEnd") + suffix, md.SkutHEnd[n], etalonEnd(kAD821Etalons[m][n]));
            v.single("AD821", medium + QStringLiteral("_MaxO") + suffix, md.MaxO[n], 0.02f);
        }
    }

    auto &a29 = s.AD829;
    v.integer("AD829", "PocVzorku", a29.PocVzorku, 1);
    v.boolean("AD829", "SkutHodnota", a29.SkutHodnota, false);
    v.boolean("AD829", "NamHodnoty", a29.NamHodnoty, false);
    v.boolean("AD829", "Odchylky", a29.Odchylky, false);
    v.real("AD829", "VREF", a29.VREF, 1.2);
    v.integer("AD829", "Gain1", a29.Gain1, 4);
    v.integer("AD829", "Gain2", a29.Gain2, 4);
    v.integer("AD829", "Gain3", a29.Gain3, 4);
    for (int n = 0; n < 12; ++n)
        v.integer("AD829", indexed("TypVstupu", n), a29.TypVstupu[n], 0);

    // Per-board defaults for the twelve inputs: etalon start and end, tolerance, and the lower and
    // upper stops.
    struct InputDefaults { double start, end, tolerance, min, max; };
    auto inputs = [&](const char *section, auto &in, InputDefaults d) {
        for (int n = 0; n < 12; ++n) {
            v.boolean(section, indexed("Kalibrovat", n), in.Kalibrovat[n], true);
            v.real(section, indexed("EtalonPocatek", n), in.EtalonPocatek[n], d.start);
            v.real(section, indexed("EtalonKonec", n), in.EtalonKonec[n], d.end);
            v.real(section, indexed("Tolerance", n), in.Tolerance[n], d.tolerance);
            v.real(section, indexed("DorazMin", n), in.DorazMin[n], d.min);
            v.real(section, indexed("DorazMax", n), in.DorazMax[n], d.max);
        }
    };
    inputs("AD8290", s.AD8290, {4.0, 20.0, 0.02, 0.0, 30.0});
    inputs("AD8291", s.AD8291, {100.0, 313.7091, 0.02, 60.25584, 329.640125});

    // Zero and Full constants are ReadOnly, so they come from the file or the default but are
    // never written back.
    auto constants = [&](const char *section, auto &c, double zero, double full) {
        for (int n = 0; n < 12; ++n) {
            v.real(section, indexed("Zero", n), c.Zero[n], zero, ReadOnly);
            v.real(section, indexed("Full", n), c.Full[n], full, ReadOnly);
        }
    };
    constants("AD0", s.AD0, 0.04, 0.2);
    constants("AD1", s.AD1, 0.0868608, 0.2724204);

    auto &mp = s.MPol;
    v.integer("MPol", "PTop", mp.PTop, 0);
    v.integer("MPol", "PLeft", mp.PLeft, 0);
    v.integer("MPol", "PHeight", mp.PHeight, 630);
    v.integer("MPol", "PWidth", mp.PWidth, 400);
    v.integer("MPol", "MTop", mp.MTop, 0);
    v.integer("MPol", "MLeft", mp.MLeft, 0);
    v.boolean("MPol", "MinMaxDef", mp.MinMaxDef, false);
    v.boolean("MPol", "CeleTeploty", mp.CeleTeploty, false);
    v.integer("MPol", "PlusDesetineMistaNaProtokol", mp.PlusDesetineMistaNaProtokol, 2, ReadOnly);

    auto &pr = s.ProtCSV;
    v.text("ProtCSV", "ProtName", pr.ProtName, QString(), kPathChars);
    v.integer("ProtCSV", "Format", pr.Format, 1);
    v.integer("ProtCSV", "Separe", pr.Separe, 1);
    v.integer("ProtCSV", "Tab", pr.Tab, 9);
    v.integer("ProtCSV", "TabS", pr.TabS, 16);
    v.boolean("ProtCSV", "Frame", pr.Frame, false);
    // Keys RxP0 to RxP48, default true.
    for (int n = 0; n < 49; ++n)
        v.boolean("ProtCSV", indexed("RxP", n), pr.RxP[n], true);
    v.text("ProtCSV", "ZaverText", pr.ZaverText, QString(), kPathChars);
}

// These overloads let each visitor template take a key either as a literal or as a QString built
// at run time, as in the AD821 loop.
QString name(const char *s) { return QLatin1String(s); }
const QString &name(const QString &s) { return s; }

// Ignores the file. Every date-time gets the moment this visitor was created, flag128 gives false
// and charSet gives 238.
struct DefaultsVisitor {
    QDateTime now = QDateTime::currentDateTime();

    template <class K> void integer(const char *, const K &, int &f, int def, Access = ReadWrite) { f = def; }
    template <class K> void boolean(const char *, const K &, bool &f, bool def, Access = ReadWrite) { f = def; }
    template <class K> void text(const char *, const K &, QString &f, const QString &def, int, Access = ReadWrite) { f = def; }
    template <class K> void real(const char *, const K &, double &f, double def, Access = ReadWrite) { f = def; }
    template <class K> void single(const char *, const K &, float &f, float def, Access = ReadWrite) { f = def; }
    template <class K> void dateTime(const char *, const K &, QDateTime &f) { f = now; }
    template <class K> void flag128(const char *, const K &, bool &f) { f = false; }
    template <class K> void charSet(const char *, const K &, int &f) { f = 238; }
};

// Missing or malformed integers and bools fall back to the table default through IniFile's read
// rules. Texts are cut to their limit after reading.
struct LoadVisitor {
    const IniFile &ini;
    const Locale &locale;
    QDateTime now = QDateTime::currentDateTime();

    template <class K> void integer(const char *sec, const K &key, int &f, int def, Access = ReadWrite)
    {
        f = ini.readInt(name(sec), name(key), def);
    }
    template <class K> void boolean(const char *sec, const K &key, bool &f, bool def, Access = ReadWrite)
    {
        f = ini.readBool(name(sec), name(key), def);
    }
    template <class K> void text(const char *sec, const K &key, QString &f, const QString &def, int maxChars, Access = ReadWrite)
    {
        f = cut(ini.readString(name(sec), name(key), def), maxChars);
    }
    // A missing key or a text that is not a number gives the default. parseFloatAnySeparator
    // accepts a file written under the other separator, so "1,2" under a point locale still reads
    // 1.2.
    double number(const char *sec, const QString &key, double def) const
    {
        if (!ini.hasKey(name(sec), key))
            return def;
        bool ok = false;
        const double v = locale.parseFloatAnySeparator(ini.readString(name(sec), key), &ok);
        return ok ? v : def;
    }
    template <class K> void real(const char *sec, const K &key, double &f, double def, Access = ReadWrite)
    {
        f = number(sec, name(key), def);
    }
    template <class K> void single(const char *sec, const K &key, float &f, float def, Access = ReadWrite)
    {
        // Parsed as a double and then narrowed to float.
        f = float(number(sec, name(key), def));
    }
    template <class K> void dateTime(const char *sec, const K &key, QDateTime &f)
    {
        // A malformed text falls back to the current time like a missing one: a hand-edited
        // date must not keep the program from starting.
        bool ok = false;
        const QDateTime v = locale.parseDateTime(ini.readString(name(sec), name(key)), &ok);
        f = ok ? v : now;
    }
    template <class K> void flag128(const char *sec, const K &key, bool &f)
    {
        // Read as a 64-bit integer, so any non-zero value, including the 128 that SaveVisitor
        // writes, reads as true.
        f = ini.readInt64(name(sec), name(key), 0) != 0;
    }
    template <class K> void charSet(const char *sec, const K &key, int &f)
    {
        // Only 204 is kept. Any other value, a missing key or a malformed text gives 238.
        f = ini.readInt(name(sec), name(key), 238) == 204 ? 204 : 238;
    }
};

// Writes into an IniFile that already holds the file's content. Fields marked ReadOnly are
// skipped, while dateTime, flag128 and charSet are always written.
struct SaveVisitor {
    IniFile &ini;
    const Locale &locale;

    template <class K> void integer(const char *sec, const K &key, const int &f, int, Access a = ReadWrite)
    {
        if (a == ReadWrite)
            ini.writeInt(name(sec), name(key), f);
    }
    template <class K> void boolean(const char *sec, const K &key, const bool &f, bool, Access a = ReadWrite)
    {
        if (a == ReadWrite)
            ini.writeBool(name(sec), name(key), f);
    }
    template <class K> void text(const char *sec, const K &key, const QString &f, const QString &, int maxChars, Access a = ReadWrite)
    {
        if (a == ReadWrite)
            ini.writeString(name(sec), name(key), cut(f, maxChars));
    }
    template <class K> void real(const char *sec, const K &key, const double &f, double, Access a = ReadWrite)
    {
        // Doubles are written with formatFloat and the locale's separator, and floats with the
        // shortest text from formatSingle. LoadVisitor reads both back with either separator.
        if (a == ReadWrite)
            ini.writeString(name(sec), name(key), locale.formatFloat(f));
    }
    template <class K> void single(const char *sec, const K &key, const float &f, float, Access a = ReadWrite)
    {
        if (a == ReadWrite)
            ini.writeString(name(sec), name(key), locale.formatSingle(f));
    }
    template <class K> void dateTime(const char *sec, const K &key, const QDateTime &f)
    {
        // Short date, a blank and the time format. Under the default time format milliseconds are
        // not written, and parseDateTime reads the text back with the same locale.
        ini.writeString(name(sec), name(key), locale.formatDateTime(f));
    }
    template <class K> void flag128(const char *sec, const K &key, const bool &f)
    {
        // true is written as 128.
        ini.writeInt(name(sec), name(key), f ? 128 : 0);
    }
    template <class K> void charSet(const char *sec, const K &key, const int &f)
    {
        ini.writeInt(name(sec), name(key), f == 204 ? 204 : 238);
    }
};

} // namespace

// Defaults rooted at DocumentsFolder().
Settings::Settings() : Settings(DocumentsFolder()) {}

Settings::Settings(const QString &documentsFolder)
{
    DefaultsVisitor v;
    visitSettings(*this, v, documentsFolder);
}

void Settings::load(const QString &path)
{
    load(path, DocumentsFolder());
}

void Settings::load(const QString &path, const QString &documentsFolder)
{
    // A missing file reads as empty, so every field takes its default. An existing file that
    // cannot be read throws here, before anything changes.
    const IniFile ini(path, 1250);
    // The read goes into a separate record that starts from defaults, and *this is replaced only
    // after every field is read.
    Settings fresh(documentsFolder);
    LoadVisitor v{ini, Locale::current()};
    visitSettings(fresh, v, documentsFolder);
    *this = std::move(fresh);
}

void Settings::save(const QString &path) const
{
    // The file is read first so that comments, keys not in the table and ReadOnly values are
    // written back unchanged. IniFile::save replaces the file atomically.
    IniFile ini(path, 1250);
    SaveVisitor v{ini, Locale::current()};
    // The documents folder only feeds defaults, which SaveVisitor ignores, so an empty one is
    // enough here.
    visitSettings(*this, v, QString());
    ini.save(path);
}

Settings &currentSettings()
{
    // Built with defaults on first use; it changes only when a caller loads or assigns it.
    static Settings settings;
    return settings;
}

} // namespace elvor
