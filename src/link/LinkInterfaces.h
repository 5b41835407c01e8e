#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace elvor {

class DeviceCommands;

// The progress window's contract: long transfers report between blocks.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // A length of 0 shows nothing.
    virtual void progressStart(qint32 start, qint32 length) = 0;
    virtual void progressUpdate(qint32 value) = 0;
    // End of every transfer, also after an error: back to normal style and hidden.
    virtual void progressFinish() = 0;
    // Asked between two requests of a transfer: true ends the transfer with TransferCancelled.
    virtual bool cancelRequested() { return false; }
};

// Answers return codes 12 (metrological password) and 13 (user password). The implementation
// asks for the password and sends it with DeviceCommands::sendPassword; it returns true when
// the device accepted it, so that the request is repeated.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    virtual bool unlock(int returnCode, DeviceCommands &commands) = 0;
};

// Answers return code 10 on a write: true (OK) sends the block again with bit 25 cleared.
class ConfirmPrompt {
public:
    virtual ~ConfirmPrompt() = default;
    virtual bool confirm(const QString &question) = 0;
};

// The communication monitor: it sees every transaction while it is visible.
class TrafficObserver {
public:
    virtual ~TrafficObserver() = default;
    virtual bool monitorVisible() const = 0;
    virtual void appendLines(const QStringList &lines) = 0;
};

// The main window's "data written" flash: a long request answered with 0xE5.
class DataWrittenListener {
public:
    virtual ~DataWrittenListener() = default;
    virtual void dataWritten() = 0;
};

} // namespace elvor
