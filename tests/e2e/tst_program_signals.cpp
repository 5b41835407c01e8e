#include "app/SingleInstance.h"
#include "base/Folders.h"
#include "base/Settings.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace elvor;

// The desktop program run as a child process (offscreen, on the virtual port, with its own
// settings and temporary folders), ended by the system's termination signals.
class TestProgramSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void terminationClosesTheWindowAndSavesTheSettings_data();
    void terminationClosesTheWindowAndSavesTheSettings();
};

void TestProgramSignals::terminationClosesTheWindowAndSavesTheSettings_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestProgramSignals::terminationClosesTheWindowAndSavesTheSettings()
{
    QFETCH(int, signal);
    QTemporaryDir home;
    QTemporaryDir temp;
    QVERIFY(home.isValid() && temp.isValid());
    const QString appData = home.path() + QStringLiteral("/QVS820/");
    QVERIFY(QDir().mkpath(appData));

    // Settings as a user left them: the processor-load strip at start, on a station where nobody
    // answers. The program switches the option off when the greeting goes unanswered, a change
    // that only an orderly end writes to the file.
    const QString settingsFile = appData + QStringLiteral("QVS82002.set");
    {
        QFile f(settingsFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Main]\r\nStartTestZateze=1\r\n[SetPC]\r\nDA=9\r\nRS485PortName=SIM\r\n");
    }

    // The running program holds its single-instance lock in the temporary folder; once it is
    // there, the program's handler of the signals is in place.
    const QString lock = temp.filePath(SingleInstance::keyFor(appData) + QStringLiteral(".lock"));
    QFileSystemWatcher watcher({temp.path()});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ELVOR_HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QVS82002_PATH), {});
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    while (!QFile::exists(lock))
        QVERIFY2(changed.wait(60000), "the program did not start");

    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY2(program.waitForFinished(60000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    Settings saved(home.path() + QStringLiteral("/ELVOR/"));
    saved.load(settingsFile);
    QVERIFY(!saved.Main.StartTestZateze);
    QCOMPARE(saved.SetPC.DA, 9);
    QCOMPARE(saved.SetPC.RS485PortName, QStringLiteral("SIM"));
    const QByteArray text = [&] {
        QFile f(settingsFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY2(text.contains("WWidth="), text.constData());   // the window's geometry was stored
}

QTEST_GUILESS_MAIN(TestProgramSignals)
#include "tst_program_signals.moc"
