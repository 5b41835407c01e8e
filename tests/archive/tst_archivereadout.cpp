/*
 * Tests reading a device's archive blocks into DBF tables, and erasing blocks, against a simulated
 * device. Bench bundles a simulated link, a virtual device whose block 2 is a scripted archive, a
 * temporary folder and a scripted prompter. Its read() sends ArchiveReadout::readBlock through the
 * real command layer and writes to blok.dbf in that folder, so one Bench can be read several times
 * to test how reads continue. Pure helpers (file names, request ranges, stored values, key
 * counter, progress text, record counts) are tested directly. fileNameChoices changes the global
 * Locale::current() and does not restore it.
 */
#include "archive/ArchiveErase.h"
#include "archive/ArchiveReadout.h"
#include "archive/BlockFileName.h"
#include "archive/dbf/DbfTable.h"
#include "base/Errors.h"
#include "base/Locale.h"
#include "device/TextObjectReader.h"
#include "link/LinkError.h"
#include "model/PkTime.h"
#include "sim/DeviceTime.h"
#include "sim/content/ArchiveRecords.h"
#include "support/ScriptedPrompter.h"
#include "support/SimLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

using namespace elvor;
using sim::ScriptedArchive;

// Lets QTest::addColumn and QFETCH carry a list of prompter answers through data rows.
Q_DECLARE_METATYPE(QList<elvor::Prompter::Answer>)

namespace {

// Builds times in UTC so the values, and the packed times made from them, do not depend on the
// machine's time zone; the time of day defaults to midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Signed form of the packed time, so it compares directly with RecordRange's from/to fields, where
// -1 also occurs.
qint32 pk(const QDateTime &t) { return qint32(DateTimeToPkTime(t)); }

// The packed time `secs` seconds after t0.
quint32 after(const QDateTime &t0, int secs) { return DateTimeToPkTime(t0.addSecs(secs)); }

// Copies the float's bit pattern into a 32-bit word, which is how the scripted records carry
// measured values; for example fbits(1) is 0x3F800000 and fbits(1.5) is 0x3FC00000, the raw value
// the "float" row of columnValues uses.
quint32 fbits(float v)
{
    quint32 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The widest read window. anEndFrom2063OnIsNotSent shows that an end this late gives to = -1, so
// no end is sent to the device.
const QDateTime kAllStart = at(2000, 1, 1);
const QDateTime kAllEnd(QDate(2063, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);

// A device whose block 2 holds the given records: columns time, counter, one measured value and,
// with `status`, a status word. Reads go through the real link and commands.
struct Bench {
    // Declared before device, so it exists when the constructor binds device to a device on its
    // bus.
    SimLink sim;
    sim::VirtualDevice &device;
    // The scripted archive installed in the device's store; tests append records to it and inspect
    // the requests the device received.
    std::shared_ptr<ScriptedArchive> archive;
    // Holds the block table, the status table and temporary files; options() points both the
    // target and the temporary folder here.
    QTemporaryDir dir;
    // Records every question and message and answers questions from its answers list.
    ScriptedPrompter prompter;
    int block = 2;

    // The leading numbers of the extra columns match the type codes that columnValues passes to
    // storeColumn: 0 for a float value and 2 for a status word. Without `status`, the block has no
    // status column, and so no status table (see noStatusColumnNoStatusTable).
    explicit Bench(bool status = true) : device(sim.bus->addDevice(0, sim::Profile::Elvor29))
    {
        QList<ScriptedArchive::Column> more{{0, QStringLiteral("Qm1 [t/h]"), QStringLiteral("Okamžité proměnné")}};
        if (status)
            more.append({2, QStringLiteral("err_word [4B]"), QStringLiteral("Stavové slovo")});
        archive = ScriptedArchive::install(device.store(), block, more);
        // The link is opened here, so every read() can talk to the device at once.
        sim.open(0, 115200);
    }

    // The file name is always blok.dbf, which table() and the status table name (blok_STATUS.dbf)
    // rely on. The temporary folder is the same folder, so the tests can check that temp20.dbf is
    // gone after a failed or cut read.
    ArchiveReadout::BlockOptions options(const QDateTime &start = kAllStart, const QDateTime &end = kAllEnd,
                                         bool filter = true) const
    {
        ArchiveReadout::BlockOptions o;
        o.directory = dir.path();
        o.fileName = QStringLiteral("blok.dbf");
        o.start = start;
        o.end = end;
        o.filter = filter;
        o.temporaryFolder = dir.path();
        return o;
    }
    // Uses the bench's prompter, so structure questions and result messages land in
    // prompter.questions and prompter.messages.
    ArchiveReadout::BlockResult read(const ArchiveReadout::BlockOptions &o)
    {
        return ArchiveReadout::readBlock(sim.commands, prompter, block, 4096, o);
    }
    ArchiveReadout::BlockResult read() { return read(options()); }
    QString table() const { return dir.filePath(QStringLiteral("blok.dbf")); }
};

// One field of every row (-1: all fields), in storage order.
QStringList rowsOf(const QString &path, int field = 1)
{
    // The table is opened read-only, so this can run between reads without changing the file.
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    QStringList rows;
    // Each row becomes its cells trimmed and joined with '|'. With field 1, the default, that is
    // the counter column's text. With -1 every field is kept, so a three-field row gives "a|b|c",
    // which allows comparing two tables cell by cell.
    for (t.first(); !t.eof(); t.next()) {
        QStringList cells;
        for (int f = 0; f < t.fieldCount(); ++f)
            if (field < 0 || f == field)
                cells << t.asString(f).trimmed();
        rows << cells.join(u'|');
    }
    return rows;
}

// One float field per row in storage order; used to see in which order rows were written.
QList<double> floatsOf(const QString &path, int field)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    QList<double> values;
    for (t.first(); !t.eof(); t.next())
        values << t.asFloat(field);
    return values;
}

// The counters (column 1, stored as operating-time text) of the device's records.
QStringList expectedCounters(const ScriptedArchive &a)
{
    QStringList out;
    // Trimmed like rowsOf, so the result compares directly with rowsOf(table) when every record
    // was stored in device order.
    for (const auto &r : a.records())
        out << SecondsToDurationText(r.counter).trimmed();
    return out;
}

// Cancels after a number of progress updates.
class CancelAfter final : public ProgressSink {
public:
    // left_ counts down on each progress update. cancelRequested turns true once it reaches zero,
    // so CancelAfter(4) asks to cancel after the fourth update.
    explicit CancelAfter(int updates) : left_(updates) {}
    void progressStart(qint32, qint32) override {}
    void progressUpdate(qint32) override { --left_; }
    void progressFinish() override {}
    bool cancelRequested() override { return left_ <= 0; }

private:
    int left_;
};

} // namespace

// Each *_data slot fills rows for the slot of the same name without the suffix, and QTest runs
// that slot once per row.
class TestArchiveReadout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- file names ------------------------------------------------------------------------------

