#include "link/DeviceCommands.h"

#include "base/TextRegistry.h"
#include "link/LinkError.h"

#include <QSet>
#include <QtEndian>
#include <optional>

namespace elvor {

namespace {

constexpr quint8 kReadC = 0x60;
constexpr quint8 kWriteC = 0x40;
constexpr quint8 kProfiBusBit = 0x80;
// A request's length L counts C, A, CI, the Subcode and the data. Its low byte stands in both
// length bytes and every bit from bit 8 up goes into the low nibble of C (bits 8-10 into bits
// 0-2, bit 11 into bit 3): the firmware loader's blocks of 3840 bytes need L = 3847, beyond
// the 11 bits the other objects ever use. So L is at most 4095 and a block at most 4088 bytes.
constexpr int kMaxLength = 0x0FFF;
constexpr int kMaxBlockSize = kMaxLength - 7;
// An operation polled to completion (an erase) may answer the same continuation a few times while
// it works; this many answers in a row without a change means it has stopped.
constexpr int kMaxRepeatedPolls = 1000;

// The transfer's failures are registered texts of `LangStr`.
QString linkText(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

const char *const kCommandNames[CommandCount] = {
    "XADConfig", "XApplic", "XArchiveBlock1", "XArchiveBlock2", "XArchiveBlock3", "XArchiveBlock4",
    "XArchiveCfg", "XBalance", "XCommunication", "XConfig", "XConst", "XDiagnostic", "XDisplay",
    "XErrors", "XGasArchive", "XImpOut", "XElvor", "XIOut", "XMaxima", "XPasswd", "XReset", "XSum",
    "XTime", "XUpdater", "XUsrSum", "XVariables", "XWorkload",
};

void appendLe32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// Ends every transfer the same way, also when an error passes: the progress window goes back
// to normal and hides.
class ProgressScope {
public:
    explicit ProgressScope(ProgressSink *sink) : sink_(sink) {}
    ~ProgressScope()
    {
        if (sink_)
            sink_->progressFinish();
    }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    // The first continuation opens the window, every continuation moves it. The user may end the
    // transfer here, between two requests.
    void step(quint32 continuation, qint32 total)
    {
        if (!sink_)
            return;
        if (sink_->cancelRequested())
            throw TransferCancelled(linkText("PrenosPrerusen"));
        const auto value = static_cast<qint32>(continuation);
        if (!started_) {
            started_ = true;
            sink_->progressStart(value, total);
        }
        sink_->progressUpdate(value);
    }

private:
    ProgressSink *sink_;
    bool started_ = false;
};

// Tells a transfer that goes on for ever from one that is long: a read must never be sent back
// to a place it has already been, and no transfer may carry more than the device can hold.
class ContinuationGuard {
public:
    // The set is filled only once a transfer goes on past its first block: a one-block read,
    // the common case, allocates nothing.
    ContinuationGuard(quint32 first, qsizetype maxBytes) : maxBytes_(maxBytes), first_(first) {}

    void checkRead(quint32 next, qsizetype bytesSoFar)
    {
        if (seen_.isEmpty())
            seen_.insert(first_);
        if (seen_.contains(next))
            throw LinkError(linkText("PokracovaniSeOpakuje")
                                .arg(QStringLiteral("0x%1").arg(next, 8, 16, QLatin1Char('0'))));
        seen_.insert(next);
        checkSize(bytesSoFar);
    }

    void checkPoll(quint32 next)
    {
        repeats_ = next == last_ ? repeats_ + 1 : 0;
        last_ = next;
        if (repeats_ >= kMaxRepeatedPolls)
            throw LinkError(linkText("PokracovaniSeOpakuje")
                                .arg(QStringLiteral("0x%1").arg(next, 8, 16, QLatin1Char('0'))));
    }

    void checkSize(qsizetype bytesSoFar) const
    {
        if (bytesSoFar > maxBytes_)
            throw LinkError(linkText("PrenosBezKonce")
                                .arg(bytesSoFar));
    }

private:
    qsizetype maxBytes_;
    quint32 first_;
    QSet<quint32> seen_;
    quint32 last_ = 0;
    int repeats_ = 0;
};

} // namespace

const char *commandName(quint8 code)
{
    return code < CommandCount ? kCommandNames[code] : "";
}

DeviceCommands::DeviceCommands(DeviceLink &link) : link_(link) {}

QByteArray DeviceCommands::buildShortFrame(quint8 c) const
{
    const auto a = static_cast<char>(link_.stationAddress());
    QByteArray f;
    f.append(char(0x10)).append(static_cast<char>(c)).append(a);
    f.append(static_cast<char>((c + link_.stationAddress()) & 0xFF)).append(char(0x16));
    return f;
}

QByteArray DeviceCommands::buildReadRequest(quint8 code, quint32 subcode, qint32 param1, qint32 param2) const
{
    QByteArray userData;
    appendLe32(userData, subcode);
    if (param1 != 0 || param2 != -1)
        appendLe32(userData, static_cast<quint32>(param1));
    if (param2 != -1)
        appendLe32(userData, static_cast<quint32>(param2));
    const quint8 c = kReadC | (link_.profiBusBit() ? kProfiBusBit : 0);
    QByteArray f;
    const int l = 3 + static_cast<int>(userData.size());
    f.append(char(0x68)).append(static_cast<char>(l)).append(static_cast<char>(l)).append(char(0x68));
    f.append(static_cast<char>(c)).append(static_cast<char>(link_.stationAddress()));
    f.append(static_cast<char>(0xC0 + code)).append(userData);
    f.append('\0').append(char(0x16));
    updateChecksum(f);
    return f;
}

QByteArray DeviceCommands::buildWriteRequest(quint8 code, quint32 subcode, const QByteArray &data, quint8 ci) const
{
    const int l = 7 + static_cast<int>(data.size());
    if (l > kMaxLength)
        throw InputError(QStringLiteral("A request holds at most %1 data bytes, not %2").arg(kMaxBlockSize).arg(data.size()));
    const quint8 c = static_cast<quint8>((kWriteC | (link_.profiBusBit() ? kProfiBusBit : 0)) + (l >> 8));
    QByteArray f;
    f.reserve(l + 6);
    f.append(char(0x68)).append(static_cast<char>(l & 0xFF)).append(static_cast<char>(l & 0xFF)).append(char(0x68));
    f.append(static_cast<char>(c)).append(static_cast<char>(link_.stationAddress()));
    f.append(static_cast<char>(ci ? ci : 0xC0 + code));
    appendLe32(f, subcode);
    f.append(data);
    f.append('\0').append(char(0x16));
    updateChecksum(f);
    return f;
}

void DeviceCommands::updateChecksum(QByteArray &frame)
{
    // The checksum covers C, A, CI and the user data: everything between the header and the
    // last two bytes.
    const qsizetype n = frame.size() - 6;
    frame[frame.size() - 2] = static_cast<char>(DeviceLink::frameChecksum(frame.constData() + 4, n) & 0xFF);
}

void DeviceCommands::setSubcode(QByteArray &frame, quint32 subcode)
{
    qToLittleEndian(subcode, frame.data() + 7);
    updateChecksum(frame);
}

quint32 DeviceCommands::replyContinuation(int n) const
{
    if (n < 4)
        return 0;
    return qFromLittleEndian<quint32>(link_.receiveBuffer().constData() + 7);
}

QByteArray DeviceCommands::replyPayload(int n) const
{
    return n > 4 ? link_.receiveBuffer().mid(11, n - 4) : QByteArray();
}

int DeviceCommands::transactWithPassword(QByteArray &frame)
{
    for (;;) {
        std::optional<DeviceError> asked;
        try {
            return link_.transact(frame);
        } catch (const DeviceError &e) {
            if ((e.returnCode() != RcPassword && e.returnCode() != RcMetroPassword) || !password_)
                throw;
            asked = e;
        }
        // The prompt talks to the device itself; that must happen outside the handler above.
        if (!password_->unlock(asked->returnCode(), *this))
            throw *asked;
    }
}

bool DeviceCommands::sendNke()
{
    const quint8 c = kWriteC | (link_.profiBusBit() ? kProfiBusBit : 0);
    return link_.transactShort(buildShortFrame(c));
}

void DeviceCommands::readRequest(quint8 code, quint32 subcode, qint32 param1, qint32 param2,
                                 qint32 progressTotal, QByteArray &stream)
{
    stream.clear();
    ProgressScope progress(progressTotal != 0 ? progress_ : nullptr);
    QByteArray frame = buildReadRequest(code, subcode, param1, param2);
    ContinuationGuard guard(subcode, maxTransferBytes_);
    for (;;) {
        const int n = transactWithPassword(frame);
        if (n < 4)
            return;
        stream.append(replyPayload(n));
        const quint32 next = replyContinuation(n);
        if (next == 0)
            return;
        guard.checkRead(next, stream.size());
        progress.step(next, progressTotal);
        setSubcode(frame, next);
    }
}

QByteArray DeviceCommands::readRequest(quint8 code, quint32 subcode, qint32 param1, qint32 param2,
                                       qint32 progressTotal)
{
    QByteArray stream;
    readRequest(code, subcode, param1, param2, progressTotal, stream);
    return stream;
}

QByteArray DeviceCommands::readBlock(quint8 code, quint32 subcode)
{
    return readRequest(code, subcode, 0, -1, 0).left(255);
}

QByteArray DeviceCommands::readStream(quint8 code, quint32 subcode)
{
    return readRequest(code, subcode | StreamBit, 0, -1, 0);
}

QByteArray DeviceCommands::readStreamProgress(quint8 code, quint32 subcode, qint32 total)
{
    return readRequest(code, subcode, 0, -1, total);
}

void DeviceCommands::writeStream(quint8 code, quint32 subcode, const QByteArray &stream, int blockSize)
{
    if (blockSize < 0 || blockSize > kMaxBlockSize)
        throw InputError(QStringLiteral("Block size %1 is outside 0..%2").arg(blockSize).arg(kMaxBlockSize));
    ProgressScope progress(progress_);
    const qint32 progressLength = blockSize != 0 ? static_cast<qint32>(stream.size() / blockSize) : 0;
    quint32 current = subcode;
    qsizetype pos = 0;
    // The user answers the question of return code 10 once per transfer: a device that asks
    // again for a later block (it checks every block) gets the same answer without a new box.
    bool confirmed = false;
    for (;;) {
        const QByteArray block = stream.mid(pos, blockSize);
        pos += block.size();
        QByteArray frame = buildWriteRequest(code, current, block);
        int n = 0;
        for (;;) {
            std::optional<DeviceError> refused;
            try {
                n = link_.transact(frame);
                break;
            } catch (const DeviceError &e) {
                const int rc = e.returnCode();
                if (!((rc == RcPassword || rc == RcMetroPassword) && password_) && !(rc == RcConfirm && confirm_))
                    throw;
                refused = e;
            }
            const int rc = refused->returnCode();
            if (rc == RcConfirm) {
                if (!confirmed && !confirm_->confirm(linkText("OpravduTenBin")))
                    throw *refused;
                // A block already sent without the test that is refused again would be sent for
                // ever; the device's refusal then stands.
                if (confirmed && !(current & ConfirmBit))
                    throw *refused;
                confirmed = true;
                // The block being refused is sent again where it was going, only without the test.
                current &= ~ConfirmBit;
                setSubcode(frame, current);
            } else if (!password_->unlock(rc, *this)) {
                throw *refused;
            }
        }
        const quint32 next = replyContinuation(n);
        if (next == 0)
            return;
        progress.step(next, progressLength);
        current = next;
        if (blockSize == 0 || block.size() != blockSize)
            return;
    }
}

void DeviceCommands::writeStreamLong(quint8 code, quint32 subcode, const QByteArray &stream)
{
    writeStream(code, subcode | StreamBit, stream, 255);
}

void DeviceCommands::writeBlock(quint8 code, quint32 subcode, const QByteArray &data)
{
    if (data.size() > 255)
        throw InputError(QStringLiteral("A block holds at most 255 bytes, not %1").arg(data.size()));
    writeStream(code, subcode, data, static_cast<int>(data.size()));
}

void DeviceCommands::runCommand(quint8 code, qint32 progressTotal)
{
    ProgressScope progress(progress_);
    QByteArray frame = buildWriteRequest(code, 0, {});
    ContinuationGuard guard(0, maxTransferBytes_);
    for (;;) {
        const int n = link_.transact(frame);
        const quint32 next = replyContinuation(n);
        if (next == 0)
            return;
        guard.checkPoll(next);
        progress.step(next, progressTotal);
        setSubcode(frame, next);
    }
}

bool DeviceCommands::sendPassword(const QByteArray &password, quint32 subcode)
{
    const QByteArray frame = buildWriteRequest(XPasswd, subcode, password.left(8), 0xD3);
    link_.transact(frame);
    return true;
}

} // namespace elvor
