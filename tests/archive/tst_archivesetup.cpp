/*
 * Tests the archive setup logic against a simulated device and against setups built without a
 * device. The offline cases cover wrap-around text, space and record-count figures, selector
 * limits, control visibility, and how block forms are stored. The device cases load with
 * readArchiveSetup and edit through ArchiveParamLogic. They then apply with applyArchiveSetup and
 * read the simulator's store back to check what was written and what was erased. The final cases
 * turn block names into file names and check that each one lands inside a temporary folder.
 */
#include "device/CatalogueFixture.h"

#include "archive/ArchiveSetup.h"
#include "archive/BlockFileName.h"
#include "base/Errors.h"
#include "base/Locale.h"
#include "link/LinkError.h"
#include "model/Bytes.h"
#include "model/TextObject.h"
#include "sim/content/ArchiveConfigFaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Sets the global decimal separator for one test row and restores the saved locale in the
// destructor, so the next row starts from the same locale even if a QCOMPARE returns early.
struct LocaleScope {
    // Copied before the constructor body runs, so it holds the locale as it was before the
    // separator changed.
    elvor::Locale saved = elvor::Locale::current();
    explicit LocaleScope(QChar separator) { elvor::Locale::current().setDecimalSeparator(separator); }
    ~LocaleScope() { elvor::Locale::current() = saved; }
};

// A configuration without a device: the small catalogue, the given memory and RAM, block
// record counts and variable counts (every variable "A (hodnota)", 4 B of RAM).
ArchiveSetup offlineSetup(quint32 memory, quint32 ram, std::array<qint32, 4> records, std::array<int, 4> variables)
{
    // Both catalogues are built from the same small catalogue, in archive and plain mode, so names
    // resolve the way the device-loaded tests expect.
    ArchiveSetup s;
    s.archiveCatalogue->build(smallCatalogue(), CatalogueMode::Archive);
    s.plainCatalogue->build(smallCatalogue(), CatalogueMode::Plain);
    s.names = {"arch", "b1", "b2", "b3", "b4"};
    // Starts from an all-zero configuration image of ArchiveConfig::Size bytes; only the single
    // byte set next differs before decoding.
    QByteArray bytes(ArchiveConfig::Size, '\0');
    bytes[167] = 2;
    ArchiveConfig c = ArchiveConfig::decode(bytes);
    // Every block is enabled, even one with zero records or variables, so the empty-block rules of
    // the selector still apply to it.
    for (int b = 0; b < 4; ++b) {
        ArchiveBlock blk = c.block(b);
        blk.setFlags(ArchiveBlock::Enabled);
        blk.setRecordCount(records[size_t(b)]);
        blk.setVariableCount(quint8(variables[size_t(b)]));
        c.setBlock(b, blk);
        // Each variable adds two zero bytes to the list, so listEntries below, the byte count
        // divided by 2, equals the total variable count.
        for (int v = 0; v < variables[size_t(b)]; ++v)
            s.variables += QByteArray::fromHex("0000");
    }
    s.config = c;
    s.memorySize = memory;
    s.ramSize = ram;
    s.listEntries = int(s.variables.size() / 2);
    return s;
}

// Reads block's records through object 2 + block; the tests treat an empty reply as a block whose
// records were erased.
QByteArray readRecords(DeviceCommands &c, int block)
{
    return c.readRequest(quint8(2 + block), 0, 0, -1);
}

} // namespace

class TestArchiveSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrapAroundEstimate_data();
    void wrapAroundEstimate();
    void spaceFigures_data();
    void spaceFigures();
    void selectorLimits_data();
    void selectorLimits();
    void visibilityRules_data();
    void visibilityRules();
    void resetMaximaOnlyInOneBlock();
    void conditionsAndStatusMaskAreStored();

    void loadChecks_data();
    void loadChecks();
    void loadShowsTheDevicesConfiguration_data();
    void loadShowsTheDevicesConfiguration();
    void emptyNamesComeFromTheDeviceName();
    void changeDetection_data();
    void changeDetection();
    void applyWritesInOrderAndErases();
    void fixedLengthListGoesBackAtItsLength();
    void refusedWriteStopsTheApply();

    void blockNamesBecomePlainFileNames_data();
    void blockNamesBecomePlainFileNames();
};

