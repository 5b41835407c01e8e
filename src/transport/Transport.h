#pragma once

#include "base/Errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace elvor {

// A port that cannot be opened or served, raised below the link (the virtual device's
// pseudo-terminal); the link reports its own port failures as LinkError.
class TransportError : public ElvorError {
public:
    using ElvorError::ElvorError;
};

// Parity codes as stored in the settings: 0 none, 1 odd, 2 even, 3 mark ("ignore").
enum class Parity : quint8 { None = 0, Odd = 1, Even = 2, Mark = 3 };

struct PortSettings {
    QString name;                   // as the platform gives it: /dev/ttyUSB0, ttyS0, COM3, or SIM
    quint32 baudRate = 4800;
    Parity parity = Parity::None;
    quint8 lineControl = 0;         // IFlowControl bits
    quint32 responseTimeoutMs = 2000;
};

// The byte pipe under the frame protocol. Reads block until n bytes have arrived or the total
// timeout has run out; they never poll. Implementations: a serial port, the in-process virtual
// device.
class Transport {
public:
    virtual ~Transport() = default;

    // Throws LinkError with the "port cannot be opened" text on failure.
    virtual void open(const PortSettings &settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Discards everything received or still waiting to be sent.
    virtual void purge() = 0;
    // Hands the bytes to the port. A port that can no longer be written (an adapter pulled
    // out) throws LinkError with the system's reason and is closed; the link opens it again for
    // the next request.
    virtual void write(const QByteArray &bytes) = 0;
    // Blocks until every byte written has left the line, so that an RS485 converter is switched
    // back to receive only after the end of the request. A port whose writes are on the line
    // when write() returns has nothing to wait for.
    virtual void drain() {}
    // Blocks until n bytes have arrived or totalTimeoutMs has passed; returns what arrived
    // (possibly fewer than n bytes, possibly none).
    virtual QByteArray read(qsizetype n, int totalTimeoutMs) = 0;
    // Modem lines that switch an RS485 converter. A port without them (a pseudo-terminal)
    // ignores the call.
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;
    // Lets the given time pass without reading (after a broadcast nobody answers).
    virtual void idle(int ms) = 0;
};

// Port names that are not platform serial ports (the virtual device "SIM") are served by
// registered factories; every other name is a serial port, which the link opens itself.
using TransportFactory = std::function<std::unique_ptr<Transport>()>;
void registerTransport(const QString &portName, TransportFactory factory);
void unregisterTransport(const QString &portName);
// The registered transport for the name (compared case-insensitively), or a serial port.
// The registered transport of that name, or null when the name is not registered.
std::unique_ptr<Transport> createRegisteredTransport(const QString &portName);
// The names of registered transports, for the port lists.
QStringList registeredTransportNames();

} // namespace elvor
