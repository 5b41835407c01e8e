/*
 * Covers the gas-property, gas-archive, LAN, flow-correction and sums dialogs against a simulated
 * device. Bench opens a SimLink to one virtual device at address 0 and sets the link's
 * retransmission limit to zero. Passing a different link address leaves the device unreachable.
 * gas() decodes the device's current gas record straight from the store, so tests can compare it
 * before and after a write. Archive tests also use a fresh temporary directory per test for the
 * DBF files.
 */
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "archive/GasArchive.h"
#include "archive/ui/TZemPlynArchiv.h"
#include "base/Settings.h"
#include "config/ui/TDNastSum.h"
#include "config/ui/TDSetElvorLan.h"
#include "config/ui/TPZemPlyn.h"
#include "config/ui/TSetKorPrut.h"
#include "model/Bytes.h"
#include "model/GasRecord.h"
#include "model/TextObject.h"
#include "ui/OpenView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

namespace {

struct Bench {
    SimLink sim;
    sim::VirtualDevice &device;

    explicit Bench(Profile profile = Profile::Elvor29, quint8 linkAddress = 0)
        : sim(profile), device(sim.bus->addDevice(0, profile))
    {
        // With linkAddress 9 the link talks to an address where no device sits, which is how the
        // offline case is made.
        sim.open(linkAddress);
        sim.link.setMaxRetransmission(0);
    }
    QByteArray bytes(quint8 code, quint32 subcode) { return device.store().find(code, subcode)->bytes; }
    // Reads through the object's own read handler with the current subcode and stream false, so
    // the result is what the device would send.
    GasRecord gas()
    {
        const sim::SimObject *o = device.store().find(GasObjects::Command, GasObjects::CurrentSubcode);
        return GasRecord::decode(o->read(sim::ReadArgs{GasObjects::CurrentSubcode, {}, false}));
    }
};

} // namespace

class TestGasWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        beginWindowTest(prompts_);
        // Replacing the pointer deletes the previous test's directory, so each test starts with an
        // empty one.
        dir_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() { endWindowTest(); }

    // Method 2: the edit without a label is hidden, CE5 to CE8 are disabled, the reference label
    // of method 2 shows; a change of CE1 is written and the dialog closes with its message.
    void gasParametersOfMethod2()
    {
        Bench b(Profile::Elvor20);
        TPZemPlyn w(b.sim.commands);
        w.load();
        QCOMPARE(w.windowTitle(), QStringLiteral("Nastavení parametrů vlastností plynu"));
        QCOMPARE(child<QLabel>(&w, "LKompresibilita")->text(), QStringLiteral("AGA NX 19 mod"));
        // Under method 2, CE4 has no label and is hidden, while CE3 stays visible.
        QVERIFY(!shownInWindow(child<QLineEdit>(&w, "CE4")));
        QVERIFY(shownInWindow(child<QLineEdit>(&w, "CE3")));
        QVERIFY(!child<QLineEdit>(&w, "CE6")->isEnabled());
        QVERIFY(shownInWindow(child<QLabel>(&w, "Ldv2")));
        QVERIFY(!shownInWindow(child<QLabel>(&w, "LHs3")));
        // The reference conditions read from the device are shown with three and seven decimal
        // places.
        QCOMPARE(child<QLabel>(&w, "LRoTnPn")->text(), QStringLiteral("[ t = -1000.000 °C  pa = -1000.0000000 MPa abs ]"));
        const GasRecord before = b.gas();
        child<QLineEdit>(&w, "CE1")->setText(QStringLiteral("0.6"));
        clickButton(&w, "BNastavit");
        QCOMPARE(prompts_.messages, QStringList{QStringLiteral("Parametry plynu nastaveny")});
        // A successful write also accepts the dialog, after the confirmation message.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const GasRecord after = b.gas();
        QCOMPARE(after.params[0], 0.6f);
        // Parameters left alone go back exactly as read.
        for (size_t i = 1; i < 8; ++i)
            QCOMPARE(after.params[i], before.params[i]);
    }

    void gasParameterOutsideItsRangeStaysUnwritten()
    {
        Bench b(Profile::Elvor20);
        TPZemPlyn w(b.sim.commands);
        w.load();
        const GasRecord before = b.gas();
        child<QLineEdit>(&w, "CE3")->setText(QStringLiteral("16"));
        clickButton(&w, "BNastavit");
        // N2 must lie between 0 and 15, so 16 is refused by name, the gas record is left as it was
        // and the dialog stays open.
        QCOMPARE(prompts_.messages, QStringList{QStringLiteral("Parametr N2 [%] musí být v rozsahu 0 až 15")});
        QCOMPARE(b.gas(), before);
        QVERIFY(w.result() != int(QDialog::Accepted));
    }

    void gasParametersWithSevenLabelsDoNotOpen()
    {
        Bench b;
        sim::SimObject *o = b.device.store().find(GasObjects::Command, GasObjects::LabelsSubcode);
        const sim::ReadHandler old = o->read;
        const QByteArray seven = TextObject(QStringList(7, QStringLiteral("x"))).encode(1250);
        // Only stream reads of the labels object get seven strings; other reads go to the saved
        // handler, so just the label list loaded by the dialog is wrong.
        o->read = [old, seven](const sim::ReadArgs &a) { return a.stream ? seven : old(a); };
        TPZemPlyn w(b.sim.commands);
        // Seven labels are not accepted and the dialog never opens, leaving only the strings
        // message.
        QCOMPARE(execLoaded(w), int(QDialog::Rejected));
        QCOMPARE(prompts_.messages, QStringList{QStringLiteral("Nepodařilo se načíst řetězce")});
    }

    void archiveReadsTheDeviceListAndSaves()
    {
        Bench b;
        Settings settings;
        // The setting points to a file that does not exist yet, so the file grid starts empty.
        settings.ZPArchiv.File = dir_->filePath(QStringLiteral("tempPLYN.dbf"));
        TZemPlynArchiv w(settings, b.sim.commands, dir_->path());
        w.load();
        QVERIFY(!w.isOffline());
        QCOMPARE(child<QTabWidget>(&w, "PageControl")->currentIndex(), 0);
        // With the device reachable, the dialog opens on the device page (index 0) with its 3
        // records.
        QCOMPARE(child<QTableWidget>(&w, "DBGridElvor")->rowCount(), 3);
        QCOMPARE(child<QLabel>(&w, "PPocZaznam")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLabel>(&w, "FPlyn")->text(), QStringLiteral("Viriální rozvoj"));
        QCOMPARE(child<QTableWidget>(&w, "DBGridSoubor")->rowCount(), 0);

        const QString chosen = dir_->filePath(QStringLiteral("plyn.dbf"));
        // The next file dialog answers with this path; saving then also stores it in settings and
        // in EFile.
        prompts_.fileNames = {chosen};
        clickButton(&w, "BSaveElvor");
        QCOMPARE(prompts_.messages, QStringList());
        QCOMPARE(settings.ZPArchiv.File, chosen);
        QCOMPARE(child<QLineEdit>(&w, "EFile")->text(), chosen);
        auto *file = child<QTableWidget>(&w, "DBGridSoubor");
        QCOMPARE(file->rowCount(), 3);
        // The file page's navigator walks the saved rows and stops at both ends.
        auto *navigator = child<QWidget>(&w, "DBNavigator1");
        child<QToolButton>(navigator, "NavLast")->click();
        QCOMPARE(file->currentRow(), 2);
        child<QToolButton>(navigator, "NavNext")->click();
        // NavNext on the last row keeps row 2 current, and NavPrior then moves to row 1.
        QCOMPARE(file->currentRow(), 2);
        child<QToolButton>(navigator, "NavPrior")->click();
        QCOMPARE(file->currentRow(), 1);
        child<QToolButton>(navigator, "NavFirst")->click();
        QCOMPARE(file->currentRow(), 0);

        // Erase: "Yes", then "No" to "do you really not need them".
        prompts_.answers = {Prompter::Answer::Yes, Prompter::Answer::No};
        clickButton(&w, "BEraseElvor");
        QCOMPARE(prompts_.questions.size(), 2);
        QCOMPARE(child<QTableWidget>(&w, "DBGridElvor")->rowCount(), 0);
    }

    void archiveGoesOfflineWithoutTheDevice()
    {
        Bench b(Profile::Elvor29, 9);
        Settings settings;
        const QString own = dir_->filePath(QStringLiteral("own.dbf"));
        // Creates the archive file the dialog falls back to; the test later shows this file's
        // fields as those of method 3.
        GasArchive::createTable(own, 3);
        settings.ZPArchiv.File = own;
        TZemPlynArchiv w(settings, b.sim.commands, dir_->path());
        // loadReported must still succeed: the failed device read switches to offline viewing
        // instead of closing.
        QCOMPARE(loadReported(w), true);
        QVERIFY(w.isOffline());
        QCOMPARE(prompts_.messages, QStringList{QStringLiteral("Chyba komunikace. Nastaven režim offline prohlížení")});
        // Offline, the dialog opens on the file page (index 1).
        QCOMPARE(child<QTabWidget>(&w, "PageControl")->currentIndex(), 1);
        QCOMPARE(child<QLabel>(&w, "FPlyn")->text(), QStringLiteral("SGERG 88"));
        // Method 3 shows fields 1 to 4, not 5.
        auto *grid = child<QTableWidget>(&w, "DBGridSoubor");
        // Columns 1 to 4 carry method 3's fields, so column 4 shows and column 5 is hidden.
        QVERIFY(!grid->isColumnHidden(4));
        QVERIFY(grid->isColumnHidden(5));
        QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("hs [MJ/m3]"));
    }

    void lanWritesTheAddresses()
    {
        Bench b;
        TDSetElvorLan w(b.sim.commands);
        w.load();
        QCOMPARE(w.windowTitle(), QStringLiteral("Nastavení Elvoru - LAN"));
        QVERIFY(!child<QLabel>(&w, "LMac")->text().isEmpty());
        const QByteArray before = b.bytes(20, 0);
        // The octet 300 is out of range, so the address is refused by text and the LAN record
        // stays as it was.
        child<QLineEdit>(&w, "IP")->setText(QStringLiteral("10.0.0.300"));
        clickButton(&w, "BOk");
        QCOMPARE(prompts_.messages, QStringList{QStringLiteral("Neplatná adresa: 10.0.0.300")});
        QCOMPARE(b.bytes(20, 0), before);
        child<QLineEdit>(&w, "IP")->setText(QStringLiteral("10.0.0.3"));
        clickButton(&w, "BOk");
        QCOMPARE(b.bytes(20, 0).left(4), QByteArray::fromHex("0300000a"));
        QCOMPARE(b.bytes(20, 0).mid(4), before.mid(4));
    }

    void correctionGridWritesTheCurve()
    {
        Bench b;
        // open returns null when the curve cannot be read, which QVERIFY(w.w) catches before the
        // grid is used.
        OpenedWindow<TSetKorPrut> w(TSetKorPrut::open(b.sim.commands, nullptr));
        QVERIFY(w.w);
        auto *grid = child<QTableWidget>(w.w, "SGKorekce");
        QCOMPARE(grid->rowCount(), 5);
        // Row 4 of column 1 holds a NaN value, shown as "NAN".
        QCOMPARE(grid->item(4, 1)->text().trimmed(), QStringLiteral("NAN"));
        grid->item(0, 1)->setText(QStringLiteral("1.5"));
        clickButton(w.w, "BZapis");
        QCOMPARE(prompts_.messages, QStringList());
        const QByteArray written = b.bytes(1, 0x01000000);
        // The record is 40 bytes, and column 1 sits at offset 20 + 4 × row: row 0 at 20 takes the
        // typed 1.5, row 4 at 36 keeps the NaN bit pattern.
        QCOMPARE(written.size(), 40);
        QCOMPARE(readF32(written, 20), 1.5f);
        QCOMPARE(readU32(written, 36), FloatNanBits);
    }

    void sumsSettingZeroesTheMarkedOnly()
    {
        Bench b;
        TDNastSum w(b.sim.commands);
        w.load();
        QCOMPARE(w.windowTitle(), QStringLiteral("Sumy - nastavení"));
        // The dialog's height grows by 19 pixels per row plus 114.
        QCOMPARE(w.height(), 19 * w.SGSumy->rowCount() + 114);
        QCOMPARE(w.helpTopic(), 1520);
        const quint64 before = b.sim.requests();
        // With nothing marked, BNulovat sends no request at all.
        w.BNulovat->click();
        QCOMPARE(b.sim.requests(), before);
        w.BVybratVse->click();
        for (int i = 0; i < w.SGSumy->rowCount(); ++i)
            QVERIFY(w.isMarked(i));
        // Unmarking row 0 after BVybratVse leaves every other row marked, so only row 0 must keep
        // a non-zero sum.
        w.toggleMark(0);
        w.BNulovat->click();
        QCOMPARE(prompts_.messages, QStringList());
        // Reading the sums again shows what the device really holds after zeroing.
        w.readValues();
        QVERIFY(w.SGSumy->item(0, 1)->text().trimmed() != QStringLiteral("0"));
        QCOMPARE(w.SGSumy->item(1, 1)->text().trimmed(), QStringLiteral("0"));
    }

private:
    ScriptedPrompter prompts_;
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(TestGasWindows)
#include "tst_gaswindows.moc"
