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

    // Reads the state the first prompt follows. Link and device errors pass on (execLoaded shows
    // them and does not open the dialog).
    void load();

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
