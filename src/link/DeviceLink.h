#pragma once

#include "link/LinkInterfaces.h"
#include "transport/Transport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace elvor {

enum class LineDirection { Transmit, Receive, Idle };

// The one connection to the RS485 bus: the port, the frame exchange with retries and checks,
// the busy flag and the error counter. Every transaction is synchronous.
class DeviceLink {
public:
    static constexpr int ReceiveBufferSize = 4096;

    DeviceLink();
    ~DeviceLink();
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    // Settings; openPort() applies the port part of them.
    PortSettings &portSettings() { return port_; }
    const PortSettings &portSettings() const { return port_; }
    quint32 timeSlot() const { return port_.responseTimeoutMs; }
    void setTimeSlot(quint32 ms) { port_.responseTimeoutMs = ms; }
    quint32 timeSlotStatus() const { return timeSlotStatus_; }
    void setTimeSlotStatus(quint32 ms) { timeSlotStatus_ = ms; }
    quint8 maxRetransmission() const { return maxRetransmission_; }
    void setMaxRetransmission(quint8 n) { maxRetransmission_ = n; }
    quint8 stationAddress() const { return stationAddress_; }
    void setStationAddress(quint8 a) { stationAddress_ = a; }
    bool profiBusBit() const { return profiBusBit_; }   // CFiledProfiBus: 0x80 added to C
    void setProfiBusBit(bool on) { profiBusBit_ = on; }

    // Serial ports of the machine (sorted as the platform numbers them) followed by the
    // registered virtual ports; com1..com9 when the platform reports none.
    static QStringList enumeratePorts();
    // Opens (reopening if open) the port named in the settings; throws LinkError. Resets the
    // error counter and the busy flag.
    void openPort();
    void closePort();
    bool isOpen() const;
    void setLineDirection(LineDirection mode);

    // Short-frame transaction: true when the answer began with 0xE5. Throws only when busy.
    bool transactShort(const QByteArray &frame);
    // Long (or short) frame transaction: the number of user-data bytes after CI of the reply,
    // or 0 for 0xE5 and broadcasts. Throws LinkError / DeviceError.
    int transact(const QByteArray &frame);

    // The last reply, from its first byte.
    const QByteArray &receiveBuffer() const { return rx_; }
    quint32 errorCounter() const { return errorCounter_; }
    bool busy() const { return busy_; }

    void setTrafficObserver(TrafficObserver *observer) { observer_ = observer; }
    void setDataWrittenListener(DataWrittenListener *listener) { dataWritten_ = listener; }

    static quint16 frameChecksum(const char *bytes, qsizetype n);
    static QString hexDump(const QByteArray &bytes);
    static QString asciiDump(const QByteArray &bytes);
    // Bytes in [maskFrom, maskTo) are shown as "0x**" (secrets in a request).
    static QString hexDumpMasked(const QByteArray &bytes, qsizetype maskFrom, qsizetype maskTo);
    // Every byte below 32 replaced by '.', the others kept.
    static QByteArray asciiBytes(const QByteArray &bytes);

    // Code page of the device's texts, 1250 or 1251: the link's error replies and every text
    // object read through it are decoded with it, and texts written are encoded with it.
    int textCodePage() const { return textCodePage_; }
    void setTextCodePage(int cp) { textCodePage_ = cp; }

    // What one attempt of a long-frame transaction brought back.
    enum class ReplyKind {
        Frame,           // whole, from the expected station, with a good checksum
        Ack,             // the single byte 0xE5
        Silence,         // not one byte within the timeout
        Incomplete,      // bytes, then the timeout before the frame was whole
        BadChecksum,     // whole, but the checksum does not match
        UndefinedData,   // a first byte that starts no frame
        BadHeader,       // the two length bytes differ, or the length cannot hold C, A and CI
        OtherStation,    // a frame from another station
    };

private:
    class BusyGuard;
    QByteArray readStep(qsizetype n, int timeoutMs);
    // Empties the receive buffer and the port, then writes the frame.
    void send(const QByteArray &frame);
    ReplyKind receiveReply(quint8 expectedStation, int timeoutMs);
    // The user-data size of the whole frame in the receive buffer; a device error reply throws.
    int replyPayloadSize() const;
    void logRequest(const QByteArray &frame);
    void logReply();

    PortSettings port_;
    quint32 timeSlotStatus_ = 300;
    quint8 maxRetransmission_ = 3;
    quint8 stationAddress_ = 0;
    bool profiBusBit_ = false;
    int textCodePage_ = 1250;
    std::unique_ptr<Transport> transport_;
    bool busy_ = false;
    quint32 errorCounter_ = 0;
    QByteArray rx_;
    TrafficObserver *observer_ = nullptr;
    DataWrittenListener *dataWritten_ = nullptr;
};

} // namespace elvor
