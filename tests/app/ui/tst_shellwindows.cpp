/*
 * Exercises the shell's progress window, communication monitor, and password and confirmation
 * dialogs, both on their own and wired to a ShellFixture whose link talks to simulated devices on
 * a virtual bus. Standalone tests drive a TFProgress or TDMonitor directly and read widget state
 * back through object names. Fixture tests run real commands and check both what the window shows
 * and what the simulated device holds afterwards. Modal dialogs opened inside a command are
 * answered by zero-delay timers queued before the command. Message boxes and questions land in the
 * fixture's prompter, so counts of f.prompts.messages and f.prompts.questions tell what a user
 * would have seen.
 */
#include "ShellFixture.h"

#include "app/ui/TDMonitor.h"
#include "ui/TFProgress.h"
#include "app/ui/TOdblokHeslo.h"
#include "link/LinkError.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace elvor;

namespace {

// Answers the password dialog that the link opens modally: types the password and presses the
// given button, once the dialog runs its own loop.
void answerPasswordDialog(const QString &password, const char *button, QString *prompt = nullptr)
{
    // A zero-delay single shot cannot fire until an event loop runs, so it fires inside the modal
    // loop opened later; if no TOdblokHeslo is the active modal widget by then, nothing is typed
    // or clicked.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<TOdblokHeslo *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The prompt is read before typing, so the caller can check which password level the
        // dialog asked for.
        if (prompt)
            *prompt = dialog->findChild<QLabel *>(QStringLiteral("LNapis1"))->text();
        dialog->findChild<QLineEdit *>(QStringLiteral("EHeslo"))->setText(password);
        dialog->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    });
}

} // namespace

// Qt Test runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class TestShellWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressPercent_data();
    void progressPercent();
    void progressFollowsALongRead();
    void progressCancelEndsTheTransfer();
    void monitorLogsWhileVisible();
    void monitorButtons();
    void passwordEntry_data();
    void passwordEntry();
    void passwordDialogNamesTheLevel_data();
    void passwordDialogNamesTheLevel();
    void passwordRequestIsRepeated_data();
    void passwordRequestIsRepeated();
    void closedPasswordDialogPassesTheErrorOn();
    void confirmationGoesThroughThePrompter();
};

// Each row gives the start and length passed to progressStart, the positions passed to
// progressUpdate, the expected bar value and whether the window is shown. For example, start 0,
// length 3 and update 2 give 2/3 of 100, truncated to 66; the large row expects 50 from
// (1000000001 - 1) of 2000000000, so the arithmetic must not overflow int.
void TestShellWindows::progressPercent_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("updates");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("shown");
    QTest::newRow("half way") << 1000 << 200 << QList<int>{1100} << 50 << true;
    QTest::newRow("just opened") << 1000 << 200 << QList<int>{} << 0 << true;
    QTest::newRow("integer part") << 0 << 3 << QList<int>{2} << 66 << true;
    // Positions past the end must clamp at 100, and a position before the start (next row) at 0.
    QTest::newRow("beyond the end") << 10 << 10 << QList<int>{15, 500} << 100 << true;
    QTest::newRow("before the start") << 10 << 10 << QList<int>{5} << 0 << true;
    // A zero length leaves the window hidden and the bar at 0, whatever the update.
    QTest::newRow("length 0 shows nothing") << 10 << 0 << QList<int>{15} << 0 << false;
    QTest::newRow("large counts") << 1 << 2000000000 << QList<int>{1000000001} << 50 << true;
}

void TestShellWindows::progressPercent()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QList<int>, updates);
    QFETCH(int, percent);
    QFETCH(bool, shown);
    TFProgress p;
    p.progressStart(start, length);
    for (int v : updates)
        p.progressUpdate(v);
    // Visibility is checked before progressFinish, which must hide the window and drop the
    // stays-on-top flag in every row, shown or not.
    QCOMPARE(p.isVisible(), shown);
    QCOMPARE(p.findChild<QProgressBar *>(QStringLiteral("ProgressBar"))->value(), percent);
    if (shown) {
        // The label repeats the bar's percent, with a space before the sign.
        QCOMPARE(p.findChild<QLabel *>(QStringLiteral("LProgress"))->text(), QStringLiteral("%1 %").arg(percent));
        QVERIFY(p.windowFlags() & Qt::WindowStaysOnTopHint);
    }
    p.progressFinish();
    QVERIFY(!p.isVisible());
    QVERIFY(!(p.windowFlags() & Qt::WindowStaysOnTopHint));
}

