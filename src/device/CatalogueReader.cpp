/*
 * Reads and writes the objects of one variable group through commands_, each call addressing the
 * group's command and one of its subcodes. Optional objects (hints, limits) become empty results
 * when the device reports them as not present.
 */
#include "device/CatalogueReader.h"

#include "base/TextRegistry.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"

#include <algorithm>

namespace elvor {

QStringList CatalogueReader::readNames(const VariableGroup &group)
{
    return readTextObject(commands_, group.command, group.namesSubcode).lines();
}

ValueObject CatalogueReader::readValues(const VariableGroup &group, qsizetype count)
{
    ValueObject v = ValueObject::decode(commands_.readBlock(group.command, group.valuesSubcode));
    // Values beyond count are dropped, and a negative count empties the list; a shorter object
    // stays as sent.
    if (v.bits.size() > count)
        v.bits.resize(std::max<qsizetype>(count, 0));
    return v;
}

QStringList CatalogueReader::readHints(const VariableGroup &group)
{
    if (!group.hasHints)
        return {};
    // An absent hints object gives an empty list instead of an error.
    const std::optional<TextObject> hints = readOptionalTextObject(commands_, group.command, group.hintsSubcode());
    return hints ? hints->lines() : QStringList();
}

std::optional<GroupLimits> CatalogueReader::readLimits(const VariableGroup &group)
{
    if (!group.hasLimits)
        return std::nullopt;
    // The three reads share one try, so a not-present answer to any of them drops all the limits
    // rather than keeping those already read.
    try {
        GroupLimits limits;
        limits.first = decodeLimitObject(commands_.readBlock(group.command, group.firstLimitSubcode));
        limits.second = decodeLimitObject(commands_.readBlock(group.command, group.secondLimitSubcode));
        limits.units = readTextObject(commands_, group.command, group.unitsSubcode).lines();
        return limits;
    } catch (const DeviceError &e) {
        if (isNotPresent(e.returnCode()))
            return std::nullopt;
        // Any other device error passes on unchanged.
        throw;
    }
}

void CatalogueReader::writeValues(const VariableGroup &group, const QList<quint32> &bits)
{
    if (!group.writable) {
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("SkupinaNelzeZapsat")));
    }
    // One block carries at most 255 bytes; a longer write would be cut by the link and the
    // device would take a record of the wrong length.
    if (bits.size() * 4 > 255) {
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("PrilisMnohoHodnot")));
    }
    // Reached only with at most 63 values (252 bytes); 64 values would make 256 bytes and are
    // refused above.
    commands_.writeBlock(group.command, group.valuesSubcode, encodeValues(bits));
}

QStringList CatalogueReader::readPickList(PickList list)
{
    const PickListSource s = pickListSource(list);
    return readTextObject(commands_, s.command, s.subcode).lines();
}

} // namespace elvor
