/*
 * Checks Settings against a hand-written table of every settings-file key with its default text
 * and a second valid text. The tests build files with IniFile, load them into Settings, save, and
 * read the saved file back. Defaults must be written exactly and other values must survive a round
 * trip. Odd forms are normalised or fall back to defaults, and read-only keys, unknown keys and
 * comments stay as found. Floats and dates follow the current Locale, which init resets before
 * each test, and load and save failures must throw InputError.
 */
#include "base/IniFile.h"
#include "base/Locale.h"
#include "base/Settings.h"
#include "base/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;

namespace {

// Documents folder passed to Settings; path defaults are built on it, so the table's expected path
// defaults carry it as a prefix.
const QString kDocs = QStringLiteral("/home/technik/Documents/ELVOR/");

// Every key of the settings file, written out here from the file's description rather than
// taken from the code: a key missing from the record or misspelt there fails the tests below.
struct Key {
    QString section;
    QString key;
    // A defaultText of "<now>" stands for a date equal to the time of the load, which the tests
    // accept within one second either side.
    QString defaultText;   // as written by a save of the defaults (point locale)
    QString otherText;     // a valid non-default value, written back the same
    bool written = true;   // false: read, never written
};

QList<Key> allKeys()
{
    QList<Key> k;
    // add takes QString keys for names built in loops; add1 wraps the fixed C-string names. An
    // entry is written unless its last argument is false.
    auto add = [&](const char *s, const QString &key, const QString &def, const QString &other, bool written = true) {
        k.append({QLatin1String(s), key, def, other, written});
    };
    auto add1 = [&](const char *s, const char *key, const QString &def, const QString &other, bool written = true) {
        add(s, QLatin1String(key), def, other, written);
    };
    const QString d = kDocs;
    add1("Main", "WTop", "0", "11");
    add1("Main", "WLeft", "0", "-12");
    add1("Main", "WHeight", "130", "600");
    add1("Main", "WWidth", "400", "800");
    add1("Main", "StartTestZateze", "0", "1");
    add1("Main", "Language", "czech.lang", "english.lang");
    add1("SetPC", "DA", "0", "17");
    add1("SetPC", "RS485PortName", "COM0", "/dev/tty");
    add1("SetPC", "RS485IxSpeed", "6", "8");
    add1("SetPC", "IParita", "0", "2");
    add1("SetPC", "SearchMinAdress", "0", "3");
    add1("SetPC", "SearchMaxAdress", "250", "99");
    add1("SetPCAdv", "IFlowControl", "0", "5");
    add1("SetPCAdv", "TimeSlot", "2000", "1500");
    add1("SetPCAdv", "TimeSlotStatus", "300", "150");
    add1("SetPCAdv", "CFiledProfiBus", "0", "128");
    add1("SetPCAdv", "MaxRetransmission", "3", "5");
    add1("SetPCAdv", "CharSetElvor", "238", "204");
    add1("SetELVOR", "DlePC", "0", "1");
    add1("ZDisplej", "PerCist", "0", "1");
    add1("ZDisplej", "Perioda", "5", "10");
    add1("ZDisplej", "ZobrObaSloupce", "1", "0");
    add1("ZPArchiv", "File", d + "tempPLYN.dbf", "/x/plyn.dbf");
    add1("Databaze", "NameDat", d + "default.dbf", "/x/a.dbf");
    add1("Databaze", "CtiDAT", "0", "1");
    add1("Databaze", "SetCas", "5", "7");
    add1("Databaze", "Separator", "0", "2");
    add1("ParDBFErase", "ObdobiIx", "1", "3");
    add1("ParDBFErase", "ObdobiYear", "2000", "2024");
    add1("ParDBFErase", "ObdobiMonth", "1", "11");
    add1("ParDBFErase", "ObdobiDay", "6", "28");
    add1("ParDBFErase", "ObdobiWeek", "1", "52");
    // Dates use the point locale's d.M.yyyy H:mm:ss, so 1.2.2023 is 1 February; both range dates
    // default to the load time.
    add1("ParDBFErase", "DateTimeStart", "<now>", "1.2.2023 3:04:05");
    add1("ParDBFErase", "DateTimeEnd", "<now>", "31.12.2024 23:59:59");
    // This default is the documents folder without its trailing slash.
    add1("ArchivVycteni", "Adresar", d.chopped(1), "/x/tabulky");
    add1("ArchivVycteni", "SouborZElvoru", "0", "1");
    add1("ArchivVycteni", "ObdobiIx", "5", "2");
    add1("ArchivVycteni", "ObdobiYear", "0", "2023");
    add1("ArchivVycteni", "ObdobiMonth", "0", "4");
    add1("ArchivVycteni", "ObdobiDay", "0", "9");
    add1("ArchivVycteni", "ObdobiWeek", "0", "12");
    add1("ArchivVycteni", "DateTimeStart", "<now>", "2.3.2021 0:00:00");
    add1("ArchivVycteni", "DateTimeEnd", "<now>", "4.5.2022 12:30:00");
    add1("ArchivVycteni", "FiltrovatDiskontinuituDat", "1", "0");
    add1("ArchivVycteni", "DoNazvuIGroup", "1", "0");
    add1("VypSumy", "PathSum", d + "default.mit", "/x/sumy.mit");
    add1("VypSumy", "AutoStop", "0", "1");
    add1("VypSumy", "ProvCas", "0", "1");
    add1("VypSumy", "PrirAbs", "0", "1");
    add1("VypSumy", "Perioda", "1:00:00", "0:15:00");
    add1("VypSumy", "PeriodaMP", "1:00:00", "2:00:00");
    add1("VypSumy", "TiskAll", "1", "0");
    add1("VypSumy", "StartSec", "1", "0");
    // Read but never written: its other text can only reach the record, not the saved file.
    add1("VypSumy", "WAW", "CHIMES.WAV", "DING.WAV", false);
    add1("SberDat", "PoSpusteni", "0", "1");
    add1("SberDat", "Soubor", "", "/x/sber.iNet");
    add1("SberDat", "RefreshTable", "0", "1");
    add1("SberDat", "ZarovnaniFloat", "1", "0");
    add1("SberDat", "FormatFloat", "0", "3");
    add1("SberDat", "RefreshGraf", "0", "1");
    add1("ZatezProc", "Top", "30", "100");
    add1("ZatezProc", "Left", "30", "200");
    add1("ZatezProc", "TopWindows", "0", "1");
    add1("BIN", "File", d + "default.bin", "/x/fw.bin");
    add1("Bilance", "File", d + "default.csv", "/x/bilance.csv");
    add1("Bilance", "Separator", "0", "1");
    add1("Log", "File", d + "default.csv", "/x/log.csv");
    add1("Log", "Separator", "0", "2");
    add1("NazevOkruhu", "Kodovani", "0", "1");
    add1("ZkracenaZkouska", "Files", d + "zz.txt", "/x/zz.txt");
    add1("ZkracenaZkouska", "Misto", "", "Brno");
    add1("AdresarHW", "Adresar", d + "default.e20", "/x/kotelna.e20");
    add1("Adresar", "PAT", d + "default.pat", "/x/a.pat");
    add1("ALK", "Adresar", d + "defult_ModBus.txt", "/x/modbus.txt");
    add1("Stav", "Adresar", d + "defult_StavPo.txt", "/x/stav.txt");
    add1("url", "HomePage", "", "https://example.invalid/");
    add1("url", "VerzeUpDateSSL", "", "https://example.invalid/qvs/version.txt");
    // Both calibrator sections carry the same keys and defaults.
    for (const char *m : {"Meatest1", "Meatest2"}) {
        add1(m, "Enabled", "0", "1");
        add1(m, "Com", "com1", "com7");
        add1(m, "Baud", "4", "5");
        add1(m, "Funkce", "0", "2");
        add1(m, "Value", "100", "12.5");
    }
    add1("AD821", "PocVzorku", "15", "20");
    add1("AD821", "SkutHodn", "1", "0");
    add1("AD821", "NamHodn", "0", "1");
    add1("AD821", "Odchylky", "0", "1");
    // Default etalons per medium and input: R313 = 100.001 / 313.597, R179 = 100.001 / 179.492,
    // I = 1 / 20.
    const char *media[] = {"Voda", "Para", "NPara", "Plyn", "Kapalina", "Hmotnost", "Kondenzat", "ParaKondenzat"};
    // Worked for media[1] "AIIAII": input 0 is A, so SkutHPoc_0 is 100.001 and SkutHEnd_0 is
    // 313.597; input 1 is I, so 1 and 20, as emptyFileGivesTheLinkDefaults expects.
    const char *etalons[] = {"RRIRRI", "AIIAII", "ARIARI", "RIIRII", "RIIRII", "IIIIII", "RIIRII", "AIIRII"};
    // 8 media × 6 inputs × 4 keys gives 192 generated AD821 keys.
    for (int m = 0; m < 8; ++m) {
        for (int n = 0; n < 6; ++n) {
            const QString base = QLatin1String(media[m]) + QLatin1Char('_');
            const QString num = QString::number(n);
            const char e = etalons[m][n];   // A = R313, R = R179, I = current
            add("AD821", base + "ChB_" + num, "1", "0");
            add("AD821", base + "SkutHPoc_" + num, e == 'I' ? "1" : "100.001", "2.5");
            add("AD821", base + "SkutHEnd_" + num, e == 'A' ? "313.597" : e == 'R' ? "179.492" : "20", "0.125");
            add("AD821", base + "MaxO_" + num, "0.02", "0.05");
        }
    }
    add1("AD829", "PocVzorku", "1", "10");
    add1("AD829", "SkutHodnota", "0", "1");
    add1("AD829", "NamHodnoty", "0", "1");
    add1("AD829", "Odchylky", "0", "1");
    add1("AD829", "VREF", "1.2", "2.5");
    add1("AD829", "Gain1", "4", "1");
    add1("AD829", "Gain2", "4", "2");
    add1("AD829", "Gain3", "4", "8");
    for (int n = 0; n < 12; ++n)
        add("AD829", "TypVstupu" + QString::number(n), "0", "1");
    for (const char *s : {"AD8290", "AD8291"}) {
        // AD8291 takes the defaults 100 to 313.7091 with stops 60.25584 and 329.640125; AD8290
        // takes 4 to 20 with stops 0 and 30.
        const bool ohm = QLatin1String(s) == QLatin1String("AD8291");
        for (int n = 0; n < 12; ++n) {
            const QString num = QString::number(n);
            add(s, "Kalibrovat" + num, "1", "0");
            add(s, "EtalonPocatek" + num, ohm ? "100" : "4", "5.5");
            add(s, "EtalonKonec" + num, ohm ? "313.7091" : "20", "19.5");
            add(s, "Tolerance" + num, "0.02", "0.1");
            add(s, "DorazMin" + num, ohm ? "60.25584" : "0", "-1.5");
            add(s, "DorazMax" + num, ohm ? "329.640125" : "30", "31.25");
        }
    }
    for (int n = 0; n < 12; ++n) {
        const QString num = QString::number(n);
        // The 24 AD0 and 24 AD1 zero and full points are read-only: they must reach the record and
        // never be written.
        add("AD0", "Zero" + num, "0.04", "0.05", false);
        add("AD0", "Full" + num, "0.2", "0.3", false);
        add("AD1", "Zero" + num, "0.0868608", "0.09", false);
        add("AD1", "Full" + num, "0.2724204", "0.28", false);
    }
    add1("MPol", "PTop", "0", "10");
    add1("MPol", "PLeft", "0", "20");
    add1("MPol", "PHeight", "630", "500");
    add1("MPol", "PWidth", "400", "700");
    add1("MPol", "MTop", "0", "30");
    add1("MPol", "MLeft", "0", "40");
    add1("MPol", "MinMaxDef", "0", "1");
    add1("MPol", "CeleTeploty", "0", "1");
    add1("MPol", "PlusDesetineMistaNaProtokol", "2", "4", false);
    add1("ProtCSV", "ProtName", "", "/x/prot.txt");
    add1("ProtCSV", "Format", "1", "2");
    add1("ProtCSV", "Separe", "1", "0");
    add1("ProtCSV", "Tab", "9", "12");
    add1("ProtCSV", "TabS", "16", "20");
    add1("ProtCSV", "Frame", "0", "1");
    // RxP0 to RxP48, 49 flags, all on by default.
    for (int n = 0; n < 49; ++n)
        add("ProtCSV", "RxP" + QString::number(n), "1", "0");
    add1("ProtCSV", "ZaverText", "", "/x/zaver.txt");
    return k;
}

// Builds a file holding every key of the table, read-only ones too, so a load of it can be checked
// to read them; other picks each key's other text instead of its default.
QByteArray fileWith(const QList<Key> &keys, bool other)
{
    IniFile ini;
    for (const Key &k : keys)
        ini.writeString(k.section, k.key, other ? k.otherText : k.defaultText);
    return ini.toBytes();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Fails the current test if the file cannot be opened or is written short.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // On failure the text "<unreadable>" comes back rather than an empty array, so startsWith and
    // contains checks on the content fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void savedDefaultsHoldEveryKey();
    void everyKeyIsReadAndWrittenBack();
    void emptyFileGivesTheLinkDefaults();
    void valueForms_data();
    void valueForms();
    void readOnlyAndUnknownKeysStayAsTheyAre();
    void floatsAndDatesFollowTheLocale_data();
    void floatsAndDatesFollowTheLocale();
    void unreadableFileKeepsTheRecord();
    void saveFailureIsReported();
};

void TestSettings::init()
{
    // init runs before each test function, so a locale set by floatsAndDatesFollowTheLocale does
    // not carry into later tests.
    Locale::current() = Locale();   // point, d.M.yyyy, H:mm:ss
}

void TestSettings::savedDefaultsHoldEveryKey()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QVS82002.set"));
    // Whole-second dates are matched against a window from one second before the load to one
    // second after it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Settings s;
    s.load(path, kDocs);   // a missing file: every key at its default
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    s.save(path);

