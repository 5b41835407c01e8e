#pragma once

#include "link/CommTest.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace elvor {

// "Nízkoúrovňový test komunikace": one hand-made frame, an MBus+ request or a plain M-Bus short
// frame, and its answer byte by byte.
class TDReadMem : public QDialog {
    Q_OBJECT

public:
    explicit TDReadMem(DeviceLink &link, QWidget *parent = nullptr);

    void sendMbusPlus();   // BMBusPlus
    void sendMbus();       // BMBus

private:
    void send(const QByteArray &frame);
    void showOutcome(const CommTest::Outcome &o);
    void modeChanged(int index);

    CommTest test_;
    QComboBox *plus_;
    QStackedWidget *panels_;
    QComboBox *control_;
    QComboBox *ci_;
    QLineEdit *subcode_;
    QComboBox *mbus_;
    QTableWidget *transmition_;
    QTableWidget *reception_;
    QLineEdit *receivedSubcode_;
    QLineEdit *cas_;
    QPushButton *copySubcode_;
};

} // namespace elvor
