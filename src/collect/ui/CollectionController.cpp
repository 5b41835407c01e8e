/*
 * Connects the one DataCollection to the main window's hook. Due checks, cycles and the switch go
 * straight to the collection. After each cycle, a graph gate decides whether the viewer of the
 * same table also redraws its graph. The gate is reset to the collection's clock when collecting
 * starts and when a configuration file is chosen.
 */
#include "collect/ui/CollectionController.h"

#include "archive/ui/TDDatabaze.h"
#include "base/Errors.h"
#include "base/Folders.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "collect/ui/TSberDat.h"
#include "ui/DialogTexts.h"

#include <QFileInfo>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SberDat", "KonfiguracniSoubor", "Konfigurační soubor pro sběr dat"},
    {"SberDat", "FiltrINet", "Sběr dat (*.iNet)|*.iNet"},
};

} // namespace

CollectionController::CollectionController(Settings &settings, DeviceCommands &commands, DataCollection::Clock clock)
    : settings_(settings), collection_(commands, std::move(clock))
{
}

bool CollectionController::collectionDue() { return collection_.due(); }

void CollectionController::runCollectionCycle()
{
    // Runs outside the try, so a failed cycle throws to the caller and the viewer is not told.
    collection_.runCycle();
    // The viewer shows the new row when it is asked to; its failures are not the cycle's.
    try {
        if (TDDatabaze *viewer = TDDatabaze::lastOpened()) {
            // QFileInfo compares the two as files rather than as strings, so different spellings
            // of the same path still match.
            if (QFileInfo(viewer->tablePath()) == QFileInfo(collection_.tablePath()))
                viewer->collectionCycleDone(graphGate_.due(collection_.now()));
        }
    } catch (const std::exception &) {
    }
}

void CollectionController::setCollecting(bool on)
{
    if (on) {
        collection_.start(settings_.SberDat.Soubor);
        graphGate_.reset(collection_.now());
    }
    else
        collection_.stop();
}

int CollectionController::secondsToNextCycle() const
{
    // -1 tells the caller that collecting is off; a negative countdown while on shows as 0.
    return collection_.enabled() ? qMax(0, collection_.schedule().countdown()) : -1;
}

void CollectionController::openSettings(QWidget *parent)
{
    const QString start = settings_.SberDat.Soubor.isEmpty() ? DocumentsFolder() : settings_.SberDat.Soubor;
    const QString chosen = prompter().openFileName(registeredText(QStringLiteral("SberDat"), QStringLiteral("KonfiguracniSoubor")),
                                                   start, registeredText(QStringLiteral("SberDat"), QStringLiteral("FiltrINet")));
    if (chosen.isEmpty())
        return;
    // The setting keeps the new name even when the load below fails.
    settings_.SberDat.Soubor = withConfigExtension(chosen);
    graphGate_.reset(collection_.now());
    try {
        // A failed load shows its error and no dialog opens.
        collection_.load(settings_.SberDat.Soubor);
    } catch (const ElvorError &e) {
        showError(e);
        return;
    }
    TSberDat dialog(collection_, parent);
    dialog.exec();
}

} // namespace elvor
