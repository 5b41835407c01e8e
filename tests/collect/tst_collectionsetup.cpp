/*
 * Tests saveCollectionSetup, which writes a collection configuration and prepares its DBF table,
 * using a Prompter to decide whether an existing file is kept, appended to or replaced. Each save
 * case fills a temporary directory with nothing, a labelled two-row table of some field set, or a
 * plain file, and always adds an empty .dbg companion. It then scripts the prompter's answers and
 * checks the result, the questions asked and their text, the written config, the table's rows and
 * structure, and whether the .dbg survived. The extension cases check that a name without the DBF
 * extension is refused with one message, before any question or write.
 */
#include "archive/TableLayouts.h"
#include "archive/dbf/DbfTable.h"
#include "base/IniFile.h"
#include "collect/CollectionConfig.h"
#include "collect/DataCollection.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

// Turns name/kind pairs into ResolvedItem values with the third member always 0; the kind numbers
// are only test values.
QVector<ResolvedItem> items(std::initializer_list<std::pair<const char *, int>> list)
{
    QVector<ResolvedItem> out;
    for (const auto &[name, kind] : list)
        out.append({QString::fromUtf8(name), kind, 0});
    return out;
}

// The item list every save case saves; the other two lists describe a table made earlier from a
// different configuration.
const QVector<ResolvedItem> kSaved = items({{"T1 [°C]", 2}, {"Tprov [s]", 10}});
const QVector<ResolvedItem> kOther = items({{"T1 [°C]", 2}, {"Q1 [m3/h]", 4}});
// Only the second item's kind changes, so the structure differs in a field type while every name
// matches.
const QVector<ResolvedItem> kRetyped = items({{"T1 [°C]", 2}, {"Tprov [s]", 2}});   // same names, other type

// What lies at the table path before the save; NotATable is a plain file that no DBF reader can
// open.
enum class Existing { None, SameWithRows, OtherWithRows, RetypedWithRows, NotATable };

} // namespace

// Registered so the data columns can carry these types through QFETCH.
Q_DECLARE_METATYPE(Existing)
Q_DECLARE_METATYPE(QList<elvor::Prompter::Answer>)

class TestCollectionSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void save_data();
    void save();
    void refusedExtensionChangesNothing_data();
    void refusedExtensionChangesNothing();
};

void TestCollectionSetup::save_data()
{
    using A = Prompter::Answer;
    QTest::addColumn<Existing>("existing");
    QTest::addColumn<QList<A>>("answers");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("rows");   // rows of the table afterwards (-1: no such table)
    QTest::addColumn<bool>("configWritten");
    // One question is asked whenever something already exists at the path, and none when nothing
    // does.
    QTest::newRow("no table: created without a question") << Existing::None << QList<A>{} << true << 0 << 0 << true;
    QTest::newRow("same fields, No: new rows are appended") << Existing::SameWithRows << QList<A>{A::No} << true << 1 << 2 << true;
    QTest::newRow("same fields, Yes: an empty table") << Existing::SameWithRows << QList<A>{A::Yes} << true << 1 << 0 << true;
    QTest::newRow("other fields, No: nothing saved") << Existing::OtherWithRows << QList<A>{A::No} << false << 1 << 2 << false;
    QTest::newRow("other fields, Yes: made anew") << Existing::OtherWithRows << QList<A>{A::Yes} << true << 1 << 0 << true;
    QTest::newRow("other field type, No: nothing saved") << Existing::RetypedWithRows << QList<A>{A::No} << false << 1 << 2 << false;
    QTest::newRow("not a table, Yes: made anew") << Existing::NotATable << QList<A>{A::Yes} << true << 1 << 0 << true;
    QTest::newRow("not a table, No: kept") << Existing::NotATable << QList<A>{A::No} << false << 1 << -1 << false;
}