void TestArchiveSetup::wrapAroundEstimate_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // Every expected text starts with this prefix; only an unknown unit gives an empty string with
    // no prefix.
    const QString p = QStringLiteral("Odhad přetočení paměti. Minimálně cca:  ");
    QTest::newRow("no records") << 0 << 1 << 0 << "," << p + "-";
    QTest::newRow("seconds") << 0 << 1 << 32 << "," << p + "32,0 sec";
    QTest::newRow("minutes") << 1 << 1 << 32 << "," << p + "32,0 min";
    // Unit 8 counts 5 minutes: 1 × 5 min × 32 records = 160 min, and 160 / 60 = 2.67, shown as 2,7
    // hod.
    QTest::newRow("5-minute unit in hours") << 8 << 1 << 32 << "," << p + "2,7 hod";
    // Unit 2 is hours here: 32 h / 24 = 1.33 days, shown with one decimal.
    QTest::newRow("one day and a bit") << 2 << 1 << 32 << "," << p + "1,3 den";
    // Day counts 4 and 5 take different Czech plural endings, so both are checked.
    QTest::newRow("four days") << 3 << 1 << 4 << "," << p + "4,0 dny";
    QTest::newRow("five days") << 3 << 1 << 5 << "," << p + "5,0 dnů";
    // 15 × 4096 = 61440 minutes, which is 42.7 days, shown as 1,4 months.
    QTest::newRow("15 min x 4096 in months") << 1 << 15 << 4096 << "," << p + "1,4 měs";
    QTest::newRow("one year") << 7 << 1 << 1 << "," << p + "1,0 rok";
    // The weekday unit steps one week per record whatever the value: 64 weeks = 448 days, about
    // 1.2 years.
    QTest::newRow("weekday unit ignores the value") << 4 << 5 << 64 << "," << p + "1,2 let";
    // 2 × 1024 = 2048 years; the group separator follows the locale, a space with a comma decimal
    // and a comma with a point.
    QTest::newRow("thousands grouped") << 7 << 2 << 1024 << "," << p + "2 048,0 let";
    QTest::newRow("decimal point") << 7 << 2 << 1024 << "." << p + "2,048.0 let";
    QTest::newRow("day of month unit") << 6 << 17 << 12 << "," << p + "12,0 měs";
    QTest::newRow("unknown unit") << 13 << 1 << 32 << "," << "";
}

void TestArchiveSetup::wrapAroundEstimate()
{
    QFETCH(int, unit);
    QFETCH(int, value);
    QFETCH(int, records);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    // The separator column is one character; its first character becomes the locale's decimal
    // separator for this row only.
    LocaleScope locale(separator.at(0));
    QCOMPARE(elvor::wrapAroundEstimate(unit, value, records), text);
}

void TestArchiveSetup::spaceFigures_data()
{
    QTest::addColumn<quint32>("memory");
    QTest::addColumn<qint32>("wanted");
    QTest::addColumn<qint32>("kept");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<qint64>("freeSpace");
    // Block 1: 3 variables (22 B a record); block 2: 32 records of 1 variable (448 B).
    QTest::newRow("room for 454 records") << quint32(10448) << 32 << 32 << "Max. zaznamů : 256" << qint64(10448 - 448 - 704);
    // 64 × 22 = 1408 B fills the memory left after block 2, so 64 is kept and free space is 0.
    QTest::newRow("exactly enough: kept, the next smaller offered")
        << quint32(448 + 64 * 22) << 64 << 64 << "Max. zaznamů : 32" << qint64(0);
    // 128 × 22 = 2816 B does not fit, so 64 is kept, while free space, 1408 − 2816 = −1408, still
    // counts the wanted 128.
    QTest::newRow("too many: moved up the list")
        << quint32(448 + 64 * 22) << 128 << 64 << "Max. zaznamů : 32" << qint64(448 + 64 * 22 - 448 - 128 * 22);
    // 100 B cannot hold even block 2, so free space is negative and no record count fits.
    QTest::newRow("over-committed memory offers nothing") << quint32(100) << 32 << 0 << "Max. zaznamů : 0" << qint64(100 - 448 - 704);
}

