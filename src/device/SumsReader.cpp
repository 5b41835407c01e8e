#include "device/SumsReader.h"

#include "link/DeviceCommands.h"
#include "link/LinkError.h"

#include <algorithm>

namespace elvor {

SumReading readSumValues(DeviceCommands &commands, quint8 code, int format)
{
    format = std::clamp(format, 0, SumFormatCount - 1);
    for (;;) {
        try {
            return decodeSumValues(commands.readBlock(code, sumValuesSubcode(format)), format);
        } catch (const DeviceError &e) {
            const bool missingFormat = e.returnCode() == RcNotPresent || e.returnCode() == RcSumsNotPresent;
            if (!missingFormat || format == 0)
                throw;
            --format;
        }
    }
}

QStringList readSumFormatCodes(DeviceCommands &commands, quint8 code)
{
    const QByteArray codes = commands.readBlock(code, SumFormatCodesSubcode);
    QStringList out;
    for (char c : codes)
        out.append(sumFormatCodeText(quint8(c)));
    return out;
}

namespace {
void writeEach(DeviceCommands &commands, quint8 code, const QList<UserSumWrite> &writes)
{
    for (const UserSumWrite &w : writes)
        commands.writeBlock(code, w.subcode, w.bytes);
}
} // namespace

void writeUserSums(DeviceCommands &commands, const QList<UserSumWrite> &writes)
{
    writeEach(commands, XUsrSum, writes);
}

void writeSums(DeviceCommands &commands, const QList<UserSumWrite> &writes)
{
    writeEach(commands, XSum, writes);
}
} // namespace elvor
