#pragma once

#include "base/Errors.h"
#include "ui/DialogTexts.h"

#include <QDialog>
#include <QWidget>
#include <utility>

namespace elvor {

// Windows that read the device before they are shown have `void load()`, which throws
// ElvorError when a read fails. Only the openers below show that error, and the window is then
// not shown: a window never reports its own load.

// Runs view.load(); a failure is shown through prompter() as an error message. False when it
// failed.
template <typename View>
bool loadReported(View &view)
{
    try {
        view.load();
        return true;
    } catch (const ElvorError &e) {
        showError(e);
        return false;
    }
}

// The menu command of a view: the window is created as a top-level window that deletes itself
// when closed, loaded, and shown; null when the load failed (nothing opens).
template <typename View, typename... Args>
View *openLoadedView(Args &&...args)
{
    auto *view = new View(std::forward<Args>(args)...);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    if (!loadReported(*view)) {
        delete view;
        return nullptr;
    }
    view->show();
    return view;
}

// A modal dialog: loaded, then run; Rejected without being shown when the load failed.
template <typename Dialog>
int execLoaded(Dialog &dialog)
{
    if (!loadReported(dialog))
        return QDialog::Rejected;
    return dialog.exec();
}

} // namespace elvor