void TestShellWindows::progressFollowsALongRead()
{
    ShellFixture f;
    f.start(ShellFixture::options(false, true));
    TFProgress &progress = f.shell->progress();
    // With at most 100 bytes per reply, the 1000-byte object can only be read in several pieces,
    // which gives the progress window several updates.
    sim::VirtualDevice *device = f.bus->device(0);
    device->setMaxReplyPayload(100);
    // A diagnostic subcode the device holds nothing else at.
    device->store().setBytes(XDiagnostic, 0x07000000, QByteArray(1000, 'x'));
    // The device's continuation values are the offsets of the next byte: 100 .. 900.
    const QByteArray read = f.commands.readStreamProgress(XDiagnostic, 0x07000000, 1000);
    // All 1000 bytes arrive even though each reply is capped at 100.
    QCOMPARE(read.size(), 1000);
    QCOMPARE(progress.percent(), 80);   // (900 - 100) / 1000
    QVERIFY(!progress.isVisible());     // hidden at the end of the transfer

    // A failing transfer hides the window too.
    device->setMaxReplyPayload(100);
    // With this fault plan installed, the read must throw LinkError part way through, and the
    // window must still end hidden.
    f.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence#3-100")));
    QVERIFY_THROWS_EXCEPTION(LinkError, f.commands.readStreamProgress(XDiagnostic, 0x07000000, 1000));
    QVERIFY(!progress.isVisible());
}

void TestShellWindows::progressCancelEndsTheTransfer()
{
    ShellFixture f;
    f.start(ShellFixture::options(false, true));
    TFProgress &progress = f.shell->progress();
    sim::VirtualDevice *device = f.bus->device(0);
    device->setMaxReplyPayload(100);
    device->store().setBytes(XDiagnostic, 0x07000000, QByteArray(1000, 'x'));
    // The press arrives while the transfer holds the event loop, as a user's would.
    QTimer::singleShot(0, &progress, [&progress] {
        progress.findChild<QPushButton *>(QStringLiteral("BZrusit"))->click();
    });
    // A cancel surfaces as TransferCancelled rather than LinkError, and the percent must stay
    // below the 80 that a full read reaches.
    QVERIFY_THROWS_EXCEPTION(TransferCancelled, f.commands.readStreamProgress(XDiagnostic, 0x07000000, 1000));
    QVERIFY(!progress.isVisible());
    QVERIFY(progress.percent() < 80);
    // The link is free again and the next transfer runs to its end.
    QCOMPARE(f.commands.readStreamProgress(XDiagnostic, 0x07000000, 1000).size(), 1000);
}

void TestShellWindows::monitorLogsWhileVisible()
{
    ShellFixture f;
    f.start(ShellFixture::options(false, true));
    TDMonitor &monitor = f.shell->monitor();

    // Hidden: nothing is logged.
    f.commands.readBlock(XWorkload, 0);
    QVERIFY(monitor.logText().isEmpty());

    // Triggering the main window's action shows the monitor. From then on, each exchange logs a
    // request line, a reply line, an ASCII line and an empty line, which is why the split gives
    // four parts.
    f.shell->mainWindow().findChild<QAction *>(QStringLiteral("Monitorkomunikace1"))->trigger();
    QVERIFY(monitor.isVisible());
    f.commands.readBlock(XWorkload, 0);
    const QStringList lines = monitor.logText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    // Every frame byte is written as 0x with two upper-case hex digits and a trailing space.
    QCOMPARE(lines[0], QStringLiteral("DOTAZ   > 0x68 0x07 0x07 0x68 0x60 0x00 0xDA 0x00 0x00 0x00 0x00 0x3A 0x16 "));
    // On failure, QVERIFY2 prints the actual reply line.
    QVERIFY2(lines[1].startsWith(QStringLiteral("ODPOVED > 0x68 0x27 0x27 0x68 ")), qPrintable(lines[1]));
    QVERIFY(lines[2].startsWith(QStringLiteral("ASCII   > h''h")));
    QCOMPARE(lines[3], QString());

    // The password goes out masked: "99999999" would read 0x39 eight times.
    monitor.findChild<QPushButton *>(QStringLiteral("BSmazat"))->click();
    f.commands.sendPassword("99999999", MetroPasswordSubcode);
    const QString log = monitor.logText();
    // Each password byte must appear as 0x**, while the bytes on either side stay readable.
    QVERIFY(log.contains(QStringLiteral("0xD3 0x00 0x00 0x00 0x40 0x** 0x** 0x** 0x** 0x** 0x** 0x** 0x** 0x** 0x16")));
    QVERIFY(!log.contains(QStringLiteral("0x39")));

    // A silent device: request and empty answer.
    monitor.findChild<QPushButton *>(QStringLiteral("BSmazat"))->click();
    // No device answers at station 9, so the read throws; the monitor must still log the request
    // with an empty reply and an empty ASCII line.
    f.link.setStationAddress(9);
    QVERIFY_THROWS_EXCEPTION(LinkError, f.commands.readBlock(XWorkload, 0));
    // mid(1, 2) picks the reply and ASCII lines that follow the request.
    QCOMPARE(monitor.logText().split(QLatin1Char('\n')).mid(1, 2),
             (QStringList{QStringLiteral("ODPOVED > "), QStringLiteral("ASCII   > ")}));
}

