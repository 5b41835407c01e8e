/*
 * Tests DataCollection end to end against the simulated device in CollectionFixture: start reads a
 * config and opens or creates the DBF table, tick runs a cycle when the schedule is due, and stop
 * closes the table. Each test writes a config of catalogue item names picked by kind, moves the
 * fixture's PC clock, and checks the rows written, the cycle result in f.last and f.lastError, and
 * the requests the simulated device received. Fault cases inject link faults with setFaults. They
 * check that rows get ReadFailedMarker or the last device time, that the schedule's grid holds,
 * and that start refuses a mismatched table or extension without touching its file.
 */
#include "collect/CollectionFixture.h"

#include "archive/TableLayouts.h"
#include "archive/dbf/DbfTable.h"
#include "base/IniFile.h"
#include "link/DeviceLink.h"
#include "link/LinkInterfaces.h"
#include "model/PkTime.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QTest>

using namespace elvor;

namespace {

// One table record: the time field at index 0 and the item fields after it, in field order.
struct Row {
    QDateTime time;
    QList<QVariant> values;
};

// Walks the table read-only from first to eof; values.at(0) is field 1, so it holds the first
// configured item.
QList<Row> rowsOf(const QString &path)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    QList<Row> out;
    for (t.first(); !t.eof(); t.next()) {
        Row r;
        r.time = t.asDateTime(0);
        for (int f = 1; f < t.fieldCount(); ++f)
            r.values << t.value(f);
        out << r;
    }
    return out;
}

// The time the simulated device's clock reports before any test advances it; row times equal to it
// show that the device's time is written, not the PC's.
const QDateTime kDeviceTime(QDate(2025, 3, 10), QTime(12, 7, 0));

} // namespace

class TestDataCollection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstCycleCreatesTheTableAndWritesTheDevicesValues();
    void eachObjectIsReadOncePerCycle();
    void cyclesOnTheGridOfTheSwitchOn();
    void readFailuresAfterASuccessKeepTheRow_data();
    void readFailuresAfterASuccessKeepTheRow();
    void deviceNeverAnsweredFailsEverySecond_data();
    void deviceNeverAnsweredFailsEverySecond();
    void silentDeviceCostsOneTimeoutPerObject();
    void deviceTimeThatStandsStillIsWrittenAsRead();
    void unknownItemGetsTheMarkerAndTheOthersTheirValues();
    void noItemsGiveATableOfTheTimeAlone();
    void startRefusesATableOfOtherFields();
    void startRefusesATableNameWithoutDbf();
    void cycleWaitsForTransactionsAndTransfers();
    void stopClosesTheTableAndEndsTheCycles();
};

void TestDataCollection::firstCycleCreatesTheTableAndWritesTheDevicesValues()
{
    CollectionFixture f;
    // Six items covering sums, a system variable, device time, two operating times and the status
    // word; their order fixes the order of fields 1 to 6.
    const QStringList items{f.nameOfKind(KindSums, 1), f.nameOfKind(KindSystem), f.nameOfKind(KindDeviceTime),
                            f.nameOfKind(KindOperatingTimes, 0), f.nameOfKind(KindOperatingTimes, 1),
                            f.nameOfKind(KindStatusWord)};
    f.writeConfig(items);
    f.collection.start(f.configPath());
    // The table exists as soon as start returns, before any cycle runs.
    QVERIFY(QFile::exists(f.tablePath()));
    QVERIFY(f.tick());
    QVERIFY2(f.lastError.isEmpty(), qPrintable(f.lastError));
    QVERIFY2(f.last.complete(), qPrintable(f.last.failures.join(u'\n')));
    f.collection.stop();

    // The values a separate reader gets from the same device.
    ValueCache reader(f.device.commands());
    const double sum = reader.value(KindSums, 1);
    const double system = reader.value(KindSystem, 0);
    const double status = reader.value(KindStatusWord, 0);
    const QList<Row> rows = rowsOf(f.tablePath());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].time, kDeviceTime);   // the device's time, not the PC's
    QCOMPARE(rows[0].values.at(0).toDouble(), sum);
    // The system variable is stored at single precision, so the expected value goes through float
    // first.
    QCOMPARE(rows[0].values.at(1).toDouble(), double(float(system)));
    QCOMPARE(rows[0].values.at(2).toDateTime(), kDeviceTime);
    QCOMPARE(rows[0].values.at(3).toString(), OperatingTimeText(reader.operatingTime(0)));
    QCOMPARE(rows[0].values.at(4).toString(), OperatingTimeText(reader.operatingTime(1)));
    QCOMPARE(rows[0].values.at(5).toDouble(), status);
    // Guards against the two operating-time columns matching by accident.
    QVERIFY(reader.operatingTime(0) != reader.operatingTime(1));

    // The label file names the item fields.
    const LabelFile labels = LabelFile::read(f.tablePath());
    QCOMPARE(labels.count(), items.size());
    DbfTable t;
    t.open(f.tablePath(), DbfTable::OpenMode::ReadOnly);
    QCOMPARE(t.field(0).name, QStringLiteral("CAS_ELVOR"));
    // Field 0 is the time field, so the item at index i is labelled on field i + 1.
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(labels.labelFor(t.field(i + 1).name), items.at(i));
    // The device-time item gets a DateTime field and an operating time a 30-character string
    // field.
    QCOMPARE(t.field(3).type, FieldType::DateTime);
    QCOMPARE(t.field(4).type, FieldType::String);
    QCOMPARE(t.field(4).length, 30);
}