    const IniFile saved(path);
    QSet<QString> expected;
    for (const Key &k : allKeys()) {
        const QString where = k.section + QLatin1Char('/') + k.key;
        if (!k.written) {
            QVERIFY2(!saved.hasKey(k.section, k.key), qPrintable(where + QStringLiteral(" must not be written")));
            continue;
        }
        // Stored lower-case so the sweep over the saved file matches sections and keys without
        // regard to case.
        expected.insert(k.section.toLower() + QLatin1Char('/') + k.key.toLower());
        QVERIFY2(saved.hasKey(k.section, k.key), qPrintable(where + QStringLiteral(" missing")));
        const QString text = saved.readString(k.section, k.key);
        if (k.defaultText == QLatin1String("<now>")) {
            bool ok = false;
            const QDateTime t = Locale::current().parseDateTime(text, &ok);
            QVERIFY2(ok && t >= before && t <= after, qPrintable(where + QStringLiteral(": ") + text));
        } else {
            QVERIFY2(text == k.defaultText, qPrintable(where + QStringLiteral(": ") + text + QStringLiteral(" != ") + k.defaultText));
        }
    }
    // Nothing else is written: a key of the record that the file does not know fails here.
    for (const QString &section : saved.sections())
        for (const QString &key : saved.keys(section))
            QVERIFY2(expected.contains(section.toLower() + QLatin1Char('/') + key.toLower()),
                     qPrintable(section + QLatin1Char('/') + key + QStringLiteral(" is not a settings key")));
}

