/*
 * Tests the Modbus map. modbusRegister computes register addresses for each addressing version.
 * readModbusMapSource gathers what the report needs from a simulated device, and modbusMapReport
 * turns that into fixed-width text lines. saveModbusMap and saveModbusMapCommand write the lines
 * to a file, the latter choosing the name through a prompter. Device adds unit 0 and opens the
 * link, and section() cuts one headed block out of a report. Version 2 addressing is reported only
 * when the device's telegram objects answer; a failing probe falls back to version 1.
 */
#include "config/ModbusMap.h"

#include "support/ScriptedPrompter.h"
#include "support/SimLink.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/Settings.h"
#include "model/Catalogue.h"
#include "sim/ObjectStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

namespace {

// SimLink supplies commands, bus and device(); the constructor only adds unit 0 and opens the
// link.
struct Device : SimLink {
    explicit Device(Profile p) : SimLink(p)
    {
        bus->addDevice(0, p);
        open();
    }
    sim::ObjectStore &store() const { return device().store(); }
    // Reads the source and formats it with an empty date text, so the report ends with an empty
    // line.
    QStringList report(bool hex = true) { return modbusMapReport(readModbusMapSource(commands), hex, QString()); }
};

// The lines of the report from the heading `title` up to the next empty line.
QStringList section(const QStringList &report, const QString &title)
{
    // The result starts with the heading itself, so index 1 is the column header. It stops at the
    // first empty line or at the end, and a missing heading gives an empty list.
    const qsizetype at = report.indexOf(title);
    if (at < 0)
        return {};
    QStringList out;
    for (qsizetype i = at; i < report.size() && !report.at(i).isEmpty(); ++i)
        out.append(report.at(i));
    return out;
}

// Columns are padded with runs of spaces, so empty parts are skipped to get the words.
QStringList words(const QString &line) { return line.split(u' ', Qt::SkipEmptyParts); }

} // namespace

class TestModbusMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Known answers of the register areas.
    void registers_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("index");
        QTest::addColumn<quint32>("address");
        // In version 2 the address is the column's area plus the index. In version 1 it steps by
        // the format's width in registers: single index 3 gives 0x1206 (two each) and double index
        // 2 gives 0x2008 (four each).
        QTest::newRow("instant 3 single v2") << 2 << 4 << 1 << 3 << 0x1203u;
        QTest::newRow("instant 3 single v1") << 1 << 4 << 1 << 3 << 0x1206u;
        QTest::newRow("sums 2 double v1") << 1 << 0 << 2 << 2 << 0x2008u;
        QTest::newRow("sums 2 double v2") << 2 << 0 << 2 << 2 << 0x2002u;
        QTest::newRow("user sums 1 extended v1") << 1 << 1 << 3 << 1 << 0x3085u;
        QTest::newRow("quarter-hour time 2 v1") << 1 << 7 << 9 << 2 << 0x384u;
        QTest::newRow("error word v2") << 2 << 14 << 0 << 0 << 0x700u;
    }
    void registers()
    {
        QFETCH(int, version);
        QFETCH(int, group);
        QFETCH(int, column);
        QFETCH(int, index);
        QFETCH(quint32, address);
        QCOMPARE(modbusRegister(version, modbusMapGroups().at(group).base, column, index), address);
    }

    void reportOfTheNewerDevice()
    {
        Device d(Profile::Elvor29);
        const QStringList r = d.report();
        QCOMPARE(r.mid(0, 4), (QStringList{QStringLiteral("MODBUS - RTU"),
                                           QStringLiteral("Adresy proměnných v Input Registrech (funkce 0x04) "),
                                           QStringLiteral("Adresace verze 2"), QString()}));
        QCOMPARE(r.at(4), QStringLiteral("Typ přístroje                  TYP820 290 110                "));
        const QStringList instant = section(r, QStringLiteral("Okamžité proměnné:"));
        QCOMPARE(instant.at(1), QStringLiteral("Pořadí   Název    Formát : single      "));
        QCOMPARE(instant.at(5), QStringLiteral("   3  Teplota zpátečka 1 [°C] 0x1203      "));
        QCOMPARE(instant.at(12), QStringLiteral("  10  Průtok Qv 3 [m3/h]   0x120A      "));
        const QStringList sums = section(r, QStringLiteral("Sumy:"));
        QCOMPARE(sums.at(1), QStringLiteral("Pořadí   Název    Formát : integer     single      double      extended    "
                                            "trim int.   trim single trim double "));
        QCOMPARE(sums.at(4), QStringLiteral("   2  Teplo 2 [GJ]         0x2         0x1002      0x2002      0x3002      "
                                            "0x4002      0x5002      0x6002      "));
        QCOMPARE(section(r, QStringLiteral("RTC:")).mid(1),
                 (QStringList{QStringLiteral("Pořadí   Název    Formát : pktime      "),
                              QStringLiteral("   0  Datum a čas          0x600       ")}));
        QCOMPARE(section(r, QStringLiteral("Chybové slovo:")).mid(2),
                 QStringList{QStringLiteral("   0  Stavové slovo        0x700       ")});

        const QStringList a = section(r, QStringLiteral("Uživatelský telegram pro linku A: (aktuální nastavení)"));
        QCOMPARE(a.at(1), QStringLiteral("Pořadí   Název    Formát : single           \"Base\" adresa"));
        // Heading and column header, then the eight telegram entries.
        QCOMPARE(a.size(), 2 + 8);
        QCOMPARE(a.at(2), QStringLiteral("   0  Q1TeploGJ                                    0x1F80      "));
        QCOMPARE(a.at(9), QStringLiteral("   7  ErrChybové slovo-                            0x1F87      "));
        // Line B has an empty telegram: heading and header only, then the closing empty lines.
        const qsizetype b = r.indexOf(QStringLiteral("Uživatelský telegram pro linku B: (aktuální nastavení)"));
        // After line B's heading and header come two empty lines, the write section and its
        // closing empty line; with no date text, that empty line is the last line of the report,
        // as the size check below requires.
        QCOMPARE(r.mid(b + 2, 5), (QStringList{QString(), QString(), QStringLiteral("Zápis dat (funkce 0x10) "),
                                               QStringLiteral("Adresa : 0x0        - Nastavení času RTC ve formátu pkTime(4B)"),
                                               QString()}));
        QCOMPARE(r.size(), b + 7);
    }

    void decimalAddresses()
    {
        Device d(Profile::Elvor29);
        const QStringList r = d.report(false);
        // The same addresses in decimal: 0x1203 is 4611 and 0x1F80 is 8064; padding keeps the
        // column width.
        QCOMPARE(section(r, QStringLiteral("Okamžité proměnné:")).at(5),
                 QStringLiteral("   3  Teplota zpátečka 1 [°C] 4611        "));
        QCOMPARE(section(r, QStringLiteral("Uživatelský telegram pro linku A: (aktuální nastavení)")).at(2),
                 QStringLiteral("   0  Q1TeploGJ                                    8064        "));
        QVERIFY(r.contains(QStringLiteral("Adresa : 0          - Nastavení času RTC ve formátu pkTime(4B)")));
    }

    // Without Modbus telegrams the device addresses the older way: no telegram and RTC sections.
    void deviceWithoutModbusTelegramsGivesVersion1()
    {
        Device d(Profile::Elvor20);
        const QStringList r = d.report();
        QCOMPARE(r.at(2), QStringLiteral("Adresace verze 1"));
        QVERIFY(!r.join(u'\n').contains(QLatin1String("Uživatelský telegram")));
        QVERIFY(!r.join(u'\n').contains(QLatin1String("Zápis dat")));
        QCOMPARE(words(section(r, QStringLiteral("Okamžité proměnné:")).at(5)).last(), QStringLiteral("0x1206"));
        const QStringList sum2 = words(section(r, QStringLiteral("Sumy:")).at(4));
        // In version 1, sum 2's address in each of the seven columns is the column's area plus
        // twice the format's register width: 0x4 (integer), 0x1004, 0x2008, 0x300A, 0x4004, 0x5004
        // and 0x6008.
        QCOMPARE(sum2.mid(sum2.size() - 7), (QStringList{QStringLiteral("0x4"), QStringLiteral("0x1004"),
                                                         QStringLiteral("0x2008"), QStringLiteral("0x300A"),
                                                         QStringLiteral("0x4004"), QStringLiteral("0x5004"),
                                                         QStringLiteral("0x6008")}));
        QCOMPARE(r.last(), QStringLiteral(""));
    }

    void anyVersionProbeErrorGivesVersion1_data()
    {
        QTest::addColumn<quint32>("subcode");
        QTest::addColumn<bool>("stream");
        // One row makes telegram B not present; the other makes the catalogue's stream read fail
        // with return code 52.
        QTest::newRow("telegram B") << 0x61000000u << false;
        QTest::newRow("catalogue") << 0x40000000u << true;
    }
    void anyVersionProbeErrorGivesVersion1()
    {
        QFETCH(quint32, subcode);
        QFETCH(bool, stream);
        Device d(Profile::Elvor29);
        // The catalogue shares its Subcode with telegram A; only its text form fails.
        if (stream) {
            sim::SimObject &o = d.store().define(XCommunication, subcode);
            const auto read = o.read;
            // Wraps the existing handler so only stream reads throw and the telegram A form still
            // answers.
            o.read = [read](const sim::ReadArgs &a) -> QByteArray {
                if (a.stream)
                    throw sim::DeviceReturn{52, {}};
                return read(a);
            };
        } else {
            d.store().setNotPresent(XCommunication, subcode, 16);
        }
        const QStringList r = d.report();
        QCOMPARE(r.at(2), QStringLiteral("Adresace verze 1"));
        QCOMPARE(words(section(r, QStringLiteral("Okamžité proměnné:")).at(5)).last(), QStringLiteral("0x1206"));
    }

    // Constants the user sets to NaN disappear from the report, the others keep their numbers.
    void nanUserConstantsAreLeftOut()
    {
        Device d(Profile::Elvor29);
        // The device's own values (one of them NaN already: entry 4), two more set to NaN.
        QByteArray values = d.commands.readBlock(XConst, UserConstantValuesSubcode).mid(4);
        QCOMPARE(values.size(), 8 * 4);
        for (const int i : {1, 6})
            values.replace(4 * i, 4, QByteArray::fromHex("0000c0ff"));
        d.commands.writeBlock(XConst, UserConstantValuesSubcode, values);
        const QStringList s = section(d.report(), QStringLiteral("Uživatelské konstanty:"));
        QStringList shown;
        for (const QString &line : s.mid(2))
            shown.append(words(line).first() + u' ' + words(line).last());
        // Entries 1, 4 and 6 are left out; the rest keep their own addresses at 0x1280 plus the
        // entry number, so gaps show where they were.
        QCOMPARE(shown.join(u','), QStringLiteral("0 0x1280,2 0x1282,3 0x1283,5 0x1285,7 0x1287"));
    }

    // An error within a group ends that group where it happened; the report goes on.
    void failingGroupReadsDropTheRestOfTheGroup()
    {
        Device d(Profile::Elvor29);
        // With these two objects missing, one group loses its whole section. The user constants
        // keep their heading and column header, and the next heading follows with no entries or
        // empty line between.
        d.store().setNotPresent(XConst, 0x41000000, 16);
        d.store().setNotPresent(XVariables, 0x20000000, 16);
        const QStringList r = d.report();
        QVERIFY(!r.contains(QStringLiteral("Pomocné proměnné:")));
        const qsizetype c = r.indexOf(QStringLiteral("Uživatelské konstanty:"));
        QVERIFY(c > 0);
        QCOMPARE(r.at(c + 1), QStringLiteral("Pořadí   Název    Formát : single      "));
        QCOMPARE(r.at(c + 2), QStringLiteral("Čtvrthodinové maxima:"));
    }

    void identificationErrorsPassOn()
    {
        Device d(Profile::Elvor29);
        // A failing identity read is not softened: the exception leaves readModbusMapSource.
        d.store().setNotPresent(XElvor, 0x20000000, 16);
        QVERIFY_THROWS_EXCEPTION(ElvorError, readModbusMapSource(d.commands));
    }

    void dateLineComesLast()
    {
        Device d(Profile::Elvor20);
        // The date text passed in becomes the last line, after an empty line.
        const QStringList r = modbusMapReport(readModbusMapSource(d.commands), true, QStringLiteral("1.2.2025 8:00:00"));
        QCOMPARE(r.last(), QStringLiteral("1.2.2025 8:00:00"));
        QCOMPARE(r.at(r.size() - 2), QString());
    }

    void fileNameIsTheSerialAsAPlainName_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        // Path separators become underscores, ".." becomes "__", and an empty serial becomes
        // "default".
        QTest::newRow("plain") << "29100000" << "29100000_ModBus.txt";
        QTest::newRow("separators") << "a/b\\c" << "a_b_c_ModBus.txt";
        QTest::newRow("up") << ".." << "__ModBus.txt";
        QTest::newRow("empty") << "" << "default_ModBus.txt";
    }
    void fileNameIsTheSerialAsAPlainName()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QCOMPARE(modbusMapFileName(serial), name);
    }

    // The offered name takes the serial of the identity, not line 0 of the older object.
    void saveOffersTheIdentitySerialInTheLastFolder()
    {
        QTemporaryDir dir;
        Device d(Profile::Elvor29);
        d.device().setSerial(QStringLiteral("29107777"));
        d.store().setText(XElvor, 0, {QStringLiteral("OLD00001")});
        Settings settings(dir.path() + u'/');
        settings.ALK.Adresar = dir.filePath(QStringLiteral("earlier/x_ModBus.txt"));
        QDir(dir.path()).mkpath(QStringLiteral("earlier"));

        // Records the path offered to the save dialog and then answers as the scripted prompter
        // would.
        struct Recording : ScriptedPrompter {
            QString offered;
            QString saveFileName(const QString &c, const QString &path, const QString &f) override
            {
                offered = path;
                return ScriptedPrompter::saveFileName(c, path, f);
            }
        } prompter;
        const QString chosen = dir.filePath(QStringLiteral("report.txt"));
        prompter.fileNames = {chosen};
        const QStringList lines = {QStringLiteral("MODBUS - RTU"), QStringLiteral("Okamžité")};
        // The offered name joins the folder of the last saved path with the identity serial; the
        // setting then takes the chosen path.
        QCOMPARE(saveModbusMapCommand(d.commands, lines, settings, prompter), chosen);
        QCOMPARE(prompter.offered, dir.filePath(QStringLiteral("earlier/29107777_ModBus.txt")));
        QCOMPARE(settings.ALK.Adresar, chosen);
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Lines are written with CRLF endings in code page 1250.
        QCOMPARE(f.readAll(), encodeCodePage(QStringLiteral("MODBUS - RTU\r\nOkamžité\r\n"), 1250));
        QVERIFY(prompter.messages.isEmpty());
    }

    void cancelledSaveKeepsTheSetting()
    {
        QTemporaryDir dir;
        Device d(Profile::Elvor20);
        Settings settings(dir.path() + u'/');
        const QString before = settings.ALK.Adresar;
        ScriptedPrompter prompter;
        // No scripted file name means the dialog is cancelled: an empty result, and the setting
        // keeps its earlier value.
        QCOMPARE(saveModbusMapCommand(d.commands, {QStringLiteral("x")}, settings, prompter), QString());
        QCOMPARE(settings.ALK.Adresar, before);
    }

    // A save that fails leaves the earlier file whole and says why.
    void failedSaveKeepsTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.txt"));
        saveModbusMap({QStringLiteral("old")}, path);
        // The folder is made read-only; the probe detects an account that can still write there,
        // in which case the test is skipped.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly))
            QSKIP("the folder stays writable (running as root)");
        QVERIFY_THROWS_EXCEPTION(InputError, saveModbusMap({QStringLiteral("new")}, path));
        // Write permission is restored so the file can be read back and the temporary folder
        // removed.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old\r\n"));
    }

    void saveIntoAMissingFolderSaysWhere()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/r.txt"));
        try {
            saveModbusMap({QStringLiteral("x")}, path);
            QFAIL("saved into a missing folder");
        } catch (const InputError &e) {
            // The error message begins with the path that failed.
            QVERIFY(e.message().startsWith(path));
        }
    }

    void textsOutsideTheCodePageAreWrittenAsUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.txt"));
        // Cyrillic text has no code page 1250 form, so the whole file is written as UTF-8 with a
        // byte order mark.
        saveModbusMap({QStringLiteral("Давление")}, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Давление\r\n").toUtf8());
    }
};

// The report and save tests need no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestModbusMap)
#include "tst_modbusmap.moc"
