/*
 * Runs FirmwareUpload against a simulated bus and device (SimLink) and inspects what the device's
 * firmware loader received: block sizes, per-block subcodes, the assembled image, the boot count
 * and the loader state. Each test adds a device to the bus, opens the link and then uploads.
 * Confirmation prompts are installed on s.commands first. FaultPlan strings set on the bus silence
 * requests or make the device answer with an error, to check how uploads break off, report, and
 * repeat through a Prompter. It also checks how DeviceCommands::buildWriteRequest encodes the
 * length of long blocks.
 */
#include "firmware/FirmwareUpload.h"
#include "firmware/FirmwareFixtures.h"
#include "sim/FaultPlan.h"
#include "support/ScriptedPrompter.h"
#include "support/SimLink.h"

#include <QTest>

using namespace elvor;

namespace {

// A ConfirmPrompt that always gives the same answer and records how often it was asked and the
// last question. Tests compare asked with the loader's confirmationsAsked to separate questions
// shown to the user from questions the device raised.
class CountingConfirm final : public ConfirmPrompt {
public:
    explicit CountingConfirm(bool answer) : answer_(answer) {}
    int asked = 0;
    bool confirm(const QString &question) override
    {
        ++asked;
        lastQuestion = question;
        return answer_;
    }
    QString lastQuestion;

private:
    bool answer_;
};

// Sizes of the blocks the loader stored, in the order received; an empty final request shows up as
// 0.
QList<int> blockSizes(const sim::FirmwareLoader &loader)
{
    QList<int> out;
    for (const auto &b : loader.blocks())
        out << b.size;
    return out;
}

// Subcodes of the stored blocks in order. The first carries option bits and later ones carry a
// continuation value.
QList<quint32> blockSubcodes(const sim::FirmwareLoader &loader)
{
    QList<quint32> out;
    for (const auto &b : loader.blocks())
        out << b.subcode;
    return out;
}

} // namespace

