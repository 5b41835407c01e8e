#pragma once

#include "collect/LoadGraph.h"

#include <QWidget>

class QCheckBox;
class QCustomPlot;
class QLabel;
class QProgressBar;
class QTimer;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Zátěž ELVORu": the device's processor workload sampled once a second, the last 31 samples of
// five loads as lines (newest at the left) and the idle share as a gauge. Any failure of a read
// stops the sampling and leaves the last picture; an answer of the wrong length shows
// "Error linky" and sampling goes on. At most one window; closing stores its position and the
// stay-on-top choice.
class TZatezDoGrafu : public QWidget {
    Q_OBJECT

public:
    TZatezDoGrafu(Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);
    ~TZatezDoGrafu() override;

    // The menu item "Zátěž Graf...": the open window, or a new one.
    static TZatezDoGrafu *open(Settings &settings, DeviceCommands &commands, QWidget *parent);
    // Before a firmware upload.
    static void closeOpen();
    static TZatezDoGrafu *current();

    // One timer tick.
    void sample();
    bool sampling() const;
    const LoadHistory &history() const { return history_; }
    QCustomPlot *chart() const { return chart_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void draw();
    void setStayOnTop(bool on);

    Settings &settings_;
    DeviceCommands &commands_;
    LoadHistory history_;
    QCustomPlot *chart_;
    QLabel *time_;
    QProgressBar *idle_;
    QCheckBox *top_;
    QTimer *timer_;
};

} // namespace elvor
