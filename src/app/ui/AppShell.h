#pragma once

#include "link/PrompterConfirm.h"
#include "app/StartOptions.h"
#include "app/ui/TOdblokHeslo.h"

#include <memory>

namespace elvor {

struct AppContext;
class TDMonitor;
class TFMain99;
class TFProgress;
class CollectionController;

// The windows that live as long as the program, created in their order (main window, monitor,
// progress window, data collection) and installed on the link: the monitor sees the traffic, the progress window
// shows long transfers, the password dialog and the confirmation answer the device's return
// codes 12/13 and 10, the main window flashes when data were written. The menus are wired.
// The destructor takes all of it off the link again.
class AppShell {
public:
    AppShell(AppContext &context, const StartOptions &options);
    ~AppShell();
    AppShell(const AppShell &) = delete;
    AppShell &operator=(const AppShell &) = delete;

    TFMain99 &mainWindow() { return *main_; }
    TDMonitor &monitor() { return *monitor_; }
    TFProgress &progress() { return *progress_; }
    CollectionController &collection() { return *collection_; }

    // The main window's start-up, then it is shown and "-panel" opens the remote panel. Throws
    // InputError when a working folder cannot be created: the program must not run then.
    void start();

private:
    AppContext &ctx_;
    StartOptions options_;
    std::unique_ptr<TFMain99> main_;
    std::unique_ptr<TDMonitor> monitor_;
    std::unique_ptr<TFProgress> progress_;
    std::unique_ptr<CollectionController> collection_;
    PasswordDialogPrompt password_;
    PrompterConfirm confirm_;
};

} // namespace elvor
