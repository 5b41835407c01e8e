#pragma once

#include "config/GasComposition.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;

namespace elvor {

class DeviceCommands;

// "Nastavení parametrů vlastností plynu": the eight gas composition parameters of the device's
// compressibility method, with the method's limits.
class TPZemPlyn : public QDialog {
    Q_OBJECT

public:
    explicit TPZemPlyn(DeviceCommands &commands, QWidget *parent = nullptr);

    // Reads labels, method, record and reference conditions; the dialog's messages when one of
    // the three objects is wrong, link and device errors pass on.
    void load();

private:
    void nastavitClick();

    GasComposition logic_;
    GasParameters shown_;
    std::array<QLabel *, GasObjects::ParameterCount> labels_{};
    std::array<QLineEdit *, GasObjects::ParameterCount> edits_{};
    std::array<QString, GasObjects::ParameterCount> shownTexts_;
    QLabel *method_;
    QLabel *count_;
    QLabel *time_;
    QLabel *density_;
    QLabel *viscosity_;
    QLabel *dv2_;
    QLabel *dv3_;
    QLabel *hs3_;
};

} // namespace elvor
