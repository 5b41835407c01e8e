#pragma once

#include "sim/ObjectStore.h"

#include <QByteArray>
#include <QList>

namespace elvor::sim {

// The device's firmware loader (command 23). The PC writes an image in blocks; the first block's
// Subcode carries the options (bits 25 to 30), every further block the continuation value the
// loader answered. The loader takes the block size from the image's header (byte 188 the family,
// "9" or "K"; byte 189 the "K" variant, " " or "D"): 3840 bytes, or 3696 for "K"/"D". A full block
// is answered with the next continuation value, a shorter (or empty) one completes the image,
// which is acknowledged with 0xE5. A read of Subcode 0 ends the loading: it starts a complete image
// or throws away an unfinished one.
//
// Return codes: 10 when the test bit 25 is set and the image's family is not the hardware's (the
// PC may repeat the block without the bit to force it), 23 for a block longer than the block size
// or an image whose header the loader does not know, 24 for a block out of sequence.
//
// Foreign behaviour by name (off by default):
// - continuationCarriesOptions: the continuation values carry the first block's option bits,
//   test bit included, so a loader that tests every block asks for the confirmation again in
//   the middle of the upload.
class FirmwareLoader {
public:
    struct Block {
        quint32 subcode = 0;
        int size = 0;
    };
    enum class State { Idle, Loading, Loaded, Running, Interrupted };

    explicit FirmwareLoader(Profile profile);

    // The family byte of the images this hardware runs ("9" for an ELVOR 29, "K" for an ELVOR 20).
    char hardwareFamily() const { return hardwareFamily_; }
    void setHardwareFamily(char family) { hardwareFamily_ = family; }
    bool continuationCarriesOptions() const { return carryOptions_; }
    void setContinuationCarriesOptions(bool on) { carryOptions_ = on; }

    // Every block the loader took, in order, the final short (or empty) one included.
    const QList<Block> &blocks() const { return blocks_; }
    // The options of the last upload (the first block's Subcode as taken).
    quint32 options() const { return options_; }
    // The last complete image; empty before one was loaded.
    const QByteArray &image() const { return image_; }
    // What the unfinished upload holds so far.
    const QByteArray &partial() const { return partial_; }
    // How many times the incompatibility was reported, and how many resets and starts were made.
    int confirmationsAsked() const { return confirmationsAsked_; }
    int resets() const { return resets_; }
    int boots() const { return boots_; }
    State state() const { return state_; }
    // The family byte of the image that runs (0 before any image was started).
    char runningFamily() const { return runningFamily_; }

    // The answer to a write (user data after the Subcode) and to a read of command 23. A refusal
    // is thrown as DeviceReturn.
    QByteArray write(quint8 address, quint8 ci, quint32 subcode, const QByteArray &data);
    QByteArray read(quint8 address, quint8 ci, quint32 subcode);

private:
    bool expects(quint32 subcode) const;
    quint32 continuation() const;

    char hardwareFamily_;
    bool carryOptions_ = false;
    State state_ = State::Idle;
    QList<Block> blocks_;
    QByteArray partial_;
    QByteArray image_;
    quint32 options_ = 0;
    quint32 carried_ = 0;          // what the continuation values carry (foreign behaviour)
    quint32 refusedOptions_ = 0;   // the first block's options last answered with 10
    int blockSize_ = 0;
    int blocksTaken_ = 0;
    int confirmationsAsked_ = 0;
    int resets_ = 0;
    int boots_ = 0;
    char runningFamily_ = 0;
};

} // namespace elvor::sim
