/*
 * Reads, edits and writes back the values the device's inputs deliver under simulation, all
 * through block command 25. read decodes a time and up to 62 floats, and names fetches one text
 * line per row. write sends the parsed floats, and off ends the simulation with an empty write.
 */
#include "calib/AdSimulation.h"

#include "base/Locale.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "model/Bytes.h"
#include "model/ConversionErrors.h"

namespace elvor {

namespace {
constexpr int MostRows = 62;
constexpr quint8 VariablesCommand = 25;
} // namespace

AdSimulationValues decodeAdSimulationValues(const QByteArray &reply)
{
    AdSimulationValues v;
    const QByteArray bytes = reply.left(255);
    if (bytes.size() >= 4)
        v.time = readU32(bytes, 0);
    // The first 4 bytes are the time, so a 20-byte reply gives 4 rows. The 255-byte cut gives at
    // most 62 rows anyway. A reply under 8 bytes gives none, and trailing bytes short of a float
    // are dropped.
    const qsizetype rows = std::min<qsizetype>(bytes.size() / 4 - 1, MostRows);
    for (qsizetype r = 0; r < rows; ++r)
        v.values.append(readF32(bytes, 4 + 4 * r));
    return v;
}

QString formatAdSimulationCell(float value)
{
    return QString::asprintf("  %9.9f", double(value));
}

QVector<float> parseAdSimulationCells(const QStringList &cells, const Locale &locale)
{
    QVector<float> out;
    for (const QString &cell : cells) {
        bool ok = false;
        const double v = locale.parseFloat(cell, &ok);
        // The first bad cell throws before anything is returned, so a write never gets a partial
        // list.
        if (!ok)
            throw invalidFloatError(cell);
        out.append(float(v));
    }
    return out;
}

bool adSimulationKeyAccepted(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'.';
}

AdSimulationValues AdSimulation::read()
{
    return decodeAdSimulationValues(commands_.readBlock(VariablesCommand, ValuesSubcode));
}

QStringList AdSimulation::names()
{
    return readTextObject(commands_, VariablesCommand, NamesSubcode).lines();
}

void AdSimulation::write(const QVector<float> &values)
{
    QByteArray data;
    for (float v : values)
        appendF32(data, v);
    commands_.writeBlock(VariablesCommand, ValuesSubcode, data);
}

void AdSimulation::off()
{
    commands_.writeBlock(VariablesCommand, OffSubcode, QByteArray());
}

} // namespace elvor
