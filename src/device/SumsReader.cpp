/*
 * Reads the sum values and format codes of a command code and writes sum records one writeBlock
 * each, with the format fallback that withSumFormatFallback applies.
 */
#include "device/SumsReader.h"


namespace elvor {

SumReading readSumValues(DeviceCommands &commands, quint8 code, int format)
{
    // format is a by-value copy here, so the format that answered is not passed back to the
    // caller.
    return withSumFormatFallback(format, [&](int f) {
        return decodeSumValues(commands.readBlock(code, sumValuesSubcode(f)), f);
    });
}

QStringList readSumFormatCodes(DeviceCommands &commands, quint8 code)
{
    const QByteArray codes = commands.readBlock(code, SumFormatCodesSubcode);
    QStringList out;
    // One text per byte of the reply.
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