void TestSettings::everyKeyIsReadAndWrittenBack()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.set"));
    const QString out = dir.filePath(QStringLiteral("out.set"));
    const QList<Key> keys = allKeys();
    // Every key, read-only ones included, is at its other text in the input file.
    writeAll(in, fileWith(keys, true));

    Settings s(kDocs);
    s.load(in, kDocs);
    s.save(out);
    const IniFile saved(out);
    for (const Key &k : keys) {
        if (!k.written)
            continue;
        // A missing key reads as "<missing>", which equals no other text in the table.
        const QString text = saved.readString(k.section, k.key, QStringLiteral("<missing>"));
        QVERIFY2(text == k.otherText, qPrintable(k.section + QLatin1Char('/') + k.key + QStringLiteral(": ") + text
                                                 + QStringLiteral(" != ") + k.otherText));
    }
    // The read-only keys reach the record.
    QCOMPARE(s.VypSumy.WAW, QStringLiteral("DING.WAV"));
    QCOMPARE(s.MPol.PlusDesetineMistaNaProtokol, 4);
    QCOMPARE(s.AD0.Zero[11], 0.05);
    QCOMPARE(s.AD1.Full[0], 0.28);
    // A few members checked by name, so that a key bound to the wrong member shows up.
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("/dev/tty"));
    QCOMPARE(s.SetPCAdv.CharSetElvor, 204);
    QCOMPARE(s.SetPCAdv.TimeSlotStatus, 150);
    QCOMPARE(s.Meatest2.Value, 12.5);
    // media[7] is ParaKondenzat and index 5 its last input, whose other text is 0.125.
    QCOMPARE(s.AD821.media[7].SkutHEnd[5], 0.125f);
    QCOMPARE(s.AD8291.DorazMax[3], 31.25);
    // RxP48 is 0 in the input file, so it reads as false.
    QCOMPARE(s.ProtCSV.RxP[48], false);
    // 1.2.2023 3:04:05 in the day-first locale is 1 February 2023 at 3:04:05.
    QCOMPARE(s.ParDBFErase.DateTimeStart, QDateTime(QDate(2023, 2, 1), QTime(3, 4, 5)));
}

void TestSettings::emptyFileGivesTheLinkDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.set"));
    writeAll(path, QByteArray());
    Settings s(QStringLiteral("/elsewhere/"));
    // Set before the load to show that an empty file resets it to its default 0.
    s.SetPC.DA = 99;
    s.load(path, kDocs);
    QCOMPARE(s.SetPC.DA, 0);
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("COM0"));
    QCOMPARE(s.SetPC.RS485IxSpeed, 6);   // 4800 Bd
    QCOMPARE(s.SetPC.IParita, 0);
    QCOMPARE(s.SetPCAdv.TimeSlot, 2000);
    QCOMPARE(s.SetPCAdv.TimeSlotStatus, 300);
    QCOMPARE(s.SetPCAdv.MaxRetransmission, 3);
    QCOMPARE(s.SetPCAdv.CFiledProfiBus, false);
    // Paths take the documents folder given to load (kDocs), not the one given to the constructor.
    QCOMPARE(s.BIN.File, kDocs + QStringLiteral("default.bin"));
    QCOMPARE(s.AD821.media[0].SkutHEnd[0], 179.492f);
    QCOMPARE(s.AD821.media[1].SkutHEnd[0], 313.597f);
    QCOMPARE(s.AD821.media[1].SkutHPoc[1], 1.0f);
}

