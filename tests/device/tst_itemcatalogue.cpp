/*
 * Checks how ItemCatalogue turns a catalogue source, or the device's own command replies, into
 * named entries with item codes, kinds and RAM costs. It also checks how ItemSelection keeps a
 * bounded, ordered choice of those entries. Catalogue tests either build from smallCatalogue()
 * with fields edited in place, or fill through a CatalogueSim whose store a named archive fault
 * can alter before the read. Selection tests build a catalogue and hand it to ItemSelection, then
 * set the maximum and available RAM before replaying actions. Every selection expectation
 * therefore rests on the entry order and costs that smallCatalogue yields.
 */
#include "device/CatalogueFixture.h"

#include "base/Errors.h"
#include "device/ItemSelection.h"
#include "sim/content/ArchiveConfigFaults.h"

#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

// Registers the enum types so they can serve as QFETCH columns in the data-driven rows.
Q_DECLARE_METATYPE(elvor::CatalogueMode)
Q_DECLARE_METATYPE(elvor::sim::Profile)

class TestItemCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupKinds_data();
    void groupKinds();
    void namesPrefixesAndSubValues_data();
    void namesPrefixesAndSubValues();
    void unusedConstantsAndArchiveOnlyKindsAreLeftOut();
    void itemCodesBothWays_data();
    void itemCodesBothWays();
    void ramCostFollowsCalculationType();
    void tablesOfTheWrongLengthAreRefused_data();
    void tablesOfTheWrongLengthAreRefused();
    void deviceCatalogueNamesItsOwnVariableList_data();
    void deviceCatalogueNamesItsOwnVariableList();
    void groupCountOfTheDeviceSetsTheKinds_data();
    void groupCountOfTheDeviceSetsTheKinds();

    void selectionRules_data();
    void selectionRules();
    void orderButtonsAndBanding();
};

// With exactly 15 groups, kindOfGroup follows a fixed table. Groups 7, 9 and 11 move to kinds 12,
// 13 and 14, and each later group shifts down, so group 8 gets kind 7 and group 14 gets kind 11.
// Any other group count keeps the kind equal to the group number.
void TestItemCatalogue::groupKinds_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<QList<int>>("kinds");
    QTest::newRow("15 groups: fixed table")
        << 15 << QList<int>{0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 8, 14, 9, 10, 11};
    QTest::newRow("14 groups: own number") << 14 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    QTest::newRow("16 groups: own number")
        << 16 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
}

void TestItemCatalogue::groupKinds()
{
    QFETCH(int, groups);
    QFETCH(QList<int>, kinds);
    QList<int> got;
    for (int g = 0; g < groups; ++g)
        got << kindOfGroup(g, groups);
    QCOMPARE(got, kinds);
}

// Each row puts one item into one of fifteen groups, so the 15-group table decides the kind.
// Groups 0 and 6 keep kinds 0 and 6, group 8 gives kind 7, group 10 gives kind 8 and group 7 gives
// kind 12. Archive mode yields one entry per sub-value, each with its suffix, while Plain mode
// yields a single entry.
void TestItemCatalogue::namesPrefixesAndSubValues_data()
{
    QTest::addColumn<CatalogueMode>("mode");
    QTest::addColumn<int>("kindGroup");   // group whose kind is tested (15 groups)
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("names");
    // Seventy characters is over the 60-character cap, which applies to the whole name. In Archive
    // mode the suffix is therefore lost entirely, and in Plain mode the four-character prefix
    // leaves room for only 56 of the item's characters.
    const QString longName(70, u'Q');
    QTest::newRow("maxima get max., every sub-value") << CatalogueMode::Archive << 6 << "Qm1"
        << QStringList{"max.Qm1 (průměr)", "max.Qm1 (minimum)", "max.Qm1 (maximum)"};
    QTest::newRow("archive maxima too") << CatalogueMode::Archive << 7 << "W"
        << QStringList{"max.W (průměr)", "max.W (minimum)", "max.W (maximum)"};
    QTest::newRow("averages get avg.") << CatalogueMode::Plain << 8 << "T1" << QStringList{"avg.T1"};
    QTest::newRow("peaks get peak.") << CatalogueMode::Plain << 10 << "Qm" << QStringList{"peak.Qm"};
    QTest::newRow("sums get nothing") << CatalogueMode::Plain << 0 << "Q1" << QStringList{"Q1"};
    QTest::newRow("cut to 60 with the suffix") << CatalogueMode::Archive << 0 << longName
        << QStringList{QString(60, u'Q'), QString(60, u'Q'), QString(60, u'Q')};
    QTest::newRow("prefix counts in the 60") << CatalogueMode::Plain << 6 << longName
        << QStringList{QStringLiteral("max.") + QString(56, u'Q')};
}

