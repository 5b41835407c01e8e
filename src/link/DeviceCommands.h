#pragma once

#include "link/DeviceLink.h"
#include "link/LinkInterfaces.h"

#include <QByteArray>

namespace elvor {

// Command codes of the device objects (CI = 0xC0 + code).
enum Command : quint8 {
    XADConfig = 0, XApplic = 1, XArchiveBlock1 = 2, XArchiveBlock2 = 3, XArchiveBlock3 = 4,
    XArchiveBlock4 = 5, XArchiveCfg = 6, XBalance = 7, XCommunication = 8, XConfig = 9,
    XConst = 10, XDiagnostic = 11, XDisplay = 12, XErrors = 13, XGasArchive = 14, XImpOut = 15,
    XElvor = 16, XIOut = 17, XMaxima = 18, XPasswd = 19, XReset = 20, XSum = 21, XTime = 22,
    XUpdater = 23, XUsrSum = 24, XVariables = 25, XWorkload = 26,
};
constexpr quint8 CommandCount = 27;
// "XADConfig" .. "XWorkload"; empty for codes beyond the table.
const char *commandName(quint8 code);

constexpr quint32 StreamBit = 0x80000000u;   // set by ReadStream and WriteStreamLong
constexpr quint32 ConfirmBit = 0x02000000u;  // cleared when the user confirms return code 10
constexpr quint32 UserPasswordSubcode = 0x00000000u;
constexpr quint32 MetroPasswordSubcode = 0x40000000u;
// Device return codes with a meaning for the program.
enum ReturnCode : int {
    RcConfirm = 10, RcMetroPassword = 12, RcPassword = 13,
    RcNotPresent = 16, RcSumsNotPresent = 17, RcNotPresentNew = 52,
};
inline bool isNotPresent(int rc) { return rc == RcNotPresent || rc == RcNotPresentNew; }

// Device objects by command code and Subcode: builds the requests, follows continuations,
// shows progress and answers the password and confirmation return codes through prompts.
class DeviceCommands {
public:
    explicit DeviceCommands(DeviceLink &link);

    DeviceLink &link() { return link_; }
    void setProgressSink(ProgressSink *sink) { progress_ = sink; }
    // A read that brings more than this is a device that does not end it (no object of the
    // device is larger than its memory); it fails instead of asking for ever.
    void setMaxTransferBytes(qsizetype bytes) { maxTransferBytes_ = bytes; }
    void setPasswordPrompt(PasswordPrompt *prompt) { password_ = prompt; }
    void setConfirmPrompt(ConfirmPrompt *prompt) { confirm_ = prompt; }

    bool sendNke();
    // At most 255 bytes of the object.
    QByteArray readBlock(quint8 code, quint32 subcode);
    QByteArray readStream(quint8 code, quint32 subcode);
    QByteArray readStreamProgress(quint8 code, quint32 subcode, qint32 total);
    // The general read. Parameter 1 travels when it is not 0 or parameter 2 is not -1;
    // parameter 2 when it is not -1. The stream is emptied first; on an error what was
    // already received stays in it and the error passes on.
    void readRequest(quint8 code, quint32 subcode, qint32 param1, qint32 param2, qint32 progressTotal,
                     QByteArray &stream);
    QByteArray readRequest(quint8 code, quint32 subcode, qint32 param1 = 0, qint32 param2 = -1,
                           qint32 progressTotal = 0);
    // blockSize 0..2040; a stream whose length is a multiple of the block size ends with an
    // empty block unless the device ends the transfer earlier.
    void writeStream(quint8 code, quint32 subcode, const QByteArray &stream, int blockSize);
    void writeStreamLong(quint8 code, quint32 subcode, const QByteArray &stream);
    // One request with the whole buffer (0..255 bytes).
    void writeBlock(quint8 code, quint32 subcode, const QByteArray &data);
    // A device command polled until the device reports it done.
    void runCommand(quint8 code, qint32 progressTotal);
    // Returns true; a wrong password comes back as DeviceError.
    bool sendPassword(const QByteArray &password, quint32 subcode);

    // Frame builders (exposed for the communication test and for tests).
    QByteArray buildReadRequest(quint8 code, quint32 subcode, qint32 param1, qint32 param2) const;
    QByteArray buildWriteRequest(quint8 code, quint32 subcode, const QByteArray &data, quint8 ci = 0) const;
    QByteArray buildShortFrame(quint8 c) const;
    static void setSubcode(QByteArray &frame, quint32 subcode);   // and recompute the FCS
    static void updateChecksum(QByteArray &frame);

private:
    int transactWithPassword(QByteArray &frame);
    quint32 replyContinuation(int n) const;
    QByteArray replyPayload(int n) const;

    DeviceLink &link_;
    ProgressSink *progress_ = nullptr;
    qsizetype maxTransferBytes_ = 16 * 1024 * 1024;
    PasswordPrompt *password_ = nullptr;
    ConfirmPrompt *confirm_ = nullptr;
};

} // namespace elvor
