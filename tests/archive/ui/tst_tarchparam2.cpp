/*
 * Tests the archive-parameter window TArchParam2 on CatalogueSim's simulated device, the variable
 * selector TFSelector2 over an ItemSelection, and the erase dialog TBlokErase. SpeedButton1 to
 * SpeedButton4 switch the window between the four blocks. Edits made in one block are kept while
 * others are shown, and apply writes them to configuration object (6, 0). Before writing, apply
 * passes the blocks that must be erased to an erase-question callback. The callback returns the
 * chosen marks, or nullopt to cancel.
 */
#include "device/CatalogueFixture.h"
#include "support/WindowTest.h"

#include "archive/ui/TArchParam2.h"
#include "base/Errors.h"
#include "device/ItemSelection.h"
#include "device/ui/TFSelector2.h"
#include "sim/content/ArchiveConfigFaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace elvor;
using elvor::sim::Profile;

class TestTArchParam2 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { beginWindowTest(prompter_); }
    void cleanup() { endWindowTest(); }

    void loadShowsTheConfiguration()
    {
        CatalogueSim f;
        TArchParam2 w(f.commands());
        w.load();
        w.show();
        QCOMPARE(child<QLineEdit>(&w, "EPoznamka")->text(), QStringLiteral("Výměníková stanice"));
        QCOMPARE(child<QLabel>(&w, "PVelPameti")->text(), QStringLiteral("262144 B"));
        QCOMPARE(child<QLabel>(&w, "AvailRAM")->text(), QStringLiteral("1024 B"));
        QCOMPARE(child<QLineEdit>(&w, "EFileName")->text(), QStringLiteral("vs_15min"));
        // Block 1's grid is SGHodnoty; the other blocks' grids carry a number one below the block,
        // as SGHodnoty2 for block 3 and SGHodnoty3 for block 4 show.
        QCOMPARE(child<QTableWidget>(&w, "SGHodnoty")->rowCount(), 5);
        QVERIFY(shownInWindow(child<QTableWidget>(&w, "SGHodnoty")));
        QVERIFY(!shownInWindow(child<QTableWidget>(&w, "SGHodnoty1")));
        QCOMPARE(child<QComboBox>(&w, "SEPocZaznam")->currentText(), QStringLiteral("4096"));
        // Block 3 resets the maxima, so block 1 cannot.
        QVERIFY(!child<QCheckBox>(&w, "CBNulovatMaxima")->isEnabled());
        QCOMPARE(child<QComboBox>(&w, "CBPerioda")->count(), 13);   // the device's units
        QVERIFY(child<QLabel>(&w, "LPretoceni")->text().startsWith(QStringLiteral("Odhad přetočení paměti.")));

        clickButton(&w, "SpeedButton3");
        QCOMPARE(child<QLineEdit>(&w, "EFileName")->text(), QStringLiteral("vs_den"));
        QVERIFY(child<QCheckBox>(&w, "CBNulovatMaxima")->isEnabled());
        QVERIFY(shownInWindow(child<QTableWidget>(&w, "SGHodnoty2")));

        clickButton(&w, "SpeedButton4");   // status-word trigger
        QVERIFY(shownInWindow(child<QGroupBox>(&w, "GBStavoveSlovo")));
        QVERIFY(!shownInWindow(child<QGroupBox>(&w, "GBPerioda")));
        // 0x2C has bits 2, 3 and 5 set and bit 0 clear, matching the states of items 2 and 0.
        QCOMPARE(child<QListWidget>(&w, "RxMsg")->item(2)->checkState(), Qt::Checked);   // mask 0x2C
        QCOMPARE(child<QListWidget>(&w, "RxMsg")->item(0)->checkState(), Qt::Unchecked);
    }

    void editsSurviveBlockSwitchesAndCancelWritesNothing()
    {
        CatalogueSim f;
        // A snapshot of configuration object (6, 0), taken to prove that a cancelled apply writes
        // nothing.
        const QByteArray before = f.store().bytes(6, 0);
        TArchParam2 w(f.commands());
        w.load();
        child<QComboBox>(&w, "SEPocZaznam")->setCurrentText(QStringLiteral("2048"));
        clickButton(&w, "SpeedButton2");
        // Switching to block 2 and back must keep the unsaved record count.
        clickButton(&w, "SpeedButton1");
        QCOMPARE(child<QComboBox>(&w, "SEPocZaznam")->currentText(), QStringLiteral("2048"));
        std::array<bool, 4> asked{};
        w.setEraseQuestion([&](const std::array<bool, 4> &forced) -> std::optional<std::array<bool, 4>> {
            asked = forced;
            return std::nullopt;
        });
        // apply returns false when the erase question returns nullopt, after showing it which
        // blocks must be erased, here all four.
        QVERIFY(!w.apply());
        QCOMPARE(asked, (std::array<bool, 4>{true, true, true, true}));
        QCOMPARE(f.store().bytes(6, 0), before);
        w.setEraseQuestion([](const std::array<bool, 4> &forced) { return std::optional<std::array<bool, 4>>(forced); });
        QVERIFY(w.apply());
        // Bytes 32 to 35 read as a little-endian 0x00000800, which is 2048, the record count
        // chosen above.
        QCOMPARE(f.store().bytes(6, 0).mid(32, 4), QByteArray::fromHex("00080000"));
    }

    void selectorRewritesTheGrid()
    {
        CatalogueSim f;
        TArchParam2 w(f.commands());
        w.load();
        clickButton(&w, "SpeedButton4");
        // chooseVariables opens the selector modally, so a zero-delay timer runs these steps from
        // inside its event loop and accepts the dialog.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<TFSelector2 *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(child<QLabel>(dialog, "LHVybrano")->text(), QStringLiteral("3"));
            clickButton(dialog, "BZrusVse");
            // After the three chosen items are cleared, toggling entry 2 and then entry 0 makes
            // entry 2 the first grid row, numbered " 1".
            dialog->toggleEntry(2);
            dialog->toggleEntry(0);
            dialog->accept();
        });
        w.chooseVariables();
        QTableWidget *grid = child<QTableWidget>(&w, "SGHodnoty3");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral(" 1"));
        QCOMPARE(grid->item(0, 1)->text(), w.logic()->archiveCatalogue().entries().at(2).name);
        // Only block 4, whose variables were changed, is marked.
        QCOMPARE(w.logic()->changedBlocks(), (std::array<bool, 4>{false, false, false, true}));
        QVERIFY(prompter_.messages.isEmpty());
    }

    void selectorWindowFollowsTheRules()
    {
        ItemCatalogue cat;
        cat.build(smallCatalogue(), CatalogueMode::Archive);
        ItemSelection sel(cat);
        sel.setAvailableRam(10);
        // 10 bytes of RAM and room for a single item drive the refusals below.
        sel.setMaximum(1);
        TFSelector2 w(sel);
        w.show();
        QCOMPARE(child<QLabel>(&w, "LHCelkem")->text(), QStringLiteral("10"));
        QVERIFY(!shownInWindow(child<QToolButton>(&w, "SBPoradiDozadu")));   // one item: no order
        QVERIFY(shownInWindow(w.findChild<QWidget *>(QStringLiteral("PRAM"))));
        QListWidget *rx2 = child<QListWidget>(&w, "RX2");
        QCOMPARE(rx2->count(), 6);
        QVERIFY(rx2->item(0)->background() != rx2->item(3)->background());   // banded by sub-values
        QCOMPARE(rx2->item(0)->background(), rx2->item(2)->background());
        rx2->item(0)->setCheckState(Qt::Checked);   // 12 B of RAM, 10 available
        QCOMPARE(prompter_.messages, QStringList{QStringLiteral("Pro výpočet položky \"X (průměr)\" není dostatek místa v RAM")});
        QCOMPARE(rx2->item(0)->checkState(), Qt::Unchecked);
        child<QListWidget>(&w, "RX1")->item(1)->setCheckState(Qt::Checked);
        child<QListWidget>(&w, "RX1")->item(2)->setCheckState(Qt::Checked);   // replaces the first
        QCOMPARE(child<QListWidget>(&w, "ListSeznam")->count(), 1);
        QCOMPARE(child<QListWidget>(&w, "ListSeznam")->item(0)->text(), QStringLiteral("  1 C (hodnota)"));
        // Choosing C leaves 4 of the 10 bytes, so that item takes 6.
        QCOMPARE(child<QLabel>(&w, "LVolnaRAM")->text(), QStringLiteral("4"));
    }

    void failedLoadRaisesItsMessage()
    {
        CatalogueSim f;
        // With the fault applied, load must throw InputError instead of filling the window.
        QVERIFY(sim::applyArchiveFault(f.store(), QStringLiteral("short-config")));
        TArchParam2 w(f.commands());
        try {
            w.load();
            QFAIL("loaded");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("Nepodařilo se načíst hlavní konfiguraci archivace!"));
        }
    }

    void eraseDialogKeepsForcedBlocks()
    {
        // Blocks 2 to 4 are forced, so their boxes are disabled. Once the optional block 1 is
        // checked, marks reports all four as set.
        TBlokErase d({false, true, true, true});
        QVERIFY(d.box(0)->isEnabled());
        QVERIFY(!d.box(1)->isEnabled());
        QCOMPARE(d.box(1)->text(), QStringLiteral("Data 2 bloku musí být smazána"));
        QCOMPARE(d.box(0)->text(), QStringLiteral("Smazat archovavaná data bloku 1 ?"));
        d.box(0)->setChecked(true);
        QCOMPARE(d.marks(), (std::array<bool, 4>{true, true, true, true}));
    }

private:
    ScriptedPrompter prompter_;
};

QTEST_MAIN(TestTArchParam2)
#include "tst_tarchparam2.moc"
