/*
 * Tests the gas-parameter archive functions against a simulated device and files in a fresh
 * temporary directory. A test first fills the temporary table from the device with readList, and
 * later steps read that table: save copies it into an archive, tableRows reads it back, and
 * dbfread cross-checks it when Python is available. Questions go through a callback or a
 * ScriptedPrompter, so each test checks how many questions were asked and what they said. Other
 * tests cover erasing the device list, a silent device, the archive path in the settings and the
 * question texts.
 */
#include "archive/GasArchive.h"

#include "archive/PythonReaders.h"
#include "base/Errors.h"
#include "base/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/SimLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace elvor;
using elvor::sim::Profile;

// Registers the answer list type so a QTest data column can hold the scripted prompter answers.
Q_DECLARE_METATYPE(QList<elvor::Prompter::Answer>)

namespace {

// Adds one virtual device of the given profile at bus address 0, then opens the link at
// linkAddress, so any other address leaves no device to answer; sim is declared before device
// because members are initialised in declaration order and device is taken from sim.bus.
struct GasDevice {
    SimLink sim;
    sim::VirtualDevice &device;

    explicit GasDevice(Profile profile, quint8 linkAddress = 0)
        : sim(profile), device(sim.bus->addDevice(0, profile))
    {
        sim.open(linkAddress);
    }
};

// Callback for saves that must not ask about an existing table: qFatal aborts the whole run if it
// is called, and the return only satisfies the signature.
GasArchive::ExistingTable never()
{
    qFatal("asked about an existing table");
    return GasArchive::ExistingTable::Cancel;
}

} // namespace

class TestGasArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs init before each test function, so each test gets a new empty directory;
    // replacing the pointer destroys the previous QTemporaryDir, which removes its files.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // Each row gives a device profile, the method number that device reports and the expected name
    // of table field 1.
    void deviceListFillsTheTemporaryTable_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("field1");
        QTest::newRow("ELVOR 29") << int(Profile::Elvor29) << 4 << "Tc";
        QTest::newRow("ELVOR 20") << int(Profile::Elvor20) << 2 << "d";
    }
    // The method read from the device is passed on to readList, which writes the table with that
    // method; the Python dbfread reading then has to match tableRows cell for cell.
    void deviceListFillsTheTemporaryTable()
    {
        QFETCH(int, profile);
        QFETCH(int, method);
        QFETCH(QString, field1);
        GasDevice d{Profile(profile)};
        const std::optional<QString> name = GasArchive::readMethodName(d.sim.commands);
        QVERIFY(name && !name->isEmpty());
        const int deviceMethod = GasArchive::readDeviceMethod(d.sim.commands);
        QCOMPARE(deviceMethod, method);
        const QString temp = path(GasArchive::TemporaryName);
        const GasArchive::DeviceList list = GasArchive::readList(d.sim.commands, temp, deviceMethod);
        QCOMPARE(list.method, method);
        // The simulated device holds three entries, so the row count and the reported count are
        // both 3.
        QCOMPARE(list.rows, qsizetype(3));
        QCOMPARE(list.count, 3);
        QCOMPARE(GasArchive::tableMethod(temp), method);

        const QList<QStringList> rows = GasArchive::tableRows(temp);
        QCOMPARE(rows.size(), 3);
        // Newest first, as the device keeps them: metrologist, user, default.
        QCOMPARE(rows[0][9], QStringLiteral("Metrolog"));
        QCOMPARE(rows[1][9], QStringLiteral("Uživatel"));
        QCOMPARE(rows[2][9], QStringLiteral("Default"));

        QString why;
        bool available = false;
        // When dbfread cannot run, available stays false and the rest of the test is skipped;
        // otherwise why must stay empty.
        const QJsonObject t = testing::readWithDbfread(temp, &why, &available);
        if (!available)
            QSKIP(qPrintable(QStringLiteral("dbfread check skipped: ") + why));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QJsonArray fields = t[QStringLiteral("fields")].toArray();
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields[1].toArray()[0].toString(), field1);
        QCOMPARE(fields[8].toArray()[0].toString(), QStringLiteral("Suht.c"));
        // Field 0 and field 9 differ in the third element of their descriptors: 24 against 10.
        QCOMPARE(fields[0].toArray()[2].toInt(), 24);
        QCOMPARE(fields[9].toArray()[2].toInt(), 10);
        const QJsonArray pyRows = t[QStringLiteral("rows")].toArray();
        QCOMPARE(pyRows.size(), 3);
        // Each dbfread cell keeps its text under "s", which must equal the string that tableRows
        // gives for the same cell.
        for (int r = 0; r < 3; ++r)
            for (int f = 0; f < 10; ++f)
                QCOMPARE(pyRows[r].toArray()[f].toObject()[QStringLiteral("s")].toString(), rows[r][f]);
    }

    // The first save writes 3 rows; a second save with append gives 3 + 3 = 6, while replace and
    // cancel both leave 3.
    void saveCreatesAppendsReplacesOrCancels_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("append") << int(GasArchive::ExistingTable::Append) << 6;
        QTest::newRow("replace") << int(GasArchive::ExistingTable::Replace) << 3;
        QTest::newRow("cancel") << int(GasArchive::ExistingTable::Cancel) << 3;
    }
    // The first save creates the archive, so never must not be called. The second save asks
    // exactly once, and a cancel throws InputError and writes nothing.
    void saveCreatesAppendsReplacesOrCancels()
    {
        QFETCH(int, answer);
        QFETCH(int, rowsAfter);
        GasDevice d{Profile::Elvor29};
        const QString temp = path(GasArchive::TemporaryName);
        // Fills the temporary table that both saves below read from.
        GasArchive::readList(d.sim.commands, temp, 4);
        const QString archive = path("plyn.dbf");
        QCOMPARE(GasArchive::save(temp, archive, 4, never), qsizetype(3));
        int asked = 0;
        const auto ask = [&] {
            ++asked;
            return GasArchive::ExistingTable(answer);
        };
        if (GasArchive::ExistingTable(answer) == GasArchive::ExistingTable::Cancel) {
            try {
                GasArchive::save(temp, archive, 4, ask);
                QFAIL("cancel saved");
            } catch (const InputError &e) {
                QCOMPARE(e.message(), QStringLiteral("Data nebyly uloženy"));
            }
        } else {
            QCOMPARE(GasArchive::save(temp, archive, 4, ask), qsizetype(3));
        }
        QCOMPARE(asked, 1);
        const QList<QStringList> rows = GasArchive::tableRows(archive);
        QCOMPARE(rows.size(), rowsAfter);
        // In every case the archive ends with the temporary table's last row.
        QCOMPARE(rows.last(), GasArchive::tableRows(temp).last());
    }

    void fileOfAnotherMethodIsRefusedUntouched()
    {
        // The archive below is created for method 3, so the save for method 2 must be refused
        // before any question is asked.
        GasDevice d{Profile::Elvor20};   // method 2
        const QString temp = path(GasArchive::TemporaryName);
        GasArchive::readList(d.sim.commands, temp, 2);
        const QString archive = path("sgerg.dbf");
        GasArchive::createTable(archive, 3);
        QFile f(archive);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Snapshot of the archive's bytes, to show that the refused save left the file unchanged.
        const QByteArray before = f.readAll();
        f.close();
        try {
            GasArchive::save(temp, archive, 2, never);
            QFAIL("saved into another method's file");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), archive + QStringLiteral(" je pro jinou kompresibilitu - vyberte jiný soubor."));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void eraseEmptiesTheDevicesList()
    {
        GasDevice d{Profile::Elvor29};
        // readList still rewrites the temporary table when the device list is empty, so both the
        // row count and the file are at 0.
        GasArchive::eraseDeviceList(d.sim.commands);
        const GasArchive::DeviceList list = GasArchive::readList(d.sim.commands, path(GasArchive::TemporaryName), 4);
        QCOMPARE(list.rows, qsizetype(0));
        QCOMPARE(GasArchive::tableRows(path(GasArchive::TemporaryName)).size(), 0);
    }

    // No device answers at the link's address: the dialog goes offline instead of failing.
    void silentDeviceGivesNoMethodName()
    {
        GasDevice d{Profile::Elvor29, 7};
        // With no retransmissions the unanswered request fails without retrying, and
        // readMethodName returns an empty optional.
        d.sim.link.setMaxRetransmission(0);
        QVERIFY(!GasArchive::readMethodName(d.sim.commands).has_value());
    }

    // Only "Yes" to the first question and "No" to the second empties the list.
    void eraseNeedsBothAnswers_data()
    {
        QTest::addColumn<QList<Prompter::Answer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("rowsAfter");
        using A = Prompter::Answer;
        // "no" stops after the first question; "yes, yes" asks both questions and keeps all 3
        // rows; only "yes, no" erases them.
        QTest::newRow("no") << QList<A>{A::No} << 1 << 3;
        QTest::newRow("yes, yes") << QList<A>{A::Yes, A::Yes} << 2 << 3;
        QTest::newRow("yes, no") << QList<A>{A::Yes, A::No} << 2 << 0;
    }
    void eraseNeedsBothAnswers()
    {
        QFETCH(QList<Prompter::Answer>, answers);
        QFETCH(int, questions);
        QFETCH(int, rowsAfter);
        GasDevice d{Profile::Elvor29};
        ScriptedPrompter p;
        p.answers = answers;
        // eraseInteractive returns true exactly when the list was erased, which is when 0 rows are
        // expected.
        QCOMPARE(GasArchive::eraseInteractive(p, d.sim.commands), rowsAfter == 0);
        QCOMPARE(p.questions.size(), questions);
        // value(1) gives an empty QString when only one question was asked, so the "no" row
        // compares against an empty string.
        QCOMPARE(p.questions.value(1), questions > 1 ? QStringLiteral("Opravdu staré záznamy nepotřebujete?") : QString());
        QCOMPARE(GasArchive::readList(d.sim.commands, path(GasArchive::TemporaryName), 4).rows, qsizetype(rowsAfter));
    }

    // The setting names the archive only when it is an existing file other than the default one;
    // the default one is made anew.
    void archiveTableOfTheSettings()
    {
        Settings settings;
        const QString own = path("own.dbf");
        GasArchive::createTable(own, 3);
        settings.ZPArchiv.File = own;
        // An existing file that is not the default is returned as it is and keeps its method 3,
        // although 4 was asked for.
        QCOMPARE(GasArchive::openArchiveTable(settings, dir_->path(), 4), own);
        QCOMPARE(GasArchive::tableMethod(own), 3);

        settings.ZPArchiv.File = path("missing.dbf");
        const QString fallback = path(GasArchive::DefaultArchiveName);
        // A missing file falls back to the default name in the given directory, is written back
        // into the settings and is created with method 4.
        QCOMPARE(GasArchive::openArchiveTable(settings, dir_->path(), 4), fallback);
        QCOMPARE(settings.ZPArchiv.File, fallback);
        QCOMPARE(GasArchive::tableMethod(fallback), 4);
        // The default file is replaced, with the method asked for now.
        QCOMPARE(GasArchive::openArchiveTable(settings, dir_->path(), 2), fallback);
        QCOMPARE(GasArchive::tableMethod(fallback), 2);
    }

    // With no file chosen, saveInteractive returns an empty string. A file of another method
    // throws. Neither case changes the setting.
    void saveInteractiveKeepsTheSettingUnlessSaved()
    {
        GasDevice d{Profile::Elvor29};
        const QString temp = path(GasArchive::TemporaryName);
        GasArchive::readList(d.sim.commands, temp, 4);
        Settings settings;
        settings.ZPArchiv.File = path("before.dbf");
        ScriptedPrompter p;
        QCOMPARE(GasArchive::saveInteractive(p, settings, temp, 4), QString());   // no file chosen
        const QString other = path("other.dbf");
        GasArchive::createTable(other, 2);
        p.fileNames = {other};
        QVERIFY_THROWS_EXCEPTION(InputError, GasArchive::saveInteractive(p, settings, temp, 4));
        QCOMPARE(settings.ZPArchiv.File, path("before.dbf"));
        const QString chosen = path("chosen.dbf");
        // One name for each of the two calls: the first creates chosen.dbf, the second finds it
        // already there.
        p.fileNames = {chosen, chosen};
        p.answers = {Prompter::Answer::Yes};
        QCOMPARE(GasArchive::saveInteractive(p, settings, temp, 4), chosen);
        QCOMPARE(GasArchive::saveInteractive(p, settings, temp, 4), chosen);
        // Only the second call asks, because the first call created the file, and its Yes answer
        // appends to give 6 rows.
        QCOMPARE(p.questions, QStringList{GasArchive::appendQuestion()});
        QCOMPARE(settings.ZPArchiv.File, chosen);
        QCOMPARE(GasArchive::tableRows(chosen).size(), 6);
    }

    void questionsJoinTheirLines()
    {
        // Each question joins its lines with CRLF.
        QCOMPARE(GasArchive::eraseQuestion(), QStringLiteral("Jste si jist, že chcete vymazat všechny záznamy\r\n"
                                                             "o změnách parametrů plynu v ELVORu?"));
        QCOMPARE(GasArchive::appendQuestion(),
                 QStringLiteral("Soubor  záznamy  již  obsahuje.\r\nPřipojit seznam na konec souboru?"));
    }

private:
    // Builds a path inside the current test's temporary directory, reading the name as Latin-1.
    QString path(const char *name) const { return dir_->filePath(QString::fromLatin1(name)); }
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGasArchive)
#include "tst_gasarchive.moc"
