/*
 * Exercises the archive layout rules with Qt Test: deriveFieldNames turns archive columns or
 * collection items into unique field names and labels, blockTableFields and collectionTableFields
 * build field definitions, createLabelledTable and LabelFile write and read the label file beside
 * a table, and GraphSettings loads, saves and computes a time window. Data-driven tests pair a
 * _data method that adds rows with a method of the same name that QFETCHes each column. init
 * clears the current language before every test, so a translation set in one test cannot change
 * the time label seen by the next. Files are written into QTemporaryDir objects that are removed
 * when each test returns.
 */
#include "base/Texts.h"
#include "archive/GraphSettings.h"
#include "archive/TableLayouts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

using Names = QVector<NamedField>;
// Registers the enum with the meta-type system so it can be a QTest column and be taken back with
// QFETCH.
Q_DECLARE_METATYPE(NameSource)

namespace {

// Gives each field the same text as name and label, so tests that only look at names need a single
// list.
Names named(std::initializer_list<const char *> names)
{
    Names out;
    for (const char *n : names)
        out.append({QString::fromUtf8(n), QString::fromUtf8(n)});
    return out;
}

// Keeps only the names, in their order, so a result can be compared with a QStringList.
QStringList namesOf(const Names &fields)
{
    QStringList out;
    for (const NamedField &f : fields)
        out.append(f.name);
    return out;
}

// A file that cannot be opened reads as an empty array, so the comparison that follows fails
// rather than this helper.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// Each private slot is one test; QTEST_GUILESS_MAIN runs them in declaration order, calling init
// before each.
class TestTableLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no language entries, deriveFieldNames uses its built-in time label "Datum a čas".
    void init() { currentLanguage().clear(); }

    void fieldNamesFollowTheNamingRule_data()
    {
        QTest::addColumn<NameSource>("source");
        QTest::addColumn<Names>("input");
        QTest::addColumn<QStringList>("expected");
        const auto archive = NameSource::ArchiveColumns;
        const auto collection = NameSource::CollectionItems;
        // Each replaced character becomes one underscore, so length is kept: "Qn1 (m3/h)" has four
        // such characters (space, both brackets, slash) and becomes "Qn1__m3_h_".
        QTest::newRow("characters replaced") << archive << named({"Qn1 (m3/h)", "T+1%-.x/[y]°C"})
                                             << QStringList{"Qn1__m3_h_", "T_1___x__y__C"};
        // Letters with diacritics are kept; only the space is replaced.
        QTest::newRow("national letters stay") << archive << named({"Výkon čerpadla"}) << QStringList{"Výkon_čerpadla"};
        // The column "rtc [pktime]" becomes CAS_ELVOR, so a column really named CAS_ELVOR then
        // collides and gets the suffix _1.
        QTest::newRow("time column") << archive << named({"rtc [pktime]", "CAS_ELVOR"})
                                     << QStringList{"CAS_ELVOR", "CAS_ELVOR_1"};
        // An empty archive name becomes "pom" plus its zero-based position: positions 1 and 3 give
        // pom1 and pom3.
        QTest::newRow("empty archive names") << archive << named({"a", "", "b", ""}) << QStringList{"a", "pom1", "b", "pom3"};
        // Clashes are found ignoring case: "q" clashes with "Q" and gets _1, the third "Q" gets
        // _2, and the literal "Q_1" now clashes with "q_1", so it becomes "Q_1_1".
        QTest::newRow("duplicates ignore case") << archive << named({"Q", "q", "Q", "Q_1"})
                                                << QStringList{"Q", "q_1", "Q_2", "Q_1_1"};
        // Ten equal names fit: the first unchanged and the rest suffixed _1 to _9.
        QTest::newRow("nine duplicates fit") << archive << named({"x", "x", "x", "x", "x", "x", "x", "x", "x", "x"})
                                             << QStringList{"x", "x_1", "x_2", "x_3", "x_4", "x_5", "x_6", "x_7", "x_8", "x_9"};
        // Uniqueness is checked after replacement, since both names turn into "T_1".
        QTest::newRow("replacement makes a duplicate") << archive << named({"T 1", "T(1"}) << QStringList{"T_1", "T_1_1"};
        // A 70-character name is cut to 60; the empty label does not affect the name.
        QTest::newRow("long name cut to 60")
            << archive << Names{{QString(70, u'n'), QString()}} << QStringList{QString(60, u'n')};
        // For collection items the time item is recognised by its label text "Datum a čas", while
        // "rtc [pktime]" is only an ordinary name and has its characters replaced.
        QTest::newRow("collection time item") << collection << named({"Datum a čas", "rtc [pktime]"})
                                              << QStringList{"CAS_ELVOR", "rtc__pktime_"};
        // Collection sources leave an empty name empty instead of numbering it as "pom".
        QTest::newRow("collection keeps empty names") << collection << named({""}) << QStringList{""};
    }

