#pragma once

#include "protocol/ProtocolDevice.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolMeasurement.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTableWidget;
class QTimer;

namespace elvor {

class ItemSelection;
struct Settings;
class DeviceCommands;

// "Protokol - měření": for the point chosen in the protocol window it shows the inputs to apply,
// sets the calibrators, reads the device's variables of the point and judges them, inserts the
// readings into the protocol and records the current outputs. Lives beside the protocol window,
// which owns the document.
class TDProtMer : public QWidget {
    Q_OBJECT

public:
    TDProtMer(ProtocolDocument &document, Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);
    ~TDProtMer() override;

    // Reads the catalogue and prepares point 1 of circuit 1; false (reported) when the device
    // cannot be read.
    bool load();
    // Called by the protocol window: set circuit and point, rebuild, apply calibrators, read.
    void preparePoint(int circuit, int point);
    // Reads the current point now (errors are reported, the grid keeps its values).
    void readPoint();
    // Writes the readings into the protocol's measured values.
    void insertIntoProtocol();
    // Appends the typed current-output points.
    void saveOutputs();
    // One tick of the automatic reading (the timer calls it once a second).
    void tick();
    void setAutomatic(bool on);
    // Lets the user choose the device variable of a result row in "Výběr položek" (not while
    // reading automatically); false when nothing changed.
    bool chooseVariable(int row);
    bool automatic() const;
    int countdown() const { return countdown_; }

    const ProtocolMeasurement &logic() const { return logic_; }

Q_SIGNALS:
    // The protocol file changed (measured values or outputs were written).
    void protocolChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillInputs();
    void fillRows();
    void fillOutputs();
    void applyCalibrators();

    ProtocolDocument &document_;
    Settings &settings_;
    ProtocolMeasurement logic_;
    DeviceMeasurementSource source_;
    std::unique_ptr<ItemSelection> selection_;
    QTableWidget *rows_;
    QTableWidget *inputs_;
    QTableWidget *outputs_;
    QPushButton *auto_;
    QTimer *timer_;
    int countdown_ = 3;
    bool filling_ = false;
};

} // namespace elvor
