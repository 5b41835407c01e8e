#pragma once

#include "app/RemotePanel.h"

#include <QDateTime>
#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace elvor {

struct Settings;
class DeviceCommands;
class BalanceBarChart;

// The remote panel (language section Panel): a borderless full-screen window that imitates the
// device's keypad and shows its pages, refreshed once a second (only the active page is read).
// It closes only through the logo button and the password of the setting [Panel] Heslo.
class TDPanel : public QDialog {
    Q_OBJECT
public:
    TDPanel(Settings &settings, DeviceCommands &commands, const QString &schemaIniPath, QWidget *parent = nullptr);
    ~TDPanel() override;

    // The PC clock the panel goes by (tests set their own).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    enum class Link { Busy, Ok, Failed };
    Link linkState() const { return link_; }
    bool refreshFailed() const { return failed_; }
    bool chartShown() const;
    int balanceReloads() const { return balanceReloads_; }
    const PanelSchemaConfig &schema() const { return schema_; }

    QTabWidget *PageControl1;
    QLabel *LDatCas;
    QFrame *Panel2;
    QFrame *Panel485;
    QLabel *ImageRed, *ImageYellow, *ImageGreen;
    QPushButton *BLeva, *BPrava, *BNahoru, *BDolu, *BEnter, *BESC, *BF1, *BLogo;
    QTableWidget *SGUzivatel, *SGProvoz, *SGSumy, *SGKonfigurace, *SGServis;
    QListWidget *LBDiagnostika;
    QPushButton *BVynulovat;
    QLabel *Image11, *Image22;
    QStackedWidget *BilanceStack;
    QTabWidget *BilancePages;
    std::array<QTableWidget *, BalancePageCount> balanceGrids{};
    QComboBox *CBHodnotaGrafu;
    BalanceBarChart *BilanceGraf;
    QLabel *LBilanceCas;
    QStackedWidget *SchemaStack;
    QLabel *LPopis;
    std::array<QLabel *, PanelSchemaConfig::VariableCount> schemaValues{};
    std::array<QLabel *, PanelSchemaConfig::SumCount> schemaSums{};
    QTimer *Timer1;

public Q_SLOTS:
    // Once a second: the device clock, the active page, the self-diagnostic messages.
    void Timer1Timer();
    void BLevaClick();
    void BPravaClick();
    void BNahoruClick();
    void BDoluClick();
    void BEnterClick();
    void BESCClick();
    void BF1Click();
    void BLogoClick();
    void BVynulovatClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    // Escape and the window's close button do not end the panel; only the password does.
    void reject() override;

private:
    void pageChanged(int index);
    void setLink(Link state);
    void reloadBalance();
    void showBalance();
    void drawChart();
    void scrollActive(int delta);
    void showMessages(const QStringList &messages);
    QTableWidget *activeGrid() const;

    Settings &settings_;
    DeviceCommands &commands_;
    RemotePanelReader reader_;
    PanelSchemaConfig schema_;
    PanelBalanceSchedule schedule_;
    PanelBalanceData balance_;
    std::function<QDateTime()> now_;
    Link link_ = Link::Ok;
    bool failed_ = false;
    int balanceReloads_ = 0;
    bool unlocked_ = false;
};

} // namespace elvor