void TestDataCollection::eachObjectIsReadOncePerCycle()
{
    CollectionFixture f;
    // Four items of the sums object and its companions, two system variables.
    f.writeConfig({f.nameOfKind(KindSums, 0), f.nameOfKind(KindSums, 1), f.nameOfKind(KindOperatingTimes),
                   f.nameOfKind(KindDeviceTime), f.nameOfKind(KindSystem, 0), f.nameOfKind(KindSystem, 1)});
    f.collection.start(f.configPath());
    QVERIFY(f.tick());
    // Requests are counted over the second cycle only, after the first cycle has created the
    // table.
    const quint64 before = f.device.sim.requests();
    f.pcNow = f.pcNow.addSecs(9);
    QVERIFY(f.tick());
    QVERIFY(f.last.complete());
    // Sums, operating times, status word, system variables.
    QCOMPARE(f.device.sim.requests() - before, quint64(4));
}

void TestDataCollection::cyclesOnTheGridOfTheSwitchOn()
{
    CollectionFixture f;
    // A 10-second period, so cycles fall on the grid of the switch-on time.
    f.writeConfig({f.nameOfKind(KindSystem)}, 10, 1);
    f.collection.start(f.configPath());   // 12:00:00
    QStringList ran;
    // Each tick moves the PC clock on, whether or not a cycle runs, so the loop ends.
    while (f.pcNow < QDateTime(QDate(2026, 3, 2), QTime(12, 0, 41))) {
        if (f.tick()) {
            ran << f.pcNow.toString(QStringLiteral("HH:mm:ss"));
            // Every cycle is slow: the timer sees no second for 4 s.
            f.pcNow = f.pcNow.addSecs(4);
        }
    }
    QCOMPARE(ran, (QStringList{QStringLiteral("12:00:01"), QStringLiteral("12:00:10"), QStringLiteral("12:00:20"),
                               QStringLiteral("12:00:30"), QStringLiteral("12:00:40")}));
    // One row per cycle that ran.
    QCOMPARE(rowsOf(f.tablePath()).size(), 5);
}

void TestDataCollection::readFailuresAfterASuccessKeepTheRow_data()
{
    // Each row names a fault the simulated link gives, set through the fixture.
    QTest::addColumn<QString>("faults");
    QTest::newRow("silent device") << "silence";
    QTest::newRow("device error") << "device-error:5";
    QTest::newRow("objects not present") << "device-error:16";
    QTest::newRow("bad checksum") << "bad-fcs";
    QTest::newRow("truncated answers") << "truncated";
    QTest::newRow("another station answers") << "other-station";
}

void TestDataCollection::readFailuresAfterASuccessKeepTheRow()
{
    QFETCH(QString, faults);
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindSystem), f.nameOfKind(KindOperatingTimes), f.nameOfKind(KindDeviceTime),
                   f.nameOfKind(KindSums)});
    f.collection.start(f.configPath());
    QVERIFY(f.tick());
    QVERIFY(f.last.complete());
    // The device's clock goes on, then the device stops answering properly.
    f.device.device->clock().advance(10);
    f.setFaults(qPrintable(faults));
    f.pcNow = f.pcNow.addSecs(9);
    QVERIFY(f.tick());
    QVERIFY2(f.lastError.isEmpty(), qPrintable(f.lastError));
    QVERIFY(!f.last.complete());
    QCOMPARE(f.last.rowTime, kDeviceTime);   // the last device time read
    // The failed row does not stop the schedule: the next cycle comes on the grid.
    QVERIFY(!f.tick());
    f.pcNow = f.pcNow.addSecs(8);
    QVERIFY(f.tick());
    f.collection.stop();

    const QList<Row> rows = rowsOf(f.tablePath());
    // Row 0 is the complete one and rows 1 and 2 the faulty ones.
    QCOMPARE(rows.size(), 3);
    for (int r = 1; r < 3; ++r) {
        QCOMPARE(rows[r].time, kDeviceTime);
        // Numeric items get the marker, the operating-time string is left empty, and the
        // device-time field repeats the last time read.
        QCOMPARE(rows[r].values.at(0).toDouble(), ReadFailedMarker);
        QCOMPARE(rows[r].values.at(1).toString(), QString());
        QCOMPARE(rows[r].values.at(2).toDateTime(), kDeviceTime);
        QCOMPARE(rows[r].values.at(3).toDouble(), ReadFailedMarker);
    }
    QVERIFY(rows[0].values.at(0).toDouble() != ReadFailedMarker);
    QVERIFY(!rows[0].values.at(1).toString().isEmpty());
}

