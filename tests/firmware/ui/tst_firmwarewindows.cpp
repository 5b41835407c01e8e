/*
 * Tests the firmware upload window TFHexToFLASH and the link windows TDReadMem, TDBroadcastRTC and
 * TTestDiag, each wired to a SimLink whose simulated device answers. Widgets are found by object
 * name with child<> and driven with clickButton, and results are read back from the widgets and
 * from the simulated device. init and cleanup wrap every test in beginWindowTest/endWindowTest
 * over the shared ScriptedPrompter. That prompter collects the messages and questions a window
 * raises and hands out scripted answers and file names. Tests check its lists to see whether an
 * error surfaced.
 */
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "base/Settings.h"
#include "device/DeviceClock.h"
#include "firmware/FirmwareFixtures.h"
#include "firmware/ui/TFHexToFLASH.h"
#include "link/ui/TDBroadcastRTC.h"
#include "link/ui/TDReadMem.h"
#include "link/ui/TTestDiag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

// Returns an empty string for a cell that has no item, so comparing a missing cell does not
// dereference null.
QString cell(const QTableWidget *g, int row, int column)
{
    const QTableWidgetItem *i = g->item(row, column);
    return i ? i->text() : QString();
}

// Box i follows option bit i + 1. Example: 0x10 has bit 4 set and so checks the fourth box. The
// 0x86 row checks the first two boxes through bits 1 and 2.
const char *const kBoxes[6] = {"TestovatKompatibilituVstupu", "ZachovatKonfigPrevodniku", "ZachovatHlavniKonfiguraci",
                               "ZachovatVsechnaFRAMData",     "ZachovatVsechnaExterniData", "ValidovatExterniPamet"};

} // namespace

class TestFirmwareWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt calls init before and cleanup after each test function, so each window test runs inside
    // the prompter's window-test scope.
    void init() { beginWindowTest(prompter_); }
    void cleanup() { endWindowTest(); }

    void optionBoxesFollowTheOptionByte_data()
    {
        QTest::addColumn<int>("optionByte");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<QList<bool>>("checked");
        // With bit 7 clear, the fourth and fifth boxes stay disabled while the others are open to
        // the user. The fourth box is checked because bit 4 presets it.
        QTest::newRow("bit 7 clear: the user's four")
            << 0x10 << QList<bool>{true, true, true, false, false, true}
            << QList<bool>{false, false, false, true, false, false};
        QTest::newRow("bit 7 set: none, preset from the bits")
            << 0x86 << QList<bool>{false, false, false, false, false, false}
            << QList<bool>{true, true, false, false, false, false};
    }
    void optionBoxesFollowTheOptionByte()
    {
        QFETCH(int, optionByte);
        QFETCH(QList<bool>, enabled);
        QFETCH(QList<bool>, checked);
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Settings settings;
        TFHexToFLASH w(settings, s.commands);
        QTemporaryDir dir;
        // writeImage stores the bytes under the temporary directory and returns the full path
        // chosen below.
        const QString path = writeImage(dir, "Image.BIN", makeImage(5000, '9', ' ', quint8(optionByte)));
        QVERIFY(w.chooseFile(path));
        // The edit field shows the path in lower case, while the settings keep it exactly as
        // chosen.
        QCOMPARE(child<QLineEdit>(&w, "Edit1")->text(), path.toLower());
        QCOMPARE(settings.BIN.File, path);
        QVERIFY(child<QPushButton>(&w, "BNahrat")->isEnabled());
        QList<bool> gotEnabled, gotChecked;
        for (const char *name : kBoxes) {
            gotEnabled << child<QCheckBox>(&w, name)->isEnabled();
            gotChecked << child<QCheckBox>(&w, name)->isChecked();
        }
        QCOMPARE(gotEnabled, enabled);
        QCOMPARE(gotChecked, checked);
        // A valid file also fills the metadata table with at least one row.
        QVERIFY(child<QTableWidget>(&w, "Metadata")->rowCount() > 0);
    }

    void uploadShowsTheLabelAndEndsTheLoading()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Settings settings;
        TFHexToFLASH w(settings, s.commands);
        QString caption;
        // The callback captures the caption the window sets while it uploads; it must show the
        // file name, not the full path.
        w.setProgressCaption([&caption](const QString &c) { caption = c; });
        QTemporaryDir dir;
        const QByteArray bytes = makeImage(2 * 3840, '9');
        QVERIFY(w.chooseFile(writeImage(dir, "new.bin", bytes)));
        // Only this box is checked, so the device receives options 0x08000000, as checked below.
        child<QCheckBox>(&w, "ZachovatHlavniKonfiguraci")->setChecked(true);
        clickButton(&w, "BNahrat");
        // An empty message list means the upload raised no error.
        QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(u'\n')));
        QVERIFY(!child<QLabel>(&w, "Label1")->isHidden());
        QCOMPARE(child<QLabel>(&w, "Label1")->text(), QStringLiteral("Data byla uspěšně zapsána"));
        QCOMPARE(caption, QStringLiteral("Load : new.bin"));
        QCOMPARE(s.device().firmware().image(), bytes);
        QCOMPARE(s.device().firmware().options(), 0x08000000u);
        QCOMPARE(s.device().firmware().boots(), 1);
        QVERIFY(child<QPushButton>(&w, "BNahrat")->isEnabled());
    }

    void refusedFileDisablesTheUpload()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Settings settings;
        TFHexToFLASH w(settings, s.commands);
        QTemporaryDir dir;
        QVERIFY(w.chooseFile(writeImage(dir, "good.bin", makeImage(5000, '9'))));
        // Family 'Q' is refused. chooseFile returns false and disables the upload button, even
        // though a good file was chosen before.
        QVERIFY(!w.chooseFile(writeImage(dir, "bad.bin", makeImage(5000, 'Q'))));
        QVERIFY(!child<QPushButton>(&w, "BNahrat")->isEnabled());
        QCOMPARE(prompter_.messages.size(), 1);
        QVERIFY(prompter_.messages.first().startsWith(QStringLiteral("Nekompatibilní BIN soubor")));
        // Calling upload directly still sends nothing, so the refusal blocks the upload and not
        // just the button.
        w.upload();
        QCOMPARE(s.requests(), quint64(0));
    }

    void interruptedUploadOffersARepeat()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        s.link.setTimeSlot(20);
        // From request 2 on the line is silent, so the upload breaks off and offers a repeat.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence#2-100000")));
        Settings settings;
        TFHexToFLASH w(settings, s.commands);
        QTemporaryDir dir;
        QVERIFY(w.chooseFile(writeImage(dir, "a.bin", makeImage(3 * 3840, '9'))));
        clickButton(&w, "BNahrat");   // the scripted prompter answers No
        QCOMPARE(prompter_.questions.size(), 1);
        QVERIFY(prompter_.questions.first().contains(QStringLiteral("neúplný obraz")));
        // The success label stays hidden, and the button is usable again after the declined
        // repeat.
        QVERIFY(child<QLabel>(&w, "Label1")->isHidden());
        QVERIFY(child<QPushButton>(&w, "BNahrat")->isEnabled());
    }

    void commTestSendsTheFrameAndCopiesTheSubcodeBack()
    {
        SimLink s;
        s.bus->addDevice(1);
        s.open(1);
        // Limiting replies to 16 payload bytes makes the device split the object's answer, so a
        // continuation subcode comes back.
        s.device(1).setMaxReplyPayload(16);   // a long object answers with a continuation
        TDReadMem w(s.link);
        child<QComboBox>(&w, "CIField")->setCurrentIndex(XConfig);
        // The subcode field takes eight hexadecimal digits.
        child<QLineEdit>(&w, "SubcodeField")->setText(QStringLiteral("80000000"));
        clickButton(&w, "BMBusPlus");
        QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(u'\n')));
        const auto *t = child<QTableWidget>(&w, "Transmition");
        QCOMPARE(cell(t, 0, 0), QStringLiteral("68"));
        QCOMPARE(cell(t, 0, 6), QStringLiteral("C9"));
        const auto *r = child<QTableWidget>(&w, "Reception");
        QCOMPARE(cell(r, 0, 0), QStringLiteral("68"));
        const QString received = child<QLineEdit>(&w, "ReceivedSubcode")->text();
        QCOMPARE(received.size(), 8);
        // A non-zero subcode came back, and BCopySubcode puts it into the request field for the
        // next read.
        QVERIFY(received != QLatin1String("00000000"));
        QVERIFY(child<QPushButton>(&w, "BCopySubcode")->isEnabled());
        clickButton(&w, "BCopySubcode");
        QCOMPARE(child<QLineEdit>(&w, "SubcodeField")->text(), received);
    }

    void commTestMalformedSubcodeSendsNothing()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        TDReadMem w(s.link);
        // A two-digit subcode is refused with one message before any request is sent.
        child<QLineEdit>(&w, "SubcodeField")->setText(QStringLiteral("12"));
        clickButton(&w, "BMBusPlus");
        QCOMPARE(prompter_.messages.size(), 1);
        QCOMPARE(s.requests(), quint64(0));
    }

    void broadcastRestoresTheSavedAddress()
    {
        SimLink s;
        s.bus->addDevice(3);
        s.open(3);
        s.link.setTimeSlot(10);
        Settings settings;
        settings.SetPC.DA = 3;
        QList<int> opened;
        // The callback stands in for reopening the link: it records the address in the settings
        // and switches the station address to it. The expected list {255, 3} shows one reopen at
        // 255 for the broadcast and one back at 3.
        TDBroadcastRTC w(settings, s.commands, [&] {
            opened << settings.SetPC.DA;
            s.link.setStationAddress(quint8(settings.SetPC.DA));
        });
        // With this box unchecked, the clock is set from the typed time and date, which the final
        // check compares against.
        child<QCheckBox>(&w, "CBdlePC")->setChecked(false);
        child<QLineEdit>(&w, "ECas")->setText(QStringLiteral("10:20:30"));
        child<QLineEdit>(&w, "EDat")->setText(QStringLiteral("4.5.2030"));
        child<QLineEdit>(&w, "EHeslo")->setText(QStringLiteral("00000000"));
        clickButton(&w, "NastavitCas");
        QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(u'\n')));
        QCOMPARE(opened, (QList<int>{255, 3}));
        QCOMPARE(settings.SetPC.DA, 3);
        // The password field is cleared after the broadcast.
        QVERIFY(child<QLineEdit>(&w, "EHeslo")->text().isEmpty());
        // The device clock must be within 2 packPkTime units of 4.5.2030 10:20:30, allowing for
        // time passing during the test.
        QVERIFY(qAbs(qint64(ReadDeviceClock(s.commands)) - qint64(packPkTime(2030, 5, 4, 10, 20, 30))) <= 2);
    }

    void diagnosticsWindow()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Settings settings;
        TTestDiag w(settings, s.commands);
        w.load();
        const auto *d = child<QTableWidget>(&w, "Diagn");
        const auto &names = s.device().diagnostics().counterNames;
        QCOMPARE(cell(d, 0, 0), names.first());
        QCOMPARE(cell(d, 0, 2), QString::number(s.device().diagnostics().counters.first().count));
        const auto *stop = child<QTableWidget>(&w, "Stop");
        // Rows 0 and 2 of the Stop table show STOP; row 1 is empty.
        QCOMPARE(cell(stop, 0, 1), QStringLiteral("STOP"));
        QCOMPARE(cell(stop, 1, 1), QString());
        QCOMPARE(cell(stop, 2, 1), QStringLiteral("STOP"));
        // Without the service jumper the reset is refused with one message.
        clickButton(&w, "BVynulovat");   // no service jumper
        QCOMPARE(prompter_.messages.size(), 1);
        s.device().diagnostics().serviceJumper = true;
        clickButton(&w, "BVynulovat");
        // With the jumper set, the reset adds no message and the first counter reads 0.
        QCOMPARE(prompter_.messages.size(), 1);
        QCOMPARE(cell(d, 0, 2), QStringLiteral("0"));
    }

    void diagnosticsFactoryPages_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("plain start: only the first page") << false;
        QTest::newRow("factory functions shown") << true;
    }
    void diagnosticsFactoryPages()
    {
        QFETCH(bool, factory);
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Settings settings;
        TTestDiag w(settings, s.commands);
        w.setFactoryPages(factory);
        w.load();
        auto *pages = child<QTabWidget>(&w, "PageControl1");
        // All three tabs exist either way; only the visibility of tabs 1 and 2 depends on the
        // factory setting.
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->isTabVisible(1), factory);
        QCOMPARE(pages->isTabVisible(2), factory);
        // Rereading keeps the visibility set at load.
        clickButton(&w, "BPrecist");
        QCOMPARE(pages->isTabVisible(1), factory);
        QCOMPARE(pages->isTabVisible(2), factory);
        QVERIFY(prompter_.messages.isEmpty());
    }

    void diagnosticsStackAndEventPages()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Settings settings;
        TTestDiag w(settings, s.commands);
        w.setFactoryPages(true);
        w.load();
        auto *pages = child<QTabWidget>(&w, "PageControl1");
        pages->setCurrentIndex(1);   // showing the page reads it
        const auto *stack = child<QTableWidget>(&w, "SGZasobnik");
        // The stack page has 23 rows. Row 6 carries a different background from row 5, along with
        // its own address and PC text.
        QCOMPARE(stack->rowCount(), 23);
        QCOMPARE(cell(stack, 6, 0), QStringLiteral("0100"));
        QVERIFY(cell(stack, 6, 2).startsWith(QStringLiteral("PC=1234")));
        QVERIFY(stack->item(6, 1)->background() != stack->item(5, 1)->background());

        pages->setCurrentIndex(2);
        const auto *log = child<QTableWidget>(&w, "SGLog");
        const auto &events = s.device().diagnostics().events;
        QCOMPARE(log->rowCount(), int(events.size()));
        QCOMPARE(cell(log, 0, 0), PkTimeToText(events.first().time));
        QCOMPARE(cell(log, 0, 1), s.device().diagnostics().eventNames.at(events.first().index));

        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("log.csv"));
        child<QComboBox>(&w, "CBOddelovac")->setCurrentIndex(2);   // tab
        prompter_.fileNames << csv;
        clickButton(&w, "BExport");
        QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(u'\n')));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Lines end in CRLF, so splitting on '\n' leaves '\r' at each line's end. The empty piece
        // after the last line end accounts for one of the two extra entries.
        QCOMPARE(lines.size(), events.size() + 2);   // heading, events, the rest after the last line end
        // Exported text is Latin-1 encoded. Each field is followed by the chosen tab, including
        // the last one before the line end.
        QCOMPARE(lines.at(1), PkTimeToText(events.first().time).toLatin1() + "\tZapnut\xED\t\r");

        // A log that fails to read leaves the page and the export as they were.
        s.device().diagnostics().eventLogCut = 2;
        clickButton(&w, "BPrecist");
        QCOMPARE(prompter_.messages.size(), 1);
        // After the failed read the table still shows the earlier rows.
        QCOMPARE(log->rowCount(), int(events.size()));
        const QString xls = dir.filePath(QStringLiteral("log.xls"));
        prompter_.fileNames << xls;
        clickButton(&w, "BExport");
        // Export still works from the old rows, here to an .xls name.
        QVERIFY(QFile::exists(xls));
        prompter_.fileNames << dir.filePath(QStringLiteral("no/such/folder/log.csv"));
        clickButton(&w, "BExport");
        // A path into a missing folder fails with a second message instead of throwing.
        QCOMPARE(prompter_.messages.size(), 2);
    }

private:
    // Shared by all tests; init hands it to beginWindowTest, and the windows report through it.
    ScriptedPrompter prompter_;
};

// QTEST_MAIN creates a QApplication, which the widget tests need, unlike the GUI-less mains of the
// other tests.
QTEST_MAIN(TestFirmwareWindows)
#include "tst_firmwarewindows.moc"