void TestArchiveSetup::spaceFigures()
{
    QFETCH(quint32, memory);
    QFETCH(qint32, wanted);
    QFETCH(qint32, kept);
    QFETCH(QString, maxText);
    QFETCH(qint64, freeSpace);
    // Block 0 gets the wanted record count with 3 variables and block 1 gets 32 records of 1
    // variable; blocks 2 and 3 are empty but enabled.
    ArchiveParamLogic logic(offlineSetup(memory, 100, {wanted, 32, 0, 0}, {3, 1, 0, 0}));
    QCOMPARE(logic.freeSpace(), freeSpace);
    QCOMPARE(logic.fittingRecordCount(0, wanted), kept);
    QCOMPARE(logic.maxRecordsText(0), maxText);
    // The reserved text uses the wanted count, not the kept one, at 22 B a record.
    QCOMPARE(logic.reservedText(0), QStringLiteral("Vyhrazené místo pro blok: %1 B").arg(qint64(wanted) * 22));
    QCOMPARE(logic.freeSpaceText(), QStringLiteral("%1 B").arg(freeSpace));
}

void TestArchiveSetup::selectorLimits_data()
{
    QTest::addColumn<quint32>("memory");
    QTest::addColumn<quint32>("ram");
    QTest::addColumn<QList<int>>("variables");
    QTest::addColumn<qint32>("records");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("error");
    // Ample memory and RAM still cap one block at 57 variables.
    QTest::newRow("57 at most, whatever the room") << quint32(1000000) << quint32(1000) << QList<int>{0, 0, 0, 0} << 32 << 57 << "";
    // 121 minus the 57 + 57 of blocks 1 and 2, minus 1 for empty block 3, leaves 6 for block 0.
    QTest::newRow("121 over all blocks (an empty block counts 1)")
        << quint32(1000000) << quint32(1000) << QList<int>{0, 57, 57, 0} << 32 << 6 << "";
    // 32 records × 22 B for the 3 existing variables leaves 32 × 8 B, room for two more at 4 B
    // each, so 3 + 2 = 5.
    QTest::newRow("room for two more variables")
        << quint32(32 * (3 * 4 + 10) + 32 * 8) << quint32(1000) << QList<int>{3, 0, 0, 0} << 32 << 5 << "";
    // With no record count the selector assumes 32, and 32 × 14 B holds exactly one variable.
    QTest::newRow("no record count: 32 assumed")
        << quint32(32 * 14) << quint32(1000) << QList<int>{0, 0, 0, 0} << 0 << 1 << "";
    // 32 × 10 B covers only the fixed part of each record, so no variable fits and the error is
    // set.
    QTest::newRow("no room") << quint32(32 * 10) << quint32(1000) << QList<int>{0, 0, 0, 0} << 32 << 0
        << "V paměti EEPROM není dostatek místa pro přidání další proměnné.";
    // Each variable needs 4 B of RAM, so 3 B is too little; the error is set while the maximum
    // stays 57.
    QTest::newRow("no RAM") << quint32(1000000) << quint32(3) << QList<int>{0, 0, 0, 0} << 32 << 57
        << "V paměti RAM není dostatek místa pro přidání dalšího výpočtu v archivace.";
}

void TestArchiveSetup::selectorLimits()
{
    QFETCH(quint32, memory);
    QFETCH(quint32, ram);
    QFETCH(QList<int>, variables);
    QFETCH(qint32, records);
    QFETCH(int, maximum);
    QFETCH(QString, error);
    ArchiveParamLogic logic(offlineSetup(memory, ram, {records, 0, 0, 0},
                                         {variables[0], variables[1], variables[2], variables[3]}));
    const ArchiveParamLogic::SelectorLimits lim = logic.prepareSelector(0);
    QCOMPARE(lim.error, error);
    // When the error is set and the maximum is 0, the maximum is not compared.
    if (error.isEmpty() || lim.maximum > 0)
        QCOMPARE(lim.maximum, maximum);
    // prepareSelector writes the assumed count of 32 back into the working configuration when the
    // block had none.
    QCOMPARE(logic.working().block(0).recordCount(), records == 0 ? 32 : records);
    // Available RAM is the total less 4 B for each variable in the other blocks; block 0's own
    // variables are not subtracted.
    QCOMPARE(lim.availableRam, int(ram) - 4 * (variables[1] + variables[2] + variables[3]));
}