void TestItemCatalogue::namesPrefixesAndSubValues()
{
    QFETCH(CatalogueMode, mode);
    QFETCH(int, kindGroup);
    QFETCH(QString, item);
    QFETCH(QStringList, names);
    CatalogueSource s = smallCatalogue();
    s.groupNames.clear();
    s.itemNames.clear();
    // Rebuilding all fifteen groups makes kindOfGroup use its fixed table. Every group other than
    // kindGroup gets an empty item list and contributes no entries.
    for (int g = 0; g < 15; ++g) {
        s.groupNames << QStringLiteral("G%1").arg(g);
        s.itemNames << (g == kindGroup ? QStringList{item} : QStringList{});
        s.calculationTypes[g] = char(4);   // list 1: three sub-values
    }
    ItemCatalogue cat;
    cat.build(s, mode);
    QStringList got;
    for (const CatalogueEntry &e : cat.entries())
        got << e.name;
    QCOMPARE(got, names);
}

void TestItemCatalogue::unusedConstantsAndArchiveOnlyKindsAreLeftOut()
{
    CatalogueSource s = smallCatalogue();
    s.groupNames.clear();
    s.itemNames.clear();
    for (int g = 0; g < 15; ++g) {
        s.groupNames << QStringLiteral("G%1").arg(g);
        s.itemNames << QStringList{QStringLiteral("i%1").arg(g)};
    }
    // Group 5 gets three items matched one to one with the three userConstantBits. Only the item
    // whose bits are NanValueBits is dropped, so a constant of 0.0 still yields an entry.
    s.itemNames[5] = QStringList{QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")};
    s.userConstantBits = {bitsFromFloat(1.5f), NanValueBits, bitsFromFloat(0.0f)};
    ItemCatalogue plain;
    plain.build(s, CatalogueMode::Plain);
    QVERIFY(plain.indexOfName(QStringLiteral("K1")));
    QVERIFY(!plain.indexOfName(QStringLiteral("K2")));
    QVERIFY(plain.indexOfName(QStringLiteral("K3")));
    // Plain mode must leave out kinds 12 to 14 altogether, while Archive mode keeps kind 12, which
    // here is group 7.
    for (const CatalogueEntry &e : plain.entries())
        QVERIFY2(e.kind < 12 || e.kind > 14, qPrintable(e.name));
    ItemCatalogue archive;
    archive.build(s, CatalogueMode::Archive);
    QVERIFY(archive.indexOfName(QStringLiteral("max.i7 (hodnota)")));   // kind 12 is archived
    QVERIFY(!archive.indexOfName(QStringLiteral("K2 (hodnota)")));
}

// The expected codes put the group in the top four bits and the low four bits of the calculation
// type ORed with the sub-value in the next four, with the item below. For row 1, 4 gives 0x4000,
// 0x04 | 2 = 6 gives 0x0600 and item 5 gives 0x4605. In row 4, 0x07 | 1 stays 7 (0x1700), where
// adding would give 8. Splitting keeps six bits of item and the low two bits of the middle nibble
// as the sub-value.
void TestItemCatalogue::itemCodesBothWays_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("calcType");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("code");
    QTest::newRow("group 4 list 1 sub 2") << 4 << 0x04 << 2 << 5 << 0x4605;
    QTest::newRow("group 15 list 3") << 15 << 0x0C << 1 << 63 << 0xFD3F;
    QTest::newRow("high bits of the type stay out of the group") << 2 << 0xF4 << 0 << 1 << 0x2401;
    QTest::newRow("OR, not +: a set low bit does not carry") << 1 << 0x07 << 1 << 0 << 0x1700;
}

void TestItemCatalogue::itemCodesBothWays()
{
    QFETCH(int, group);
    QFETCH(int, calcType);
    QFETCH(int, sub);
    QFETCH(int, item);
    QFETCH(int, code);
    QCOMPARE(int(makeItemCode(group, quint8(calcType), sub, item)), code);
    const ItemCodeParts p = splitItemCode(quint16(code));
    QCOMPARE(p.group, group);
    QCOMPARE(p.item, item & 0x3F);
    QCOMPARE(p.subValue, (calcType | sub) & 3);

    ItemCatalogue cat;
    cat.build(smallCatalogue(), CatalogueMode::Archive);
    const quint16 yMax = *cat.codeOfName(QStringLiteral("Y (maximum)"));
    QCOMPARE(yMax, quint16(0x1601));
    QCOMPARE(cat.nameOfCode(yMax), QStringLiteral("Y (maximum)"));
    QCOMPARE(cat.nameOfCode(0x1603), QStringLiteral("??"));   // no fourth sub-value... item 3
    QCOMPARE(cat.nameOfCode(0x5000), QStringLiteral("??"));   // no group 5
    QCOMPARE(cat.nameOfPair(1, 1), QStringLiteral("Y (průměr)"));
    QCOMPARE(cat.nameOfPair(1, 2), QStringLiteral("??"));
    QVERIFY(!cat.codeOfName(QStringLiteral("y (maximum)")));   // letter case counts
}