void TestDataCollection::deviceNeverAnsweredFailsEverySecond_data()
{
    QTest::addColumn<QString>("faults");
    QTest::newRow("silent") << "silence";
    QTest::newRow("sums refused") << "device-error:17";
    QTest::newRow("bad checksum") << "bad-fcs";
}

void TestDataCollection::deviceNeverAnsweredFailsEverySecond()
{
    QFETCH(QString, faults);
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindSystem)}, 10, 1);
    f.collection.start(f.configPath());
    f.setFaults(qPrintable(faults));
    for (int second = 1; second <= 4; ++second) {
        QVERIFY2(f.tick(), qPrintable(QString::number(second)));
        // A device that has never answered gives an error each cycle and a countdown of -1, so the
        // next second is due again.
        QVERIFY(!f.lastError.isEmpty());
        QCOMPARE(f.collection.schedule().countdown(), -1);
    }
    // The grid was not moved by the retries: it stands one period after the switch-on.
    QCOMPARE(f.collection.schedule().nextTime(), QDateTime(QDate(2026, 3, 2), QTime(12, 0, 10)));
    // Failed cycles write no row at all.
    QCOMPARE(rowsOf(f.tablePath()).size(), 0);
    // The device answers again: the next second writes the row.
    f.setFaults("");
    QVERIFY(f.tick());
    QVERIFY(f.lastError.isEmpty());
    QCOMPARE(rowsOf(f.tablePath()).size(), 1);
}

void TestDataCollection::silentDeviceCostsOneTimeoutPerObject()
{
    CollectionFixture f;
    QStringList items;
    for (int i = 0; i < 3; ++i)
        items << f.nameOfKind(KindInstant, i);
    items << f.nameOfKind(KindSums, 0) << f.nameOfKind(KindSums, 1) << f.nameOfKind(KindOperatingTimes);
    f.writeConfig(items);
    f.collection.start(f.configPath());
    // One good cycle first, so the silent cycle follows a success.
    QVERIFY(f.tick());
    f.setFaults("silence");
    const quint64 before = f.device.sim.requests();
    f.pcNow = f.pcNow.addSecs(9);
    QVERIFY(f.tick());
    // The sums object (one try with its format step-downs not reached: silence is no refusal)
    // and the instantaneous variables, each once with the link's single try.
    QCOMPARE(f.device.sim.requests() - before, quint64(2));
}

void TestDataCollection::deviceTimeThatStandsStillIsWrittenAsRead()
{
    // A device clock that does not advance gives rows of the same time: they are written as the
    // device sent them, not replaced with the PC's time.
    CollectionFixture f;
    // Period 0 makes every tick due, so three cycles run in three ticks.
    f.writeConfig({f.nameOfKind(KindSystem)}, 0, 0);
    f.collection.start(f.configPath());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(f.tick());
        QVERIFY(f.last.complete());
    }
    const QList<Row> rows = rowsOf(f.tablePath());
    QCOMPARE(rows.size(), 3);
    for (const Row &r : rows)
        QCOMPARE(r.time, kDeviceTime);
}

void TestDataCollection::unknownItemGetsTheMarkerAndTheOthersTheirValues()
{
    CollectionFixture f;
    // A name not in the catalogue resolves to an item with no kind, and the other items still
    // resolve.
    f.writeConfig({QStringLiteral("není v katalogu"), f.nameOfKind(KindSystem)});
    f.collection.start(f.configPath());
    QVERIFY(!f.collection.items().at(0).kind);
    QCOMPARE(f.collection.items().at(1).kind, std::optional<int>(KindSystem));
    QVERIFY(f.tick());
    QVERIFY(f.lastError.isEmpty());
    // The unknown item gives a single failure naming it; the cycle still writes its row, with the
    // marker in that field.
    QCOMPARE(f.last.failures.size(), 1);
    QVERIFY(f.last.failures.at(0).contains(QStringLiteral("není v katalogu")));
    f.collection.stop();
    const QList<Row> rows = rowsOf(f.tablePath());
    QCOMPARE(rows[0].values.at(0).toDouble(), ReadFailedMarker);
    ValueCache reader(f.device.commands());
    QCOMPARE(rows[0].values.at(1).toDouble(), double(float(reader.value(KindSystem, 0))));
}