void TestCollectionSetup::save()
{
    QFETCH(Existing, existing);
    QFETCH(QList<Prompter::Answer>, answers);
    QFETCH(bool, saved);
    QFETCH(int, questions);
    QFETCH(int, rows);
    QFETCH(bool, configWritten);
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("sber.DBF"));
    const QString configPath = dir.filePath(QStringLiteral("sber.iNet"));
    // The field set of the pre-existing table; for None and NotATable it falls back to kSaved,
    // which only the later structure check reads.
    const QVector<ResolvedItem> *before = existing == Existing::OtherWithRows ? &kOther
                                        : existing == Existing::RetypedWithRows ? &kRetyped
                                                                                : &kSaved;
    if (existing == Existing::NotATable) {
        QFile f(table);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no table here");
    } else if (existing != Existing::None) {
        QVector<NamedField> labels;
        // collectionFields also fills labels, which createLabelledTable writes as the table's
        // label file.
        createLabelledTable(table, collectionFields(*before, &labels), labels);
        DbfTable t;
        t.open(table);
        // Two rows with distinct times in field 0, so a kept or appended table shows a row count
        // of 2.
        for (int i = 0; i < 2; ++i) {
            t.append();
            t.setDateTime(0, QDateTime(QDate(2026, 1, 1), QTime(0, 0, i)));
            t.post();
        }
    }
    // An empty graph-settings companion whose removal shows that the table was made anew.
    QFile graph(companionPath(table, QStringLiteral(".dbg")));
    QVERIFY(graph.open(QIODevice::WriteOnly));
    graph.close();

    CollectionConfig c;
    c.dbfFile = table;
    c.period = 5;
    c.unit = 2;
    // Config items mirror kSaved's names, so the config read back can be compared with c.items.
    for (const ResolvedItem &i : kSaved)
        c.items << i.name;
    ScriptedPrompter prompts;
    prompts.answers = answers;
    QCOMPARE(saveCollectionSetup(c, kSaved, configPath, prompts), saved);
    QCOMPARE(prompts.questions.size(), questions);
    // A same-structure table gets the delete-or-append question; a changed or unreadable file gets
    // the structure-changed question.
    if (questions > 0 && existing == Existing::SameWithRows)
        QCOMPARE(prompts.questions.at(0), QStringLiteral("Soubor \"%1\" již existuje. Smazat původni data? [Ano]\r\n"
                                                         "nebo pokračovat v zapisu dat na konec souboru [Ne]").arg(table));
    else if (questions > 0)
        QCOMPARE(prompts.questions.at(0),
                 QStringLiteral("Databáze \"%1\" - změnila se struktura dat. Smazat původní databázi? [Ano]").arg(table));
    QCOMPARE(QFile::exists(configPath), configWritten);
    if (configWritten)
        QCOMPARE(CollectionConfig::read(configPath).items, c.items);
    // rows -1: the refused plain file must still hold its original bytes.
    if (rows < 0) {
        QFile f(table);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("no table here"));
        return;
    }
    DbfTable t;
    t.open(table, DbfTable::OpenMode::ReadOnly);
    QCOMPARE(t.rowCount(), qint64(rows));
    // A refused save leaves the old structure; a successful one leaves kSaved's.
    QCOMPARE(sameStructure(t, collectionFields(saved ? kSaved : *before)), true);
    // A table made anew loses its old graph settings.
    const bool madeAnew = saved && !(existing == Existing::SameWithRows && answers.value(0) == Prompter::Answer::No);
    QCOMPARE(QFile::exists(companionPath(table, QStringLiteral(".dbg"))), !madeAnew);
    if (madeAnew)
        QCOMPARE(LabelFile::read(table).count(), kSaved.size());
}

void TestCollectionSetup::refusedExtensionChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << "sber.csv";
    QTest::newRow("no extension") << "sber";
    QTest::newRow("dbf inside the name") << "sber.dbf.bak";
}

void TestCollectionSetup::refusedExtensionChangesNothing()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString table = dir.filePath(name);
    QFile f(table);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("user data");
    f.close();
    CollectionConfig c;
    c.dbfFile = table;
    ScriptedPrompter prompts;
    // Two Yes answers would accept any question, so the empty question list proves that none was
    // asked.
    prompts.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
    QVERIFY(!saveCollectionSetup(c, kSaved, dir.filePath(QStringLiteral("c.iNet")), prompts));
    // Exactly one message: a fixed prefix followed by the refused path.
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("Neplatná přípona souboru  ") + table});
    QVERIFY(prompts.questions.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("c.iNet"))));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("user data"));
}

QTEST_GUILESS_MAIN(TestCollectionSetup)
#include "tst_collectionsetup.moc"
