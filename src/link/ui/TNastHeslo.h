#pragma once

#include "device/PasswordChange.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace elvor {

class DeviceCommands;

// Changing the user (Subcode 0) or metrological (0x40000000) password of the device: the user
// types the current password, the new one and its confirmation, one step each; the prompt
// follows the state the device reports after every step.
class TNastHeslo : public QDialog {
    Q_OBJECT

public:
    TNastHeslo(DeviceCommands &commands, quint32 subcode, QWidget *parent = nullptr);

    // Reads the state first; when that fails the error is shown and the dialog does not open.
    int exec() override;
    // The reading part of exec(): false (after showing the error) when the state could not be
    // read.
    bool load();

Q_SIGNALS:
    // After each step, with the prompt now shown (tests follow the procedure through it).
    void stepDone(const QString &prompt);

private:
    void showStatus(const PasswordChange::Status &status);
    void okClick();

    PasswordChange change_;
    QLineEdit *heslo_;
    QLabel *napis_;
    QLabel *casDat_;
};

} // namespace elvor
