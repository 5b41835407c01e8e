#include "config/CircuitNameSettings.h"
#include "config/ErrorMessageSettings.h"
#include "config/UserMenuSettings.h"

#include "base/Errors.h"
#include "support/SimLink.h"
#include "sim/ObjectStore.h"
#include "sim/VirtualDevice.h"

#include <QTest>
#include <functional>

using namespace elvor;
using elvor::sim::Profile;

Q_DECLARE_METATYPE(elvor::sim::Profile)
Q_DECLARE_METATYPE(elvor::UserMenuRecord::Form)

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// A device of the profile whose display has six operating pages, so that the user menus have
// six entries as in the worked examples, and the program's link to it.
struct MenuDevice {
    SimLink sim;
    sim::VirtualDevice &device;

    explicit MenuDevice(Profile profile) : sim(profile), device(sim.bus->addDevice(0, profile))
    {
        // The display's own list of operating pages gives way to six fixed lines.
        device.store().define(12, 0x44000000) = sim::SimObject{};
        device.store().setText(12, 0x44000000, {"P0", "P1", "P2", "P3", "P4", "P5"});
        sim.open();
    }
    QByteArray bytes(quint8 code, quint32 subcode) { return device.store().bytes(code, subcode); }
};

// The numbers the entries of a list show, e.g. "2 0 4".
QString numbers(const QStringList &entries)
{
    QStringList n;
    for (const QString &e : entries)
        n.append(e.section(QLatin1Char(':'), 0, 0));
    return n.join(u' ');
}

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ElvorError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestDisplaySettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Menu 2 of both virtual devices holds entries 3, 1, 5: the worked examples, read and written
    // in the form the device has. The older device answers 52 for menu 1's XOR Subcode; its menu 2
    // Subcode is the same in both forms and must still be read as pairs.
    void menuInTheDevicesForm_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<UserMenuRecord::Form>("form");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("XOR") << Profile::Elvor29 << UserMenuRecord::Form::Xor << hex("06060001000100" "05");
        QTest::newRow("pairs") << Profile::Elvor20 << UserMenuRecord::Form::Pairs
                               << hex("0305" "0503" "00ff" "0100" "00ff" "0001" "00ff");
    }
    void menuInTheDevicesForm()
    {
        QFETCH(Profile, profile);
        QFETCH(UserMenuRecord::Form, form);
        QFETCH(QByteArray, record);
        MenuDevice d(profile);
        UserMenuLogic logic;
        logic.load(readUserMenu(d.sim.commands, 2));
        QCOMPARE(logic.lists().telegram().first(), QStringLiteral("2:  Hmotnost M1"));
        QCOMPARE(numbers(logic.lists().telegram()), QStringLiteral("2 0 4"));
        QCOMPARE(numbers(logic.lists().available()), QStringLiteral("1 3 5"));
        QVERIFY(logic.intact());

        // Menu 3 is empty; built up as pages 2, 0, 4 it must carry the same bytes.
        const UserMenuDevice menu3 = readUserMenu(d.sim.commands, 3);
        QCOMPARE(menu3.record.form(), form);
        logic.load(menu3);
        QCOMPARE(logic.lists().telegram(), QStringList{});
        logic.lists().include({2});
        logic.lists().include({0});
        logic.lists().include({2});
        QCOMPARE(numbers(logic.lists().telegram()), QStringLiteral("2 0 4"));
        writeUserMenu(d.sim.commands, 3, logic.record());
        QCOMPARE(d.bytes(12, 0x30000000).toHex(), record.toHex());

        // The default is every page in catalogue order; the empty menu is written as such.
        logic.lists().setDefault();
        QCOMPARE(logic.record().entries(), (QList<int>{1, 2, 3, 4, 5, 6}));
        logic.lists().excludeAll();
        writeUserMenu(d.sim.commands, 3, logic.record());
        QCOMPARE(readUserMenu(d.sim.commands, 3).record.entries(), QList<int>{});
    }

    // A record whose links run in a circle or past the pages: the lists show what the walk found
    // and every page not found stays available, so writing repairs the menu.
    void damagedMenuShowsWhatWasFound_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("menu");
        // 1 -> 2 -> 3 -> 1 ...: byte 0 = 1 XOR 3, byte 7 = 3, the links close the circle.
        QTest::newRow("cycle") << hex("02" "02" "02" "03" "000000" "03") << "0 1 2";
        // 1 -> 9: entry 9 is beyond the six pages.
        QTest::newRow("beyond the pages") << hex("08" "09" "0000000000" "09") << "0";
    }
    void damagedMenuShowsWhatWasFound()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, menu);
        MenuDevice d(Profile::Elvor29);
        sim::SimObject &o = d.device.store().define(12, 0x10000000);
        o = sim::SimObject{};
        o.bytes = record;
        o.writable = true;
        UserMenuLogic logic;
        logic.load(readUserMenu(d.sim.commands, 1));
        QVERIFY(!logic.intact());
        QCOMPARE(numbers(logic.lists().telegram()), menu);
        QCOMPARE(logic.lists().telegram().size() + logic.lists().available().size(), 6);
    }

    void encodingChoice_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<int>("chosen");
        QTest::newRow("the setting's encoding") << 2 << 1 << 1;
        QTest::newRow("not in the list") << 2 << 2 << 0;
        QTest::newRow("negative") << 2 << -1 << 0;
        QTest::newRow("one encoding") << 1 << 0 << 0;
    }
    void encodingChoice()
    {
        QFETCH(int, count);
        QFETCH(int, preferred);
        QFETCH(int, chosen);
        QStringList encodings;
        for (int i = 0; i < count; ++i)
            encodings << QString::number(i);
        QCOMPARE(chooseEncoding(encodings, preferred), chosen);
    }

    // The name goes to the chosen encoding's Subcode with the escapes replaced; the device keeps
    // it where the name is read.
    void circuitNameRoundTrip()
    {
        MenuDevice d(Profile::Elvor29);
        const CircuitNameDevice read = readCircuitName(d.sim.commands, 1);
        QCOMPARE(read.name.line1, QStringLiteral("Výměníková stanice"));
        QCOMPARE(read.encodings.size(), 3);
        QCOMPARE(read.encoding, 1);
        const CircuitName sent =
            writeCircuitName(d.sim.commands, {QStringLiteral("\\5Kotelna   "), QStringLiteral("Okruh \\F")}, 1, 3);
        QCOMPARE(sent.line1, QString(QChar(21)) + QStringLiteral("Kotelna   "));
        QCOMPARE(d.bytes(16, 0x18000000), QByteArray("\x15Kotelna   \r\nOkruh \x1F\r\n"));
        const CircuitNameDevice again = readCircuitName(d.sim.commands, 0);
        QCOMPARE(again.name.line1, QString(QChar(21)) + QStringLiteral("Kotelna"));
        // A special character at the end is part of the name, not padding.
        QCOMPARE(again.name.line2, QStringLiteral("Okruh ") + QChar(31));

        const quint64 before = d.sim.requests();
        QVERIFY(!errorOf([&] { writeCircuitName(d.sim.commands, {}, 3, 3); }).isEmpty());
        QCOMPARE(d.sim.requests(), before);
    }

    void errorMessageLoadChecks_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QString>("error");
        QTest::newRow("one flag byte short") << hex("0101") << hex("00000000")
                                             << "Nepodařilo se načíst atributy chybových zpráv";
        QTest::newRow("one flag byte too many") << hex("01010101") << hex("00000000")
                                                << "Nepodařilo se načíst atributy chybových zpráv";
        QTest::newRow("mask of 3 bytes") << hex("010101") << hex("000000") << "Nelze nacist RO priznaky";
        QTest::newRow("fine") << hex("010101") << hex("00000000") << "";
    }
    void errorMessageLoadChecks()
    {
        QFETCH(QByteArray, flags);
        QFETCH(QByteArray, mask);
        QFETCH(QString, error);
        ErrorMessageSettings s;
        QCOMPARE(errorOf([&] { s.load({"a", "b", "c"}, flags, mask); }), error);
    }

    // A read-only message cannot be changed and goes back as read, other bits included; an
    // editable one is written as the three ticks.
    void errorMessageWrite()
    {
        ErrorMessageSettings s;
        s.load({"a", "b", "c"}, hex("0f0f01"), hex("01000000"));
        QVERIFY(!s.editable(0));
        QVERIFY(!s.set(0, ErrorMessageFlags::Reported, false));
        QVERIFY(s.has(0, ErrorMessageFlags::Reported));
        QVERIFY(s.set(2, ErrorMessageFlags::Flashing, true));
        QVERIFY(s.set(1, ErrorMessageFlags::Held, false));
        QCOMPARE(s.bytes().toHex(), QByteArray("0f0505"));
    }

    void errorMessagesOnTheDevice()
    {
        MenuDevice d(Profile::Elvor29);
        ErrorMessageSettings s = readErrorMessages(d.sim.commands);
        QCOMPARE(s.count(), 16);
        QCOMPARE(s.editable(13), false);
        QCOMPARE(s.editable(1), true);
        s.set(1, ErrorMessageFlags::Flashing, true);
        writeErrorMessages(d.sim.commands, s);
        QCOMPARE(quint8(d.bytes(13, 0x40000000).at(1)), quint8(0x05));
    }
};

QTEST_GUILESS_MAIN(TestDisplaySettings)
#include "tst_displaysettings.moc"
