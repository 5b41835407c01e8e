/*
 * Creates the windows that live for the whole program, publishes them through the shared context,
 * and registers them with the link and the command layer as observers, sinks and prompts before
 * the menus are wired. The destructor body clears each of those pointers first. It runs before the
 * members are destroyed, so nothing reachable through the context or the link still points into a
 * window while it is being torn down.
 */
#include "app/ui/AppShell.h"

#include "app/ui/AppContext.h"
#include "app/ui/MenuWiring.h"
#include "app/ui/TDMonitor.h"
#include "app/ui/TFMain99.h"
#include "ui/TFProgress.h"
#include "collect/ui/CollectionController.h"
#include "collect/ui/TZatezDoGrafu.h"
#include "link/DeviceCommands.h"

namespace elvor {

AppShell::AppShell(AppContext &context, const StartOptions &options) : ctx_(context), options_(options)
{
    main_ = std::make_unique<TFMain99>(ctx_, options_);
    monitor_ = std::make_unique<TDMonitor>();
    progress_ = std::make_unique<TFProgress>();
    collection_ = std::make_unique<CollectionController>(ctx_.settings, ctx_.commands);
    // A long transfer shows the progress window and lets the timer in between its requests.
    collection_->collection().setTransferCheck([this] { return progress_ && progress_->isVisible(); });
    // Needs main_, created above, to exist already.
    password_.setParent(main_.get());

    ctx_.mainWindow = main_.get();
    ctx_.monitor = monitor_.get();
    ctx_.progress = progress_.get();
    ctx_.collection = collection_.get();
    main_->setDataCollection(collection_.get());
    main_->setLoadGraphCloser([] { TZatezDoGrafu::closeOpen(); });
    ctx_.link.setTrafficObserver(monitor_.get());
    ctx_.link.setDataWrittenListener(main_.get());
    ctx_.commands.setProgressSink(progress_.get());
    ctx_.commands.setPasswordPrompt(&password_);
    ctx_.commands.setConfirmPrompt(&confirm_);

    wireMenus(*main_, ctx_);
}

AppShell::~AppShell()
{
    ctx_.commands.setConfirmPrompt(nullptr);
    ctx_.commands.setPasswordPrompt(nullptr);
    ctx_.commands.setProgressSink(nullptr);
    ctx_.link.setDataWrittenListener(nullptr);
    ctx_.link.setTrafficObserver(nullptr);
    ctx_.progress = nullptr;
    ctx_.collection = nullptr;
    main_->setDataCollection(nullptr);
    // Closes any open load graph while the context and command objects it was opened with are
    // still set.
    TZatezDoGrafu::closeOpen();
    ctx_.monitor = nullptr;
    ctx_.mainWindow = nullptr;
}

void AppShell::start()
{
    main_->initialize();
    main_->show();
    // Runs the same handler as the "Panel2" menu item that wireMenus registers.
    if (options_.panel)
        main_->triggerMenu(QStringLiteral("Panel2"));
}

} // namespace elvor