void TestSettings::valueForms_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("inFile");   // "<none>": key absent
    QTest::addColumn<QString>("saved");    // "<now>": the current date and time

    // Any non-zero integer, negative too, turns CFiledProfiBus on and is saved as 128; text that
    // is not a number gives off.
    QTest::newRow("CFiledProfiBus 5 is on, written 128") << "SetPCAdv" << "CFiledProfiBus" << "5" << "128";
    QTest::newRow("CFiledProfiBus -1 is on") << "SetPCAdv" << "CFiledProfiBus" << "-1" << "128";
    QTest::newRow("CFiledProfiBus 0 is off") << "SetPCAdv" << "CFiledProfiBus" << "0" << "0";
    QTest::newRow("CFiledProfiBus text is off") << "SetPCAdv" << "CFiledProfiBus" << "on" << "0";
    // A value other than 204, here 186, is saved as 238.
    QTest::newRow("CharSetElvor other than 204 is 238") << "SetPCAdv" << "CharSetElvor" << "186" << "238";
    // Port names are kept whole: Linux names are longer than the 8 characters of COM names.
    QTest::newRow("port name of 8 kept") << "SetPC" << "RS485PortName" << "COM12345" << "COM12345";
    QTest::newRow("long port name kept") << "SetPC" << "RS485PortName" << "ttyXRUSB0" << "ttyXRUSB0";
    QTest::newRow("port path kept") << "SetPC" << "RS485PortName" << "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0"
                                    << "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0";
    QTest::newRow("calibrator port kept") << "Meatest1" << "Com" << "ttyUSB12" << "ttyUSB12";
    // Perioda keeps only its first 9 characters: "100:00:00:00" becomes "100:00:00".
    QTest::newRow("period cut to 9") << "VypSumy" << "Perioda" << "100:00:00:00" << "100:00:00";
    // Paths are cut to 255 characters: 300 come back as 255.
    QTest::newRow("path cut to 255") << "BIN" << "File" << QString(300, QLatin1Char('p')) << QString(255, QLatin1Char('p'));
    QTest::newRow("language keeps its folder in the record")
        << "Main" << "Language" << "C:\\QVS\\english.lang" << "C:\\QVS\\english.lang";
    // Blanks round an integer are dropped.
    QTest::newRow("integer with blanks") << "SetPC" << "DA" << " 17 " << "17";
    // Non-numeric, empty and absent TimeSlot all save as its default 2000.
    QTest::newRow("non-numeric integer gives the default") << "SetPCAdv" << "TimeSlot" << "dlouho" << "2000";
    QTest::newRow("empty integer gives the default") << "SetPCAdv" << "TimeSlot" << "" << "2000";
    QTest::newRow("missing integer gives the default") << "SetPCAdv" << "TimeSlot" << "<none>" << "2000";
    // Any non-zero integer is true and is saved as 1.
    QTest::newRow("bool 2 is true") << "ZDisplej" << "PerCist" << "2" << "1";
    QTest::newRow("non-numeric bool gives the default") << "ZDisplej" << "ZobrObaSloupce" << "ano" << "1";
    // A comma is accepted when reading even under the point locale, and the value is saved with
    // the locale's point.
    QTest::newRow("float with the other separator") << "Meatest1" << "Value" << "12,5" << "12.5";
    // NAN is not taken as a number, so the default 100 is saved.
    QTest::newRow("non-numeric float gives the default") << "Meatest1" << "Value" << "NAN" << "100";
    QTest::newRow("float in exponent form") << "AD829" << "VREF" << "1.25E0" << "1.25";
    // A date alone gets midnight.
    QTest::newRow("date without time") << "ParDBFErase" << "DateTimeStart" << "24.12.2023" << "24.12.2023 0:00:00";
    // Text that is not a date, 31 February, or no key at all give the load time.
    QTest::newRow("malformed date gives now") << "ParDBFErase" << "DateTimeEnd" << "zítra" << "<now>";
    QTest::newRow("impossible date gives now") << "ArchivVycteni" << "DateTimeEnd" << "31.2.2023 1:00:00" << "<now>";
    QTest::newRow("missing date gives now") << "ArchivVycteni" << "DateTimeStart" << "<none>" << "<now>";
}

