/*
 * Runs elvorctl collect against the SIM port as a child process, using a configuration written
 * once in initTestCase. The child is then either killed or sent a termination signal, and the
 * resulting DBF table is checked. startAndWait starts the child and gathers its per-cycle stdout
 * lines. After SIGKILL the table holds every reported row and at most one more; after SIGTERM or
 * SIGINT the child exits with code 0, holding exactly the reported rows, followed by the end mark.
 * When dbfread is available, it serves as a second reader of the killed table.
 */
#include "archive/PythonReaders.h"
#include "archive/dbf/DbfTable.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace elvor;

// elvorctl collect as a service manager runs it: a child process that writes one line per cycle
// and is ended by a signal, or killed.
class TestCollectProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedProcessLosesAtMostTheRowInProgress();
    void terminationEndsAfterTheCurrentRow_data();
    void terminationEndsAfterTheCurrentRow();

private:
    // Starts the collection of every second into `table` and waits for `lines` cycle lines.
    QStringList startAndWait(QProcess &p, const QString &table, int lines);
    // The configuration lives in dir_, which all tests share. Qt runs initTestCase before any
    // test, so the file exists by the time they use it.
    QString config() const { return dir_.filePath(QStringLiteral("sber.iNet")); }

    QTemporaryDir dir_;
};

void TestCollectProcess::initTestCase()
{
    // A configuration of the virtual device's first items, a cycle every second.
    QProcess make;
    make.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // With --make-config, elvorctl only writes the configuration file. A nonzero exit fails here,
    // with the child's stderr as the message.
    make.start(QStringLiteral(ELVORCTL_PATH),
               {QStringLiteral("--port"), QStringLiteral("SIM"), QStringLiteral("collect"), QStringLiteral("--make-config"), config(),
                QStringLiteral("--period"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                QStringLiteral("5"), QStringLiteral("8")});
    QVERIFY(make.waitForFinished(60000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
}

// Waits up to 60 s for each batch of output and collects every complete line. On a timeout it
// stops early and returns what it has, so callers check the count. A partial line stays in the
// process buffer.
QStringList TestCollectProcess::startAndWait(QProcess &p, const QString &table, int lines)
{
    p.start(QStringLiteral(ELVORCTL_PATH), {QStringLiteral("--port"), QStringLiteral("SIM"), QStringLiteral("collect"),
                                            QStringLiteral("--config"), config(), QStringLiteral("--table"), table});
    QStringList seen;
    while (seen.size() < lines) {
        if (!p.canReadLine() && !p.waitForReadyRead(60000))
            break;
        while (p.canReadLine())
            seen << QString::fromUtf8(p.readLine()).trimmed();
    }
    return seen;
}

void TestCollectProcess::killedProcessLosesAtMostTheRowInProgress()
{
    const QString table = dir_.filePath(QStringLiteral("killed.dbf"));
    QProcess p;
    const QStringList lines = startAndWait(p, table, 3);
    QCOMPARE(lines.size(), 3);
    ::kill(pid_t(p.processId()), SIGKILL);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    for (const QString &l : lines)
        QVERIFY2(l.endsWith(QStringLiteral("\tok")), qPrintable(l));

    // Every cycle reported was posted before its line; the one in progress may be there or not.
    DbfTable t;
    t.open(table, DbfTable::OpenMode::ReadOnly);
    // Three rows are reported; a fourth may already have been written when the kill arrived, so 3
    // to 4 rows are accepted.
    QVERIFY(t.rowCount() >= 3);
    QVERIFY(t.rowCount() <= 4);
    for (t.first(); !t.eof(); t.next()) {
        QVERIFY(t.asDateTime(0).isValid());
        // Field 0 is the time stamp. Any other field may be null only if it is a string field.
        for (int f = 1; f < t.fieldCount(); ++f)
            QVERIFY(!t.isNull(f) || t.field(f).type == FieldType::String);
    }

    QString why;
    bool available = false;
    // If the external reader is missing, the test skips only after the native checks above have
    // passed.
    const QJsonObject dump = testing::readWithDbfread(table, &why, &available);
    if (!available)
        QSKIP(qPrintable(QStringLiteral("dbfread check skipped: ") + why));
    QVERIFY2(!dump.isEmpty(), qPrintable(why));
    const QJsonArray rows = dump.value(u"rows").toArray();
    QCOMPARE(qint64(rows.size()), t.rowCount());
    // The external reader must see the same row count and 6 fields. Every cell after the first
    // must be non-null, and the first cell must carry a "t" entry.
    QCOMPARE(dump.value(u"fields").toArray().size(), 6);
    for (const QJsonValue &row : rows) {
        const QJsonArray cells = row.toArray();
        QVERIFY(cells.at(0).toObject().contains(u"t"));
        for (int c = 1; c < cells.size(); ++c)
            QVERIFY(!cells.at(c).isNull());
    }
}

void TestCollectProcess::terminationEndsAfterTheCurrentRow_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestCollectProcess::terminationEndsAfterTheCurrentRow()
{
    QFETCH(int, signal);
    const QString table = dir_.filePath(QStringLiteral("ended%1.dbf").arg(signal));
    QProcess p;
    // Two lines confirm the collection loop is running before the signal is sent.
    QStringList lines = startAndWait(p, table, 2);
    QCOMPARE(lines.size(), 2);
    ::kill(pid_t(p.processId()), signal);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // Lines printed while the child finishes its current cycle after the signal are added to the
    // count.
    for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        lines << l.trimmed();
    // Exactly the rows reported: none cut off, none behind the last line.
    DbfTable t;
    t.open(table, DbfTable::OpenMode::ReadOnly);
    // Each reported line corresponds to exactly one row, including any cycle finished after the
    // signal.
    QCOMPARE(t.rowCount(), qint64(lines.size()));
    QFile raw(table);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The final byte must be 0x1A, which shows the file was closed in order and not cut off.
    QCOMPARE(bytes.back(), char(0x1A));   // the end mark after the last row
}

QTEST_GUILESS_MAIN(TestCollectProcess)
#include "tst_collectprocess.moc"