void TestShellWindows::monitorButtons()
{
    // The monitor is used without any link here: appendLines feeds it lines directly.
    TDMonitor monitor;
    monitor.show();
    monitor.appendLines({QStringLiteral("DOTAZ   > 0x10 "), QString()});
    QVERIFY(!monitor.logText().isEmpty());
    monitor.findChild<QPushButton *>(QStringLiteral("BSmazat"))->click();
    QVERIFY(monitor.logText().isEmpty());
    // BClose must both hide the window and make monitorVisible report false.
    monitor.findChild<QPushButton *>(QStringLiteral("BClose"))->click();
    QVERIFY(!monitor.isVisible());
    QVERIFY(!monitor.monitorVisible());
}

// Columns are the station address, the return code the dialog is opened for (13 asks for the user
// password and 12 for the metrological one, as the prompt test shows), the typed text, whether the
// dialog accepts, and which levels the device ends up unlocked at. Station 0 is the ELVOR 29 with
// eight-character passwords, and station 5 is the ELVOR 20 with four.
void TestShellWindows::passwordEntry_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<int>("returnCode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("userOpen");
    QTest::addColumn<bool>("metroOpen");
    QTest::newRow("ELVOR 29 user") << 0 << 13 << "00000000" << true << true << false;
    QTest::newRow("ELVOR 29 metrological") << 0 << 12 << "99999999" << true << false << true;
    QTest::newRow("ELVOR 29 user password as metrological") << 0 << 12 << "00000000" << false << false << false;
    QTest::newRow("ELVOR 29 metrological password as user") << 0 << 13 << "99999999" << false << false << false;
    QTest::newRow("ELVOR 29 wrong") << 0 << 13 << "12345678" << false << false << false;
    QTest::newRow("ELVOR 29 empty") << 0 << 13 << "" << false << false << false;
    QTest::newRow("ELVOR 20 user") << 5 << 13 << "0000" << true << true << false;
    QTest::newRow("ELVOR 20 metrological") << 5 << 12 << "9999" << true << false << true;
    // Eight characters are refused by the ELVOR 20, even though the entry accepts up to eight.
    QTest::newRow("ELVOR 20 eight characters") << 5 << 13 << "00000000" << false << false << false;
}

void TestShellWindows::passwordEntry()
{
    QFETCH(int, station);
    QFETCH(int, returnCode);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(bool, userOpen);
    QFETCH(bool, metroOpen);
    ShellFixture f;
    // The settings are written before start, so the link opens at this station and at the speed
    // both devices hear.
    f.writeSettings([&](Settings &s) {
        s.SetPC.DA = station;
        s.SetPC.RS485IxSpeed = 7;   // 9600 Bd: both devices hear it
    });
    f.start();
    TOdblokHeslo dialog(returnCode, f.commands, &f.shell->mainWindow());
    auto *entry = dialog.findChild<QLineEdit *>(QStringLiteral("EHeslo"));
    QCOMPARE(entry->echoMode(), QLineEdit::Password);
    QCOMPARE(entry->maxLength(), 8);
    entry->setText(password);
    // Return in the entry sends the password, and the dialog closes as accepted or rejected
    // depending on the device's answer.
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // The entry is emptied after every attempt, whatever its outcome.
    QVERIFY(entry->text().isEmpty());
    const sim::VirtualDevice *device = f.bus->device(quint8(station));
    QCOMPARE(device->unlocked(sim::PasswordLevel::User), userOpen);
    QCOMPARE(device->unlocked(sim::PasswordLevel::Metrological), metroOpen);
    // A refusal is shown once, an acceptance silently.
    QCOMPARE(f.prompts.messages.size(), accepted ? 0 : 1);
}

void TestShellWindows::passwordDialogNamesTheLevel_data()
{
    QTest::addColumn<int>("returnCode");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("user password") << 13 << "Zadejte heslo";
    QTest::newRow("metrological password") << 12 << "Zadejte metrologické heslo";
}