    void blockNamesBecomePlainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "vs_hod" << "vs_hod.dbf";
        QTest::newRow("national letters stay") << "Výměník 1" << "Výměník 1.dbf";
        // Path separators become '_', so no block name can reach a folder outside the target
        // directory.
        QTest::newRow("parent folder") << "../../etc/passwd" << "_.._.._etc_passwd.dbf";
        // A name with nothing usable left falls back to "blok" plus the block number, here 3; the
        // empty and blank rows give the same.
        QTest::newRow("only dots") << ".." << "blok3.dbf";
        QTest::newRow("backslashes and drive") << "C:\\Windows\\x" << "C__Windows_x.dbf";
        QTest::newRow("refused characters") << "a*b?c\"d<e>f|g" << "a_b_c_d_e_f_g.dbf";
        QTest::newRow("control characters") << QString("a\tb\nc") << "a_b_c.dbf";
        QTest::newRow("leading dot") << ".hidden" << "_.hidden.dbf";
        QTest::newRow("trailing dots and blanks") << "  name. . " << "name.dbf";
        // Reserved device names get a leading '_', also when followed by an extension.
        QTest::newRow("device name") << "con" << "_con.dbf";
        QTest::newRow("device name with extension") << "LPT1.txt" << "_LPT1.txt.dbf";
        QTest::newRow("empty") << "" << "blok3.dbf";
        QTest::newRow("blanks") << "   " << "blok3.dbf";
        QTest::newRow("extension kept once") << "data.DBF" << "data.dbf";
        // Long names are cut to 120 characters before ".dbf" is added.
        QTest::newRow("too long") << QString(200, QLatin1Char('x')) << QString(120, QLatin1Char('x')) + ".dbf";
    }
    void blockNamesBecomePlainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(archiveFileNameFor(name, 3), file);
    }

    void fileNameChoices()
    {
        // Czech is set first for the dated name; the US locale set further down is not reset when
        // the slot ends.
        Locale::current() = Locale::fromQLocale(QLocale(QLocale::Czech));
        const QStringList names{QStringLiteral("archiv"), QStringLiteral("b/1"), QStringLiteral("b2")};
        // Index 1 picks "b/1", whose slash becomes '_'. The third argument selects the form: 0
        // gives the plain name, 1 gives a dated name starting "b2_", and 2 gives the name passed
        // as the last argument.
        QCOMPARE(ArchiveReadout::tableFileName(names, 1, 0, {}, {}, {}), QStringLiteral("b_1.dbf"));
        const QString dated = ArchiveReadout::tableFileName(names, 2, 1, QDate(2026, 3, 1), QDate(2026, 3, 31), {});
        QVERIFY2(dated.startsWith(QStringLiteral("b2_")) && dated.endsWith(QStringLiteral(".dbf")), qPrintable(dated));
        QVERIFY(!dated.contains(u'/'));
        QCOMPARE(ArchiveReadout::tableFileName(names, 2, 2, {}, {}, QStringLiteral("mine.dbf")), QStringLiteral("mine.dbf"));
        // A date form with slashes cannot make folders.
        Locale::current() = Locale::fromQLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // US dates are written with slashes; the name must still not contain one.
        QVERIFY(!ArchiveReadout::tableFileName(names, 2, 1, QDate(2026, 3, 1), QDate(2026, 3, 31), {}).contains(u'/'));
    }

    // ---- request range ---------------------------------------------------------------------------

    void requestRange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint32>("from");
        QTest::addColumn<qint32>("to");
        // Expected ranges for each period kind. With an empty table, from is the packed readout
        // start minus one. With stored rows, from is the packed time of the newest row (last)
        // minus one. `to` is the packed period end, or -1 for kind 6 ("all"), meaning no end is
        // sent. Kind 5 has no name and gets no row.
        const QDateTime last = at(2026, 3, 10, 12, 0, 0);
        const auto period = [](int kind) {
            PeriodSelection p;
            p.restore(PeriodSelection::Kind(kind), 2026, 3, 10, 11, at(2026, 3, 2), at(2026, 3, 5, 8));
            return p;
        };
        const char *names[] = {"day", "week", "month", "year", "custom", "", "all"};
        for (int kind : {0, 1, 2, 3, 4, 6}) {
            const PeriodSelection p = period(kind);
            const qint32 to = kind == 6 ? -1 : pk(p.end());
            QTest::addRow("%s, empty table", names[kind]) << kind << false << pk(ArchiveReadout::readoutStart(p)) - 1 << to;
            QTest::addRow("%s, stored rows", names[kind]) << kind << true << pk(last) - 1 << to;
        }
    }
    void requestRange()
    {
        QFETCH(int, kind);
        QFETCH(bool, stored);
        QFETCH(qint32, from);
        QFETCH(qint32, to);
        PeriodSelection p;
        p.restore(PeriodSelection::Kind(kind), 2026, 3, 10, 11, at(2026, 3, 2), at(2026, 3, 5, 8));
        const QDateTime last = at(2026, 3, 10, 12, 0, 0);
        const ArchiveReadout::RecordRange r =
            ArchiveReadout::recordRange(stored ? std::optional<QDateTime>(last) : std::nullopt,
                                        ArchiveReadout::readoutStart(p), ArchiveReadout::readoutEnd(p));
        QCOMPARE(r.from, from);
        QCOMPARE(r.to, to);

        // The device hears exactly these parameters.
        Bench b;
        // A first read stores a record at `last`, so the read under test sees a table whose newest
        // row is at that time.
        if (stored) {
            b.archive->append({DateTimeToPkTime(last), 5, {0}});
            ArchiveReadout::readBlock(b.sim.commands, b.prompter, b.block, 4096, b.options());
        }
        b.read(b.options(ArchiveReadout::readoutStart(p), ArchiveReadout::readoutEnd(p)));
        // The last request is the one made by the read under test, after any earlier read.
        const ScriptedArchive::Request req = b.archive->requests().last();
        // An absent `from` compares as 0, and `to` must be absent exactly when -1 is expected.
        QCOMPARE(req.from.value_or(0), quint32(from));
        QCOMPARE(req.to.has_value(), to != -1);
        if (to != -1)
            QCOMPARE(*req.to, quint32(to));
    }

    void anEndFrom2063OnIsNotSent()
    {
        // An end of 23:59:59 on the last day of 2063 gives -1 (no end sent); one second earlier is
        // sent as its packed time.
        const auto r = ArchiveReadout::recordRange(std::nullopt, at(2026, 1, 1), at(2063, 12, 31, 23, 59, 59));
        QCOMPARE(r.to, -1);
        QCOMPARE(ArchiveReadout::recordRange(std::nullopt, at(2026, 1, 1), at(2063, 12, 31, 23, 59, 58)).to,
                 pk(at(2063, 12, 31, 23, 59, 58)));
    }

    // ---- values ----------------------------------------------------------------------------------

    void columnValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("field");
        QTest::addColumn<quint32>("raw");
        QTest::addColumn<QVariant>("stored");
        // Type codes: 0 float, 1 operating time, 2 status word, 3 time. The field index picks the
        // table column that suits the stored value.
        QTest::newRow("float") << 0 << 1 << 0x3FC00000u << QVariant(1.5);
        // This raw word is not stored as its float reading but as the marker value -1.2345678e-37.
        QTest::newRow("marker") << 0 << 1 << 0xFF800000u << QVariant(-1.2345678e-37);
        // These two raw words are stored as 0.
        QTest::newRow("FFFF0000 is 0") << 0 << 1 << 0xFFFF0000u << QVariant(0.0);
        QTest::newRow("7FFFFFFF is 0") << 0 << 1 << 0x7FFFFFFFu << QVariant(0.0);
        QTest::newRow("operating time") << 1 << 2 << quint32(90061) << QVariant(SecondsToDurationText(90061).trimmed());
        // The status word is kept bit for bit as a signed integer, so a set top bit gives a
        // negative value.
        QTest::newRow("status word") << 2 << 3 << 0x80000005u << QVariant(qint32(0x80000005u));
        QTest::newRow("time column 0") << 3 << 0 << DateTimeToPkTime(at(2026, 3, 1, 8, 15, 30))
                                        << QVariant(at(2026, 3, 1, 8, 15, 30));
        // Zero, all-ones and a word without a date all leave the time field null rather than
        // storing a time.
        QTest::newRow("time not occurred") << 3 << 0 << 0u << QVariant();
        QTest::newRow("time unknown") << 3 << 0 << 0xFFFFFFFFu << QVariant();
        QTest::newRow("time without a date") << 3 << 0 << 0x07FFFFFFu << QVariant();
        // A time in any column other than 0 is stored as text, as PkTimeToText gives it.
        QTest::newRow("time in another column") << 3 << 2 << DateTimeToPkTime(at(2026, 3, 1, 8, 15, 30))
                                                 << QVariant(PkTimeToText(DateTimeToPkTime(at(2026, 3, 1, 8, 15, 30))));
    }
    void columnValues()
    {
        QFETCH(int, type);
        QFETCH(int, field);
        QFETCH(quint32, raw);
        QFETCH(QVariant, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v.dbf"));
        // Fields in order: 0 date-time, 1 float, 2 string of 60, 3 integer. A data row's field
        // index chooses which one storeColumn writes.
        DbfTable::create(path, {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("F")),
                                FieldDef::stringField(QStringLiteral("S"), 60), FieldDef::integerField(QStringLiteral("I"))});
        DbfTable t;
        t.open(path);
        t.append();
        ArchiveReadout::storeColumn(t, field, type, raw);
        t.post();
        t.first();
        // The expected value's QVariant type picks the comparison: invalid means null, then
        // double, date-time or int; anything else, such as the operating-time text, is compared as
        // trimmed text.
        if (!stored.isValid())
            QVERIFY(t.isNull(field));
        else if (stored.typeId() == QMetaType::Double)
            QCOMPARE(t.asFloat(field), stored.toDouble());
        else if (stored.typeId() == QMetaType::QDateTime)
            QCOMPARE(t.asDateTime(field), stored.toDateTime());
        else if (stored.typeId() == QMetaType::Int)
            QCOMPARE(t.asInteger(field), stored.toInt());
        else
            QCOMPARE(t.asString(field).trimmed(), stored.toString().trimmed());
    }

    void equalCountersGetKeysInArrivalOrder()
    {
        // Each counter equal to the previous one raises an offset by one. The offset is added to
        // every later key and is never reset: after 100, 101, 102 the offset is 2, so 160 gives
        // 162 and a lower 50 gives 52.
        ArchiveReadout::KeyCounter k;
        QCOMPARE(k.next(100), 100);
        QCOMPARE(k.next(100), 101);
        QCOMPARE(k.next(100), 102);
        QCOMPARE(k.next(160), 162);   // never reset during a read
        QCOMPARE(k.next(50), 52);
    }

    // ---- reads -----------------------------------------------------------------------------------

    void recordsAreStoredInCounterOrder()
    {
        // Filter off, so no record is dropped for its time. Rows come out sorted by counter, with
        // equal counters in arrival order: 100 (value 2), 200 (3, 4, 5), 300 (1), which gives
        // floats 2, 3, 4, 5, 1.
        Bench b;
        // Arrival order by storage; real time goes backwards (clock set back), counters equal twice.
        const QDateTime t0 = at(2026, 3, 1, 10);
        b.archive->append({after(t0, 3), 300, {fbits(1)}});
        b.archive->append({after(t0, 1), 100, {fbits(2)}});
        b.archive->append({after(t0, 2), 200, {fbits(3)}});
        b.archive->append({after(t0, 4), 200, {fbits(4)}});
        b.archive->append({after(t0, 5), 200, {fbits(5)}});
        const auto r = b.read(b.options(kAllStart, kAllEnd, false));
        QVERIFY(r.complete);
        QCOMPARE(r.rowsAdded, 5);
        QCOMPARE(floatsOf(b.table(), 2), (QList<double>{2, 3, 4, 5, 1}));
    }

    void filterAtEquality_data()
    {
        QTest::addColumn<bool>("filter");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("skipped");
        QTest::newRow("filter on") << true << 2 << 2;
        QTest::newRow("filter off") << false << 4 << 0;
    }
    void filterAtEquality()
    {
        QFETCH(bool, filter);
        QFETCH(int, added);
        QFETCH(int, skipped);
        Bench b;
        const QDateTime t0 = at(2026, 3, 1, 10);
        // With the filter on, the record in the same second (160) and the one set back (220) are
        // skipped: 2 added, 2 skipped. With the filter off, all 4 are added.
        b.archive->append({after(t0, 0), 100, {fbits(1)}});
        b.archive->append({after(t0, 0), 160, {fbits(2)}});    // same second as the one before
        b.archive->append({after(t0, -60), 220, {fbits(3)}});  // clock set back
        b.archive->append({after(t0, 60), 280, {fbits(4)}});
        const auto r = b.read(b.options(kAllStart, kAllEnd, filter));
        QCOMPARE(r.rowsAdded, added);
        QCOMPARE(r.rowsSkipped, skipped);
        // Skipped records give exactly one message with their count; no skips give no message.
        ArchiveReadout::reportResult(b.prompter, r);
        QCOMPARE(b.prompter.messages.size(), skipped ? 1 : 0);
        if (skipped)
            QCOMPARE(b.prompter.messages.first(),
                     QStringLiteral("Pro \"diskontinuitu reálného času v záznamech\" nepřečteny některé záznamy [2 x]."));
    }

    // The newest stored row is at t0, and the new record shares that second, so the filter skips
    // it. alreadyStored counts one record that matches a row already in the table.
    void aRecordInTheSameSecondAsTheNewestStoredIsSkippedByTheFilter()
    {
        Bench b;
        const quint32 t0 = DateTimeToPkTime(at(2026, 3, 1, 10));
        b.archive->append({t0, 100, {1}});
        QCOMPARE(b.read().rowsAdded, 1);
        b.archive->append({t0, 130, {2}});
        const auto r = b.read();
        QCOMPARE(r.rowsAdded, 0);
        QCOMPARE(r.rowsSkipped, 1);
        QCOMPARE(r.alreadyStored, 1);
    }

    void secondReadAddsNothing_data()
    {
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<bool>("filter");
        QTest::newRow("device sends after from") << false << true;
        QTest::newRow("device sends from on") << true << true;
        QTest::newRow("device sends from on, no filter") << true << false;
    }
    // Whether or not the device includes the `from` time in its answer, a second read over the
    // same records neither adds nor skips any.
    void secondReadAddsNothing()
    {
        QFETCH(bool, inclusive);
        QFETCH(bool, filter);
        Bench b;
        b.archive->setFromInclusive(inclusive);
        b.archive->appendSeries({at(2026, 3, 1), 50, 900});
        QCOMPARE(b.read(b.options(kAllStart, kAllEnd, filter)).rowsAdded, 50);
        const auto again = b.read(b.options(kAllStart, kAllEnd, filter));
        QVERIFY(again.complete);
        QCOMPARE(again.rowsAdded, 0);
        QCOMPARE(again.rowsSkipped, 0);
        // Records that arrived since are added, each once.
        b.archive->appendSeries({at(2026, 3, 1).addSecs(50 * 900), 7, 900, 100000 + 50 * 900});
        QCOMPARE(b.read(b.options(kAllStart, kAllEnd, filter)).rowsAdded, 7);
        // All 57 counters appear once, in device order.
        QCOMPARE(rowsOf(b.table()), expectedCounters(*b.archive));
    }

    void statusEvents()
    {
        // Status word changes: 0 → 5 raises bits 0 and 2 (two "Vznik chyby" events, each with the
        // whole word 5), 5 → 4 clears bit 0 (one "Zrušení chyby"), 4 → 4 gives none, so 3 events
        // in all.
        Bench b;
        const QDateTime t0 = at(2026, 3, 1, 10);
        b.archive->append({after(t0, 0), 100, {0, 0}});
        b.archive->append({after(t0, 60), 160, {0, 0x5}});    // bits 0 and 2 arise
        b.archive->append({after(t0, 120), 220, {0, 0x4}});   // bit 0 cleared
        b.archive->append({after(t0, 180), 280, {0, 0x4}});
        const auto r = b.read();
        QCOMPARE(r.statusEvents, 3);
        QCOMPARE(r.statusTable, b.dir.filePath(QStringLiteral("blok_STATUS.dbf")));
        DbfTable s;
        s.open(r.statusTable, DbfTable::OpenMode::ReadOnly);
        QStringList rows;
        for (s.first(); !s.eof(); s.next())
            rows << QStringLiteral("%1 %2 %3").arg(s.asInteger(1)).arg(s.asString(2).trimmed(), s.asString(3).trimmed());
        // Bit names come from the device's error text, one line per bit; the first 68 characters,
        // trimmed, are the name stored with the event.
        const QStringList bits = readTextObject(b.sim.commands, XErrors, 0x40000000).lines();
        const auto name = [&bits](int i) { return bits[i].left(68).trimmed(); };
        QCOMPARE(rows, (QStringList{QStringLiteral("5 %1 Vznik chyby").arg(name(0)),
                                    QStringLiteral("5 %1 Vznik chyby").arg(name(2)),
                                    QStringLiteral("4 %1 Zrušení chyby").arg(name(0))}));
        // A second read writes no event twice.
        s.close();
        // The table is closed first so the next read can write to it. 4 → 0 clears bit 2, which is
        // the only new event; the earlier three are not written again.
        b.archive->append({after(t0, 240), 340, {0, 0}});
        QCOMPARE(b.read().statusEvents, 1);
    }

    void noStatusColumnNoStatusTable()
    {
        // Without the status column, no status table is named or created.
        Bench b(false);
        b.archive->appendSeries({at(2026, 3, 1), 3, 60});
        const auto r = b.read();
        QCOMPARE(r.rowsAdded, 3);
        QVERIFY(r.statusTable.isEmpty());
        QVERIFY(!QFile::exists(b.dir.filePath(QStringLiteral("blok_STATUS.dbf"))));
    }

    void structureQuestions_data()
    {
        QTest::addColumn<QList<Prompter::Answer>>("answers");
        QTest::addColumn<bool>("replaced");
        using A = Prompter::Answer;
        // "No" keeps the old table. "Yes" is followed by a second question, where "Yes" (the data
        // are still needed) keeps it and "No" replaces it.
        QTest::newRow("keep the old data") << QList<A>{A::No} << false;
        QTest::newRow("delete, then yes I need them") << QList<A>{A::Yes, A::Yes} << false;
        QTest::newRow("delete, not needed") << QList<A>{A::Yes, A::No} << true;
    }
    void structureQuestions()
    {
        QFETCH(QList<Prompter::Answer>, answers);
        QFETCH(bool, replaced);
        Bench b;
        b.archive->appendSeries({at(2026, 3, 1), 4, 60});
        // An existing blok.dbf whose fields differ from the block's columns, with one row. Its
        // bytes are kept to show that a refusal leaves the file untouched.
        DbfTable::create(b.table(), {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")),
                                     FieldDef::floatField(QStringLiteral("other"))});
        {
            DbfTable t;
            t.open(b.table());
            t.append();
            t.setDateTime(0, at(2020, 1, 1));
            t.post();
        }
        const QByteArray before = [&] {
            QFile f(b.table());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        b.prompter.answers = answers;
        const auto r = b.read();
        QCOMPARE(b.prompter.questions.first(),
                 QStringLiteral("Struktura databaze (Blok 2) nesouhlasí s nastavením archivace v ELVORu. Mají se stará data smazat?"));
        if (answers.size() > 1)
            QCOMPARE(b.prompter.questions.at(1), QStringLiteral("Skutečně původní data nepotřebujete? (Blok 2)"));
        QCOMPARE(r.structureRefused, !replaced);
        if (replaced) {
            QCOMPARE(r.rowsAdded, 4);
        } else {
            QFile f(b.table());
            f.open(QIODevice::ReadOnly);
            QCOMPARE(f.readAll(), before);
            QCOMPARE(b.prompter.messages.last(),
                     QStringLiteral("Struktura databaze (Blok 2) nesouhlasí s nastavením archivace v ELVORu.\r\n Archivaci nelze načíst!"));
            // When the replacement is refused, no records request reaches the device at all.
            QCOMPARE(b.archive->requests().size(), 0);
        }
    }

    void aRecordOfTheWrongLengthStoresNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("short") << "short-record:3";
        QTest::newRow("long") << "long-record:0";
    }
    void aRecordOfTheWrongLengthStoresNothing()
    {
        QFETCH(QString, fault);
        Bench b;
        b.archive->appendSeries({at(2026, 3, 1), 5, 60});
        QCOMPARE(b.read().rowsAdded, 5);
        // Six more records after the five already stored; the fault then breaks the stream of the
        // next read.
        b.archive->appendSeries({at(2026, 3, 1).addSecs(300), 6, 60, 100300});
        QVERIFY(b.archive->setFault(fault));
        // A stream that is not a whole number of records must throw InputError, leave the table at
        // this size and leave no temp20.dbf.
        const qint64 before = QFileInfo(b.table()).size();
        try {
            b.read();
            QFAIL("a stream of broken records was accepted");
        } catch (const InputError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("není celý počet záznamů")), qPrintable(e.message()));
        }
        QCOMPARE(QFileInfo(b.table()).size(), before);
        QVERIFY(!QFile::exists(b.dir.filePath(QStringLiteral("temp20.dbf"))));
    }

    // A long read cut at several points by a dead link, a stuck continuation or the user's
    // cancel: whole records only, and reading again until complete stores every record exactly
    // once, in order, with its status events.
    void interruptedReadsContinue_data()
    {
        // Request numbers counted from the records request (1 = its first frame); the read of
        // 300 records of 16 bytes takes 20 frames.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<bool>("filter");
        for (int n : {1, 2, 5, 9, 20}) {
            QTest::addRow("link dies at frame %d", n) << "silence#%1-100000" << n << 0 << false << true;
            QTest::addRow("link dies at frame %d, device sends from on, no filter", n)
                << "silence#%1-100000" << n << 0 << true << false;
        }
        QTest::newRow("truncated answer") << "truncated#%1-100000" << 4 << 0 << false << true;
        QTest::newRow("continuation sent back to the start") << "stuck-continuation#%1" << 3 << 0 << false << true;
        QTest::newRow("cancel after 1") << "" << 0 << 1 << false << true;
        QTest::newRow("cancel after 4") << "" << 0 << 4 << true << false;
    }
    void interruptedReadsContinue()
    {
        QFETCH(QString, fault);
        QFETCH(int, frame);
        QFETCH(int, cancelAfter);
        QFETCH(bool, inclusive);
        QFETCH(bool, filter);
        // The same series feeds both benches, so the cut-and-continued table can be compared cell
        // by cell with one read in a single pass.
        const ScriptedArchive::Series series{at(2026, 3, 1), 300, 60, 100000, -1, 0, -1, 7};
        // Reference: the same records read in one go; it also tells how many requests come
        // before the records request.
        Bench ref;
        ref.archive->appendSeries(series);
        ref.sim.bus->setFaults({});
        const auto whole = ref.read(ref.options(kAllStart, kAllEnd, filter));
        QVERIFY(whole.complete);
        // The reference read's requests minus its 20 record frames gives the number of requests
        // before the records request, so before + frame is the absolute number of the frame to
        // fault.
        const int before = int(ref.sim.requests()) - 20;

        Bench b;
        // With no retransmission, a single faulted frame ends the read instead of being repeated.
        b.sim.link.setMaxRetransmission(0);
        b.archive->setFromInclusive(inclusive);
        b.archive->appendSeries(series);
        CancelAfter cancel(cancelAfter);
        // The cancel rows install the sink; the fault rows pass 0 and use no sink.
        if (cancelAfter)
            b.sim.commands.setProgressSink(&cancel);
        if (!fault.isEmpty())
            b.sim.bus->setFaults(sim::FaultPlan::parse(fault.arg(before + frame)));
        const auto cut = b.read(b.options(kAllStart, kAllEnd, filter));
        QVERIFY(!cut.complete);
        QVERIFY(!cut.failure.isEmpty());
        QVERIFY(cut.rowsAdded < 300);
        // A cut read has stored exactly the first rowsAdded records, in order, and no partial
        // record.
        QCOMPARE(rowsOf(b.table()), expectedCounters(*b.archive).mid(0, int(cut.rowsAdded)));
        QVERIFY(!QFile::exists(b.dir.filePath(QStringLiteral("temp20.dbf"))));
        // The report states how many whole records were saved.
        ArchiveReadout::reportResult(b.prompter, cut);
        QVERIFY2(b.prompter.messages.last().contains(QStringLiteral("Uloženo %1 celých záznamů").arg(cut.rowsAdded)),
                 qPrintable(b.prompter.messages.last()));

        // Faults and the sink are cleared, so this read runs to the end.
        b.sim.bus->setFaults({});
        b.sim.commands.setProgressSink(nullptr);
        const auto rest = b.read(b.options(kAllStart, kAllEnd, filter));
        QVERIFY(rest.complete);
        QCOMPARE(rowsOf(b.table()), expectedCounters(*b.archive));
        // After continuing, every cell matches the single read, the counts add up to its totals,
        // and the status table matches too.
        QCOMPARE(rowsOf(b.table(), -1), rowsOf(ref.table(), -1));
        QCOMPARE(cut.rowsAdded + rest.rowsAdded, whole.rowsAdded);
        QCOMPARE(cut.statusEvents + rest.statusEvents, whole.statusEvents);
        QCOMPARE(rowsOf(statusTablePath(b.table()), -1), rowsOf(statusTablePath(ref.table()), -1));
    }

    // The status table cannot be written after the rows reached the block table: the next read
    // writes the events that were missed.
    void statusEventsMissedAreWrittenByTheNextRead()
    {
        Bench b;
        b.archive->appendSeries({at(2026, 3, 1), 40, 60, 100000, -1, 0, -1, 5});
        Bench ref;
        ref.archive->appendSeries({at(2026, 3, 1), 40, 60, 100000, -1, 0, -1, 5});
        const auto whole = ref.read();
        QVERIFY(whole.statusEvents > 0);

        // A folder with the status table's name blocks writing it. The read throws after the 40
        // rows already reached the block table.
        QVERIFY(QDir(b.dir.path()).mkdir(QStringLiteral("blok_STATUS.dbf")));   // in the way
        QVERIFY_THROWS_EXCEPTION(ElvorError, b.read());
        QCOMPARE(rowsOf(b.table()).size(), 40);
        QVERIFY(QDir(b.dir.path()).rmdir(QStringLiteral("blok_STATUS.dbf")));
        // The next read adds no rows but writes every status event the failed read missed.
        const auto again = b.read();
        QCOMPARE(again.rowsAdded, 0);
        QCOMPARE(again.statusEvents, whole.statusEvents);
        QCOMPARE(rowsOf(statusTablePath(b.table()), 3), rowsOf(statusTablePath(ref.table()), 3));
    }

    void progressShowsRecordsAndTimeLeft()
    {
        // 100 of 400 records done after 2000 ms is 20 ms per record, so 300 left take 6000 ms,
        // shown as 0:06. With nothing done yet the time left is "?".
        QCOMPARE(ArchiveReadout::ReadoutProgress::text(100, 400, 2000), QStringLiteral("Záznam 100 z 400, zbývá 0:06"));
        QCOMPARE(ArchiveReadout::ReadoutProgress::text(0, 400, 0), QStringLiteral("Záznam 0 z 400, zbývá ?"));
        QCOMPARE(ArchiveReadout::ReadoutProgress::text(400, 400, 9000), QStringLiteral("Záznam 400 z 400, zbývá 0:00"));
    }

    // ---- erase -----------------------------------------------------------------------------------

    void eraseQuestions_data()
    {
        QTest::addColumn<QList<Prompter::Answer>>("answers");
        QTest::addColumn<bool>("erased");
        using A = Prompter::Answer;
        QTest::newRow("no") << QList<A>{A::No} << false;
        QTest::newRow("yes, then yes I need them") << QList<A>{A::Yes, A::Yes} << false;
        QTest::newRow("yes, not needed") << QList<A>{A::Yes, A::No} << true;
    }
    void eraseQuestions()
    {
        QFETCH(QList<Prompter::Answer>, answers);
        QFETCH(bool, erased);
        SimLink s;
        sim::VirtualDevice &d = s.bus->addDevice(0, sim::Profile::Elvor29);
        s.open();
        // Snapshots of the configuration and of the other blocks' data, taken before erasing, to
        // show that only block 3 changes.
        const QByteArray config = s.commands.readBlock(6, 0);
        QByteArray others[4];
        for (int b : {1, 2, 4})
            others[b - 1] = s.commands.readRequest(quint8(1 + b), 0, 0x00420000 - 1);
        // Block 3 holds data before the erase, so an empty answer afterwards shows the erase
        // happened.
        QVERIFY(!s.commands.readRequest(4, 0, 0x00420000 - 1).isEmpty());
        ScriptedPrompter p;
        p.answers = answers;
        QString caption;
        // Counts are indexed from block 1, so counts[2] is block 3's record count.
        const std::array<qint32, 4> counts = ArchiveErase::readRecordCounts(s.commands);
        QCOMPARE(ArchiveErase::eraseInteractive(p, s.commands, 3, counts[2], nullptr,
                                                [&](const QString &c) { caption = c; }),
                 erased);
        QCOMPARE(p.questions.first(), QStringLiteral("Smazat blok 3 archivovaných dat !!  Pokračovat?"));
        // Block 3 reads back empty exactly when the answers led to an erase, and only then is the
        // caption set.
        QCOMPARE(s.commands.readRequest(4, 0, 0x00420000 - 1).isEmpty(), erased);
        if (erased)
            QCOMPARE(caption, QStringLiteral("Mažu prostor pro blok číslo 3"));
        QCOMPARE(s.commands.readBlock(6, 0), config);
        for (int b : {1, 2, 4})
            QCOMPARE(s.commands.readRequest(quint8(1 + b), 0, 0x00420000 - 1), others[b - 1]);
        Q_UNUSED(d);
    }

    void eraseThatNeverCompletesIsGivenUp()
    {
        SimLink s;
        sim::VirtualDevice &d = s.bus->addDevice(0, sim::Profile::Elvor29);
        s.open();
        // The simulated device never reports the erase as finished; eraseBlock must give up with a
        // LinkError naming the block.
        QVERIFY(sim::setArchiveDeviceFault(d, QStringLiteral("endless-erase")));
        try {
            ArchiveErase::eraseBlock(s.commands, 4, 256);
            QFAIL("an endless erase ended");
        } catch (const LinkError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("nedokončilo mazání bloku 4")), qPrintable(e.message()));
        }
        // Giving up must happen within a bounded number of requests.
        QVERIFY(s.requests() < 2000);
    }

    void shortConfigurationGivesZeroCounts()
    {
        // Only bytes 32 and 33 are set, low byte first, so 0x1000 reads as block 1's count of
        // 4096; blocks 3 and 4 come out 0.
        QByteArray cfg(40 * 2 + 10, '\0');
        cfg[32] = char(0x00);
        cfg[33] = char(0x10);   // block 1: 4096
        const auto c = ArchiveErase::recordCounts(cfg);
        QCOMPARE(c[0], 4096);
        QCOMPARE(c[2], 0);
        QCOMPARE(c[3], 0);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this file.
QTEST_GUILESS_MAIN(TestArchiveReadout)
#include "tst_archivereadout.moc"
