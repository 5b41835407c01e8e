/*
 * Tests TelegramListLogic, which splits a catalogue of items into a telegram list taken from the
 * device's bytes and a list of the remaining available items. load fills both lists, the move
 * methods shift entries between them or within the telegram, and telegramBytes turns the telegram
 * back into bytes. The can-methods tell which buttons may be enabled for the current lists.
 * Entries are shown with one-based numbers, while the bytes hold zero-based catalogue indexes, so
 * the checks compare numbers through the numbers helper.
 */
#include "config/TelegramLists.h"

#include "base/Errors.h"

#include <QTest>

using namespace elvor;

namespace {

// Five items, two of them with the tabs the device puts between name, text and unit.
const QStringList kCatalogue = {
    QStringLiteral("Q1\tTeplo\tGJ"), QStringLiteral("V1"), QStringLiteral("M1\tHmotnost\tt"),
    QStringLiteral("T1"), QStringLiteral("T2"),
};

// The lists as the numbers of their entries, e.g. "3 1" for ["3:  M1Hmotnostt", "1:  Q1TeploGJ"].
QString numbers(const QStringList &entries)
{
    QStringList n;
    for (const QString &e : entries)
        n.append(e.section(QLatin1Char(':'), 0, 0));
    return n.join(u' ');
}

// Built from ints so that values such as 255 go in as single raw bytes.
QByteArray bytes(std::initializer_list<int> items)
{
    QByteArray b;
    for (int i : items)
        b.append(char(i));
    return b;
}

} // namespace

// Lets QList<int> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<int>)

class TestTelegramLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesNumberFromOneWithoutTabs()
    {
        // Index 0 shows as number 1, followed by a colon and two spaces, with the tabs removed.
        QCOMPARE(telegramEntryText(0, kCatalogue[0]), QStringLiteral("1:  Q1TeploGJ"));
        // Index 11 becomes number 12; the leading and trailing tabs vanish as well.
        QCOMPARE(telegramEntryText(11, QStringLiteral("\tA\t")), QStringLiteral("12:  A"));
    }

    void subcodesAndThePairedLine_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("line");
        QTest::addColumn<quint32>("subcode");
        QTest::addColumn<int>("paired");
        // M-Bus subcodes are 0x40 plus the line in the top byte, Modbus subcodes 0x60 plus the
        // line.
        QTest::newRow("M-Bus A") << int(TelegramProtocol::MBus) << 0 << 0x40000000u << 1;
        QTest::newRow("M-Bus B") << int(TelegramProtocol::MBus) << 1 << 0x41000000u << 0;
        QTest::newRow("Modbus C") << int(TelegramProtocol::Modbus) << 2 << 0x62000000u << 0;
        QTest::newRow("Modbus D") << int(TelegramProtocol::Modbus) << 3 << 0x63000000u << 0;
    }
    void subcodesAndThePairedLine()
    {
        QFETCH(int, protocol);
        QFETCH(int, line);
        QFETCH(quint32, subcode);
        QFETCH(int, paired);
        QCOMPARE(telegramSubcode(TelegramProtocol(protocol), line), subcode);
        QCOMPARE(pairedTelegramLine(line), paired);
    }

    void loadSplitsTheCatalogue_data()
    {
        QTest::addColumn<QByteArray>("telegram");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("available");
        QTest::newRow("empty telegram") << QByteArray() << "" << "1 2 3 4 5";
        // Bytes 3 and 0 are indexes, shown as entries 4 and 1 in that order; the rest stay
        // available in catalogue order.
        QTest::newRow("telegram order kept") << bytes({3, 0}) << "4 1" << "2 3 5";
        // An index named twice is listed twice and is no longer available.
        QTest::newRow("same item twice") << bytes({2, 2, 4}) << "3 3 5" << "1 2 4";
        // An index beyond the catalogue keeps its number, so writing it back sends the same byte.
        QTest::newRow("beyond the catalogue") << bytes({1, 9}) << "2 10" << "1 3 4 5";
    }
    void loadSplitsTheCatalogue()
    {
        QFETCH(QByteArray, telegram);
        QFETCH(QString, user);
        QFETCH(QString, available);
        TelegramListLogic l;
        l.load(kCatalogue, telegram);
        QCOMPARE(numbers(l.telegram()), user);
        QCOMPARE(numbers(l.available()), available);
        QCOMPARE(l.telegramBytes(), telegram);
    }

    // The move rules: taken from the end of the source, appended to the target, the source then
    // selects the row of the first formerly selected item (or its last, or row 0).
    void moveRules_data()
    {
        QTest::addColumn<QByteArray>("telegram");
        QTest::addColumn<bool>("includeMove");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("available");
        QTest::addColumn<int>("sourceRow");
        // Available is 2 3 4 5, so row 1 is item 3; row 1 stays valid in the shorter list.
        QTest::newRow("include one") << bytes({0}) << true << QList<int>{1} << "1 3" << "2 4 5" << 1;
        QTest::newRow("include several arrive reversed")
            << bytes({0}) << true << QList<int>{0, 2, 3} << "1 5 4 2" << "3" << 0;
        QTest::newRow("selection order does not matter")
            << bytes({0}) << true << QList<int>{3, 0, 2} << "1 5 4 2" << "3" << 0;
        QTest::newRow("include the last: the source selects its new last")
            << bytes({0}) << true << QList<int>{3} << "1 5" << "2 3 4" << 2;
        QTest::newRow("include all selected one by one: nothing left") << bytes({0, 1, 2}) << true
                                                                       << QList<int>{0, 1} << "1 2 3 5 4" << "" << -1;
        QTest::newRow("nothing selected: nothing moves, row 0") << bytes({0}) << true << QList<int>{} << "1"
                                                                << "2 3 4 5" << 0;
        QTest::newRow("exclude several arrive reversed")
            << bytes({4, 3, 2, 1}) << false << QList<int>{1, 3} << "5 3" << "1 2 4" << 1;
        QTest::newRow("exclude the first") << bytes({4, 3}) << false << QList<int>{0} << "4" << "1 2 3 5" << 0;
    }
    void moveRules()
    {
        QFETCH(QByteArray, telegram);
        QFETCH(bool, includeMove);
        QFETCH(QList<int>, selected);
        QFETCH(QString, user);
        QFETCH(QString, available);
        QFETCH(int, sourceRow);
        TelegramListLogic l;
        l.load(kCatalogue, telegram);
        // Both moves return the row the source list should select next.
        const int row = includeMove ? l.include(selected) : l.exclude(selected);
        QCOMPARE(numbers(l.telegram()), user);
        QCOMPARE(numbers(l.available()), available);
        QCOMPARE(row, sourceRow);
    }

    void allMovesKeepTheOrder()
    {
        TelegramListLogic l;
        l.load(kCatalogue, bytes({3, 1}));
        // Unlike the selected moves, moving everything keeps the source order: 1 3 5 is appended
        // after 4 2.
        l.includeAll();
        QCOMPARE(numbers(l.telegram()), QStringLiteral("4 2 1 3 5"));
        QVERIFY(!l.canInclude());
        l.excludeAll();
        // Excluding everything appends 4 2 1 3 5 in telegram order, so available keeps that order.
        QCOMPARE(numbers(l.available()), QStringLiteral("4 2 1 3 5"));
        QVERIFY(!l.canExclude());
        QVERIFY(!l.canWrite());
    }

    void upAndDown_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("newRow");
        // Moving row 2 up swaps it with row 1, and the moved entry's new row is returned.
        QTest::newRow("up") << true << 2 << "1 3 2" << 1;
        QTest::newRow("down") << false << 0 << "2 1 3" << 1;
        QTest::newRow("first cannot go up") << true << 0 << "1 2 3" << 0;
        QTest::newRow("last cannot go down") << false << 2 << "1 2 3" << 2;
        // Row -1 changes nothing and comes back as -1.
        QTest::newRow("no selection") << true << -1 << "1 2 3" << -1;
    }
    void upAndDown()
    {
        QFETCH(bool, up);
        QFETCH(int, row);
        QFETCH(QString, user);
        QFETCH(int, newRow);
        TelegramListLogic l;
        l.load(kCatalogue, bytes({0, 1, 2}));
        QCOMPARE(up ? l.moveUp(row) : l.moveDown(row), newRow);
        QCOMPARE(numbers(l.telegram()), user);
    }

    void buttonsFollowTheLists_data()
    {
        QTest::addColumn<QByteArray>("telegram");
        QTest::addColumn<int>("currentRow");
        // include, exclude and write, up, down
        QTest::addColumn<QString>("enabled");
        // Nothing can be excluded or written, and no row can move.
        QTest::newRow("empty telegram: nothing to write") << QByteArray() << -1 << "include";
        QTest::newRow("middle entry") << bytes({0, 1, 2}) << 1 << "include exclude up down";
        QTest::newRow("first entry") << bytes({0, 1, 2}) << 0 << "include exclude down";
        QTest::newRow("last entry") << bytes({0, 1, 2}) << 2 << "include exclude up";
        // Include is off because no item is left available.
        QTest::newRow("whole catalogue, one entry selected") << bytes({0, 1, 2, 3, 4}) << 4 << "exclude up";
        QTest::newRow("one entry") << bytes({3}) << 0 << "include exclude";
    }
    void buttonsFollowTheLists()
    {
        QFETCH(QByteArray, telegram);
        QFETCH(int, currentRow);
        QFETCH(QString, enabled);
        TelegramListLogic l;
        l.load(kCatalogue, telegram);
        QStringList on;
        if (l.canInclude())
            on << QStringLiteral("include");
        // Exclude and write need the same thing, a non-empty telegram, so they must agree in every
        // row.
        QCOMPARE(l.canExclude(), l.canWrite());
        if (l.canExclude())
            on << QStringLiteral("exclude");
        if (l.canMoveUp(currentRow))
            on << QStringLiteral("up");
        if (l.canMoveDown(currentRow))
            on << QStringLiteral("down");
        QCOMPARE(on.join(u' '), enabled);
    }

    void defaultIsTheWholeCatalogue()
    {
        TelegramListLogic l;
        l.load(kCatalogue, bytes({4, 2}));
        // The whole catalogue, in index order, becomes the telegram.
        l.setDefault();
        QVERIFY(l.available().isEmpty());
        QCOMPARE(l.telegramBytes(), bytes({0, 1, 2, 3, 4}));
    }

    void anItemBeyondAByteIsNotWritten()
    {
        QStringList big;
        for (int i = 0; i < 300; ++i)
            big.append(QStringLiteral("X%1").arg(i));
        TelegramListLogic l;
        l.load(big, QByteArray());
        // Available starts with all 300 items, so row 255 is index 255, the largest a byte can
        // hold.
        QCOMPARE(l.include({255}), 255);
        QCOMPARE(l.telegramBytes(), bytes({255}));
        // With index 255 gone, row 256 is now index 257, which cannot be written as one byte, so
        // telegramBytes refuses.
        l.include({256});
        QVERIFY_THROWS_EXCEPTION(InputError, l.telegramBytes());
    }
};

QTEST_GUILESS_MAIN(TestTelegramLists)
#include "tst_telegramlists.moc"
