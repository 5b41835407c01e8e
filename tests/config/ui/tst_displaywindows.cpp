/*
 * Exercises the user-menu, circuit-name and error-message dialogs against a simulated device.
 * Device is a SimLink with one virtual device at address 0, opened at once. Its store() gives
 * direct access to the objects a dialog reads and writes. Each test loads a dialog, changes its
 * lists or fields, presses BNastavit and then checks the stored bytes, or a second dialog loaded
 * from the same device. Damaged or short records are planted in the store beforehand to check the
 * warning and refusal paths, with every prompt gathered by prompter_.
 */
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "base/Settings.h"
#include "config/ui/TDMessageErrorSeting.h"
#include "config/ui/TDNazevOkruhu.h"
#include "config/ui/TDSetMenuUser.h"
#include "sim/ObjectStore.h"
#include "ui/OpenView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

// Registers Profile with QMetaType so it can be a QTest data column.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Elvor29 is the default profile; the user-menu test also runs it with Elvor20, where menus use
// the pair form.
struct Device : SimLink {
    explicit Device(Profile p = Profile::Elvor29) : SimLink(p)
    {
        bus->addDevice(0, p);
        open();
    }
    sim::ObjectStore &store() const { return device().store(); }
};

// Keeps only the text before the first colon of each item, so "2:  Hmotnost M1" counts as "2"; the
// numbers are joined with single spaces.
QString numbers(const QListWidget *list)
{
    QStringList n;
    for (int i = 0; i < list->count(); ++i)
        n.append(list->item(i)->text().section(u':', 0, 0));
    return n.join(u' ');
}

QPushButton *button(const QWidget *w, const char *name) { return child<QPushButton>(w, name); }

} // namespace

class TestDisplayWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { beginWindowTest(prompter_); }
    void cleanup() { endWindowTest(); }

    // Both forms: the older device keeps its menus as pairs, and menu 2 reads the same either way.
    void userMenuReadMoveWrite_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("all");
        QTest::newRow("XOR form") << Profile::Elvor29 << "1 3 5 6 7" << "0 1 2 3 4 5 6 7";
        QTest::newRow("pair form") << Profile::Elvor20 << "1 3" << "0 1 2 3 4";
    }
    void userMenuReadMoveWrite()
    {
        QFETCH(Profile, profile);
        QFETCH(QString, available);
        QFETCH(QString, all);
        Device d(profile);
        // The second argument picks the menu; 2 appears in the title as "Menu Uživatel 2".
        TDSetMenuUser w(d.commands, 2);
        w.load();
        QCOMPARE(w.windowTitle(), QStringLiteral("Menu Uživatel 2 - nastavení"));
        auto *user = child<QListWidget>(&w, "ListUser");
        QCOMPARE(user->item(0)->text(), QStringLiteral("2:  Hmotnost M1"));
        // The user list holds pages 2, 0 and 4, and ListData holds the pages that are not in the
        // menu, which differ by profile.
        QCOMPARE(numbers(user), QStringLiteral("2 0 4"));
        QCOMPARE(numbers(child<QListWidget>(&w, "ListData")), available);
        QCOMPARE(button(&w, "BNastavit")->toolTip(), QStringLiteral("Nastavit menu uživatel"));

        // The last entry moves to the top; "Nahoru" ends there, "Dolů" is possible again.
        user->setCurrentRow(2);
        // With the last row current, "Dolů" has nowhere to go.
        QVERIFY(!button(&w, "SBDolu")->isEnabled());
        button(&w, "SBNahoru")->click();
        button(&w, "SBNahoru")->click();
        QVERIFY(!button(&w, "SBNahoru")->isEnabled());
        QVERIFY(button(&w, "SBDolu")->isEnabled());
        button(&w, "BNastavit")->click();
        QVERIFY(prompter_.messages.isEmpty());
        // A second dialog on the same device reads the menu back, so the order seen is what was
        // really written.
        TDSetMenuUser again(d.commands, 2);
        again.load();
        QCOMPARE(numbers(child<QListWidget>(&again, "ListUser")), QStringLiteral("4 2 0"));

        // The default is every page in order; an empty menu can be written too.
        button(&w, "BDefault")->click();
        QCOMPARE(numbers(user), all);
        button(&w, "ExAllBtn")->click();
        // Unlike the telegram dialog, an empty user list leaves BNastavit enabled.
        QVERIFY(button(&w, "BNastavit")->isEnabled());
        button(&w, "BNastavit")->click();
        again.load();
        QCOMPARE(child<QListWidget>(&again, "ListUser")->count(), 0);
    }

    void damagedMenuIsShownWithAWarning()
    {
        Device d;
        // The object is reset to a default SimObject before its bytes are set, so no earlier
        // handler or setting survives.
        sim::SimObject &o = d.store().define(12, 0x10000000);
        o = sim::SimObject{};
        // 8 pages: 1 -> 2 -> 1 ... closes a circle (entry 2's byte: previous 1 XOR next 1).
        o.bytes = QByteArray::fromHex("03" "02" "00" "000000000000" "02");
        TDSetMenuUser w(d.commands, 1);
        QVERIFY(loadReported(w));
        // Only pages 0 and 1 are listed before the circle repeats, and one warning mentioning
        // "poškozené" is raised while the dialog still loads.
        QCOMPARE(numbers(child<QListWidget>(&w, "ListUser")), QStringLiteral("0 1"));
        QCOMPARE(prompter_.messages.size(), 1);
        QVERIFY(prompter_.messages.first().contains(QStringLiteral("poškozené")));
    }

    void circuitName()
    {
        Device d;
        Settings settings;
        // Kodovani 1 picks the second entry of CBKodovani at load.
        settings.NazevOkruhu.Kodovani = 1;
        TDNazevOkruhu w(settings, d.commands);
        w.load();
        auto *l1 = child<QLineEdit>(&w, "L1");
        QCOMPARE(l1->text(), QStringLiteral("Výměníková stanice"));
        QCOMPARE(child<QComboBox>(&w, "CBKodovani")->currentIndex(), 1);
        QCOMPARE(child<QComboBox>(&w, "CBKodovani")->toolTip(),
                 QStringLiteral("Pro korektní zobrazení na ELVORu vyberte aktuální kodování"));
        // The typed backslash sequence is replaced in the edit by character 21 (0x15) on write,
        // and that character starts the stored name, followed by CR LF.
        l1->setText(QStringLiteral("\\5Kotelna"));
        button(&w, "BNastavit")->click();
        QVERIFY(prompter_.messages.isEmpty());
        QCOMPARE(l1->text(), QString(QChar(21)) + QStringLiteral("Kotelna"));
        QVERIFY(d.store().bytes(16, 0x18000000).startsWith("\x15Kotelna\r\n"));

        // A setting the device's list does not have selects the first encoding.
        settings.NazevOkruhu.Kodovani = 7;
        w.load();
        QCOMPARE(child<QComboBox>(&w, "CBKodovani")->currentIndex(), 0);
    }

    void errorMessages()
    {
        Device d;
        TDMessageErrorSeting w(d.commands);
        w.load();
        auto *msg = child<QListWidget>(&w, "RXMsg");
        auto *hold = child<QListWidget>(&w, "RxHold");
        auto *blik = child<QListWidget>(&w, "RxBlik");
        // Both lists show 16 messages, one item per message.
        QCOMPARE(msg->count(), 16);
        QCOMPARE(hold->count(), 16);
        QCOMPARE(msg->item(1)->text(), QStringLiteral("Chyba RTC"));
        QCOMPARE(msg->item(2)->checkState(), Qt::Checked);
        QCOMPARE(hold->item(2)->checkState(), Qt::Checked);
        QCOMPARE(blik->item(2)->checkState(), Qt::Unchecked);
        // Message 0 is fixed by the device: not checkable, and a change made anyway is undone.
        QVERIFY(!(msg->item(0)->flags() & Qt::ItemIsUserCheckable));
        QVERIFY(!(blik->item(0)->flags() & Qt::ItemIsEnabled));
        // Unticking message 0 is undone, so it stays checked.
        msg->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(msg->item(0)->checkState(), Qt::Checked);
        blik->item(1)->setCheckState(Qt::Checked);
        msg->item(2)->setCheckState(Qt::Unchecked);
        button(&w, "BNastavit")->click();
        QVERIFY(prompter_.messages.isEmpty());
        const QByteArray flags = d.store().bytes(13, 0x40000000);
        // Only the first three flag bytes are checked; they reflect message 0 still set, blinking
        // turned on for message 1 and message 2 unticked.
        QCOMPARE(flags.left(3).toHex(), QByteArray("070502"));
    }

    // A flag record one byte short keeps the dialog closed with the attributes message.
    void shortFlagRecordKeepsTheDialogClosed()
    {
        Device d;
        sim::SimObject &o = d.store().define(13, 0x40000000);
        // define returns the existing flag object here; chopping one byte makes the record too
        // short to load.
        o.bytes.chop(1);
        TDMessageErrorSeting w(d.commands);
        QCOMPARE(execLoaded(w), int(QDialog::Rejected));
        QCOMPARE(prompter_.messages, QStringList{QStringLiteral("Nepodařilo se načíst atributy chybových zpráv")});
    }

private:
    ScriptedPrompter prompter_;
};

QTEST_MAIN(TestDisplayWindows)
#include "tst_displaywindows.moc"