void TestArchiveSetup::visibilityRules_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");   // p c s r v w t
    QTest::addColumn<int>("maximum");
    QTest::newRow("period, minutes") << 0 << 1 << "p c . r v . t" << 255;
    QTest::newRow("conditions") << 1 << 1 << ". c . r v . t" << 255;
    QTest::newRow("status word") << 2 << 1 << ". . s . v . t" << 255;
    QTest::newRow("power-on") << 3 << 1 << ". . . r v . t" << 255;
    QTest::newRow("weekday hides the value") << 0 << 4 << "p c . r . w t" << 255;
    QTest::newRow("day of month up to 31") << 0 << 6 << "p c . r v . t" << 31;
    // Unit 12 hides the period value, the weekday and the start controls, even with the period
    // trigger.
    QTest::newRow("30-minute unit has no start") << 0 << 12 << "p c . r . . ." << 255;
}

void TestArchiveSetup::visibilityRules()
{
    QFETCH(int, trigger);
    QFETCH(int, unit);
    QFETCH(QString, shown);
    QFETCH(int, maximum);
    // Each BlockVisibility flag is turned into one letter or a dot, in the legend's order, so one
    // string holds the whole expectation.
    const BlockVisibility v = blockVisibility(trigger, unit);
    const QString got = QStringList{v.periodGroup ? "p" : ".", v.conditionsGroup ? "c" : ".", v.statusGroup ? "s" : ".",
                                    v.resetMaxima ? "r" : ".", v.periodValue ? "v" : ".", v.weekday ? "w" : ".",
                                    v.startControls ? "t" : "."}
                            .join(u' ');
    QCOMPARE(got, shown);
    QCOMPARE(v.periodMaximum, maximum);
}

void TestArchiveSetup::resetMaximaOnlyInOneBlock()
{
    // Four blocks of one variable each, all enabled, with enough memory that no space rule
    // interferes.
    ArchiveParamLogic logic(offlineSetup(100000, 100, {32, 32, 32, 32}, {1, 1, 1, 1}));
    for (int b = 0; b < 4; ++b)
        QVERIFY(logic.resetMaximaEnabled(b));
    // Only one block may hold reset maxima: once block 1 stores it, other blocks report it
    // disabled while block 1 keeps it.
    BlockForm f = logic.form(1);
    f.resetMaxima = true;
    logic.store(1, f);
    QVERIFY(!logic.resetMaximaEnabled(0));
    QVERIFY(logic.resetMaximaEnabled(1));
    QVERIFY(!logic.resetMaximaEnabled(3));
    // Clearing the flag in block 1 enables it for the other blocks again.
    f.resetMaxima = false;
    logic.store(1, f);
    QVERIFY(logic.resetMaximaEnabled(3));
}

void TestArchiveSetup::conditionsAndStatusMaskAreStored()
{
    ArchiveSetup s = offlineSetup(100000, 100, {32, 0, 0, 0}, {0, 0, 0, 0});
    // Three named status bits limit the mask kept in the block to the low three bits.
    s.statusBits = {"a", "b", "c"};
    ArchiveParamLogic logic(std::move(s));
    BlockForm f = logic.form(0);
    f.andJoin = true;
    // The three true booleans give condition flags 7, and the constant −7.9 is kept as an integer
    // for this condition.
    f.conditions[0] = {true, true, true, 4, QStringLiteral("Y"), QString(), -7.9};
    // The second condition is kept as a float, and its right operand names something the catalogue
    // lacks.
    f.conditions[1] = {true, false, false, 1, QStringLiteral("B"), QStringLiteral("nic"), 2.5};
    f.statusMask = 0xFFu;
    logic.store(0, f);
    const ArchiveBlock blk = logic.working().block(0);
    // andJoin adds AndConditions to the Enabled flag that offlineSetup set.
    QCOMPARE(int(blk.flags()), ArchiveBlock::Enabled | ArchiveBlock::AndConditions);
    const ArchiveCondition a = blk.condition(0);
    QCOMPARE(int(a.flags), 7);
    QCOMPARE(qint32(a.constantBits), -7);   // truncated towards zero
    QCOMPARE(int(a.leftGroup), 1);
    QCOMPARE(int(a.leftItem), 1);
    const ArchiveCondition b = blk.condition(1);
    QCOMPARE(int(b.flags), 1);
    QCOMPARE(floatFromBits(b.constantBits), 2.5f);
    QCOMPARE(int(b.rightGroup), 0);   // a name the catalogue lacks gives 0, 0
    QCOMPARE(int(b.rightItem), 0);
    QCOMPARE(blk.errWordBitMask(), 0x7u);   // only the bits the device names
    // Reading the form back gives the truncated constant, −7.0, and the first catalogue name, "A",
    // for the unknown operand.
    const BlockForm back = logic.form(0);
    QCOMPARE(back.conditions[0].left, QStringLiteral("Y"));
    QCOMPARE(back.conditions[0].value, -7.0);
    QCOMPARE(back.conditions[1].right, QStringLiteral("A"));
}