    void fieldNamesFollowTheNamingRule()
    {
        QFETCH(NameSource, source);
        QFETCH(Names, input);
        QFETCH(QStringList, expected);
        QCOMPARE(namesOf(deriveFieldNames(input, source)), expected);
    }

    // Checks labels rather than names: the time column gets the time label, an empty name gets
    // "pom" whatever label it had, and a 120-character label is cut to 100.
    void labelsOfTheNamingRule()
    {
        const Names out = deriveFieldNames({{QStringLiteral("rtc [pktime]"), QStringLiteral("x")},
                                            {QString(), QStringLiteral("ignored")},
                                            {QStringLiteral("Q"), QString(120, u'l')}},
                                           NameSource::ArchiveColumns);
        QCOMPARE(out.at(0).label, QStringLiteral("Datum a čas"));
        QCOMPARE(out.at(1).label, QStringLiteral("pom"));
        QCOMPARE(out.at(2).label, QString(100, u'l'));
        // The time label follows the language file.
        currentLanguage().set(QStringLiteral("IDCasy"), QStringLiteral("DATUM_CAS"), QStringLiteral("Date and time"));
        // With the translated text set, an item named "Date and time" is recognised as the time
        // item and keeps that text as its label.
        const Names translated = deriveFieldNames(named({"Date and time"}), NameSource::CollectionItems);
        QCOMPARE(translated.at(0), (NamedField{QStringLiteral("CAS_ELVOR"), QStringLiteral("Date and time")}));
    }

