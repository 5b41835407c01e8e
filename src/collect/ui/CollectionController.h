#pragma once

#include "app/DataCollectionHook.h"
#include "collect/CollectionSchedule.h"
#include "collect/DataCollection.h"

#include <QString>

class QWidget;

namespace elvor {

class DeviceCommands;
struct Settings;

// The program's one data collection as the main window drives it: the due check and the cycle
// of its timer (with the viewer's refresh after a cycle), the switch, and the settings dialog of
// the menu item "&Nastavení sběru dat...". The configuration file is the setting SberDat/Soubor.
class CollectionController final : public DataCollectionHook {
public:
    CollectionController(Settings &settings, DeviceCommands &commands, DataCollection::Clock clock = {});

    bool collectionDue() override;
    void runCollectionCycle() override;
    void setCollecting(bool on) override;
    int secondsToNextCycle() const override;

    // "&Nastavení sběru dat...": the configuration file is chosen (its extension becomes
    // ".iNet"), loaded and shown in TSberDat. Errors are shown.
    void openSettings(QWidget *parent);

    DataCollection &collection() { return collection_; }

private:
    Settings &settings_;
    DataCollection collection_;
    GraphRefreshGate graphGate_;
};

} // namespace elvor