void TestDataCollection::noItemsGiveATableOfTheTimeAlone()
{
    CollectionFixture f;
    // An empty item list still creates a table with the time field alone.
    f.writeConfig({});
    f.collection.start(f.configPath());
    QVERIFY(f.tick());
    f.collection.stop();
    DbfTable t;
    t.open(f.tablePath(), DbfTable::OpenMode::ReadOnly);
    QCOMPARE(t.fieldCount(), 1);
    QCOMPARE(t.field(0).name, QStringLiteral("CAS_ELVOR"));
    QCOMPARE(t.rowCount(), 1);
}

void TestDataCollection::startRefusesATableOfOtherFields()
{
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindSystem)});
    f.collection.start(f.configPath());
    QVERIFY(f.tick());
    f.collection.stop();
    // The configuration changed behind the table's back.
    f.writeConfig({f.nameOfKind(KindSystem), f.nameOfKind(KindSums)});
    // The table's fields no longer match the new config, so start throws InputError and leaves
    // collection off and the old row in place.
    QVERIFY_THROWS_EXCEPTION(InputError, f.collection.start(f.configPath()));
    QVERIFY(!f.collection.enabled());
    QVERIFY(!f.tick());
    QCOMPARE(rowsOf(f.tablePath()).size(), 1);
}

void TestDataCollection::startRefusesATableNameWithoutDbf()
{
    CollectionFixture f;
    CollectionConfig c;
    // A table name with another extension, over a file whose content must survive the refused
    // start.
    c.dbfFile = f.dir.filePath(QStringLiteral("notes.txt"));
    c.write(f.configPath());
    QFile keep(c.dbfFile);
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    try {
        f.collection.start(f.configPath());
        QFAIL("started with a table of another extension");
    } catch (const InputError &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("Neplatná přípona souboru")));
    }
    QFile check(c.dbfFile);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("mine"));
}

namespace {

// Asks the collection whether it is due while the link is inside a transaction.
struct DueDuringTransaction final : TrafficObserver {
    DataCollection *collection = nullptr;
    // One entry per request line shown, holding what due returned at that moment.
    QList<bool> seen;
    bool monitorVisible() const override { return true; }
    // The request is shown while the transaction holds the link (the reply after it).
    void appendLines(const QStringList &lines) override
    {
        if (collection && lines.value(0).startsWith(QStringLiteral("DOTAZ")))
            seen << collection->due();
    }
};

} // namespace

void TestDataCollection::cycleWaitsForTransactionsAndTransfers()
{
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindSystem)});
    f.collection.start(f.configPath());
    DueDuringTransaction observer;
    observer.collection = &f.collection;
    f.device.sim.link.setTrafficObserver(&observer);
    // The PC clock is moved on so that, outside the transaction, a cycle would be due.
    f.pcNow = f.pcNow.addSecs(5);
    f.device.commands().readBlock(25, 0x01000000);
    f.device.sim.link.setTrafficObserver(nullptr);
    QVERIFY(!observer.seen.isEmpty());
    // due never answered true while the link was inside the transaction.
    QVERIFY(!observer.seen.contains(true));

    // A window's transfer between two of its requests: the cycle waits, it does not fail.
    bool transfer = true;
    // While the transfer check returns true, ticks run no cycle and record no error.
    f.collection.setTransferCheck([&] { return transfer; });
    QVERIFY(!f.tick());
    QVERIFY(!f.tick());
    transfer = false;
    QVERIFY(f.tick());
    QVERIFY(f.lastError.isEmpty());
    QCOMPARE(rowsOf(f.tablePath()).size(), 1);
}

void TestDataCollection::stopClosesTheTableAndEndsTheCycles()
{
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindSystem)}, 0, 0);
    f.collection.start(f.configPath());
    QVERIFY(f.tick());
    f.collection.stop();
    // stop closes the table and later ticks run no cycle.
    QVERIFY(!f.collection.table().isOpen());
    QVERIFY(!f.tick());
    // Switched on again, new rows follow the old ones.
    f.collection.start(f.configPath());
    QVERIFY(f.tick());
    f.collection.stop();
    QCOMPARE(rowsOf(f.tablePath()).size(), 2);
}

QTEST_GUILESS_MAIN(TestDataCollection)
#include "tst_datacollection.moc"