void TestItemCatalogue::ramCostFollowsCalculationType()
{
    // smallCatalogue in Archive mode yields ten entries. The first four cost 4 each and the other
    // six cost 12, 8, 8, 12, 8, 8. ramCostOfCode returns 8 for group 1, sub-value 1, item 0, and
    // falls back to 0 for a group with no entries.
    ItemCatalogue cat;
    cat.build(smallCatalogue(), CatalogueMode::Archive);
    QList<int> costs;
    for (const CatalogueEntry &e : cat.entries())
        costs << e.ramCost;
    QCOMPARE(costs, (QList<int>{4, 4, 4, 4, 12, 8, 8, 12, 8, 8}));
    QCOMPARE(cat.ramCostOfCode(0x1500), 8);
    QCOMPARE(cat.ramCostOfCode(0x7000), 0);
}

void TestItemCatalogue::tablesOfTheWrongLengthAreRefused_data()
{
    // Each fault shortens one table that fill reads from the device. fill must then throw
    // InputError with the exact message rather than build a catalogue from the short table.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("cost table") << "short-cost-table" << "Nelze získat paměťovou náročnost výpočtu!";
    QTest::newRow("calculation types") << "short-calc-types" << "Nelze ziskat druh výpočtu pro každou skupinu proměnných!";
}

void TestItemCatalogue::tablesOfTheWrongLengthAreRefused()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    CatalogueSim f;
    QVERIFY(sim::applyArchiveFault(f.store(), fault));
    ItemCatalogue cat;
    try {
        cat.fill(f.commands(), CatalogueMode::Archive);
        QFAIL("a short table was taken");
    } catch (const InputError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestItemCatalogue::deviceCatalogueNamesItsOwnVariableList_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("elvor29") << Profile::Elvor29;
    QTest::newRow("elvor20") << Profile::Elvor20;
}

void TestItemCatalogue::deviceCatalogueNamesItsOwnVariableList()
{
    // For each profile, the archive catalogue must list more entries than the plain one. Every
    // code in the device's own variable list must also resolve to a name and back to the same
    // code.
    QFETCH(Profile, profile);
    CatalogueSim f(profile);
    ItemCatalogue archive, plain;
    archive.fill(f.commands(), CatalogueMode::Archive);
    plain.fill(f.commands(), CatalogueMode::Plain);
    QVERIFY(archive.total() > plain.total());
    const QByteArray list = f.store().bytes(6, 0x10000000);
    const QByteArray config = f.store().bytes(6, 0);
    // The code count is the sum of the byte at offset 36 in each of four 40-byte blocks of object
    // 6, subcode 0. The list at subcode 0x10000000 holds two bytes per code, low byte first.
    int count = 0;
    for (int b = 0; b < 4; ++b)
        count += quint8(config.at(b * 40 + 36));
    for (int i = 0; i < count; ++i) {
        const quint16 code = quint16(quint8(list.at(2 * i)) | quint8(list.at(2 * i + 1)) << 8);
        const QString name = archive.nameOfCode(code);
        QVERIFY2(name != QLatin1String("??"), qPrintable(QString::number(code, 16)));
        QCOMPARE(*archive.codeOfName(name), code);
    }
}

void TestItemCatalogue::groupCountOfTheDeviceSetsTheKinds_data()
{
    // Each fault sets the device's group count, and the kinds filled from the device must follow
    // kindOfGroup. Group 7 becomes kind 12 only with fifteen groups, and with sixteen groups group
    // 11 keeps kind 11.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("kind");
    QTest::newRow("15 groups") << "fifteen-groups" << 7 << 12;
    QTest::newRow("14 groups") << "fourteen-groups" << 7 << 7;
    QTest::newRow("16 groups") << "sixteen-groups" << 11 << 11;
}

