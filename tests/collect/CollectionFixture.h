#pragma once

#include "base/Folders.h"
#include "collect/CollectionConfig.h"
#include "collect/DataCollection.h"
#include "device/CatalogueFixture.h"
#include "sim/FaultPlan.h"

#include <QDateTime>
#include <QTemporaryDir>

// A data collection on a virtual device whose clock stands still, with a PC clock the test
// moves, and its files in a temporary folder.
struct CollectionFixture {
    QTemporaryDir dir;
    CatalogueSim device;
    QDateTime pcNow{QDate(2026, 3, 2), QTime(12, 0, 0)};
    elvor::DataCollection collection{device.commands(), [this] { return pcNow; }};
    elvor::ItemCatalogue catalogue;

    CollectionFixture()
    {
        elvor::setFolderRoots(dir.path(), dir.path());
        catalogue.fill(device.commands(), elvor::CatalogueMode::Plain);
    }
    ~CollectionFixture() { elvor::setFolderRoots(QString(), QString()); }

    // The name of the first plain catalogue item of a kind (the n-th with n).
    QString nameOfKind(int kind, int n = 0) const
    {
        for (const elvor::CatalogueEntry &e : catalogue.entries())
            if (e.kind == kind && n-- == 0)
                return e.name;
        qFatal("the virtual device lists no item of kind %d", kind);
    }
    QString configPath() const { return dir.filePath(QStringLiteral("sber.iNet")); }
    QString tablePath() const { return dir.filePath(QStringLiteral("sber.dbf")); }

    void writeConfig(const QStringList &items, int period = 10, int unit = 1)
    {
        elvor::CollectionConfig c;
        c.dbfFile = tablePath();
        c.items = items;
        c.period = period;
        c.unit = unit;
        c.write(configPath());
    }
    void setFaults(const char *faults) { device.sim.bus->setFaults(elvor::sim::FaultPlan::parse(QString::fromLatin1(faults))); }

    // The next second as the main window's timer sees it: whether a cycle was due (and ran).
    bool tick()
    {
        pcNow = pcNow.addSecs(1);
        if (!collection.due())
            return false;
        try {
            last = collection.runCycle();
            lastError.clear();
        } catch (const elvor::ElvorError &e) {
            lastError = e.message();
        }
        return true;
    }
    elvor::CycleOutcome last;
    QString lastError;
};
