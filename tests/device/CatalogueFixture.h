#pragma once

#include "device/ItemCatalogue.h"
#include "model/Catalogue.h"
#include "sim/SimBus.h"
#include "sim/VirtualDevice.h"
#include "support/SimLink.h"

#include <QDateTime>

// A small catalogue: group 0 "Okamžité" (one sub-value, 4 B an item) with A to D, group 1
// "Maxima" (three sub-values costing 12, 8, 8 B) with X and Y.
inline elvor::CatalogueSource smallCatalogue()
{
    elvor::CatalogueSource s;
    s.groupNames = {QStringLiteral("Okamžité"), QStringLiteral("Průměry")};
    s.subValues = {QStringList{QStringLiteral("hodnota")},
                   QStringList{QStringLiteral("průměr"), QStringLiteral("minimum"), QStringLiteral("maximum")},
                   QStringList{}, QStringList{}};
    s.costTable = QByteArray::fromHex("04000000" "0c080800" "00000000" "00000000");
    s.calculationTypes = QByteArray::fromHex("0004" "0000000000000000000000000000");
    s.itemNames = {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
                   {QStringLiteral("X"), QStringLiteral("Y")}};
    return s;
}

// A virtual device with a frozen clock, reached through the real link.
struct CatalogueSim {
    elvor::SimLink sim;
    std::shared_ptr<elvor::sim::VirtualDevice> device;

    explicit CatalogueSim(elvor::sim::Profile profile = elvor::sim::Profile::Elvor29) : sim(profile)
    {
        device = std::make_shared<elvor::sim::VirtualDevice>(
            0, profile, QDateTime(QDate(2025, 3, 10), QTime(12, 7, 0)));
        sim.bus->addDevice(device);
        sim.link.portSettings().responseTimeoutMs = 200;
        sim.link.setMaxRetransmission(1);
        sim.open();
    }
    elvor::DeviceCommands &commands() { return sim.commands; }
    elvor::sim::ObjectStore &store() { return device->store(); }
};