class TestFirmwareUpload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Row sizes follow the request rule of FirmwareImage: an exact multiple of the block size ends
    // with an empty block, and any remainder becomes a short last block.
    void blocksTheDeviceReceives_data()
    {
        QTest::addColumn<int>("profile");     // 0 elvor29, 1 elvor20
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("9: two full blocks, then the empty one") << 0 << makeImage(2 * 3840, '9')
                                                               << QList<int>{3840, 3840, 0};
        QTest::newRow("9: full blocks and a short one") << 0 << makeImage(2 * 3840 + 17, '9')
                                                       << QList<int>{3840, 3840, 17};
        QTest::newRow("K D: blocks of 3696") << 1 << makeImage(3696 + 3696 + 1, 'K', 'D')
                                             << QList<int>{3696, 3696, 1};
        // 3845 bytes give one 3840-byte block and a 5-byte one. No empty block follows, because
        // the last block is short.
        QTest::newRow("K blank: blocks of 3840") << 1 << makeImage(3840 + 5, 'K', ' ')
                                                 << QList<int>{3840, 5};
        QTest::newRow("smaller than one block") << 0 << makeImage(500, '9') << QList<int>{500};
    }
    void blocksTheDeviceReceives()
    {
        QFETCH(int, profile);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, sizes);
        // Profile 0 selects Elvor29, anything else Elvor20. The same profile is given to the
        // device at address 0.
        const sim::Profile p = profile ? sim::Profile::Elvor20 : sim::Profile::Elvor29;
        SimLink s(p);
        s.bus->addDevice(0, p);
        s.open();
        const FirmwareImage image = FirmwareImage::fromBytes(bytes);
        // The two flags together make the 0x0A000000 expected as the first subcode below.
        FirmwareUpload(s.commands).upload(image, FirmwareImage::KeepMainConfig | FirmwareImage::TestCompatibility);
        const sim::FirmwareLoader &loader = s.device().firmware();
        QCOMPARE(blockSizes(loader), sizes);
        // The first block carries the options, every further one the continuation value.
        QList<quint32> subcodes{0x0A000000u};
        // Continuation subcodes count up from 1. Example: sizes {3840, 3840, 0} give subcodes
        // {0x0A000000, 1, 2}.
        for (int i = 1; i < sizes.size(); ++i)
            subcodes << quint32(i);
        QCOMPARE(blockSubcodes(loader), subcodes);
        QCOMPARE(loader.image(), bytes);
        // The final request started the new image.
        QCOMPARE(loader.boots(), 1);
        QCOMPARE(loader.state(), sim::FirmwareLoader::State::Running);
    }

    // The 3847 bytes of a 3840-byte block's length do not fit the 11 bits of the other frames:
    // bit 11 goes into bit 3 of C.
    void longBlockLengthInC_data()
    {
        QTest::addColumn<int>("dataBytes");
        QTest::addColumn<bool>("profiBus");
        QTest::addColumn<int>("lengthByte");
        QTest::addColumn<int>("c");
        // The length byte is the low byte of dataBytes + 7, and C holds 0x40 plus bits 8 to 11 of
        // that sum. Example: 3840 + 7 = 0xF07 gives 0x07 and 0x4F. With the setting bit, 0x80 is
        // added, giving 0xCF.
        QTest::newRow("3840") << 3840 << false << 0x07 << 0x4F;
        // 3696 + 7 = 0xE77, so the length byte is 0x77 and C is 0x40 + 0xE = 0x4E.
        QTest::newRow("3696") << 3696 << false << 0x77 << 0x4E;
        QTest::newRow("3840 with the setting bit") << 3840 << true << 0x07 << 0xCF;
        QTest::newRow("255 as before") << 255 << false << 0x06 << 0x41;
        QTest::newRow("2040 as before") << 2040 << false << 0xFF << 0x47;
        // 4088 + 7 = 0xFFF fills all twelve bits; one byte more would need a thirteenth.
        QTest::newRow("4088, the longest") << 4088 << false << 0xFF << 0x4F;
    }
    void longBlockLengthInC()
    {
        QFETCH(int, dataBytes);
        QFETCH(bool, profiBus);
        QFETCH(int, lengthByte);
        QFETCH(int, c);
        DeviceLink link;
        link.setProfiBusBit(profiBus);
        DeviceCommands commands(link);
        const QByteArray f = commands.buildWriteRequest(XUpdater, 0, QByteArray(dataBytes, 'x'));
        // The frame is 13 bytes longer than the data: the 7 counted in the length byte plus 6
        // outside it.
        QCOMPARE(f.size(), dataBytes + 7 + 6);
        // The length byte appears twice, at offsets 1 and 2, and both copies must match.
        QCOMPARE(int(quint8(f[1])), lengthByte);
        QCOMPARE(int(quint8(f[2])), lengthByte);
        QCOMPARE(int(quint8(f[4])), c);
    }
    void blockBeyondTwelveBitsIsRefused()
    {
        DeviceLink link;
        DeviceCommands commands(link);
        // 4089 + 7 = 4096 needs bit 12, so both the single request and a stream cut into 4089-byte
        // blocks are refused.
        QVERIFY_THROWS_EXCEPTION(InputError, commands.buildWriteRequest(XUpdater, 0, QByteArray(4089, 'x')));
        QVERIFY_THROWS_EXCEPTION(InputError, commands.writeStream(XUpdater, 0, QByteArray(5000, 'x'), 4089));
    }

    void forcedUpload()
    {
        // An ELVOR 29 finds a "K" image incompatible; the user forces it.
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        // Answering yes lets the upload go on after the device questions the image.
        CountingConfirm confirm(true);
        s.commands.setConfirmPrompt(&confirm);
        const QByteArray bytes = makeImage(3 * 3840 + 10, 'K');
        FirmwareUpload(s.commands).upload(FirmwareImage::fromBytes(bytes),
                                          FirmwareImage::TestCompatibility | FirmwareImage::KeepFram);
        QCOMPARE(confirm.asked, 1);
        QCOMPARE(confirm.lastQuestion, QStringLiteral("Opravdu ten BIN tam chces nacpat?"));
        const sim::FirmwareLoader &loader = s.device().firmware();
        // The device asked once and the user was asked once, so each device question reached the
        // prompt.
        QCOMPARE(loader.confirmationsAsked(), 1);
        // The refused block went again where it was going, only without the test bit.
        QCOMPARE(loader.blocks().first().subcode, quint32(FirmwareImage::KeepFram));
        QCOMPARE(loader.image(), bytes);
        // The device now runs the forced 'K' image.
        QCOMPARE(loader.runningFamily(), 'K');
    }

    void cancelledConfirmationEndsWithTheDeviceError()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        // Declining the prompt must stop the upload before any block is stored.
        CountingConfirm confirm(false);
        s.commands.setConfirmPrompt(&confirm);
        try {
            FirmwareUpload(s.commands).upload(FirmwareImage::fromBytes(makeImage(5000, 'K')),
                                              FirmwareImage::TestCompatibility);
            QFAIL("the upload went on");
        } catch (const IncompleteUpload &) {
            QFAIL("nothing was loaded, so nothing is incomplete");
        } catch (const DeviceError &e) {
            // The device's own return code, 10, reaches the caller unchanged.
            QCOMPARE(e.returnCode(), 10);
        }
        QVERIFY(s.device().firmware().blocks().isEmpty());
        QCOMPARE(s.device().firmware().boots(), 0);
    }

    // A loader that tests every block asks again in the middle of the upload; the user is asked
    // once per upload.
    void confirmationOncePerUpload()
    {
        SimLink s;
        s.bus->addDevice(0);
        // With this setting the simulated loader checks compatibility on every block, not just the
        // first.
        s.device().firmware().setContinuationCarriesOptions(true);
        s.open();
        CountingConfirm confirm(true);
        s.commands.setConfirmPrompt(&confirm);
        // 3 × 3840 + 1 bytes make four blocks, hence four device questions answered by a single
        // prompt.
        const QByteArray bytes = makeImage(3 * 3840 + 1, 'K');
        FirmwareUpload upload(s.commands);
        upload.upload(FirmwareImage::fromBytes(bytes), FirmwareImage::TestCompatibility);
        QCOMPARE(confirm.asked, 1);
        QCOMPARE(s.device().firmware().confirmationsAsked(), 4);
        QCOMPARE(s.device().firmware().image(), bytes);
        // The next upload asks again.
        upload.upload(FirmwareImage::fromBytes(bytes), FirmwareImage::TestCompatibility);
        QCOMPARE(confirm.asked, 2);
    }

    void compatibleImageIsNotQuestioned()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        // Answering no would abort, so a finished upload proves the prompt was never consulted for
        // a family-9 image.
        CountingConfirm confirm(false);
        s.commands.setConfirmPrompt(&confirm);
        FirmwareUpload(s.commands).upload(FirmwareImage::fromBytes(makeImage(4000, '9')), FirmwareImage::TestCompatibility);
        QCOMPARE(confirm.asked, 0);
        // The compatibility bit went out unchanged on the first block because no retry dropped it.
        QCOMPARE(s.device().firmware().blocks().first().subcode, quint32(FirmwareImage::TestCompatibility));
    }

    void linkDyingMidUploadLeavesAnIncompleteImage()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        // A short time slot keeps the repeated waits on the silenced line brief.
        s.link.setTimeSlot(50);
        // Requests 1 and 2 are the first two blocks; from the third on the line is dead.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence#3-100000")));
        // Four full blocks need five requests; only the first two get through.
        const QByteArray bytes = makeImage(4 * 3840, '9');
        try {
            FirmwareUpload(s.commands).upload(FirmwareImage::fromBytes(bytes), 0);
            QFAIL("the upload succeeded on a dead line");
        } catch (const IncompleteUpload &e) {
            // Both phrases must appear in the message: the image is incomplete and the device does
            // not answer.
            QVERIFY2(e.message().contains(QStringLiteral("neúplný obraz")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("Elvor neodpovídá")), qPrintable(e.message()));
        }
        const sim::FirmwareLoader &loader = s.device().firmware();
        // The loader is still Loading, holds only the two stored blocks, has no finished image and
        // never booted.
        QCOMPARE(loader.state(), sim::FirmwareLoader::State::Loading);
        QCOMPARE(loader.partial().size(), 2 * 3840);
        QVERIFY(loader.image().isEmpty());
        QCOMPARE(loader.boots(), 0);
    }

    void interruptedUploadIsRepeatedFromTheStart()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        s.link.setTimeSlot(50);
        // The third block is lost three times (every attempt): the upload breaks off; the
        // repeat goes through.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence#3-5")));
        ScriptedPrompter prompts;
        // The single scripted answer Yes accepts the offered repeat.
        prompts.answers = {Prompter::Answer::Yes};
        const QByteArray bytes = makeImage(4 * 3840 + 99, '9');
        QVERIFY(FirmwareUpload(s.commands).uploadOfferingRepeat(FirmwareImage::fromBytes(bytes), 0, prompts));
        QCOMPARE(prompts.questions.size(), 1);
        QVERIFY(prompts.questions.first().endsWith(QStringLiteral("Opakovat nahrávání od začátku?")));
        const sim::FirmwareLoader &loader = s.device().firmware();
        QCOMPARE(loader.image(), bytes);
        // The loader lists five blocks, not the first try's two plus five, so the repeat replaced
        // the broken start.
        QCOMPARE(blockSizes(loader), (QList<int>{3840, 3840, 3840, 3840, 99}));
        QCOMPARE(loader.boots(), 1);
    }

    void declinedRepeatLeavesTheLoadingAsItIs()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        s.link.setTimeSlot(50);
        // Silence from request 2 to 4 breaks the upload after its first block.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence#2-4")));
        ScriptedPrompter prompts;
        prompts.answers = {Prompter::Answer::No};
        // The scripted No makes uploadOfferingRepeat return false after asking once.
        QVERIFY(!FirmwareUpload(s.commands).uploadOfferingRepeat(FirmwareImage::fromBytes(makeImage(3 * 3840, '9')), 0,
                                                                 prompts));
        QCOMPARE(prompts.questions.size(), 1);
        // The reset interrupts the loading in the device.
        FirmwareUpload(s.commands).bootReset();
        // bootReset moves the loader to Interrupted and discards the partial image.
        QCOMPARE(s.device().firmware().state(), sim::FirmwareLoader::State::Interrupted);
        QVERIFY(s.device().firmware().partial().isEmpty());
    }

    // A block lasts 2 s on the wire at 19200 Bd: the wait for the answer begins once it has left
    // the line, or the device's answer would come after the timeout.
    void longBlockOnASlowLine()
    {
        SimLink s;
        s.bus->addDevice(0);
        sim::SimPortOptions wire;
        // wireTime makes the simulated port take real transmission time, so the 19200 Bd rate
        // matters.
        wire.wireTime = true;
        sim::registerSimPort(s.bus, wire);
        s.open(0, 19200);
        // 500 is the time slot under which the block's answer must still arrive.
        s.link.setTimeSlot(500);
        const QByteArray bytes = makeImage(3840 + 3, '9');
        FirmwareUpload(s.commands).upload(FirmwareImage::fromBytes(bytes), 0);
        QCOMPARE(s.device().firmware().image(), bytes);
        // A zero error counter means no exchange timed out and had to be repeated.
        QCOMPARE(s.link.errorCounter(), 0u);
    }

    void refusedBlockPassesTheDeviceErrorOn()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        // The second request, the second block, is answered with device error 23.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("device-error:23#2")));
        try {
            FirmwareUpload(s.commands).upload(FirmwareImage::fromBytes(makeImage(3 * 3840, '9')), 0);
            QFAIL("a refused block was taken for a success");
        } catch (const DeviceError &e) {
            // The code 23 from the refused block reaches the caller in the DeviceError.
            QCOMPARE(e.returnCode(), 23);
        }
        // No boot happened, so the refused block did not let the upload finish.
        QCOMPARE(s.device().firmware().boots(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFirmwareUpload)
#include "tst_firmwareupload.moc"
