#include "sim/content/FirmwareContent.h"

#include "sim/DeviceFrames.h"

namespace elvor::sim {

namespace {

constexpr quint32 ConfirmBit = 0x02000000u;
constexpr quint32 OptionBits = 0x7E000000u;
constexpr int HeaderOffset = 188;
// No image is larger than the device's flash.
constexpr qsizetype MaxImage = 4 * 1024 * 1024;

QByteArray refusal(const char *text)
{
    return QByteArray(text);
}

} // namespace

FirmwareLoader::FirmwareLoader(Profile profile) : hardwareFamily_(profile == Profile::Elvor20 ? 'K' : '9') {}

bool FirmwareLoader::expects(quint32 subcode) const
{
    if (state_ != State::Loading)
        return false;
    // The PC confirms a refused block by sending it again without the test bit.
    return (subcode | ConfirmBit) == (continuation() | ConfirmBit);
}

quint32 FirmwareLoader::continuation() const
{
    const auto n = quint32(blocksTaken_);
    return carryOptions_ ? (carried_ & OptionBits) | n : n;
}

QByteArray FirmwareLoader::write(quint8 address, quint8 ci, quint32 subcode, const QByteArray &data)
{
    if (!expects(subcode)) {
        // Anything but the next block must be the first block of a new image: only option bits.
        if (subcode & ~OptionBits)
            throw DeviceReturn{24, refusal("Blok mimo poradi")};
        if (data.size() < HeaderOffset + 4)
            throw DeviceReturn{23, refusal("Obraz je prilis kratky")};
        const char family = data.at(HeaderOffset);
        const char variant = data.at(HeaderOffset + 1);
        int size = 0;
        if (family == '9' || (family == 'K' && variant == ' '))
            size = 3840;
        else if (family == 'K' && variant == 'D')
            size = 3696;
        else
            throw DeviceReturn{23, refusal("Neznamy typ obrazu")};
        if ((subcode & ConfirmBit) && family != hardwareFamily_) {
            ++confirmationsAsked_;
            refusedOptions_ = subcode;
            throw DeviceReturn{10, {}};
        }
        // The options as first asked for, the test bit included when this is the forced repeat.
        carried_ = subcode == (refusedOptions_ & ~ConfirmBit) ? refusedOptions_ : subcode;
        refusedOptions_ = 0;
        // A new upload replaces whatever an interrupted one left.
        partial_.clear();
        blocks_.clear();
        blocksTaken_ = 0;
        blockSize_ = size;
        options_ = subcode;
        state_ = State::Loading;
    } else if (carryOptions_ && (subcode & ConfirmBit) && partial_.size() > HeaderOffset
               && partial_.at(HeaderOffset) != hardwareFamily_) {
        ++confirmationsAsked_;
        throw DeviceReturn{10, {}};
    }
    if (data.size() > blockSize_ || partial_.size() + data.size() > MaxImage) {
        state_ = State::Interrupted;
        throw DeviceReturn{23, refusal("Chybna delka bloku")};
    }
    partial_.append(data);
    blocks_.append(Block{subcode, int(data.size())});
    ++blocksTaken_;
    if (data.size() == blockSize_)
        return DeviceFrames::reply(address, ci, continuation(), {});
    image_ = partial_;
    partial_.clear();
    state_ = State::Loaded;
    return DeviceFrames::ack();
}

QByteArray FirmwareLoader::read(quint8 address, quint8 ci, quint32 subcode)
{
    if (subcode != 0)
        throw DeviceReturn{16, {}};
    switch (state_) {
    case State::Loading:
        // The reset interrupts the loading: what came so far is thrown away.
        partial_.clear();
        state_ = State::Interrupted;
        ++resets_;
        break;
    case State::Loaded:
        ++boots_;
        runningFamily_ = image_.at(HeaderOffset);
        state_ = State::Running;
        break;
    default:
        ++resets_;
        break;
    }
    QByteArray status;
    DeviceFrames::appendU32(status, quint32(state_));
    return DeviceFrames::reply(address, ci, 0, status);
}

} // namespace elvor::sim
