/*
 * Checks the M-Bus and Modbus telegram dialog and the Modbus register map against a simulated
 * device. Device opens a SimLink to one virtual device and reads telegrams straight from the
 * XCommunication object by subcode: M-Bus lines A and B at 0x40000000 and 0x41000000, Modbus lines
 * at 0x60000000 + line × 0x01000000. A telegram's bytes are item numbers minus one, so the tests
 * compare list numbers with stored bytes. Helpers read item texts and their numbers, and select
 * rows so lists can be moved, written and copied to the other line of a pair.
 */
#include "support/InstalledHelp.h"
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "base/Settings.h"
#include "config/ui/TDSetMBus.h"
#include "config/ui/TModBusAdresy.h"
#include "sim/ObjectStore.h"
#include "ui/OpenView.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

namespace {

struct Device : SimLink {
    explicit Device(Profile p = Profile::Elvor29) : SimLink(p)
    {
        bus->addDevice(0, p);
        open();
    }
    sim::ObjectStore &store() const { return device().store(); }
    // Returns the bytes of the telegram stored under the given XCommunication subcode.
    QByteArray telegram(quint32 subcode) const { return store().bytes(XCommunication, subcode); }
};

QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// Keeps the number before the first colon of each entry, e.g. "6:  T1Teplota přívod°C" gives "6".
QString numbers(const QListWidget *list)
{
    QStringList n;
    for (const QString &e : entries(list))
        n.append(e.section(u':', 0, 0));
    return n.join(u' ');
}

// Clears any earlier selection first, so only the given rows end up selected.
void select(QListWidget *list, std::initializer_list<int> rows)
{
    list->clearSelection();
    for (const int r : rows)
        list->item(r)->setSelected(true);
}

QPushButton *button(const QWidget *w, const char *name) { return child<QPushButton>(w, name); }

} // namespace

class TestTelegramWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { beginWindowTest(prompter_); }
    void cleanup() { endWindowTest(); }

    void showsTheTelegramAndTheRestOfTheCatalogue()
    {
        Device d;
        // Line index 1 appears as letter B in the title; indices 0 to 3 map to A to D.
        TDSetMBus w(d.commands, TelegramProtocol::MBus, 1);
        w.load();
        QCOMPARE(w.windowTitle(), QStringLiteral("M-Bus telegram - nastavení B"));
        auto *user = child<QListWidget>(&w, "ListUser");
        auto *data = child<QListWidget>(&w, "ListData");
        QCOMPARE(entries(user), (QStringList{QStringLiteral("6:  T1Teplota přívod°C"),
                                             QStringLiteral("7:  T2Teplota zpátečka°C")}));
        // The 18 catalogue entries not in line B's telegram go to ListData.
        QCOMPARE(data->count(), 18);
        QCOMPARE(data->item(0)->text(), QStringLiteral("1:  Q1TeploGJ"));
        QCOMPARE(data->item(5)->text(), QStringLiteral("8:  dTRozdíl teplotK"));
        QCOMPARE(button(&w, "BNastavitDruhouLinku")->text(), QStringLiteral("Druhou linku \n nastavit stejně"));
        QVERIFY(user->selectionMode() == QAbstractItemView::ExtendedSelection);
        QVERIFY(data->selectionMode() == QAbstractItemView::ExtendedSelection);
    }

    // The protocol is carried as an int and cast back to TelegramProtocol in the test.
    void captionAndObjectFollowTheMenuItem_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("telegram");
        QTest::newRow("M-Bus D") << int(TelegramProtocol::MBus) << 3 << "M-Bus telegram - nastavení D" << "18 19 20";
        QTest::newRow("Modbus A") << int(TelegramProtocol::Modbus) << 0 << "ModBus telegram - nastavení A"
                                  << "1 4 5 6 7 9 10 14";
        // Modbus line C holds items 10 and 2 in that order, so the list keeps the stored order
        // rather than sorting.
        QTest::newRow("Modbus C") << int(TelegramProtocol::Modbus) << 2 << "ModBus telegram - nastavení C" << "10 2";
        QTest::newRow("Modbus D") << int(TelegramProtocol::Modbus) << 3 << "ModBus telegram - nastavení D" << "15";
    }
    void captionAndObjectFollowTheMenuItem()
    {
        QFETCH(int, protocol);
        QFETCH(int, line);
        QFETCH(QString, title);
        QFETCH(QString, telegram);
        Device d;
        TDSetMBus w(d.commands, TelegramProtocol(protocol), line);
        w.load();
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(numbers(child<QListWidget>(&w, "ListUser")), telegram);
    }

    // The device of older firmware has no Modbus telegrams: its error keeps the dialog closed.
    void missingTelegramKeepsTheDialogClosed()
    {
        // Elvor20 has no Modbus telegrams, so the load fails with one message and execLoaded
        // reports Rejected.
        Device d(Profile::Elvor20);
        TDSetMBus w(d.commands, TelegramProtocol::Modbus, 0);
        QCOMPARE(execLoaded(w), int(QDialog::Rejected));
        QCOMPARE(prompter_.messages.size(), 1);
    }

    void movedItemsAreWrittenInTheirNewOrder()
    {
        Device d;
        TDSetMBus w(d.commands, TelegramProtocol::MBus, 1);
        w.load();
        auto *user = child<QListWidget>(&w, "ListUser");
        auto *data = child<QListWidget>(&w, "ListData");
        // Items 1, 3 and 4 chosen together arrive last first.
        select(data, {0, 2, 3});
        button(&w, "IncludeBtn")->click();
        // The selected items 1, 3 and 4 are appended after 6 and 7 in reverse order, as 4 3 1.
        QCOMPARE(numbers(user), QStringLiteral("6 7 4 3 1"));
        QCOMPARE(data->currentRow(), 0);
        // Row 0 stays current in ListData and now holds item 2, the first one left.
        QCOMPARE(data->item(0)->text().section(u':', 0, 0), QStringLiteral("2"));
        // The entry moved up stays selected, and can go on moving.
        user->setCurrentRow(4);
        QVERIFY(button(&w, "SBNahoru")->isEnabled());
        QVERIFY(!button(&w, "SBDolu")->isEnabled());
        // Moving up keeps the moved entry current and selected, so a second click moves it again.
        button(&w, "SBNahoru")->click();
        QCOMPARE(user->currentRow(), 3);
        QVERIFY(user->item(3)->isSelected());
        button(&w, "SBNahoru")->click();
        QCOMPARE(numbers(user), QStringLiteral("6 7 1 4 3"));
        select(user, {0});
        button(&w, "ExcludeBtn")->click();
        button(&w, "BNastavit")->click();
        // After removing 6 the list is 7 1 4 3, written as 06 00 03 02, each item number minus
        // one.
        QCOMPARE(d.telegram(0x41000000), QByteArray::fromHex("06000302"));
        // Line A is untouched until the other button.
        QCOMPARE(d.telegram(0x40000000), QByteArray::fromHex("0001020304"));
        QVERIFY(prompter_.messages.isEmpty());
    }

    void otherLineOfThePair_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<quint32>("written");
        // Line A copies to B; lines B, C and D all copy to A.
        QTest::newRow("A writes B") << 0 << 0x61000000u;
        QTest::newRow("B writes A") << 1 << 0x60000000u;
        QTest::newRow("C writes A") << 2 << 0x60000000u;
        QTest::newRow("D writes A") << 3 << 0x60000000u;
    }
    void otherLineOfThePair()
    {
        QFETCH(int, line);
        QFETCH(quint32, written);
        Device d;
        // Line B is empty: give it something to copy.
        d.store().setBytes(XCommunication, 0x61000000, QByteArray::fromHex("0b"), true);
        TDSetMBus w(d.commands, TelegramProtocol::Modbus, line);
        w.load();
        // The line's own telegram sits at 0x60000000 + line × 0x01000000, e.g. 0x62000000 for line
        // C.
        const QByteArray own = d.telegram(0x60000000 + quint32(line) * 0x01000000);
        button(&w, "BNastavitDruhouLinku")->click();
        QCOMPARE(d.telegram(written), own);
        QVERIFY(prompter_.messages.isEmpty());
    }

    void defaultThenWriteSendsTheWholeCatalogue()
    {
        Device d;
        TDSetMBus w(d.commands, TelegramProtocol::Modbus, 1);
        w.load();
        // Modbus line B starts empty, so writing, copying and excluding are all disabled.
        QVERIFY(!button(&w, "BNastavit")->isEnabled());
        QVERIFY(!button(&w, "BNastavitDruhouLinku")->isEnabled());
        QVERIFY(!button(&w, "ExcludeBtn")->isEnabled());
        button(&w, "BDefault")->click();
        // Default moves the whole catalogue into the telegram, so ListData is empty and both
        // include buttons are disabled.
        QCOMPARE(child<QListWidget>(&w, "ListData")->count(), 0);
        QVERIFY(!button(&w, "IncludeBtn")->isEnabled());
        QVERIFY(!button(&w, "IncAllBtn")->isEnabled());
        button(&w, "BNastavit")->click();
        QByteArray all;
        for (int i = 0; i < 20; ++i)
            all.append(char(i));
        // The whole catalogue is items 1 to 20, written as bytes 0 to 19.
        QCOMPARE(d.telegram(0x61000000), all);
    }

    void excludingEverythingDisablesWriting()
    {
        Device d;
        TDSetMBus w(d.commands, TelegramProtocol::MBus, 0);
        w.load();
        button(&w, "ExAllBtn")->click();
        QCOMPARE(child<QListWidget>(&w, "ListUser")->count(), 0);
        // The first ten characters cover the first five numbers, 6 to 10, so the excluded 1 to 5
        // are not put ahead of them.
        QCOMPARE(numbers(child<QListWidget>(&w, "ListData")).left(10), QStringLiteral("6 7 8 9 10"));
        // An empty telegram disables both writing and copying.
        QVERIFY(!button(&w, "BNastavit")->isEnabled());
        QVERIFY(!button(&w, "BNastavitDruhouLinku")->isEnabled());
    }

    // The device refuses an item beyond its catalogue: the message is shown and the lists stay.
    void refusedWriteKeepsTheLists()
    {
        Device d;
        // 0x18 is item 25, beyond the 20 items of the catalogue.
        d.store().setBytes(XCommunication, 0x40000000, QByteArray::fromHex("0018"), true);
        TDSetMBus w(d.commands, TelegramProtocol::MBus, 0);
        w.load();
        QCOMPARE(numbers(child<QListWidget>(&w, "ListUser")), QStringLiteral("1 25"));
        button(&w, "BNastavit")->click();
        QCOMPARE(prompter_.messages.size(), 1);
        QCOMPARE(numbers(child<QListWidget>(&w, "ListUser")), QStringLiteral("1 25"));
        // The device refuses the write, so the lists and the stored telegram keep 1 and 25.
        QCOMPARE(d.telegram(0x40000000), QByteArray::fromHex("0018"));
    }

    void helpOpensItsTopic()
    {
        InstalledHelp help;
        Device d;
        TDSetMBus w(d.commands, TelegramProtocol::MBus, 0);
        // Help works without load(); the document opened carries topic 1185 as its fragment.
        button(&w, "BHelp")->click();
        QCOMPARE(prompter_.documents.size(), 1);
        QCOMPARE(prompter_.documents.first().fragment(), QStringLiteral("1185"));
    }

    void registerMapShowsTheReportAndSwitchesToDecimal()
    {
        Device d;
        Settings settings;
        TModBusAdresy w(d.commands, settings);
        w.load();
        auto *memo = child<QPlainTextEdit>(&w, "Memo1");
        auto *hex = child<QCheckBox>(&w, "CBHex");
        // Addresses start in hexadecimal; one click switches to decimal, 0x1203 becoming 4611,
        // padded to the same column width.
        QVERIFY(hex->isChecked());
        QVERIFY(memo->toPlainText().contains(QStringLiteral("   3  Teplota zpátečka 1 [°C] 0x1203      \n")));
        hex->click();
        QVERIFY(memo->toPlainText().contains(QStringLiteral("   3  Teplota zpátečka 1 [°C] 4611        \n")));
        QVERIFY(memo->toPlainText().startsWith(QLatin1String("MODBUS - RTU\n")));
        QVERIFY(prompter_.messages.isEmpty());
    }

    void registerMapSavesWhatItShows()
    {
        QTemporaryDir dir;
        Device d;
        // The settings directory is the temporary one, so saving happens there.
        Settings settings(dir.path() + u'/');
        TModBusAdresy w(d.commands, settings);
        w.load();
        const QString path = dir.filePath(QStringLiteral("29100000_ModBus.txt"));
        prompter_.fileNames = {path};
        button(&w, "BSave")->click();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        // The saved file uses CR LF line ends and a single-byte encoding, not UTF-8.
        QVERIFY(saved.startsWith("MODBUS - RTU\r\nAdresy prom\xECnn\xFD" "ch"));
        // The file has one more line break than the memo shows.
        QCOMPARE(saved.count("\r\n"), child<QPlainTextEdit>(&w, "Memo1")->toPlainText().count(u'\n') + 1);
        // The chosen path is stored back in ALK.Adresar.
        QCOMPARE(settings.ALK.Adresar, path);
    }

    // The identification cannot be read: the error is shown and nothing opens.
    void identificationErrorKeepsTheMapClosed()
    {
        Device d;
        // Marking the identification object as not present makes open fail: it returns null after
        // raising one message.
        d.store().setNotPresent(XElvor, 0x30000000, 16);
        Settings settings;
        QCOMPARE(TModBusAdresy::open(d.commands, settings), nullptr);
        QCOMPARE(prompter_.messages.size(), 1);
    }

private:
    ScriptedPrompter prompter_;
};

QTEST_MAIN(TestTelegramWindows)
#include "tst_telegramwindows.moc"
