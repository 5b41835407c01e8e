#pragma once

#include "config/SerialLineSettings.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Nastavení Elvoru - komunikace": station address, baud rate, parity, Modbus byte order and
// maximum telegram lengths of the device's serial lines, in whichever of the four record
// generations the device has. After a write the PC's link follows the line it is connected over.
class TSetElvorUsart : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1121;

    // `applyPort` reopens the PC's port with the saved settings (the follow-up after a write).
    TSetElvorUsart(Settings &settings, DeviceCommands &commands, std::function<void()> applyPort,
                   QWidget *parent = nullptr);

    // Reads the record and fills the lines its generation has. Link and device errors and a
    // record of an unknown length pass on (execLoaded shows them; the dialog does not open).
    void load();

private:
    struct Line {
        QGroupBox *group;
        QSpinBox *address;
        QComboBox *speed;
        QComboBox *parity;
        QLabel *byteOrderLabel;
        QComboBox *byteOrder;
        QLabel *panel;
        QGroupBox *lengths;
        QSpinBox *mbus;
        QSpinBox *mbusPlus;
        QLabel *modbusLabel;
        QSpinBox *modbus;
        std::array<QLabel *, 3> overhead;
    };

    Line buildLine(int n);
    void fill();
    QList<SerialLineForm> formFromControls() const;
    void updateMaximumBoxes();
    void nastavitClick();

    Settings &settings_;
    SerialLineSettings logic_;
    std::function<void()> applyPort_;
    SerialLineDevice device_;
    QList<SerialLineForm> shown_;     // what the controls were filled with
    std::array<Line, 4> lines_;
    QCheckBox *maxMbus_;
    QCheckBox *maxMbusPlus_;
    QCheckBox *maxModbus_;
};

} // namespace elvor
