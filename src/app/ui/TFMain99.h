#pragma once

#include "app/MainWindowLogic.h"
#include "app/StartOptions.h"
#include "link/LinkInterfaces.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <chrono>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace elvor {

struct AppContext;
class DataCollectionHook;
class StatusPanel;

// The main window: the menu bar that opens every dialog, the tool strip with the quick buttons,
// the error counter and the data-collection indicator, the processor-load strip, the status line
// (link state, hint, data-written flash) and the 100 ms timer.
//
// Menu items, quick buttons and the clickable panels run handlers registered by the item's
// object name (setMenuHandler); a quick button shares the handler of its menu item. An item
// without a handler tells the user that the function is not available yet. Every control carries
// its given object name, which is also its key in the language file's section `Main`.
class TFMain99 : public QMainWindow, public DataWrittenListener {
    Q_OBJECT

public:
    TFMain99(AppContext &context, const StartOptions &options, QWidget *parent = nullptr);
    ~TFMain99() override;

    // The start-up of the window, in this order: working folders, settings file, language file,
    // window texts, placement, the saved port, the optional greeting of the device, the start
    // options; then the timer runs. A folder that cannot be created throws InputError (the
    // program must not start); every other failure is shown and the start goes on.
    void initialize();

    void setMenuHandler(const QString &objectName, std::function<void()> handler);
    bool hasMenuHandler(const QString &objectName) const;
    // What a click on the item does: its handler, with any failure shown in an error box.
    void triggerMenu(const QString &objectName);

    // Whether the factory functions are shown ("-servis").
    bool factoryFunctionsShown() const { return options_.servis; }

    // Non-modal device views: owned by the main window, deleted when the user closes them.
    void showView(QWidget *view);

    // How long the processor-load strip leaves the device alone after a failed read (the
    // default: WorkloadPolling::DefaultBackoffMs).
    void setWorkloadBackoff(std::chrono::milliseconds backoff) { workloadPolling_.setBackoffMs(backoff.count()); }

    // The data collection, once it exists; the timer asks it once per new second.
    void setDataCollection(DataCollectionHook *hook) { collection_ = hook; }
    bool collecting() const { return collecting_; }
    // The processor-load graph, once it exists: closes its window.
    void setLoadGraphCloser(std::function<void()> close) { closeLoadGraph_ = std::move(close); }
    // Before the firmware upload opens: the data collection, the processor-load graph and the
    // processor-load strip are switched off, so that nothing else uses the link meanwhile.
    void switchOffForFirmwareUpload();

    // Link state on the status line: "[port] address / speed / parity", or "RS485 vypnuta"
    // while no port is open; the panel's colour marks broadcast (254, 255) and reserved
    // (251 to 253) addresses.
    void updateHintDisplay();
    // The window's texts from the Czech defaults and the language file in force.
    void applyTexts();

    // A second start of the program asked for this window.
    void bringToFront();

    // DataWrittenListener: a write acknowledged by the device; the timer shows the flash.
    void dataWritten() override { flash_.notifyWritten(); }

public Q_SLOTS:
    // The 100 ms tick: collection cycle when due, error counter, load strip, data-written flash.
    void Timer1Timer();

Q_SIGNALS:
    // The window has closed: port closed, settings saved. The program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildMenus();
    void buildStrips();
    void registerBuiltInHandlers();
    void applyServisVisibility(bool shown);
    void loadSettings();
    void placeWindow();
    void openSavedPort();
    void applyStartOptions();

    void showNotAvailable(const QString &objectName);
    void toggleCollection();
    void toggleCollectAfterStart();
    void toggleProcessorLoad();
    void changeLanguageFromMenu();
    void refreshWorkload();
    void showCollectionState();

    AppContext &ctx_;
    StartOptions options_;
    PortOverride portOverride_;
    bool settingsLoadFailed_ = false;

    QHash<QString, QAction *> actions_;
    QHash<QString, QMenu *> menus_;
    QHash<QString, std::function<void()>> handlers_;

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *LSerError = nullptr;
    StatusPanel *SigNet = nullptr;
    QFrame *Panel3 = nullptr;
    StatusPanel *PAdresa = nullptr;
    QLabel *PHint = nullptr;
    QLabel *PStatusOk = nullptr;
    QFrame *PZatez = nullptr;
    StatusPanel *Pi2c = nullptr;
    StatusPanel *PAplik = nullptr;
    StatusPanel *PUsart = nullptr;
    StatusPanel *PAD = nullptr;
    StatusPanel *PCas = nullptr;
    StatusPanel *PIdle = nullptr;
    StatusPanel *PUser = nullptr;
    QTimer *Timer1 = nullptr;

    DataWrittenFlash flash_;
    WorkloadPolling workloadPolling_;
    QElapsedTimer monotonic_;
    DataCollectionHook *collection_ = nullptr;
    bool collecting_ = false;
    std::function<void()> closeLoadGraph_;
    int lastSecond_ = -1;
};

} // namespace elvor