void TestItemCatalogue::groupCountOfTheDeviceSetsTheKinds()
{
    QFETCH(QString, fault);
    QFETCH(int, group);
    QFETCH(int, kind);
    CatalogueSim f(Profile::Elvor20);
    QVERIFY(sim::applyArchiveFault(f.store(), fault));
    ItemCatalogue cat;
    cat.fill(f.commands(), CatalogueMode::Archive);
    bool seen = false;
    for (const CatalogueEntry &e : cat.entries())
        if (e.group == group) {
            QCOMPARE(e.kind, kind);
            seen = true;
        }
    QVERIFY(seen);
}

// Actions: "tN" toggles entry N, "all", "clear", "rmP" removes position P, "laterP"/"earlierP"
// move position P, "maxN" sets the maximum, "preset:A|B".
void TestItemCatalogue::selectionRules_data()
{
    QTest::addColumn<CatalogueMode>("mode");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("ram");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("messages");
    // Archive entry costs are 4, 4, 4, 4, 12, 8, 8, 12, 8, 8. Plain mode has six entries and does
    // not count RAM at all.
    const auto A = CatalogueMode::Archive;
    const auto P = CatalogueMode::Plain;
    // Once the maximum is reached, the most recent choice is replaced rather than the oldest, so
    // t2 takes the place of t1.
    QTest::newRow("full: the newest is replaced") << A << 2 << 1000 << QStringList{"t0", "t1", "t2"} << QList<int>{0, 2} << 0;
    QTest::newRow("maximum 1: a new choice replaces") << A << 1 << 1000 << QStringList{"t0", "t3"} << QList<int>{3} << 0;
    QTest::newRow("RAM: newest dropped until it fits")
        << A << 10 << 16 << QStringList{"t0", "t1", "t4"} << QList<int>{0, 4} << 0;
    // With RAM 20, choices 0 to 3 use 16 and t4 needs 12 more, making 28. Choice 3 is dropped
    // (24), then choice 2, leaving 4 + 4 + 12 = 20. A toggle that lands exactly on the RAM is
    // accepted.
    QTest::newRow("RAM: several dropped")
        << A << 10 << 20 << QStringList{"t0", "t1", "t2", "t3", "t4"} << QList<int>{0, 1, 4} << 0;
    // Entry 4 costs 12, more than the whole RAM of 10, so no amount of dropping makes room. The
    // toggle returns a message and the earlier choice stays.
    QTest::newRow("RAM: an item that never fits is refused")
        << A << 10 << 10 << QStringList{"t0", "t4"} << QList<int>{0} << 1;
    QTest::newRow("plain mode ignores RAM") << P << 10 << 0 << QStringList{"t4", "t5"} << QList<int>{4, 5} << 0;
    // selectAll adds entries in catalogue order and stops at the first one that would bring the
    // total to the RAM or past it. With 16 used, entry 4 would make 28, so it stops after entry 3
    // both at RAM 25 and at RAM exactly 28.
    QTest::newRow("select all stops at the first that does not fit")
        << A << 10 << 25 << QStringList{"all"} << QList<int>{0, 1, 2, 3} << 0;
    QTest::newRow("select all: reaching the RAM exactly stops too")
        << A << 10 << 28 << QStringList{"all"} << QList<int>{0, 1, 2, 3} << 0;
    // Earlier choices keep their places, and selectAll appends from the start of the catalogue
    // until the maximum of 3 is reached.
    QTest::newRow("select all keeps earlier choices first")
        << A << 3 << 1000 << QStringList{"t5", "all"} << QList<int>{5, 0, 1} << 0;
    QTest::newRow("plain select all") << P << 100 << 0 << QStringList{"all"} << QList<int>{0, 1, 2, 3, 4, 5} << 0;
    QTest::newRow("deselect closes the gap") << A << 10 << 1000 << QStringList{"t0", "t1", "t2", "t1"} << QList<int>{0, 2} << 0;
    QTest::newRow("clear all") << A << 10 << 1000 << QStringList{"t0", "t1", "clear", "t3"} << QList<int>{3} << 0;
    // Positions in rm, later and earlier count from 1, so later1 swaps the first and second
    // choices and earlier3 swaps the third with the second. A move past either end changes
    // nothing.
    QTest::newRow("move later") << A << 10 << 1000 << QStringList{"t0", "t1", "t2", "later1"} << QList<int>{1, 0, 2} << 0;
    QTest::newRow("move later at the end does nothing") << A << 10 << 1000 << QStringList{"t0", "t1", "later2"} << QList<int>{0, 1} << 0;
    QTest::newRow("move earlier") << A << 10 << 1000 << QStringList{"t0", "t1", "t2", "earlier3"} << QList<int>{0, 2, 1} << 0;
    QTest::newRow("move earlier at the start does nothing") << A << 10 << 1000 << QStringList{"t0", "t1", "earlier1"} << QList<int>{0, 1} << 0;
    QTest::newRow("remove") << A << 10 << 1000 << QStringList{"t0", "t1", "t2", "rm2"} << QList<int>{0, 2} << 0;
    // Preset names are matched exactly and applied in the order given. A name with no entry is
    // skipped without a message.
    QTest::newRow("preset in the given order, unknown names skipped")
        << A << 10 << 1000 << QStringList{"preset:C (hodnota)|nic|A (hodnota)"} << QList<int>{2, 0} << 0;
    // Lowering the maximum keeps the earliest choices and drops those past the new limit.
    QTest::newRow("a lower maximum drops the later ones")
        << A << 10 << 1000 << QStringList{"t0", "t1", "t2", "max2"} << QList<int>{0, 1} << 0;
}