void TestSettings::valueForms()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, inFile);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QVS82002.set"));
    IniFile ini(path);
    // This second key keeps the file non-empty in the rows where the tested key is left out.
    ini.writeString(QStringLiteral("Main"), QStringLiteral("WTop"), QStringLiteral("1"));
    if (inFile != QLatin1String("<none>"))
        ini.writeString(section, key, inFile);
    ini.save();

    // The window spans both the load and the save, since either may set a "<now>" date.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Settings s(kDocs);
    s.load(path, kDocs);
    s.save(path);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QString text = IniFile(path).readString(section, key, QStringLiteral("<missing>"));
    if (saved == QLatin1String("<now>")) {
        bool ok = false;
        const QDateTime t = Locale::current().parseDateTime(text, &ok);
        QVERIFY2(ok && t >= before && t <= after, qPrintable(text));
    } else {
        QCOMPARE(text, saved);
    }
}

void TestSettings::readOnlyAndUnknownKeysStayAsTheyAre()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QVS82002.set"));
    // Beside the comment, the file has an unknown key in a known section, a read-only key with
    // blanks round '=', read-only AD0 and MPol keys, and a whole unknown section.
    const QByteArray before =
        "; kept comment\r\n"
        "[Main]\r\nWTop=5\r\nMojeVolba=ano\r\n"
        "[VypSumy]\r\nWAW = zvonek.wav\r\n"
        "[AD0]\r\nZero3=0.041\r\n"
        "[MPol]\r\nPlusDesetineMistaNaProtokol=3\r\n"
        "[CiziSekce]\r\nx=1\r\n";
    writeAll(path, before);

    Settings s(kDocs);
    s.load(path, kDocs);
    QCOMPARE(s.VypSumy.WAW, QStringLiteral("zvonek.wav"));
    QCOMPARE(s.AD0.Zero[3], 0.041);
    QCOMPARE(s.MPol.PlusDesetineMistaNaProtokol, 3);
    s.VypSumy.WAW = QStringLiteral("changed.wav");   // never reaches the file
    // WTop changes so the save must rewrite a known key in place while keeping its neighbours.
    s.Main.WTop = 6;
    s.save(path);

    const QByteArray after = readAll(path);
    // The comment, the section order and the unknown key stay where they were; only WTop's value
    // changes.
    QVERIFY(after.startsWith("; kept comment\r\n[Main]\r\nWTop=6\r\nMojeVolba=ano\r\n"));
    // WAW keeps its blanks and its value from the file, not the one changed in the record.
    QVERIFY(after.contains("\r\nWAW = zvonek.wav\r\n"));
    QVERIFY(after.contains("[AD0]\r\nZero3=0.041\r\n[MPol]\r\nPlusDesetineMistaNaProtokol=3\r\n"));
    QVERIFY(after.contains("[CiziSekce]\r\nx=1\r\n"));
    const IniFile saved(path);
    // The save adds none of the other 23 AD0 keys.
    QCOMPARE(saved.keys(QStringLiteral("AD0")), QStringList{QStringLiteral("Zero3")});
}

