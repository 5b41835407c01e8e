/*
 * Exercises the dialog that writes a saved parameter file into a device, TDCtiUlozELVOR, and the
 * interactive save, driving real widgets found by object name. Files are first produced by
 * saveParameters from a simulated device. The dialog's prepare then reads one and fills labels and
 * the group list, where each row's flags, text and tool tip tell whether that group can be written
 * and why not. Prompts go through the ScriptedPrompter member, installed by beginWindowTest before
 * each test and released by endWindowTest after it. Queued file names and answers stand in for
 * user input, and shown messages, questions and opened documents are recorded for checks.
 */
#include "paramfile/ParamSim.h"
#include "support/InstalledHelp.h"
#include "support/WindowTest.h"

#include "base/Folders.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterLoad.h"
#include "paramfile/ParameterSave.h"
#include "paramfile/ui/SaveParameters.h"
#include "paramfile/ui/TDCtiUlozELVOR.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;
using namespace paramtest;
using elvor::sim::Profile;

class TestLoadDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir_.isValid());
        beginWindowTest(prompter_);
    }
    void cleanup() { endWindowTest(); }

    void showsBothIdentitiesAndOffersOnlyFittingGroups()
    {
        // The file comes from the older profile while the dialog talks to the newer one, so
        // identities differ and several groups cannot fit.
        const QString path = saveFrom(Profile::Elvor20);
        SimDevice dev(Profile::Elvor29);
        Settings settings(dir_.path() + QLatin1Char('/'));
        TDCtiUlozELVOR dialog(dev.commands, settings);
        QVERIFY(dialog.prepare(path));
        QCOMPARE(label(dialog, "LElvorVyrCislo"), QStringLiteral("29100000"));
        QCOMPARE(label(dialog, "LFileVyrCislo"), QStringLiteral("20000000"));
        QCOMPARE(label(dialog, "LElvorCalc"), QStringLiteral("TPLYN 4.21/07"));
        QCOMPARE(label(dialog, "LFileCalc"), QStringLiteral("TEPLO 2.07/03"));
        QCOMPARE(label(dialog, "Panel1"), QStringLiteral("Security NO"));
        QVERIFY(dialog.windowTitle().startsWith(QStringLiteral("Nastavit parametry ELVORu ze souboru \"")));
        QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("elvor20.e20\"")));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("ChNastavit"));
        // 16 group rows; the indexes below are positions in this list.
        QCOMPARE(list->count(), 16);
        // Another menu length, other outputs, another calculation version; the file's device
        // has no Modbus lists.
        for (int g : {0, 1, 10})
            QVERIFY(list->item(g)->flags() & Qt::ItemIsUserCheckable);
        // These are disabled, and the row's text is printed on failure to name the group.
        for (int g : {2, 3, 4, 5, 6, 7, 8, 9, 12, 15})
            QVERIFY2(!(list->item(g)->flags() & Qt::ItemIsEnabled), qPrintable(list->item(g)->text()));
        // A group the file's device failed to answer gives that reason as its tool tip, while
        // group 7, also disabled, has an empty tool tip.
        QCOMPARE(list->item(12)->toolTip(), QStringLiteral("sekci [ModBusA] se při uložení nepodařilo načíst z ELVORu"));
        QCOMPARE(list->item(7)->toolTip(), QString());
        QCOMPARE(list->item(15)->text(), QStringLiteral("Archivace !! nastavení smaže uložená data !!"));
    }

    void writesTheTickedGroupsAndShowsTheirOutcome()
    {
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice dev(Profile::Elvor29);
        // Every write to XConfig 0 throws a device return with code 22, so one ticked group fails
        // while the others succeed.
        dev.store().find(XConfig, 0)->write = [](const sim::WriteArgs &) { throw sim::DeviceReturn{22, {}}; };
        Settings settings(dir_.path() + QLatin1Char('/'));
        TDCtiUlozELVOR dialog(dev.commands, settings);
        QVERIFY(dialog.prepare(path));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("ChNastavit"));
        for (int g : {0, 1, 5})
            list->item(g)->setCheckState(Qt::Checked);
        // Clears the log so the write check sees only what the button caused.
        dev.log->clear();
        dialog.findChild<QPushButton *>(QStringLiteral("BZapis"))->click();
        const QString memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("OK"))->toPlainText();
        // Err on the first line, OK on the second and sixth, every other line empty. The failure
        // is shown in the memo, not as a message.
        QCOMPARE(memo.split(QLatin1Char('\n')),
                 (QStringList{"Err", "OK", "", "", "", "OK", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
        QVERIFY(prompter_.messages.isEmpty());
        QVERIFY(!dev.log->writes().isEmpty());
    }

    void archiveWarningAnsweredNoWritesNothing()
    {
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice dev(Profile::Elvor29);
        Settings settings(dir_.path() + QLatin1Char('/'));
        TDCtiUlozELVOR dialog(dev.commands, settings);
        QVERIFY(dialog.prepare(path));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("ChNastavit"));
        for (int g : {0, 15})
            list->item(g)->setCheckState(Qt::Checked);
        // Ticking the archive group (15) makes the write ask this question first. The scripted No
        // stops before any write, including group 0's, and leaves the memo empty.
        prompter_.answers = {Prompter::Answer::No};
        dev.log->clear();
        // Calls the slot directly instead of clicking the button.
        dialog.BZapisClick();
        QCOMPARE(prompter_.questions, QStringList{QStringLiteral("S nastavením archivace budou smazana archivována data !!!")});
        QVERIFY(dev.log->writes().isEmpty());
        QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("OK"))->toPlainText(), QString());
    }

    void cancelledFileDialogShowsNothing()
    {
        SimDevice dev(Profile::Elvor29);
        Settings settings(dir_.path() + QLatin1Char('/'));
        const QString before = settings.AdresarHW.Adresar;
        TDCtiUlozELVOR dialog(dev.commands, settings);
        // No file name is queued, so the file choice is cancelled. The dialog is rejected, the
        // remembered path stays and the device is never asked.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(settings.AdresarHW.Adresar, before);
        QVERIFY(dev.log->requests.isEmpty());
    }

    void setUpErrorIsShownAndTheDialogDoesNotAppear()
    {
        const QString path = dir_.filePath(QStringLiteral("spatny.e20"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file whose MKKONST item is not a valid decimal number, so setting it up fails.
        f.write("[IDENT]\r\n[MKKONST]\r\nPocet=1\r\nItem0=1.2.3\r\n");
        f.close();
        SimDevice dev(Profile::Elvor29);
        Settings settings(dir_.path() + QLatin1Char('/'));
        prompter_.fileNames = {path};
        TDCtiUlozELVOR dialog(dev.commands, settings);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // The chosen path is remembered even though the file could not be used.
        QCOMPARE(settings.AdresarHW.Adresar, path);
        QCOMPARE(prompter_.messages.size(), 1);
        QVERIFY(prompter_.messages.first().contains(QStringLiteral("'1.2.3' není platné desetinné číslo")));
        QVERIFY(dev.log->writes().isEmpty());
    }

    // A group the file lacks is shown as not available, with the reason, and cannot be ticked.
    void groupTheFileLacksSaysWhy()
    {
        const QString path = saveFrom(Profile::Elvor29);
        {
            // Scoped so the IniFile saves and is destroyed before the dialog reads the file.
            IniFile ini(path);
            ini.eraseSection("Okruh");
            ini.save();
        }
        SimDevice dev(Profile::Elvor29);
        Settings settings(dir_.path() + QLatin1Char('/'));
        TDCtiUlozELVOR dialog(dev.commands, settings);
        QVERIFY(dialog.prepare(path));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("ChNastavit"));
        // The row text gains the reason after the group name, the same reason becomes the tool
        // tip, and group 0 keeps its plain text.
        QCOMPARE(list->item(1)->text(), QStringLiteral("Název okruhu  ( )  (nedostupné: v souboru chybí sekce [Okruh])"));
        QVERIFY(!(list->item(1)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(list->item(1)->toolTip(), QStringLiteral("v souboru chybí sekce [Okruh]"));
        QCOMPARE(list->item(0)->text(), QStringLiteral("ELVOR - (podsvětlení displeje, jazyk,..."));
    }

    // Saving two devices one after the other in the window: what the second device does not
    // answer stays out of its file instead of coming from the first device's dump.
    void saveOfASecondDeviceCarriesNothingOfTheFirst()
    {
        SimDevice dev(Profile::Elvor29);
        // A second virtual device at station 1 on the same bus.
        sim::VirtualDevice &second = dev.bus->addDevice(1, Profile::Elvor29);
        // Gives the first device M-Bus A data, so the first file carries items the second file
        // must not inherit.
        dev.commands.writeBlock(XCommunication, 0x40000000, QByteArray::fromHex("0a0b0c"));
        // The second device refuses six objects with code 22, each of which the dump tolerates.
        for (auto [code, subcode] : {std::pair<quint8, quint32>{XConfig, 0}, {XElvor, 0x18000000}, {XErrors, 0x40000000},
                                     {XCommunication, 0x40000000}, {XUsrSum, 0x03000000}, {XBalance, 0x70000000}})
            second.store().setNotPresent(code, subcode, 22);
        Settings settings(dir_.path() + QLatin1Char('/'));
        const QString first = dir_.filePath(QStringLiteral("a.e20"));
        const QString other = dir_.filePath(QStringLiteral("b.e20"));
        prompter_.fileNames = {first, other};
        saveParametersInteractive(dev.commands, settings, nullptr);
        // The same save command runs again after switching station, so anything kept from the
        // first dump would show up in the second file.
        dev.link.setStationAddress(1);
        saveParametersInteractive(dev.commands, settings, nullptr);
        QCOMPARE(prompter_.messages.size(), 2);
        QVERIFY(IniFile(first).hasKey("MBusA", "Item2"));

        const IniFile b(other);
        QCOMPARE(b.readString("IDENT", "serial"), second.serial());
        // nenacteno lists the sections the dump could not read, separated by commas.
        QCOMPARE(b.readString("IDENT", "nenacteno"), QStringLiteral("SetELVOR,Okruh,ErrMsg,USRSUMY,MBusA,Bilance"));
        for (const char *section : {"Okruh", "ErrMsg", "USRSUMY", "MBusA", "Bilance"})
            QVERIFY2(!b.hasSection(section), section);
        // Its SetELVOR entries lack refreshValues, and MBusB, which was not refused, is still
        // written.
        QVERIFY(!b.hasKey("SetELVOR", "refreshValues"));
        QVERIFY(b.hasSection("MBusB"));

        // Loading that file (into the first device) offers none of those groups and says why.
        dev.link.setStationAddress(0);
        DeviceStateImage img;
        ParameterLoad load(dev.commands, img);
        load.prepare(other);
        // Each group whose section failed when saved is disabled, and its refusal text gives that
        // reason.
        for (int g : {GroupSettings, GroupCircuitName, GroupMessages, GroupMbusA}) {
            QVERIFY(!load.groupEnabled(g));
            QVERIFY2(load.groupRefusal(g).contains(QStringLiteral("nepodařilo načíst z ELVORu")),
                     qPrintable(load.groupRefusal(g)));
        }
    }

    void helpButtonOpensTheDialogsContextOrSaysThereIsNone()
    {
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice dev(Profile::Elvor29);
        Settings settings(dir_.path() + QLatin1Char('/'));
        TDCtiUlozELVOR dialog(dev.commands, settings);
        QVERIFY(dialog.prepare(path));
        auto *help = dialog.findChild<QPushButton *>(QStringLiteral("BHelp"));
        {
            // InstalledHelp provides a help file while this block lasts. The click opens one
            // document at fragment 1650 and shows no message.
            InstalledHelp installed;
            help->click();
            QVERIFY(prompter_.messages.isEmpty());
            QCOMPARE(prompter_.documents.size(), 1);
            QCOMPARE(prompter_.documents.first().fragment(), QStringLiteral("1650"));
        }
        // Without a help file beside the program the user is told so, and nothing opens.
        QTemporaryDir empty;
        // An empty program folder holds no help file. The folder setting is reset right after the
        // click.
        setProgramFolder(empty.path());
        help->click();
        setProgramFolder(QString());
        // Still only the earlier document, and exactly one message added.
        QCOMPARE(prompter_.documents.size(), 1);
        QCOMPARE(prompter_.messages.size(), 1);
        QVERIFY(prompter_.messages.first().startsWith(QStringLiteral("Soubor nápovědy nebyl nalezen:")));
    }

    void saveMenuItemWritesTheFile()
    {
        SimDevice dev(Profile::Elvor20);
        Settings settings(dir_.path() + QLatin1Char('/'));
        const QString path = dir_.filePath(QStringLiteral("z_menu.e20"));
        prompter_.fileNames = {path};
        // Saves the older profile interactively. The file must exist, its path be remembered and
        // one message be shown.
        saveParametersInteractive(dev.commands, settings, nullptr);
        QVERIFY(QFile::exists(path));
        QCOMPARE(settings.AdresarHW.Adresar, path);
        QCOMPARE(prompter_.messages.size(), 1);
    }

private:
    static QString label(QWidget &w, const char *name) { return child<QLabel>(&w, name)->text(); }
    QString saveFrom(Profile profile)
    {
        const QString path = dir_.filePath(sim::profileName(profile) + QStringLiteral(".e20"));
        SimDevice dev(profile);
        DeviceStateImage img;
        saveParameters(dev.commands, img, path);
        return path;
    }

    // Shared by all tests of this object.
    QTemporaryDir dir_;
    // The instance beginWindowTest installs, so every prompt the dialogs make in these tests lands
    // here.
    ScriptedPrompter prompter_;
};

// Builds a full application, which the widgets in these tests need.
QTEST_MAIN(TestLoadDialog)
#include "tst_loaddialog.moc"
