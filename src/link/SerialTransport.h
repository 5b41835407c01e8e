#pragma once

#include "transport/Transport.h"

#include <QSerialPort>

namespace elvor {

// A platform serial port through QSerialPort: 8 data bits, one stop bit, no flow control, the
// parity of the settings (mark for "ignore"). Reads wait in the operating system for data until
// the total timeout; nothing polls.
class SerialTransport final : public Transport {
public:
    SerialTransport();
    ~SerialTransport() override;

    void open(const PortSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    void purge() override;
    void write(const QByteArray &bytes) override;
    void drain() override;
    QByteArray read(qsizetype n, int totalTimeoutMs) override;
    void setRts(bool on) override;
    void setDtr(bool on) override;
    void idle(int ms) override;

    // Serial port names of the machine as the platform gives them, ordered by their number.
    static QStringList availablePortNames();

private:
    QSerialPort port_;
    quint32 baudRate_ = 4800;
};

} // namespace elvor
