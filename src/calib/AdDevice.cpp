/*
 * Reads and writes the older A/D board's configuration record through the device's block commands,
 * and uses that read to tell the boards apart. probeAdBoard picks the older board only when
 * readAd820DRecord returns a record. readAdValues then decodes the measured values by the board
 * and input count found. The two text helpers map unit and medium codes to what the window shows.
 */
#include "calib/AdDevice.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "link/DeviceCommands.h"

namespace elvor {

namespace {
const TextRegistration texts{
    {"LangStr", "NelzeNacistKonfiguraciPrevodniku", "Nelze nacist konfiguraci prevodniku!"},
};
} // namespace

AdConfigRecord readAd820DRecord(DeviceCommands &commands)
{
    const QByteArray bytes = commands.readBlock(AdConfigRecord::Command, AdConfigRecord::Subcode);
    // The length is checked before decoding, so a reply of any other size never reaches
    // AdConfigRecord::decode.
    if (bytes.size() != 64 && bytes.size() != 124)
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("NelzeNacistKonfiguraciPrevodniku")));
    return AdConfigRecord::decode(bytes);
}

void writeAd820DRecord(DeviceCommands &commands, const AdConfigRecord &record)
{
    commands.writeBlock(AdConfigRecord::Command, AdConfigRecord::Subcode, record.encode());
}

AdBoardInfo probeAdBoard(DeviceCommands &commands)
{
    AdBoardInfo info;
    try {
        AdConfigRecord r = readAd820DRecord(commands);
        info.board = AdBoard::Board820D;
        info.inputs = r.inputCount();
        info.record = std::move(r);
    } catch (const ElvorError &) {
        info = AdBoardInfo{};
    }
    return info;
}

QVector<float> readAdValues(DeviceCommands &commands, const AdBoardInfo &board)
{
    return adInputValues(commands.readBlock(AdValuesCommand, AdValuesSubcode), board.board, board.inputs);
}

QString adUnit(bool current)
{
    return current ? QStringLiteral("mA") : QStringLiteral("ohm");
}

QString adMediumName(int medium)
{
    static const char *const names[] = {"Voda", "Pára", "NPára", "Plyn", "Kapalina", "Hmotnost", "Kondenzát",
                                        "ParaKondenzat"};
    if (medium < 0 || medium > 7)
        return QStringLiteral("??");
    return QString::fromUtf8(names[medium]);
}

} // namespace elvor
