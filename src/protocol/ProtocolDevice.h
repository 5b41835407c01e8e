#pragma once

#include "device/ItemCatalogue.h"
#include "device/ValueCache.h"
#include "protocol/ProtocolMeasurement.h"

#include <array>
#include <memory>

namespace elvor {

class CalibratorLink;
class DeviceCommands;

// The device's current values by catalogue name, read through the value cache: each device
// object once per reading of a point (clear() before each). The catalogue is read at the first
// request.
class DeviceMeasurementSource final : public MeasurementSource {
public:
    explicit DeviceMeasurementSource(DeviceCommands &commands);
    // Throws InputError for a name the device does not list and LinkError when the read fails.
    double read(const QString &variable) override;
    void clear() { cache_.clear(); }
    // The catalogue names (read on first use), for the variable selector.
    QStringList names();
    // The catalogue itself (read on first use); it stays as it is for the life of the source.
    const ItemCatalogue &catalogue();

private:
    void ensureCatalogue();
    DeviceCommands &commands_;
    ItemCatalogue catalogue_;
    bool filled_ = false;
    ValueCache cache_;
};

// The calibrators on their links; a calibrator without an open link is not enabled.
class LinkCalibratorSink final : public CalibratorSink {
public:
    LinkCalibratorSink(CalibratorLink *first, CalibratorLink *second) : links_{first, second} {}
    bool enabled(int calibrator) const override;
    // Throws LinkError when the calibrator does not answer or does not acknowledge the value.
    void setValue(int calibrator, double value) override;

private:
    std::array<CalibratorLink *, 2> links_;
};

} // namespace elvor