void TestSettings::floatsAndDatesFollowTheLocale_data()
{
    QTest::addColumn<QString>("system");   // a system locale, or empty for the two columns after it
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("dateText");

    // Comma separator with a day-first format: 12.5 is saved as 12,5 and 7 March 2024 as 7.3.2024.
    QTest::newRow("comma, day first") << "" << QChar(',') << "d.M.yyyy" << "12,5" << "7.3.2024 8:09:10";
    // Month-first format puts the 3 of March before the 7.
    QTest::newRow("point, month first") << "" << QChar('.') << "M/d/yyyy" << "12.5" << "3/7/2024 8:09:10";
    // No locale configured on the machine: not "7 3 2024 8:09:10".
    QTest::newRow("C locale") << "C" << QChar() << "" << "12.5" << "7.3.2024 8:09:10";
}

void TestSettings::floatsAndDatesFollowTheLocale()
{
    QFETCH(QString, system);
    QFETCH(QChar, separator);
    QFETCH(QString, dateFormat);
    QFETCH(QString, valueText);
    QFETCH(QString, dateText);
    if (!system.isEmpty()) {
        // A named system locale replaces the whole current Locale; otherwise only the separator
        // and short date format change on the default that init set.
        Locale::current() = Locale::fromQLocale(QLocale(system));
    } else {
        Locale::current().setDecimalSeparator(separator);
        Locale::current().setShortDateFormat(dateFormat);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QVS82002.set"));
    Settings s(kDocs);
    s.Meatest1.Value = 12.5;
    s.AD829.VREF = 1.25;
    s.ArchivVycteni.DateTimeStart = QDateTime(QDate(2024, 3, 7), QTime(8, 9, 10));
    s.save(path);

    const IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("Meatest1"), QStringLiteral("Value")), valueText);
    QCOMPARE(ini.readString(QStringLiteral("ArchivVycteni"), QStringLiteral("DateTimeStart")), dateText);

    // A fresh record loading the same file under the same locale must get the exact values back.
    Settings back(kDocs);
    back.load(path, kDocs);
    QCOMPARE(back.Meatest1.Value, 12.5);
    QCOMPARE(back.AD829.VREF, 1.25);
    QCOMPARE(back.ArchivVycteni.DateTimeStart, s.ArchivVycteni.DateTimeStart);
}

void TestSettings::unreadableFileKeepsTheRecord()
{
    QTemporaryDir dir;
    Settings s(kDocs);
    s.SetPC.DA = 42;
    // Loading a directory path throws InputError, and DA set before the load still reads 42.
    QVERIFY_THROWS_EXCEPTION(InputError, s.load(dir.path(), kDocs));
    QCOMPARE(s.SetPC.DA, 42);
}

void TestSettings::saveFailureIsReported()
{
    QTemporaryDir dir;
    Settings s(kDocs);
    // Saving into a folder that does not exist throws InputError.
    QVERIFY_THROWS_EXCEPTION(InputError, s.save(dir.filePath(QStringLiteral("missing/QVS82002.set"))));
}

// Runs without a GUI application object; the .moc include supplies the meta-object code for the
// Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