void TestArchiveSetup::loadChecks_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // Each row names a fault injected into the simulator's store and the InputError message
    // readArchiveSetup must throw for it.
    QTest::newRow("cost table") << "short-cost-table" << "Nelze získat paměťovou náročnost výpočtu!";
    QTest::newRow("configuration") << "short-config" << "Nepodařilo se načíst hlavní konfiguraci archivace!";
    QTest::newRow("list shorter than the counts") << "short-variable-list" << "Nepodařilo se načíst záznamy hodnot archivace!";
    QTest::newRow("list longer than the counts") << "long-variable-list" << "Nepodařilo se načíst záznamy hodnot archivace!";
    QTest::newRow("memory size") << "short-memory-size" << "Nepodařilo se načíst hodnotu dostupné paměti archivace!";
    QTest::newRow("RAM size") << "short-ram-size" << "Nepodařilo se načíst hodnotu dostupne RAM paměti archivace!";
    QTest::newRow("calculation types") << "short-calc-types" << "Nelze ziskat druh výpočtu pro každou skupinu proměnných!";
}

void TestArchiveSetup::loadChecks()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    CatalogueSim f;
    // applyArchiveFault returns false for a fault name it does not know, so a misspelt row fails
    // here rather than passing untested.
    QVERIFY(sim::applyArchiveFault(f.store(), fault));
    try {
        readArchiveSetup(f.commands());
        QFAIL("the load went through");
    } catch (const InputError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestArchiveSetup::loadShowsTheDevicesConfiguration_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QStringList>("block2");
    // The expected list holds block 2's variables as displayed names, in device order, for each
    // simulated profile.
    QTest::newRow("elvor29") << Profile::Elvor29
        << QStringList{"Qm1 [t/h] (minimum)", "Qm1 [t/h] (maximum)", "P1 [MPa] (průměr)", "Ubat [V] (průměr)",
                       "dT [K] (průměr)", "max.Qm1 [t/h] (čas dosažení)"};
    QTest::newRow("elvor20") << Profile::Elvor20
        << QStringList{"P1 [MPa] (průměr)", "max.W [kW] (hodnota)", "max.W [kW] (čas dosažení)"};
}

void TestArchiveSetup::loadShowsTheDevicesConfiguration()
{
    QFETCH(Profile, profile);
    QFETCH(QStringList, block2);
    CatalogueSim f(profile);
    ArchiveParamLogic logic(readArchiveSetup(f.commands()));
    QCOMPARE(logic.variables(1), block2);
    int ram = 0;
    // Adds the catalogue RAM cost of each listed name; blockRam must give the same sum.
    for (const QString &n : block2)
        ram += logic.archiveCatalogue().entries().at(*logic.archiveCatalogue().indexOfName(n)).ramCost;
    QCOMPARE(logic.blockRam(1), ram);
    // A fresh load marks no block as changed.
    QCOMPARE(logic.changedBlocks(), (std::array<bool, 4>{}));
}