void TestItemCatalogue::selectionRules()
{
    QFETCH(CatalogueMode, mode);
    QFETCH(int, maximum);
    QFETCH(int, ram);
    QFETCH(QStringList, actions);
    QFETCH(QList<int>, chosen);
    QFETCH(int, messages);
    ItemCatalogue cat;
    cat.build(smallCatalogue(), mode);
    ItemSelection sel(cat);
    sel.setMaximum(maximum);
    sel.setAvailableRam(ram);
    // Counts only the toggles that returned a non-empty message, which is what the messages column
    // expects.
    int shown = 0;
    for (const QString &a : actions) {
        if (a.startsWith(u't'))
            shown += sel.toggle(a.mid(1).toInt()).isEmpty() ? 0 : 1;
        else if (a == QLatin1String("all"))
            sel.selectAll();
        else if (a == QLatin1String("clear"))
            sel.clearAll();
        else if (a.startsWith(QLatin1String("rm")))
            sel.removeAt(a.mid(2).toInt());
        else if (a.startsWith(QLatin1String("later")))
            sel.moveLater(a.mid(5).toInt());
        else if (a.startsWith(QLatin1String("earlier")))
            sel.moveEarlier(a.mid(7).toInt());
        else if (a.startsWith(QLatin1String("max")))
            sel.setMaximum(a.mid(3).toInt());
        else if (a.startsWith(QLatin1String("preset:")))
            sel.preset(a.mid(7).split(u'|'));
    }
    QCOMPARE(QList<int>(sel.selectedEntries()), chosen);
    QCOMPARE(shown, messages);
    QCOMPARE(sel.selectedCount(), int(chosen.size()));
    // Used RAM must equal the sum of the chosen entries' costs. In Archive mode it must also stay
    // within the RAM given unless nothing is chosen.
    int used = 0;
    for (int i : chosen)
        used += cat.entries().at(i).ramCost;
    QCOMPARE(sel.usedRam(), used);
    if (mode == CatalogueMode::Archive)
        QVERIFY(sel.usedRam() <= ram || chosen.isEmpty());
}

void TestItemCatalogue::orderButtonsAndBanding()
{
    ItemCatalogue cat;
    cat.build(smallCatalogue(), CatalogueMode::Archive);
    ItemSelection sel(cat);
    // The order buttons are hidden at a maximum of 1 and shown at 57. A maximum above the
    // catalogue total is clamped to the total, here 10.
    sel.setMaximum(1);
    QVERIFY(!sel.orderButtonsVisible());
    sel.setMaximum(57);
    QVERIFY(sel.orderButtonsVisible());
    QCOMPARE(sel.maximum(), cat.total());   // never above the total
    // The expected bands flip at entries 1, 2, 3, 4 and 7, so entries 4 to 6 share one band and
    // entries 7 to 9 share the other.
    QList<bool> bands;
    for (int i = 0; i < cat.total(); ++i)
        bands << sel.alternateBand(i);
    QCOMPARE(bands, (QList<bool>{false, true, false, true, false, false, false, true, true, true}));
    // Choices are listed in the order they were made, numbered from 1 in a three-character field.
    // selection(1) returns only the first of them, together with its item number.
    sel.setAvailableRam(1000);
    sel.toggle(3);
    sel.toggle(0);
    QCOMPARE(sel.listLines(), (QStringList{"  1 D (hodnota)", "  2 A (hodnota)"}));
    const QVector<SelectedItem> items = sel.selection(1);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().name, QStringLiteral("D (hodnota)"));
    QCOMPARE(items.first().item, 3);
}

QTEST_GUILESS_MAIN(TestItemCatalogue)
#include "tst_itemcatalogue.moc"
