#pragma once

#include "views/DisplayReading.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace elvor {

class DeviceCommands;

// The display view ("Zobrazení displejů", language section ZDisp, not modal): the operating and
// service pages of the device's display and its self-diagnostic messages, optionally read every
// few seconds.
class TZDisp : public QWidget {
    Q_OBJECT
public:
    // The PC clock decides between full and quick readings; tests give their own.
    using PcClock = std::function<QDateTime()>;

    TZDisp(DeviceCommands &commands, const DisplayViewSettings &settings, PcClock pcClock = {},
           QWidget *parent = nullptr);

    // Pages, messages and the status word, then the periodic reading as the settings say. Link
    // and device errors pass on, and the periodic reading stays off.
    void load();
    static TZDisp *open(DeviceCommands &commands, const DisplayViewSettings &settings, QWidget *parent = nullptr);

    // The settings as the window has them now (written back when it closes).
    DisplayViewSettings settings() const;

    QLabel *LDatCas;
    QGroupBox *GBProvoz;
    QGroupBox *GBServis;
    QGroupBox *GBAutoDiag;
    QTableWidget *SGProvoz;
    QTableWidget *SGServis;
    QTableWidget *SGAutoDiag;
    QLabel *LHPH;
    QCheckBox *CBPerCist;
    QSpinBox *SEPerCteni;
    QLabel *PCteni;
    QCheckBox *CBZobrOba;
    QPushButton *BPrecist;
    QPushButton *BVynulovat;
    QPushButton *BConfig;
    QTimer *Timer1;

    static const QColor ReadingColor;   // lime while a periodic reading runs
    static const QColor WaitingColor;   // olive between readings
    static const QColor FailedColor;    // red after a failed periodic reading
    static const QColor MarkColor;      // red and navy: the marks the user toggles on page cells
    static const QColor UnmarkColor;

    const ReadingCountdown &countdown() const { return countdown_; }
    QColor panelColor() const;

Q_SIGNALS:
    // The window is closing: PerCist and Perioda (and ZobrObaSloupce) to keep.
    void settingsToSave(const DisplayViewSettings &settings);

public Q_SLOTS:
    // BPrecist: a full reading; a failure is reported.
    void readClick();
    // The one-second timer.
    void timerTick();
    void clearMessages();
    // Opens the configuration pages (window-modal).
    void openConfiguration();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showReading(const DisplayReader::Reading &r);
    void showMessages(const QStringList &messages);
    void setPanel(const QColor &c);
    void layoutPageColumns();
    void toggleCellMark(QTableWidget *grid, int row, int column);

    DeviceCommands &commands_;
    PcClock pcClock_;
    DisplayReader reader_;
    ReadingCountdown countdown_;
    bool bothLines_;
    bool periodicAtStart_;
};

} // namespace elvor
