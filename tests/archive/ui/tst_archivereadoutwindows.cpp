/*
 * Exercises two archive windows against a simulated device. TDArchivaceVycteni2 reads archive
 * blocks into DBF tables named after the blocks, and TAMazatArchiv erases a block after two
 * questions. init and cleanup wrap each test in beginWindowTest and endWindowTest with prompts_,
 * which supplies the answers set in it and records questions and messages for the checks. Every
 * test adds an Elvor29 device at address 0 and opens the link at 115200 baud. It then builds a
 * window over sim.commands and calls load() before anything else.
 */
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "archive/dbf/DbfTable.h"
#include "archive/ui/TAMazatArchiv.h"
#include "archive/ui/TDArchivaceVycteni2.h"
#include "base/Settings.h"
#include "ui/TFProgress.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

class TestArchiveReadoutWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { beginWindowTest(prompts_); }
    void cleanup() { endWindowTest(); }

    void readsBlocksIntoTablesNamedAfterTheBlocks()
    {
        SimLink sim;
        sim.bus->addDevice(0, sim::Profile::Elvor29);
        sim.open(0, 115200);
        QTemporaryDir dir;
        Settings settings;
        settings.ArchivVycteni.Adresar = dir.path();
        settings.ArchivVycteni.ObdobiIx = 5;
        TFProgress progress;
        TDArchivaceVycteni2 w(settings, sim.commands, &progress, dir.path());
        w.load();
        // Table names come from the device's block names: block 1 gives vs_15min.dbf and block 4
        // gives vs_stav.dbf.
        QCOMPARE(child<QLineEdit>(&w, "Soubor1")->text(), QStringLiteral("vs_15min.dbf"));
        QCOMPARE(child<QLineEdit>(&w, "Soubor4")->text(), QStringLiteral("vs_stav.dbf"));
        QVERIFY(shownInWindow(child<QLabel>(&w, "LNoveZaznamy")));
        // After opening the settings hold the whole range, shown as "vše" next time.
        QCOMPARE(settings.ArchivVycteni.ObdobiIx, 6);
        QCOMPARE(settings.ArchivVycteni.DateTimeEnd.date(), QDate(2063, 12, 31));

        // The table does not exist yet: the show button says so and keeps the viewer's file.
        const QString viewerFile = settings.Databaze.NameDat;
        clickButton(&w, "BDatabaze1");
        QCOMPARE(prompts_.messages.last(), QStringLiteral("Soubor \"vs_15min.dbf\" nebyl nalezen."));
        QCOMPARE(settings.Databaze.NameDat, viewerFile);

        // Reading block 4 creates its table plus a _STATUS companion, with CAS_ELVOR as field 0,
        // and leaves no temp20.dbf behind.
        clickButton(&w, "BPrecist4");
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("vs_stav.dbf"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("vs_stav_STATUS.dbf"))));
        DbfTable t;
        t.open(dir.filePath(QStringLiteral("vs_stav.dbf")), DbfTable::OpenMode::ReadOnly);
        QVERIFY(t.rowCount() > 0);
        QCOMPARE(t.field(0).name, QStringLiteral("CAS_ELVOR"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("temp20.dbf"))));

        // The file-name choice with dates.
        w.setPeriodChoice(2);
        // With a period chosen and file-name choice 1, the name gains a suffix after the block
        // name, and it must still contain no '/'.
        w.setFileNameChoice(1);
        QVERIFY(w.fileName(1).startsWith(QStringLiteral("vs_15min_")));
        QVERIFY(!w.fileName(1).contains(u'/'));
    }

    void aDeviceNameCannotLeaveTheTableDirectory()
    {
        SimLink sim;
        sim::VirtualDevice &d = sim.bus->addDevice(0, sim::Profile::Elvor29);
        sim.open(0, 115200);
        Q_UNUSED(d);
        // The names sent are separated by CR LF, and the first line is not taken as a block name.
        // The checks below trace the rest: ../../evil becomes _.._.._evil.dbf, a\b becomes
        // a_b.dbf, the empty name becomes blok3.dbf and CON becomes _CON.dbf.
        sim.commands.writeStream(6, 0x80000000u, QByteArray("x\r\n../../evil\r\na\\b\r\n\r\nCON"), 255);
        QTemporaryDir dir;
        Settings settings;
        settings.ArchivVycteni.Adresar = dir.path();
        TDArchivaceVycteni2 w(settings, sim.commands, nullptr, dir.path());
        w.load();
        QCOMPARE(w.fileName(1), QStringLiteral("_.._.._evil.dbf"));
        QCOMPARE(w.fileName(2), QStringLiteral("a_b.dbf"));
        QCOMPARE(w.fileName(3), QStringLiteral("blok3.dbf"));
        QCOMPARE(w.fileName(4), QStringLiteral("_CON.dbf"));
    }

    void aConfigurationOfAnotherLengthStopsTheDialog()
    {
        SimLink sim;
        sim::VirtualDevice &d = sim.bus->addDevice(0, sim::Profile::Elvor29);
        sim.open(0, 115200);
        sim::SimObject &cfg = *d.store().find(6, 0);
        // The main configuration now reads as 100 zero bytes and stream reads return nothing, so
        // load must reject it with ElvorError.
        cfg.read = [](const sim::ReadArgs &a) { return a.stream ? QByteArray() : QByteArray(100, '\0'); };
        Settings settings;
        TDArchivaceVycteni2 w(settings, sim.commands, nullptr, QDir::tempPath());
        try {
            w.load();
            QFAIL("a short configuration was accepted");
        } catch (const ElvorError &e) {
            QCOMPARE(e.message(), QStringLiteral("Nepodařilo se načíst hlavní konfiguraci archivace!"));
        }
    }

    void eraseWindowAsksTwice()
    {
        SimLink sim;
        sim.bus->addDevice(0, sim::Profile::Elvor29);
        sim.open(0, 115200);
        TAMazatArchiv w(sim.commands, nullptr);
        w.load();
        QCOMPARE(child<QAbstractButton>(&w, "BBlok2")->text(), QStringLiteral("Smazat blok  2"));
        // This request returns data before any erase; the same check after each click shows
        // whether block 2 was erased.
        QVERIFY(!sim.commands.readRequest(3, 0, 0x00420000 - 1).isEmpty());
        // Yes then Yes leaves the data in place; only Yes then No, two answers later, erases it.
        prompts_.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
        clickButton(&w, "BBlok2");
        QCOMPARE(prompts_.questions.last(), QStringLiteral("Skutečně stará data nepotřebujete?"));
        QVERIFY(!sim.commands.readRequest(3, 0, 0x00420000 - 1).isEmpty());
        prompts_.answers = {Prompter::Answer::Yes, Prompter::Answer::No};
        clickButton(&w, "BBlok2");
        QVERIFY(sim.commands.readRequest(3, 0, 0x00420000 - 1).isEmpty());
    }

private:
    ScriptedPrompter prompts_;
};

QTEST_MAIN(TestArchiveReadoutWindows)
#include "tst_archivereadoutwindows.moc"
