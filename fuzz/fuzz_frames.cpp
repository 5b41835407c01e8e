// The receive path of the link: the fuzz input is the device's whole answer to the first request
// of an operation (later requests and retries meet a silent device). Each input goes through the
// operations that read replies differently: a block read, a stream read with continuations and
// progress, a block write that may be asked to confirm, a polled command and the short probe.
// The monitor is visible, so every reply is also dumped as hex and text.

#include "FuzzSupport.h"
#include "link/FakeTransport.h"

#include "base/Errors.h"
#include "link/DeviceCommands.h"

#include <functional>

using namespace elvor;
using fuzzing::require;

namespace {

constexpr quint8 kStation = 5;

struct Monitor final : TrafficObserver {
    qsizetype characters = 0;
    bool monitorVisible() const override { return true; }
    void appendLines(const QStringList &lines) override
    {
        for (const QString &l : lines)
            characters += l.size();
    }
};

struct Progress final : ProgressSink {
    void progressStart(qint32, qint32) override {}
    void progressUpdate(qint32) override {}
    void progressFinish() override {}
};

// Answers a password request by sending a password, as the dialog does; the silent device then
// fails that request.
struct Password final : PasswordPrompt {
    bool unlock(int, DeviceCommands &commands) override { return commands.sendPassword("heslo", UserPasswordSubcode); }
};

struct Confirm final : ConfirmPrompt {
    bool confirm(const QString &) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    FakeLinkFixture fixture;
    fixture.link.setStationAddress(kStation);
    Monitor monitor;
    Progress progress;
    Password password;
    Confirm confirm;
    fixture.link.setTrafficObserver(&monitor);
    DeviceCommands commands(fixture.link);
    commands.setProgressSink(&progress);
    commands.setPasswordPrompt(&password);
    commands.setConfirmPrompt(&confirm);

    const std::function<void()> operations[] = {
        [&] { require(commands.readBlock(XConst, 0x01000000).size() <= 255, "readBlock returned more than a block"); },
        [&] { commands.readStream(XArchiveBlock1, 0x12); },
        [&] { commands.readStreamProgress(XSum, 0, 10); },
        [&] { commands.writeBlock(XTime, ConfirmBit, QByteArray(4, '\1')); },
        [&] { commands.runCommand(XReset, 5); },
        [&] { commands.sendNke(); },
    };
    for (const std::function<void()> &operation : operations) {
        bool answered = false;
        fixture.port->responder = [&](const QByteArray &) {
            if (answered)
                return QByteArray();
            answered = true;
            return reply;
        };
        try {
            operation();
        } catch (const ElvorError &) {
            // Every fault of the reply must come out as one of the program's errors.
        }
        require(!fixture.link.busy(), "the link stayed busy after an operation");
        require(fixture.link.receiveBuffer().size() <= reply.size(), "the receive buffer holds bytes nobody sent");
    }
    return 0;
}
