#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Modbus RTU - dostupné adresy": the report of the Modbus input registers of the connected
// device, in hexadecimal or decimal, and its saving as a text file. Writes nothing to the device.
class TModBusAdresy : public QWidget {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1900;

    TModBusAdresy(DeviceCommands &commands, Settings &settings, QWidget *parent = nullptr);

    // The menu command: creates the window, builds the report and shows it; a link or device
    // error is shown through prompter() and nothing opens (null).
    static TModBusAdresy *open(DeviceCommands &commands, Settings &settings, QWidget *parent = nullptr);

    // Builds the report from the device. Errors of the identification pass on.
    void load();

private:
    void hexClick();

    DeviceCommands &commands_;
    Settings &settings_;
    QCheckBox *hex_;
    QPlainTextEdit *memo_;
};

} // namespace elvor
