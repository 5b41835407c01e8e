#include "link/PrompterConfirm.h"
#include "support/ScriptedPrompter.h"
#include "base/Prompter.h"
#include "base/ReportErrors.h"
#include "base/Settings.h"
#include "app/StartOptions.h"
#include "link/LinkError.h"

#include <QTest>

using namespace elvor;

class TestStartOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switches_data();
    void switches();
    void portForThisRunOnly_data();
    void portForThisRunOnly();
    void confirmationAsksWithOkCancel_data();
    void confirmationAsksWithOkCancel();
    void failuresOfCommandsAreShown();
};

void TestStartOptions::switches_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("servis");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("port");   // empty: none
    QTest::addColumn<int>("problems");
    const QString p = QStringLiteral("QVS82002");
    QTest::newRow("nothing") << QStringList{p} << false << false << QString() << 0;
    QTest::newRow("panel") << QStringList{p, "-panel"} << false << true << QString() << 0;
    QTest::newRow("PANEL in capitals") << QStringList{p, "-PANEL"} << false << true << QString() << 0;
    QTest::newRow("servis in mixed case") << QStringList{p, "-Servis"} << true << false << QString() << 0;
    QTest::newRow("both among toolkit options")
        << QStringList{p, "-platform", "offscreen", "-servis", "-panel"} << true << true << QString() << 0;
    QTest::newRow("port") << QStringList{p, "--port", "SIM"} << false << false << "SIM" << 0;
    QTest::newRow("port with equals") << QStringList{p, "--port=ttyUSB0"} << false << false << "ttyUSB0" << 0;
    QTest::newRow("port value is not taken for a switch")
        << QStringList{p, "--port", "-servis"} << false << false << "-servis" << 0;
    QTest::newRow("port without value") << QStringList{p, "--port"} << false << false << QString() << 1;
    QTest::newRow("port with empty value") << QStringList{p, "--port="} << false << false << QString() << 1;
    QTest::newRow("program name is no switch") << QStringList{"-panel"} << false << false << QString() << 0;
}

void TestStartOptions::switches()
{
    QFETCH(QStringList, args);
    QFETCH(bool, servis);
    QFETCH(bool, panel);
    QFETCH(QString, port);
    QFETCH(int, problems);
    const StartOptions o = StartOptions::parse(args);
    QCOMPARE(o.servis, servis);
    QCOMPARE(o.panel, panel);
    QCOMPARE(o.port.value_or(QString()), port);
    QCOMPARE(o.problems.size(), problems);
}

void TestStartOptions::portForThisRunOnly_data()
{
    QTest::addColumn<bool>("fileExisted");
    QTest::addColumn<QString>("chosenDuringRun");   // empty: the user did not change the port
    QTest::addColumn<bool>("saveNow");
    QTest::addColumn<QString>("savedAtEnd");
    QTest::newRow("saved port comes back") << true << QString() << false << "COM3";
    QTest::newRow("first start keeps the given port") << false << QString() << true << "SIM";
    QTest::newRow("port chosen by the user stays") << true << "COM5" << false << "COM5";
    QTest::newRow("same port in other case counts as unchanged") << true << "sim" << false << "COM3";
}

void TestStartOptions::portForThisRunOnly()
{
    QFETCH(bool, fileExisted);
    QFETCH(QString, chosenDuringRun);
    QFETCH(bool, saveNow);
    QFETCH(QString, savedAtEnd);
    Settings s;
    s.SetPC.RS485PortName = QStringLiteral("COM3");
    PortOverride o;
    QCOMPARE(o.apply(s, QStringLiteral("SIM"), fileExisted), saveNow);
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("SIM"));
    if (!chosenDuringRun.isEmpty())
        s.SetPC.RS485PortName = chosenDuringRun;
    o.restore(s);
    QCOMPARE(s.SetPC.RS485PortName, savedAtEnd);
}

void TestStartOptions::confirmationAsksWithOkCancel_data()
{
    QTest::addColumn<QList<Prompter::Answer>>("script");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("ok") << QList<Prompter::Answer>{Prompter::Answer::Ok} << true;
    QTest::newRow("cancel") << QList<Prompter::Answer>{Prompter::Answer::Cancel} << false;
    QTest::newRow("box closed without a button") << QList<Prompter::Answer>{} << false;
}

void TestStartOptions::confirmationAsksWithOkCancel()
{
    QFETCH(QList<Prompter::Answer>, script);
    QFETCH(bool, confirmed);
    ScriptedPrompter prompts;
    prompts.answers = script;
    setPrompter(&prompts);
    PrompterConfirm confirm;
    QCOMPARE(confirm.confirm(QStringLiteral("Opravdu ten BIN tam chces nacpat?")), confirmed);
    setPrompter(nullptr);
    QCOMPARE(prompts.questions, QStringList{QStringLiteral("Opravdu ten BIN tam chces nacpat?")});
}

void TestStartOptions::failuresOfCommandsAreShown()
{
    ScriptedPrompter prompts;
    setPrompter(&prompts);
    QVERIFY(runReportingErrors([] {}));
    QVERIFY(!runReportingErrors([] { throw DeviceError(QStringLiteral("return code: 16"), 16); }));
    QVERIFY(!runReportingErrors([] { throw std::runtime_error("broken"); }));
    setPrompter(nullptr);
    QCOMPARE(prompts.messages, (QStringList{QStringLiteral("return code: 16"), QStringLiteral("broken")}));
}

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