void TestShellWindows::passwordDialogNamesTheLevel()
{
    QFETCH(int, returnCode);
    QFETCH(QString, prompt);
    // A link that was never opened: building the dialog and reading its prompt must not need a
    // device.
    DeviceLink link;
    DeviceCommands commands(link);
    TOdblokHeslo dialog(returnCode, commands);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("LNapis1"))->text(), prompt);
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("BClose"));
    // Closing sends nothing and reports no success (the link is not even open).
    close->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestShellWindows::passwordRequestIsRepeated_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<QString>("password");
    QTest::newRow("user password") << 13 << "00000000";
    QTest::newRow("metrological password") << 12 << "99999999";
}

void TestShellWindows::passwordRequestIsRepeated()
{
    QFETCH(int, lock);
    QFETCH(QString, password);
    ShellFixture f;
    f.start(ShellFixture::options(false, true));
    // A writable object that the device refuses to write until the password is given; the refusal
    // carries the lock value as its return code, the same code the dialog is opened for.
    sim::SimObject &o = f.bus->device(0)->store().define(XApplic, 0x7E000000);
    o.bytes = QByteArray(4, '\0');
    o.writable = true;
    o.writeLock = quint8(lock);

    QString prompt;
    // Queued before the write: the refused write opens the dialog modally, the timer answers it,
    // and the write is then repeated and goes through.
    answerPasswordDialog(password, "BOk", &prompt);
    f.commands.writeBlock(XApplic, 0x7E000000, QByteArray::fromHex("0A0B0C0D"));
    QCOMPARE(prompt, lock == 12 ? QStringLiteral("Zadejte metrologické heslo") : QStringLiteral("Zadejte heslo"));
    QCOMPARE(f.bus->device(0)->store().bytes(XApplic, 0x7E000000), QByteArray::fromHex("0A0B0C0D"));
    // A successful unlock shows no message.
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestShellWindows::closedPasswordDialogPassesTheErrorOn()
{
    ShellFixture f;
    f.start(ShellFixture::options(false, true));
    sim::SimObject &o = f.bus->device(0)->store().define(XApplic, 0x7E000000);
    o.bytes = QByteArray(4, '\0');
    o.writable = true;
    o.writeLock = 13;

    // Closing the dialog gives up, so the device's refusal reaches the caller as a DeviceError
    // that still carries return code 13.
    answerPasswordDialog(QStringLiteral("00000000"), "BClose");
    try {
        f.commands.writeBlock(XApplic, 0x7E000000, QByteArray::fromHex("0A0B0C0D"));
        QFAIL("the write went through without a password");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 13);
    }
    // A wrong password: shown, then the error that asked for it passes on.
    answerPasswordDialog(QStringLiteral("11111111"), "BOk");
    QVERIFY_THROWS_EXCEPTION(DeviceError, f.commands.writeBlock(XApplic, 0x7E000000, QByteArray::fromHex("0A0B0C0D")));
    QCOMPARE(f.prompts.messages.size(), 1);
    // Neither attempt changed the object, which still holds its four zero bytes.
    QCOMPARE(f.bus->device(0)->store().bytes(XApplic, 0x7E000000), QByteArray(4, '\0'));
}

void TestShellWindows::confirmationGoesThroughThePrompter()
{
    ShellFixture f;
    f.start(ShellFixture::options(false, true));
    sim::SimObject &o = f.bus->device(0)->store().define(XApplic, 0x7D000000);
    o.bytes = QByteArray(2, '\0');
    o.writable = true;
    o.confirm = true;
    // Setting ConfirmBit on the subcode makes the write ask a question first, which the fixture's
    // prompter answers from its answers list.
    const quint32 asking = 0x7D000000 | ConfirmBit;

    f.prompts.answers = {Prompter::Answer::Cancel};
    // Cancel must end the write with a DeviceError and leave the object untouched.
    QVERIFY_THROWS_EXCEPTION(DeviceError, f.commands.writeBlock(XApplic, asking, QByteArray::fromHex("0102")));
    QCOMPARE(f.bus->device(0)->store().bytes(XApplic, 0x7D000000), QByteArray(2, '\0'));

    f.prompts.answers = {Prompter::Answer::Ok};
    f.commands.writeBlock(XApplic, asking, QByteArray::fromHex("0102"));
    QCOMPARE(f.bus->device(0)->store().bytes(XApplic, 0x7D000000), QByteArray::fromHex("0102"));
    // The question is asked once per attempt, so the two writes leave two identical entries.
    QCOMPARE(f.prompts.questions,
             QStringList(2, QStringLiteral("Opravdu ten BIN tam chces nacpat?")));
}

QTEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