    // Eleven equal names are one more than the ten that suffixes _1 to _9 allow, so
    // deriveFieldNames must throw InputError; QFAIL ends the test if it returns.
    void tenthDuplicateIsRefused()
    {
        Names input;
        for (int i = 0; i < 11; ++i)
            input.append({QStringLiteral("Teplota"), QString()});
        try {
            deriveFieldNames(input, NameSource::ArchiveColumns);
            QFAIL("an eleventh equal name was accepted");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("Příliš mnoho proměnných se stejným jménem."));
        }
    }

    void blockTableFieldsFollowColumnTypes()
    {
        // Codes and names are paired by index; the first field is expected as a date-time because
        // its name is CAS_ELVOR, although the same code 3 gives a 60-character string for "d".
        const QVector<FieldDef> fields = blockTableFields({3, 1, 0, 2, 3, 0x84}, named({"CAS_ELVOR", "a", "b", "c", "d", "e"}));
        const QVector<FieldDef> expected{FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")),
                                         FieldDef::stringField(QStringLiteral("a"), 60), FieldDef::floatField(QStringLiteral("b")),
                                         FieldDef::integerField(QStringLiteral("c")), FieldDef::stringField(QStringLiteral("d"), 60),
                                         FieldDef::floatField(QStringLiteral("e"))};
        QCOMPARE(fields, expected);
        // The temporary table copies the fields and appends an integer KEY field, on which its
        // index is built.
        const QVector<FieldDef> temp = temporaryTableFields(fields);
        QCOMPARE(temp.last(), FieldDef::integerField(QStringLiteral("KEY")));
        QCOMPARE(temporaryTableIndex().field, QStringLiteral("KEY"));
        // The status table path inserts "_STATUS" before the extension and keeps the folder.
        QCOMPARE(statusTablePath(QStringLiteral("/data/Blok1.dbf")), QStringLiteral("/data/Blok1_STATUS.dbf"));
    }

    void collectionTableFieldsByKind()
    {
        Names labels;
        // Per the expected list, a CAS_ELVOR date-time field is put ahead of the four items, so
        // the item literally named CAS_ELVOR collides and becomes CAS_ELVOR_1, and "Čas ELVOR" is
        // only a date-time field by its kind.
        const QVector<FieldDef> fields = collectionTableFields(
            {{QStringLiteral("Čas ELVOR"), 9}, {QStringLiteral("Doba (h)"), 10}, {QStringLiteral("Q1"), 3}, {QStringLiteral("CAS_ELVOR"), 3}},
            &labels);
        const QVector<FieldDef> expected{FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")),
                                         FieldDef::dateTimeField(QStringLiteral("Čas_ELVOR")),
                                         FieldDef::stringField(QStringLiteral("Doba__h_"), 30), FieldDef::floatField(QStringLiteral("Q1")),
                                         FieldDef::floatField(QStringLiteral("CAS_ELVOR_1"))};
        QCOMPARE(fields, expected);
        QCOMPARE(labels.size(), 4);   // the label file labels the item fields only
        // The label keeps the item's own text while the name is the derived one.
        QCOMPARE(labels.at(1), (NamedField{QStringLiteral("Doba__h_"), QStringLiteral("Doba (h)")}));
    }

    // Creating a table removes the .dbg graph settings of the same base name and writes a .lbg
    // label file.
    void createdTableGetsLabelsAndLosesItsGraphSettings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Blok1_STATUS.dbf"));
        const QString dbg = dir.filePath(QStringLiteral("Blok1_STATUS.dbg"));
        QFile old(dbg);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Stale settings in CRLF INI form, which must not survive the new table.
        old.write("[CAS]\r\nObdobiRG=2\r\n");
        old.close();
        // Status table fields and labels are given together so every field gets a label line.
        createLabelledTable(path, statusTableFields(), statusTableLabels());
        QVERIFY(!QFile::exists(dbg));
        const QByteArray lbg = readFile(dir.filePath(QStringLiteral("Blok1_STATUS.lbg")));
        // Code page 1250 on disk, like the files of installations on Windows.
        QCOMPARE(lbg, QByteArray("[Item]\r\nItems=4\r\nCAS_ELVOR=Datum a \xe8" "as\r\nSTATUS=STATUS\r\n"
                                 "ERRMESSAGE=ERRMESSAGE\r\nSTAV=STAV\r\n\r\n"));
        // read is given the table path and finds the .lbg beside it.
        const LabelFile labels = LabelFile::read(path);
        // Lookup ignores case: "cas_elvor" finds the CAS_ELVOR key.
        QCOMPARE(labels.labelFor(QStringLiteral("cas_elvor")), QStringLiteral("Datum a čas"));
        QCOMPARE(labels.labelFor(QStringLiteral("NOKEY")), QStringLiteral("NOKEY"));   // a missing key: the name

        // Re-creating erases the old section: no stale labels.
        createLabelledTable(path, {FieldDef::floatField(QStringLiteral("X"))}, {{QStringLiteral("X"), QStringLiteral("Ix\nSTAV=hacked")}});
        // The newline in the label is written as a space, so the text after it stays inside the
        // value of X and only one key exists.
        const LabelFile again = LabelFile::read(path);
        QCOMPARE(again.count(), 1);
        QCOMPARE(again.labelFor(QStringLiteral("X")), QStringLiteral("Ix STAV=hacked"));   // a label cannot add keys
        QVERIFY(!again.contains(QStringLiteral("STAV")));
    }

    // A label that code page 1250 cannot hold makes the whole file UTF-8 with a byte order mark,
    // and read must detect it to return the Cyrillic text unchanged.
    void labelFileWithCharactersOutsideCodePage1250IsUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.dbf"));
        LabelFile::write(path, {{QStringLiteral("P"), QStringLiteral("Давление")}});
        QVERIFY(readFile(dir.filePath(QStringLiteral("t.lbg"))).startsWith("\xEF\xBB\xBF"));
        QCOMPARE(LabelFile::read(path).labelFor(QStringLiteral("P")), QStringLiteral("Давление"));
    }

    // Field names keep "=", ";" and "[" (the naming rule replaces other characters): such a key
    // is written in quotes and reads back; other keys are written as the original program
    // writes them.
    void labelFileKeysOfEveryFieldNameReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << QStringLiteral("Qn1__m3_h_") << QByteArray("Qn1__m3_h_=label");
        // An "=" inside would end the key early on reading, so the key is quoted.
        QTest::newRow("equals sign inside") << QStringLiteral("P=1") << QByteArray("\"P=1\"=label");
        QTest::newRow("starts like a comment") << QStringLiteral(";teplota") << QByteArray("\";teplota\"=label");
        QTest::newRow("starts like a section") << QStringLiteral("[kPa]") << QByteArray("\"[kPa]\"=label");
        // A leading quote forces quoting, and each quote inside is doubled: "Q" with quotes
        // becomes three quotes, Q, three quotes.
        QTest::newRow("starts with a quote") << QStringLiteral("\"Q\"") << QByteArray("\"\"\"Q\"\"\"=label");
        // A quote not at the start is read as part of a plain key, so no quoting is needed.
        QTest::newRow("quote inside") << QStringLiteral("a\"b") << QByteArray("a\"b=label");
        // Blanks at either end would be trimmed on reading, so the key is quoted to keep them.
        QTest::newRow("blank around") << QStringLiteral(" T ") << QByteArray("\" T \"=label");
    }

    // Neighbouring keys A and Z show that a quoted key neither swallows nor shifts the next line;
    // the count must stay 3.
    void labelFileKeysOfEveryFieldNameReadBack()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.dbf"));
        LabelFile::write(path, {{QStringLiteral("A"), QStringLiteral("first")}, {name, QStringLiteral("label")},
                                {QStringLiteral("Z"), QStringLiteral("last")}});
        const QByteArray lbg = readFile(dir.filePath(QStringLiteral("t.lbg")));
        // The line must stand whole between CRLF pairs; on failure the file contents are printed.
        QVERIFY2(lbg.contains(QByteArray("\r\n" + line + "\r\n")), lbg.constData());
        const LabelFile labels = LabelFile::read(path);
        QCOMPARE(labels.count(), 3);
        QVERIFY(labels.contains(name));
        QCOMPARE(labels.labelFor(name), QStringLiteral("label"));
        QCOMPARE(labels.labelFor(QStringLiteral("Z")), QStringLiteral("last"));
    }

    // ----- graph settings -------------------------------------------------------------------

    void graphSettingsWithoutFileAreTheDefaults()
    {
        QTemporaryDir dir;
        // A missing file gives the defaults and fileExisted is false, so callers can tell defaults
        // from saved values.
        const GraphSettings g = GraphSettings::load(dir.filePath(QStringLiteral("none.dbg")));
        QVERIFY(!g.fileExisted());
        QCOMPARE(g.timeChoice, int(GraphSettings::All));
        QCOMPARE(g.lastSpan, QTime(0, 10, 0));
        // The first twelve series have preset colours; every later series, up to index 47, has
        // colour 0.
        const quint32 colors[] = {255, 65280, 65535, 16711680, 32768, 16744703, 128, 32768, 8388736, 65535, 16776960, 0};
        for (int i = 0; i < 12; ++i)
            QCOMPARE(g.series[size_t(i)].color, colors[i]);
        QCOMPARE(g.series[47].color, 0u);
        for (const auto &s : g.series)
            QVERIFY(!s.shown && s.left && s.axis == 0 && !s.marks);
        QCOMPARE(g.leftAxis, (GraphSettings::Axis{0, true, 0, 100}));
    }

    void graphSettingsFileIsReadWithinLimits_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("lastEntryRead");
        QTest::addColumn<int>("timeChoice");
        QTest::addColumn<int>("month");
        QTest::addColumn<double>("leftMax");
        // Items is the last entry index: 60 is capped to 47, so Item47 is read; Item48 is beyond
        // the array and is never checked.
        QTest::newRow("Items above 47 read as 47")
            << QByteArray("[HOsy]\nItems=60\n[Item47]\nNazev=F47\n[Item48]\nNazev=F48\n") << 47 << 6 << 1 << 100.0;
        // Items=2 reads entries 0 to 2 and ignores Item3; ObdobiRG 5 and Month 12 are in range and
        // kept.
        QTest::newRow("Items 2 reads three entries")
            << QByteArray("[HOsy]\nItems=2\n[Item2]\nNazev=F2\n[Item3]\nNazev=F3\n[CAS]\nObdobiRG=5\nMonth=12\n") << 2 << 5 << 12 << 100.0;
        // ObdobiRG 9 falls back to 6, Month 13 is clamped to 12 and max 1e12 to 1e8.
        QTest::newRow("out-of-range values clamped")
            << QByteArray("[HOsy]\nItems=0\n[Item0]\nNazev=F0\n[CAS]\nObdobiRG=9\nMonth=13\n[LAxis]\nmax=1e12\n") << 0 << 6 << 12 << 1e8;
        // A non-number Items reads as 47, a decimal comma is accepted (12,5 gives 12.5) and a
        // non-number Month gives 1.
        QTest::newRow("decimal comma and garbage")
            << QByteArray("[HOsy]\nItems=x\n[Item47]\nNazev=F47\n[LAxis]\nmax=12,5\n[CAS]\nMonth=abc\n") << 47 << 6 << 1 << 12.5;
    }

    void graphSettingsFileIsReadWithinLimits()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, lastEntryRead);
        QFETCH(int, timeChoice);
        QFETCH(int, month);
        QFETCH(double, leftMax);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.dbg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        const GraphSettings g = GraphSettings::load(path);
        QVERIFY(g.fileExisted());
        // The last entry read has its name and the next one is empty, which shows where reading
        // stopped; at 47 there is no next entry.
        QCOMPARE(g.series[size_t(lastEntryRead)].fieldName, QStringLiteral("F%1").arg(lastEntryRead));
        if (lastEntryRead < 47)
            QVERIFY(g.series[size_t(lastEntryRead + 1)].fieldName.isEmpty());
        QCOMPARE(g.timeChoice, timeChoice);
        QCOMPARE(g.month, month);
        QCOMPARE(g.leftAxis.max, leftMax);
    }

    // Sets every kind of value, including both ends of the series array and a negative axis
    // minimum, and expects load to return them equal.
    void graphSettingsSurviveAWriteAndRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.dbg"));
        GraphSettings g;
        g.timeChoice = GraphSettings::Last;
        g.year = 2024;
        g.month = 2;
        g.day = 29;
        g.week = 9;
        g.showLegend = true;
        g.start = QDateTime(QDate(2024, 2, 1), QTime(6, 30, 15));
        g.end = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
        g.lastSpan = QTime(1, 30, 0);
        g.rightAxis = {2, false, -12.5, 1e8};
        g.series[0] = {QStringLiteral("Qn1__m3_h_"), QStringLiteral("Qn1 (m3/h)"), true, false, 0x123456, 2, true};
        g.series[47] = {QStringLiteral("T"), QStringLiteral("Teplota °C"), true, true, 16776960, 1, false};
        g.save(path);
        const GraphSettings back = GraphSettings::load(path);
        QCOMPARE(back.timeChoice, g.timeChoice);
        QCOMPARE(back.year, 2024);
        QCOMPARE(back.week, 9);
        QVERIFY(back.showLegend);
        QCOMPARE(back.start, g.start);
        QCOMPARE(back.end, g.end);
        QCOMPARE(back.lastSpan, g.lastSpan);
        QCOMPARE(back.rightAxis, g.rightAxis);
        for (int i = 0; i < GraphSettings::kMaxSeries; ++i)
            QCOMPARE(back.series[size_t(i)], g.series[size_t(i)]);
        // save writes Items as the last index, 47, in CRLF lines.
        QVERIFY(readFile(path).contains("[HOsy]\r\nItems=47\r\n"));
    }

    void timeWindowFollowsTheChoice_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        const QDateTime first(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        // The table spans 660 minutes from first to last.
        const QDateTime last(QDate(2024, 1, 1), QTime(11, 0), Qt::UTC);
        // 660 min / 33 = 20 min on each side; 10 min / 33 = 18181 ms
        QTest::newRow("vše") << int(GraphSettings::All) << first.addSecs(-20 * 60) << last.addSecs(20 * 60);
        // "Last" takes the 10 minutes before the last time and pads both ends by the same 1/33
        // share.
        QTest::newRow("posledních 0:10:00") << int(GraphSettings::Last) << last.addSecs(-600).addMSecs(-18181) << last.addMSecs(18181);
    }

    void timeWindowFollowsTheChoice()
    {
        QFETCH(int, choice);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        GraphSettings g;
        g.timeChoice = choice;
        // The window depends only on the choice and on the first and last times passed in.
        const auto window = g.timeWindow(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
                                         QDateTime(QDate(2024, 1, 1), QTime(11, 0), Qt::UTC));
        QCOMPARE(window.first, from);
        QCOMPARE(window.second, to);
    }
};

QTEST_GUILESS_MAIN(TestTableLayouts)
#include "tst_tablelayouts.moc"
