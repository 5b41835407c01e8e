#pragma once

#include "base/Errors.h"

namespace elvor {

// A failure of the port or of the frame exchange (timeouts, checksum, another station, busy).
class LinkError : public ElvorError {
public:
    using ElvorError::ElvorError;
};

// An error reply of the device (CI 0x70). The return code decides fallbacks and prompts:
// 10 confirmation, 12/13 password, 16/52 (and 17 for sums) object not present.
class DeviceError : public ElvorError {
public:
    DeviceError(QString message, int returnCode) : ElvorError(std::move(message)), returnCode_(returnCode) {}
    int returnCode() const noexcept { return returnCode_; }

private:
    int returnCode_;
};

// The user ended a transfer between two requests. Not a failure of the link or the device, and
// never a success: whatever the transfer was to produce is incomplete.
class TransferCancelled : public ElvorError {
public:
    using ElvorError::ElvorError;
};

} // namespace elvor