void TestArchiveSetup::emptyNamesComeFromTheDeviceName()
{
    // With no stored names the device name fills the archive name, and each block gets it plus _#1
    // to _#4.
    QCOMPARE(namesWithDeviceFallback({}, {"Kotelna"}),
             (QStringList{"Kotelna", "Kotelna_#1", "Kotelna_#2", "Kotelna_#3", "Kotelna_#4"}));
    QCOMPARE(namesWithDeviceFallback({}, {}), (QStringList{"", "", "", "", ""}));
    // If any name is present, empty names stay empty and are not filled from the device name.
    QCOMPARE(namesWithDeviceFallback({"", "x"}, {"Kotelna"}), (QStringList{"", "x", "", "", ""}));
    CatalogueSim f(Profile::Elvor20);   // its names are empty; line 0 of 16/0 is its serial number
    const QString serial = f.device->serial();
    QCOMPARE(readArchiveSetup(f.commands()).names,
             (QStringList{serial, serial + "_#1", serial + "_#2", serial + "_#3", serial + "_#4"}));
    f.store().setNotPresent(16, 0, 16);   // a device without that object keeps empty names
    QCOMPARE(readArchiveSetup(f.commands()).names, (QStringList{"", "", "", "", ""}));
}

void TestArchiveSetup::changeDetection_data()
{
    // Each row makes one edit after load and lists which of the four blocks changedBlocks must
    // then mark.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<bool>>("marks");
    QTest::newRow("nothing") << "" << QList<bool>{false, false, false, false};
    // An edit to one block's variables or record count marks that block and every later block, but
    // no earlier one.
    QTest::newRow("variables of block 2") << "vars2" << QList<bool>{false, true, true, true};
    QTest::newRow("order of block 1") << "order1" << QList<bool>{true, true, true, true};
    QTest::newRow("record count of block 3") << "records3" << QList<bool>{false, false, true, true};
    // A trigger change alone does not mark any block.
    QTest::newRow("trigger of block 1 only") << "trigger1" << QList<bool>{false, false, false, false};
}

void TestArchiveSetup::changeDetection()
{
    QFETCH(QString, change);
    QFETCH(QList<bool>, marks);
    CatalogueSim f;
    ArchiveParamLogic logic(readArchiveSetup(f.commands()));
    if (change == QLatin1String("vars2")) {
        QStringList v = logic.variables(1);
        v.removeLast();
        // The third argument is the block's RAM; an emptier list passes 0, while the swap below
        // keeps blockRam(0).
        logic.setVariables(1, v, 0);
    } else if (change == QLatin1String("order1")) {
        QStringList v = logic.variables(0);
        v.swapItemsAt(0, 1);
        logic.setVariables(0, v, logic.blockRam(0));
    } else if (change == QLatin1String("records3")) {
        BlockForm form = logic.form(2);
        form.recordCount = 256;
        logic.store(2, form);
    } else if (change == QLatin1String("trigger1")) {
        BlockForm form = logic.form(0);
        form.trigger = 3;
        logic.store(0, form);
    }
    const auto got = logic.changedBlocks();
    QCOMPARE((QList<bool>{got[0], got[1], got[2], got[3]}), marks);
}

void TestArchiveSetup::applyWritesInOrderAndErases()
{
    CatalogueSim f;
    ArchiveParamLogic logic(readArchiveSetup(f.commands()));
    // Blocks 2 and 3 hold records before the apply, so their erasure can be observed afterwards.
    QVERIFY(!readRecords(f.commands(), 1).isEmpty());
    QVERIFY(!readRecords(f.commands(), 2).isEmpty());
    QStringList v = logic.variables(1);
    v.removeLast();
    logic.setVariables(1, v, 0);
    logic.setArchiveName(QStringLiteral("Nová stanice"));
    logic.setCurrentBlock(1);
    // The marks taken before the apply decide which blocks are erased, and one caption per erased
    // block reaches the callback.
    auto erase = logic.changedBlocks();
    QStringList captions;
    applyArchiveSetup(f.commands(), logic, erase, [&](const QString &c) { captions << c; });
    QCOMPARE(captions, (QStringList{"Mažu prostor pro blok číslo 2", "Mažu prostor pro blok číslo 3",
                                    "Mažu prostor pro blok číslo 4"}));
    // The configuration object in the store must equal what the logic built for writing.
    const QByteArray config = f.store().bytes(6, 0);
    QCOMPARE(config, logic.configToWrite());
    QCOMPARE(int(quint8(config.at(165))), 1);
    QCOMPARE(int(quint8(config.at(40 + 36))), 5);
    // The stored variable list and the stored archive name are read back from their own objects in
    // the store.
    QCOMPARE(f.store().bytes(6, 0x10000000), logic.buildVariableList());
    // The name is decoded with code page 1250, so the accented characters must survive the round
    // trip.
    QCOMPARE(TextObject::decode(f.store().bytes(6, 0x80000000), 1250).line(0), QStringLiteral("Nová stanice"));
    QVERIFY(!readRecords(f.commands(), 0).isEmpty());   // block 1 kept its records
    QVERIFY(readRecords(f.commands(), 1).isEmpty());    // the others start afresh
    QVERIFY(readRecords(f.commands(), 2).isEmpty());
    // A second apply compares with what was read at load: block 2 is marked again.
    QCOMPARE(logic.changedBlocks(), (std::array<bool, 4>{false, true, true, true}));
    // What was written loads back the same.
    ArchiveParamLogic again(readArchiveSetup(f.commands()));
    // Loading again from the store gives the edited list and no changed blocks, since the load
    // becomes the new reference.
    QCOMPARE(again.variables(1), v);
    QCOMPARE(again.changedBlocks(), (std::array<bool, 4>{}));
}

