#pragma once

#include "firmware/FirmwareImage.h"
#include "link/LinkError.h"

namespace elvor {

class DeviceCommands;
class Prompter;

// The upload broke off after the device had started to load: it holds an incomplete image and
// the upload must be repeated from the start (or the loading reset).
class IncompleteUpload : public LinkError {
public:
    using LinkError::LinkError;
};

// Writes a firmware image into the device with command 23: the whole file in the image's block
// size with the options in the Subcode (the link's write asks the confirmation of return code
// 10 once and repeats the block without the test bit), then the final request that ends the
// loading.
class FirmwareUpload {
public:
    explicit FirmwareUpload(DeviceCommands &commands) : commands_(commands) {}

    // Throws IncompleteUpload when the link fails (or the user stops it) during the transfer;
    // device errors and a refused confirmation pass on as they are.
    void upload(const FirmwareImage &image, quint32 options);
    // The upload, and after an IncompleteUpload the question whether to repeat it from the start,
    // as often as the user says yes. False when the user said no (the failure was shown in the
    // question).
    bool uploadOfferingRepeat(const FirmwareImage &image, quint32 options, Prompter &prompter);
    // The request that interrupts a loading in progress (its answer is not used).
    void bootReset();

private:
    DeviceCommands &commands_;
};

} // namespace elvor
