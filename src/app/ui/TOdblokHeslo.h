#pragma once

#include "link/LinkInterfaces.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace elvor {

class DeviceCommands;

// The password entry the device asks for with return code 13 (user password) or 12
// (metrological password). Ok or Enter sends what was typed; the dialog ends accepted when the
// device took the password, rejected when it refused it (the refusal is shown) or the user
// closed the dialog.
class TOdblokHeslo final : public QDialog {
    Q_OBJECT

public:
    TOdblokHeslo(int returnCode, DeviceCommands &commands, QWidget *parent = nullptr);

    int returnCode() const { return returnCode_; }

public Q_SLOTS:
    void BOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int returnCode_;
    DeviceCommands &commands_;
    QLabel *LNapis1 = nullptr;
    QLineEdit *EHeslo = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *BOk = nullptr;
    QPushButton *BClose = nullptr;
};

// The link's password prompt: the dialog above, modal, over the given window.
class PasswordDialogPrompt final : public PasswordPrompt {
public:
    explicit PasswordDialogPrompt(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    bool unlock(int returnCode, DeviceCommands &commands) override;

private:
    QWidget *parent_;
};

} // namespace elvor
