/*
 * Reads device variables by name and sends values to up to two calibrators.
 * DeviceMeasurementSource fills its item catalogue from the device on first use, then looks up
 * each variable name there and reads its value through the cache, turning a cache error into
 * LinkError. LinkCalibratorSink forwards a value to calibrator 1 or 2 only when that link is open.
 */
#include "protocol/ProtocolDevice.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "link/CalibratorLink.h"
#include "link/LinkError.h"
#include "protocol/ProtocolTexts.h"

namespace elvor {

namespace {
const TextRegistration kTexts{
    {"DProtMer", "NeznamaPromenna", "Přístroj nemá proměnnou \"%1\"."},
    {"DProtMer", "CteniSelhalo", "Proměnnou \"%1\" nelze přečíst: %2"},
    {"DProtMer", "MeatestOdmitl", "Meatest %1 nepřijal hodnotu %2."},
};
} // namespace

DeviceMeasurementSource::DeviceMeasurementSource(DeviceCommands &commands) : commands_(commands), cache_(commands) {}

void DeviceMeasurementSource::ensureCatalogue()
{
    // The catalogue is filled once per source, and later calls reuse it.
    if (filled_)
        return;
    catalogue_.fill(commands_, CatalogueMode::Plain);
    filled_ = true;
}

QStringList DeviceMeasurementSource::names()
{
    ensureCatalogue();
    QStringList l;
    for (const CatalogueEntry &e : catalogue_.entries())
        l << e.name;
    return l;
}

const ItemCatalogue &DeviceMeasurementSource::catalogue()
{
    ensureCatalogue();
    return catalogue_;
}

double DeviceMeasurementSource::read(const QString &variable)
{
    ensureCatalogue();
    const std::optional<int> i = catalogue_.indexOfName(variable);
    if (!i)
        throw InputError(protMerText("NeznamaPromenna").arg(variable));
    const CatalogueEntry &e = catalogue_.entries().at(*i);
    const double v = cache_.value(e.kind, e.item);
    // The cache reports a failure through lastError() rather than through the returned value, so
    // lastError() is checked after each read.
    if (!cache_.lastError().isEmpty())
        throw LinkError(protMerText("CteniSelhalo").arg(variable, cache_.lastError()));
    return v;
}

bool LinkCalibratorSink::enabled(int calibrator) const
{
    if (calibrator < 1 || calibrator > 2)
        return false;
    const CalibratorLink *l = links_[calibrator - 1];
    return l && l->isOpen();
}

void LinkCalibratorSink::setValue(int calibrator, double value)
{
    // A calibrator number outside 1..2 or a closed link is silently ignored rather than treated as
    // an error.
    if (!enabled(calibrator))
        return;
    if (links_[calibrator - 1]->setValue(value) != 0)
        throw LinkError(protMerText("MeatestOdmitl").arg(calibrator).arg(CalibratorLink::formatValue(value)));
}

} // namespace elvor