void TestArchiveSetup::fixedLengthListGoesBackAtItsLength()
{
    CatalogueSim f(Profile::Elvor20);
    ArchiveParamLogic logic(readArchiveSetup(f.commands()));
    // This profile's variable list is 248 bytes long, and the list to write keeps that length
    // after the edit.
    QCOMPARE(logic.setup().variables.size(), 248);
    logic.setVariables(0, {logic.variables(0).first()}, 0);
    QCOMPARE(logic.variableListToWrite().size(), 248);
    applyArchiveSetup(f.commands(), logic, logic.changedBlocks());
    const QByteArray list = f.store().bytes(6, 0x10000000);
    QCOMPARE(list.size(), 248);
    // The built list is a prefix of the stored one; the bytes after it are not checked.
    QCOMPARE(list.left(logic.buildVariableList().size()), logic.buildVariableList());
}

void TestArchiveSetup::refusedWriteStopsTheApply()
{
    CatalogueSim f;
    // The store refuses the configuration write with return code 21, and applyArchiveSetup must
    // throw it as a DeviceError.
    QVERIFY(sim::applyArchiveFault(f.store(), QStringLiteral("refuse-config-write:21")));
    ArchiveParamLogic logic(readArchiveSetup(f.commands()));
    const QByteArray listBefore = f.store().bytes(6, 0x10000000);
    // Emptying block 2 marks blocks 2 to 4 for erasure, so a skipped erase would show in the
    // checks below.
    logic.setVariables(1, {}, 0);
    try {
        applyArchiveSetup(f.commands(), logic, logic.changedBlocks());
        QFAIL("the refusal was not reported");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 21);
    }
    // After the refusal the variable list is unchanged and block 2 still has its records.
    QCOMPARE(f.store().bytes(6, 0x10000000), listBefore);
    QVERIFY(!readRecords(f.commands(), 1).isEmpty());   // nothing erased after the refusal
}

// The exact names are tested with the readout; here: whatever the device calls a block, its table
// lands inside the table folder and the file system takes the name.
void TestArchiveSetup::blockNamesBecomePlainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "vs_15min";
    QTest::newRow("accents kept") << "Výměník";
    QTest::newRow("parent folder") << "../../etc/passwd";
    QTest::newRow("dots only") << "..";
    QTest::newRow("absolute path") << "/tmp/x";
    QTest::newRow("backslashes and drive") << "C:\\Windows\\a";
    // The rows cover path parts, refused and control characters, reserved device names, an empty
    // name and a 300-character name.
    QTest::newRow("refused characters") << "a*b?c\"d<e>f|g";
    QTest::newRow("control characters") << QString("a\tb\nc");
    QTest::newRow("blanks and dots at the ends") << "  .name. ";
    QTest::newRow("empty") << "";
    QTest::newRow("device name") << "nul";
    QTest::newRow("device name with extension") << "COM1.txt";
    QTest::newRow("long") << QString(300, u'x');
}

void TestArchiveSetup::blockNamesBecomePlainFileNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // The file name for block index 2 is joined to the temporary folder, then its parent must be
    // that very folder.
    const QString path = QDir(dir.path()).filePath(archiveFileNameFor(name, 2));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QFile f(path);
    // Opening for writing shows that the file system accepts the produced name.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));   // the file system takes it
}

QTEST_GUILESS_MAIN(TestArchiveSetup)
#include "tst_archivesetup.moc"
