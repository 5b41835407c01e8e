#include "link/SerialTransport.h"

#include "base/TextRegistry.h"
#include "link/LinkError.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSysInfo>
#include <QThread>
#include <algorithm>

#if defined(Q_OS_UNIX)
#include <termios.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace elvor {

SerialTransport::SerialTransport() = default;

SerialTransport::~SerialTransport()
{
    close();
}

static QSerialPort::Parity toQtParity(Parity p)
{
    switch (p) {
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::None: break;
    }
    return QSerialPort::NoParity;
}

void SerialTransport::open(const PortSettings &settings)
{
    close();
    port_.setPortName(settings.name);
    baudRate_ = settings.baudRate;
    const bool ok = port_.open(QIODevice::ReadWrite);
    if (!ok) {
        QString text = registeredText(QStringLiteral("LangStr"), QStringLiteral("PortNelzeOtevrit"));
        throw LinkError(text.replace(QLatin1String("%s"), settings.name));
    }
    // Line settings whose results are deliberately not checked: a pseudo-terminal or an odd
    // driver refuses some of them and the port is still usable.
    port_.setBaudRate(static_cast<qint32>(settings.baudRate));
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(toQtParity(settings.parity));
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.clearError();
}

void SerialTransport::close()
{
    if (port_.isOpen())
        port_.close();
}

bool SerialTransport::isOpen() const
{
    return port_.isOpen();
}

void SerialTransport::purge()
{
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::AllDirections);
    port_.readAll();
    port_.clearError();
}

void SerialTransport::write(const QByteArray &bytes)
{
    if (!port_.isOpen())
        return;
    // The bound only keeps a stalled driver from hanging the program: eleven bits per byte at the
    // port's speed plus a second.
    const qint64 wireMs = static_cast<qint64>(bytes.size()) * 11 * 1000 / std::max<quint32>(baudRate_, 1);
    const bool handed = port_.write(bytes) == bytes.size() && port_.waitForBytesWritten(static_cast<int>(wireMs + 1000));
    const QSerialPort::SerialPortError error = port_.error();
    if (!handed && error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
        // The port is gone (an adapter pulled out) or refuses to be written: the reason is the
        // system's, at once, instead of a silent device after every retry. The next request
        // opens the port again.
        const QString reason = port_.errorString();
        const QString name = port_.portName();
        port_.close();
        throw LinkError(registeredText(QStringLiteral("LangStr"), QStringLiteral("ZapisNaPortSelhal")).arg(name, reason));
    }
    port_.clearError();
}

void SerialTransport::drain()
{
    if (!port_.isOpen())
        return;
    // waitForBytesWritten returns when the operating system has the bytes, not when they have
    // left the line; the converter may switch only after the transmit buffer is empty.
#if defined(Q_OS_UNIX)
    ::tcdrain(static_cast<int>(port_.handle()));
#elif defined(Q_OS_WIN)
    ::FlushFileBuffers(port_.handle());
#endif
}

QByteArray SerialTransport::read(qsizetype n, int totalTimeoutMs)
{
    QByteArray out;
    if (!port_.isOpen() || n <= 0)
        return out;
    out.reserve(n);
    QDeadlineTimer deadline(std::max(totalTimeoutMs, 0));
    while (out.size() < n) {
        if (port_.bytesAvailable() == 0) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0 || !port_.waitForReadyRead(static_cast<int>(left)))
                break;
        }
        out.append(port_.read(n - out.size()));
    }
    port_.clearError();
    return out;
}

void SerialTransport::setRts(bool on)
{
    if (port_.isOpen()) {
        port_.setRequestToSend(on);
        port_.clearError();
    }
}

void SerialTransport::setDtr(bool on)
{
    if (port_.isOpen()) {
        port_.setDataTerminalReady(on);
        port_.clearError();
    }
}

void SerialTransport::idle(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

QStringList SerialTransport::availablePortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    // Order by the name without its number, then by the number, so COM2 comes before COM10.
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"));
    auto key = [](const QString &name) {
        const auto m = trailingNumber.match(name);
        return m.hasMatch() ? std::make_pair(m.captured(1), m.captured(2).toLongLong())
                            : std::make_pair(name, -1LL);
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString &a, const QString &b) { return key(a) < key(b); });
    names.removeDuplicates();
    if (names.isEmpty() && QSysInfo::kernelType() == QLatin1String("winnt")) {
        for (int i = 1; i <= 9; ++i)
            names.append(QStringLiteral("com%1").arg(i));
    }
    return names;
}

} // namespace elvor
