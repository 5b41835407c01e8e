#include "link/DeviceLink.h"

#include "base/CodePage.h"
#include "base/TextRegistry.h"
#include "link/LinkError.h"
#include "link/SerialTransport.h"

#include <algorithm>

namespace elvor {

namespace {

constexpr char kStartLong = 0x68;
constexpr char kStartShort = 0x10;
constexpr unsigned char kAck = 0xE5;
constexpr unsigned char kErrorCi = 0x70;
constexpr unsigned char kPasswordCi = 0xD3;
constexpr quint8 kBroadcast = 255;
// Requests longer than this are sent whole before the answer is awaited (see send()).
constexpr qsizetype kLongRequest = 261;

// The link's failures are registered texts of `LangStr`.
QString linkText(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

unsigned char byteAt(const QByteArray &b, qsizetype i) { return static_cast<unsigned char>(b.at(i)); }

// What a failed attempt of a long-frame transaction leads to. A reply lost or damaged on the
// line is asked for again; one that came whole but wrong (another station, a broken header,
// bytes that start no frame) would come the same way again and ends the transaction at once.
// The error counter counts the lost and damaged replies and the bytes that start no frame, not a
// frame with a wrong header or from another station. The last attempt decides the message.
class RetryPolicy {
public:
    // A limit of 0 or 1 is one attempt.
    explicit RetryPolicy(quint8 maxRetransmission) : attempts_(std::max<int>(1, maxRetransmission)) {}

    static bool isCounted(DeviceLink::ReplyKind kind)
    {
        return isRetried(kind) || kind == DeviceLink::ReplyKind::UndefinedData;
    }
    // Whether another attempt follows the failed attempt number `attempt` (counted from 1).
    bool retriesAfter(DeviceLink::ReplyKind kind, int attempt) const { return isRetried(kind) && attempt < attempts_; }

    static QString failureText(DeviceLink::ReplyKind kind)
    {
        using Kind = DeviceLink::ReplyKind;
        switch (kind) {
        case Kind::UndefinedData:
            return linkText("ProdluzteTimeOut");
        case Kind::BadHeader:
            return linkText("SpatnaHlavickaPacketu");
        case Kind::OtherStation:
            return linkText("PackedZJineStanice");
        case Kind::BadChecksum:
            return linkText("SpatnyKontrolniSoucetFCS_SD2");
        case Kind::Incomplete:
            return linkText("ChybaKomunikace");
        case Kind::Silence:
        case Kind::Frame:
        case Kind::Ack:
            break;
        }
        return linkText("ElvorNeodpovida");
    }

private:
    static bool isRetried(DeviceLink::ReplyKind kind)
    {
        using Kind = DeviceLink::ReplyKind;
        return kind == Kind::Silence || kind == Kind::Incomplete || kind == Kind::BadChecksum;
    }

    int attempts_;
};

} // namespace

// Marks the link busy for one transaction; on every way out (also an exception) it clears the
// flag and shows the reply in the monitor.
class DeviceLink::BusyGuard {
public:
    explicit BusyGuard(DeviceLink &link) : link_(link)
    {
        if (link_.busy_)
            throw LinkError(linkText("KomunikacniLinkaJeObsazena"));
        link_.busy_ = true;
    }
    ~BusyGuard()
    {
        link_.busy_ = false;
        link_.logReply();
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    DeviceLink &link_;
};

DeviceLink::DeviceLink() = default;

DeviceLink::~DeviceLink()
{
    closePort();
}

QStringList DeviceLink::enumeratePorts()
{
    QStringList names = SerialTransport::availablePortNames();
    names += registeredTransportNames();
    return names;
}

void DeviceLink::openPort()
{
    closePort();
    std::unique_ptr<Transport> transport = createRegisteredTransport(port_.name);
    if (!transport)
        transport = std::make_unique<SerialTransport>();
    transport->open(port_);   // throws with the port's name
    transport_ = std::move(transport);
    setLineDirection(LineDirection::Receive);
    errorCounter_ = 0;
    busy_ = false;
}

void DeviceLink::closePort()
{
    if (!transport_)
        return;
    setLineDirection(LineDirection::Idle);
    transport_->close();
    transport_.reset();
}

bool DeviceLink::isOpen() const
{
    return transport_ && transport_->isOpen();
}

void DeviceLink::setLineDirection(LineDirection mode)
{
    if (!transport_)
        return;
    const quint8 lc = port_.lineControl;
    const bool rtsFlips = lc & 0x01, dtrFlips = lc & 0x02, rtsOn = lc & 0x04, dtrOn = lc & 0x08;
    bool rts = false, dtr = false;
    switch (mode) {
    case LineDirection::Transmit:
        rts = rtsOn;
        dtr = dtrOn;
        break;
    case LineDirection::Receive:
        rts = rtsOn != rtsFlips;
        dtr = dtrOn != dtrFlips;
        break;
    case LineDirection::Idle:
        break;
    }
    transport_->setRts(rts);
    transport_->setDtr(dtr);
}

QByteArray DeviceLink::readStep(qsizetype n, int timeoutMs)
{
    QByteArray got = transport_ ? transport_->read(n, timeoutMs) : QByteArray();
    rx_.append(got);
    return got;
}

void DeviceLink::send(const QByteArray &frame)
{
    rx_.clear();
    if (!transport_)
        return;
    // A port closed by a failed write (an adapter pulled out and put back) is opened again.
    if (!transport_->isOpen()) {
        transport_->open(port_);
        setLineDirection(LineDirection::Receive);
    }
    transport_->purge();
    setLineDirection(LineDirection::Transmit);
    transport_->write(frame);
    // A converter switched by RTS or DTR goes back to receive only once the request has left the
    // line; switched earlier, it would cut off the request's end.
    // A long request (a firmware block of 3853 bytes lasts 8 s at 4800 Bd) must have left the
    // line before the wait for the answer begins, or the response timeout would run out while
    // the request is still being sent.
    if ((port_.lineControl & 0x03) || frame.size() > kLongRequest)
        transport_->drain();
    setLineDirection(LineDirection::Receive);
}

bool DeviceLink::transactShort(const QByteArray &frame)
{
    BusyGuard guard(*this);
    logRequest(frame);
    const int attempts = std::max<int>(1, maxRetransmission_);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        send(frame);
        // The device answers a probe with the single 0xE5; anything else is read until the
        // status timeout, so a probe always costs about that long.
        readStep(255, static_cast<int>(timeSlotStatus_));
        if (rx_.isEmpty())
            return false;
        if (byteAt(rx_, 0) == kAck)
            return true;
        ++errorCounter_;
    }
    return false;
}

// Reads one answer into the receive buffer in three steps (the start byte, the header up to
// the station address, the announced rest), each with the whole timeout, and checks it.
DeviceLink::ReplyKind DeviceLink::receiveReply(quint8 expectedStation, int timeoutMs)
{
    const QByteArray start = readStep(1, timeoutMs);
    if (start.isEmpty())
        return ReplyKind::Silence;
    if (byteAt(start, 0) == kAck)
        return ReplyKind::Ack;
    if (start.at(0) != kStartLong)
        return ReplyKind::UndefinedData;
    const QByteArray header = readStep(5, timeoutMs);
    if (header.size() < 5)
        return ReplyKind::Incomplete;
    if (header.at(0) != header.at(1))
        return ReplyKind::BadHeader;
    if (byteAt(header, 4) != expectedStation)
        return ReplyKind::OtherStation;
    const int length = byteAt(header, 0) + (byteAt(header, 3) & 7) * 256;
    // A length that cannot hold C, A and CI leaves no place for the reply's fields; reading it
    // on would take header bytes for the checksum.
    if (length < 3)
        return ReplyKind::BadHeader;
    if (readStep(length, timeoutMs).size() < length)
        return ReplyKind::Incomplete;
    const quint16 sum = frameChecksum(rx_.constData() + 4, length);
    if ((sum & 0xFF) != byteAt(rx_, rx_.size() - 2))
        return ReplyKind::BadChecksum;
    return ReplyKind::Frame;
}

int DeviceLink::transact(const QByteArray &frame)
{
    BusyGuard guard(*this);
    logRequest(frame);
    rx_.clear();
    // Five bytes are the least a frame can be (a short frame); anything less would go out as
    // noise and come back as no answer, which must not pass for a success.
    if (frame.size() < 5)
        throw LinkError(linkText("KratkyPozadavek").arg(frame.size()));
    const quint8 expectedStation = frame.at(0) == kStartShort ? byteAt(frame, 2) : byteAt(frame, 5);
    const int timeout = static_cast<int>(port_.responseTimeoutMs);
    const RetryPolicy policy(maxRetransmission_);
    for (int attempt = 1;; ++attempt) {
        send(frame);
        if (expectedStation == kBroadcast) {
            if (transport_)
                transport_->idle(timeout);
            return 0;
        }
        const ReplyKind reply = receiveReply(expectedStation, timeout);
        if (reply == ReplyKind::Frame)
            break;
        if (reply == ReplyKind::Ack) {
            if (dataWritten_)
                dataWritten_->dataWritten();
            return 0;
        }
        if (RetryPolicy::isCounted(reply))
            ++errorCounter_;
        if (!policy.retriesAfter(reply, attempt))
            throw LinkError(RetryPolicy::failureText(reply));
    }
    return replyPayloadSize();
}

int DeviceLink::replyPayloadSize() const
{
    if (byteAt(rx_, 6) == kErrorCi) {
        // Return code at offset 11, an optional text from offset 12 up to a zero byte or the
        // checksum. A reply too short to hold the return code reports code 0; a reply without a
        // text, or whose text is empty or blank, names the code.
        const int fcsPos = static_cast<int>(rx_.size()) - 2;
        const int rc = fcsPos > 11 ? byteAt(rx_, 11) : 0;
        QByteArray text = fcsPos > 12 ? rx_.mid(12, fcsPos - 12) : QByteArray();
        const qsizetype zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        const QString message = decodeCodePage(text, textCodePage_);
        if (message.trimmed().isEmpty())
            throw DeviceError(QStringLiteral("return code: %1").arg(rc), rc);
        throw DeviceError(message, rc);
    }
    return static_cast<int>(rx_.size()) - 9;
}

quint16 DeviceLink::frameChecksum(const char *bytes, qsizetype n)
{
    quint16 sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum = static_cast<quint16>(sum + static_cast<unsigned char>(bytes[i]));
    return sum;
}

QString DeviceLink::hexDump(const QByteArray &bytes)
{
    return hexDumpMasked(bytes, 0, 0);
}

QString DeviceLink::hexDumpMasked(const QByteArray &bytes, qsizetype maskFrom, qsizetype maskTo)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 5);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += QLatin1String("0x");
        if (i >= maskFrom && i < maskTo) {
            out += QLatin1String("**");
        } else {
            const auto b = static_cast<unsigned char>(bytes.at(i));
            out += QLatin1Char(digits[b >> 4]);
            out += QLatin1Char(digits[b & 15]);
        }
        out += QLatin1Char(' ');
    }
    return out;
}

QString DeviceLink::asciiDump(const QByteArray &bytes)
{
    return decodeCodePage(asciiBytes(bytes), 1250);
}

QByteArray DeviceLink::asciiBytes(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32)
            c = '.';
    return out;
}

void DeviceLink::logRequest(const QByteArray &frame)
{
    if (!observer_ || !observer_->monitorVisible())
        return;
    // A password request carries the password in the clear: the monitor shows its characters
    // and the checksum (which would give their sum away) as "**".
    qsizetype maskFrom = 0, maskTo = 0;
    if (frame.size() > 13 && frame.at(0) == kStartLong && byteAt(frame, 6) == kPasswordCi) {
        maskFrom = 11;
        maskTo = frame.size() - 1;
    }
    observer_->appendLines({QStringLiteral("DOTAZ   > ") + hexDumpMasked(frame, maskFrom, maskTo)});
}

void DeviceLink::logReply()
{
    if (!observer_ || !observer_->monitorVisible())
        return;
    observer_->appendLines({QStringLiteral("ODPOVED > ") + hexDump(rx_),
                            QStringLiteral("ASCII   > ") + decodeCodePage(asciiBytes(rx_), textCodePage_), QString()});
}

} // namespace elvor
