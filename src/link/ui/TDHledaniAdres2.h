#pragma once

#include "link/AddressSearch.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace elvor {

class DeviceCommands;

// "Hledaní adres ": probes a range of addresses at every chosen parity and speed and lists the
// stations that answer. The link's address, speed, parity and probe timeout are restored however
// the search ends.
class TDHledaniAdres2 : public QDialog {
    Q_OBJECT

public:
    explicit TDHledaniAdres2(DeviceCommands &commands, QWidget *parent = nullptr);

    bool searching() const { return search_.running(); }
    void done(int result) override;

Q_SIGNALS:
    void found(const QString &line);

private:
    void hledatClick();
    void vseClick();

    MultiSpeedSearch search_;
    QListWidget *parities_;
    QListWidget *speeds_;
    QSpinBox *min_;
    QSpinBox *max_;
    QPushButton *hledat_;
    QPushButton *stop_;
    QPlainTextEdit *memo_;
    QLabel *label_;
};

} // namespace elvor
