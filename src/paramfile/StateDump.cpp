#include "paramfile/StateDump.h"

#include "archive/ArchiveConfig.h"
#include "config/AdConfigRecord.h"
#include "config/CircuitName.h"
#include "config/ErrorMessageFlags.h"
#include "config/UserMenuRecord.h"
#include "link/DeviceCommands.h"
#include "model/DeviceSettingsRecord.h"
#include "link/LinkError.h"
#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "model/DeviceIdentity.h"
#include "model/TextObject.h"
#include "device/SumsReader.h"
#include "device/TextObjectReader.h"
#include "device/IdentityReader.h"

#include <functional>
#include <iterator>
#include <optional>

namespace elvor {

namespace {

constexpr int IdentityWidth = 16;
constexpr int NameWidth = 64;

// A step some devices cannot answer: its error leaves the part absent (or, without a part, its
// marker as the step left it).
void tolerant(DeviceStateImage &img, std::optional<ImagePart> part, const std::function<void()> &step)
{
    try {
        step();
    } catch (const ElvorError &) {
        if (part)
            img.absent.set(size_t(*part));
    }
}

// The bytes at the start of a buffer of fixed size, the rest zero, so that nothing of an earlier
// device stays behind a shorter record.
QByteArray fitted(const QByteArray &bytes, int size)
{
    QByteArray out = bytes.left(size);
    out.resize(size, '\0');
    return out;
}

std::optional<QByteArray> readIfLength(DeviceCommands &commands, quint8 code, quint32 subcode, int length)
{
    try {
        QByteArray r = commands.readBlock(code, subcode);
        if (r.size() == length)
            return r;
    } catch (const ElvorError &) {
    }
    return std::nullopt;
}

// Values after the 4-byte time stamp of a value object, `count` of them of `width` bytes.
QByteArray valuesAfterStamp(const QByteArray &reply, int count, int width)
{
    return count > 0 ? reply.mid(4, qsizetype(count) * width) : QByteArray();
}

QByteArray constantsOf(const QByteArray &reply)
{
    // The number the device's constants objects have always been read with: length / 4 taken
    // modulo 64, less the time stamp.
    const int n = qMax(0, int((reply.size() / 4) % 64) - 1);
    return valuesAfterStamp(reply, n, 4);
}

// Sums in the largest format the device has (extended, then double, then single; the integer
// formats are not used here), each stored as a ten-byte extended value.
QByteArray readSums(DeviceCommands &commands)
{
    static const int formats[] = {3, 2, 1};
    for (size_t f = 0; f < std::size(formats); ++f) {
        QByteArray reply;
        try {
            reply = commands.readBlock(XSum, sumValuesSubcode(formats[f]));
        } catch (const DeviceError &e) {
            const bool fallBack = e.returnCode() == RcNotPresent || e.returnCode() == RcSumsNotPresent;
            if (!fallBack || f + 1 == std::size(formats))
                throw;
            continue;
        }
        QByteArray out;
        if (reply.size() < 4)
            return out;
        for (const BinaryFloat &value : decodeSumValues(reply, formats[f]).values)
            out.append(extendedBytes(value));
        return out;
    }
    return {};
}

} // namespace

OutputProbe probeOutput1(DeviceCommands &commands)
{
    OutputProbe p;
    if (auto r = readIfLength(commands, XIOut, newerOutputSubcode(0), CurrentOutputRecord::Size)) {
        p = {OutputKind::Current, true, *r, RecordForm::Newer, {}};
    } else if (auto o = readIfLength(commands, XIOut, OlderOutputSubcode, CurrentOutputRecord::Size)) {
        p = {OutputKind::Current, false, *o, RecordForm::Older, {}};
    }
    if (auto r = readIfLength(commands, XImpOut, newerOutputSubcode(0), PulseOutputRecord::Size)) {
        p.kind = OutputKind::Pulse;
        p.newer = true;
        p.pulse = *r;
    } else if (auto o = readIfLength(commands, XImpOut, OlderOutputSubcode, PulseOutputRecord::Size)) {
        p.kind = OutputKind::Pulse;
        p.newer = false;
        p.pulse = *o;
    }
    return p;
}

OutputProbe probeOutput(DeviceCommands &commands, int position)
{
    OutputProbe p;
    p.newer = true;
    if (auto r = readIfLength(commands, XIOut, newerOutputSubcode(position), CurrentOutputRecord::Size)) {
        p.kind = OutputKind::Current;
        p.current = *r;
    }
    if (auto r = readIfLength(commands, XImpOut, newerOutputSubcode(position), PulseOutputRecord::Size)) {
        p.kind = OutputKind::Pulse;
        p.pulse = *r;
    }
    return p;
}

void StateDump(DeviceCommands &c, DeviceStateImage &img)
{
    // Nothing of a device dumped earlier may stand in for a part this device does not answer.
    img = DeviceStateImage{};
    // 1. Identity.
    tolerant(img, ImagePart::Identity, [&] {
        const DeviceIdentity id = readDeviceIdentity(c);
        img.serial = id.serial.left(IdentityWidth);
        img.typ = id.typ.left(IdentityWidth);
        img.calcVersion = id.calcVersion.left(IdentityWidth);
    });
    // 2. Operating pages: the length of the user menus.
    tolerant(img, ImagePart::MenuLength, [&] {
        img.menuEntries = int(readTextObject(c, XDisplay, UserMenuRecord::PageCountSubcode).count());
    });
    // 3. General settings.
    tolerant(img, ImagePart::Settings, [&] { img.settings = DeviceSettingsRecord::decode(c.readBlock(XConfig, 0)).raw(); });
    // 4. Serial lines: the record's length tells its generation.
    {
        const QByteArray lines = c.readBlock(XCommunication, 0);
        img.serialLineLength = int(lines.size());
        img.serialLines = fitted(lines, DeviceStateImage::SerialLinesSize);
    }
    // 5. Circuit name; a load writes it with the first encoding.
    tolerant(img, ImagePart::CircuitName, [&] {
        const TextObject name = readTextObject(c, XElvor, CircuitName::Subcode);
        img.circuitName1 = name.line(0).left(NameWidth);
        img.circuitName2 = name.line(1).left(NameWidth);
        img.circuitEncoding = 0;
    });
    // 6. User menus: the XOR form unless the device does not have it.
    img.menuXor = true;
    try {
        img.menus[0] = fitted(c.readBlock(XDisplay, UserMenuRecord::subcode(UserMenuRecord::Form::Xor, 1)),
                              DeviceStateImage::MenuCapacity);
    } catch (const DeviceError &e) {
        if (isNotPresent(e.returnCode())) {
            img.menuXor = false;
            img.menus[0] = fitted(c.readBlock(XDisplay, UserMenuRecord::subcode(UserMenuRecord::Form::Pairs, 1)),
                                  DeviceStateImage::MenuCapacity);
        } else {
            // Any other refusal keeps the XOR form and leaves menu 1 absent.
            img.absent.set(size_t(ImagePart::Menu1));
        }
    } catch (const ElvorError &) {
        img.absent.set(size_t(ImagePart::Menu1));
    }
    const UserMenuRecord::Form form = img.menuXor ? UserMenuRecord::Form::Xor : UserMenuRecord::Form::Pairs;
    tolerant(img, std::nullopt, [&] {
        img.menus[1] = fitted(c.readBlock(XDisplay, UserMenuRecord::subcode(form, 2)), DeviceStateImage::MenuCapacity);
        img.menu2Read = true;
    });
    tolerant(img, std::nullopt, [&] {
        img.menus[2] = fitted(c.readBlock(XDisplay, UserMenuRecord::subcode(form, 3)), DeviceStateImage::MenuCapacity);
        img.menu3Read = true;
    });
    // 7. Error message flags, one byte per message.
    tolerant(img, ImagePart::ErrorFlags, [&] { img.errorFlags = c.readBlock(XErrors, ErrorMessageFlags::Subcode); });
    // 8. Output 1.
    {
        const OutputProbe p = probeOutput1(c);
        img.output1Kind = p.kind;
        img.output1Newer = p.newer;
        if (!p.current.isEmpty())
            img.currentOutput1 = p.current;
        if (!p.pulse.isEmpty())
            img.pulseOutput1 = p.pulse;
    }
    // 9. Outputs 2 to 4; only output 2 goes into the file.
    for (int position = 1; position < 4; ++position) {
        const OutputProbe p = probeOutput(c, position);
        if (position != 1)
            continue;
        img.output2Kind = p.kind;
        if (!p.current.isEmpty())
            img.currentOutput2 = p.current;
        if (!p.pulse.isEmpty())
            img.pulseOutput2 = p.pulse;
    }
    // 10, 11. User and metrological constants.
    img.userConstants = constantsOf(c.readBlock(XConst, 0x41000000u));
    try {
        img.metroConstants = constantsOf(c.readBlock(XConst, 0x21000000u));
    } catch (const ElvorError &) {
        img.metroConstants.clear();
    }
    // 12. Archive name and block names.
    {
        QStringList names = padArchiveNames(
            readTextObject(c, ArchiveConfig::Command, ArchiveConfig::NamesSubcode).lines());
        img.archiveNames = names.mid(0, 5);
    }
    // 13. Archive configuration, variable list, memory.
    img.archiveConfig = ArchiveConfig::decode(c.readBlock(ArchiveConfig::Command, ArchiveConfig::Subcode)).encode();
    img.archiveVariables = fitted(c.readBlock(ArchiveConfig::Command, ArchiveConfig::VariableListSubcode),
                                  ArchiveConfig::FixedListBytes);
    {
        const QByteArray memory = c.readBlock(ArchiveConfig::Command, ArchiveConfig::MemorySubcode);
        img.archiveMemory = memory.size() == 4 ? readU32(memory, 0) : 0;
    }
    // 14. Balance settings.
    tolerant(img, ImagePart::Balance, [&] { img.balance = fitted(c.readBlock(XBalance, 0x70000000u), DeviceStateImage::BalanceSize); });
    // 15. Telegram item lists.
    for (size_t t = 0; t < img.telegrams.size(); ++t)
        tolerant(img, DeviceStateImage::telegramPart(int(t)), [&] { img.telegrams[t] = c.readBlock(XCommunication, DeviceStateImage::TelegramSubcodes[t]); });
    // 16. User sums, extended values.
    tolerant(img, ImagePart::UserSums, [&] {
        const QByteArray r = c.readBlock(XUsrSum, 0x03000000u);
        img.userSums = valuesAfterStamp(r, r.size() >= 4 ? int((r.size() - 4) / 10) : 0, 10);
    });
    // 17. Sums.
    img.sums = readSums(c);
    // 18. Operating times.
    img.operatingTimes = fitted(c.readBlock(XTime, 0x20000000u), DeviceStateImage::OperatingTimesSize);
    // 19. A/D configuration.
    const AdConfigRecord ad = AdConfigRecord::decode(c.readBlock(AdConfigRecord::Command, AdConfigRecord::Subcode));
    img.adConfig = ad.encode();
    // 20. Current output records once more, as they are now.
    if (img.output1Kind == OutputKind::Current)
        img.currentOutput1 = CurrentOutputRecord::decode(
                                 c.readBlock(XIOut, outputSubcode(0, img.output1Form())), img.output1Form())
                                 .encode();
    if (img.output2Kind == OutputKind::Current)
        img.currentOutput2 = CurrentOutputRecord::decode(c.readBlock(XIOut, newerOutputSubcode(1)), RecordForm::Newer).encode();
    // 21. A gas circuit keeps a user gas composition.
    if (ad.medium() == AdConfigRecord::MediumGas)
        img.userGas = fitted(c.readBlock(XGasArchive, 0x01000000u), DeviceStateImage::UserGasSize);
}

} // namespace elvor
