#pragma once

#include "model/GasRecord.h"

#include <QStringList>
#include <array>

namespace elvor {

class DeviceCommands;

// What the gas parameters dialog shows.
struct GasParameters {
    QStringList labels;     // exactly 8; an empty one: the parameter is not used
    QString methodName;     // as the device names its method
    GasRecord current;
    // The reference conditions of the density and of the viscosity, GasReferenceMissing where
    // the constants do not name them.
    double densityT = GasReferenceMissing;
    double densityP = GasReferenceMissing;
    double viscosityT = GasReferenceMissing;
    double viscosityP = GasReferenceMissing;

    std::array<GasEditRule, GasObjects::ParameterCount> rules() const
    {
        return gasEditRules(current.method, labels);
    }
};

using GasValues = std::array<float, GasObjects::ParameterCount>;

// Reads and sets the gas composition parameters.
class GasComposition {
public:
    explicit GasComposition(DeviceCommands &commands) : commands_(commands) {}

    // Labels, method name, current record, then the reference conditions from the constants
    // groups (a group that cannot be read is skipped). A label list that is not 8 lines, an
    // empty method name or a record that is not 40 bytes throws InputError with the dialog's
    // message; link and device errors pass on.
    GasParameters read();

    // Throws InputError naming the first visible, enabled parameter outside its range.
    static void check(const GasParameters &shown, const GasValues &values);
    // Checks, then writes the 8 floats. A hidden or disabled parameter goes back as it was read.
    void write(const GasParameters &shown, const GasValues &values);
    // "Parametry plynu nastaveny"
    static QString writtenMessage();

private:
    DeviceCommands &commands_;
};

// The values of the constants whose names contain "RonTn", "RonPn", "mivT" and "mivP", taken
// from the first entry that matches; GasReferenceMissing where none does.
std::array<double, 4> findGasReference(const QList<std::pair<QStringList, QList<float>>> &groups);

} // namespace elvor
