#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Broadcast RTC": sets the clock of every device on the bus at once.
class TDBroadcastRTC : public QDialog {
    Q_OBJECT

public:
    // `applyPort` copies the saved settings into the link and reopens the port.
    TDBroadcastRTC(Settings &settings, DeviceCommands &commands, std::function<void()> applyPort,
                   QWidget *parent = nullptr);

    void setClockSource(std::function<QDateTime()> now) { now_ = std::move(now); }
    // NastavitCas.
    void nastavitCas();

private:
    Settings &settings_;
    DeviceCommands &commands_;
    std::function<void()> applyPort_;
    std::function<QDateTime()> now_;
    QCheckBox *dlePc_;
    QLineEdit *cas_;
    QLineEdit *dat_;
    QLineEdit *heslo_;
};

} // namespace elvor
