#pragma once

#include <QWidget>
#include <utility>

namespace elvor {

// The menu command of a view whose load() reports its own failure and returns false: the
// window is created as a top-level window that deletes itself when closed, loaded, and shown;
// null when the load failed (nothing opens).
template <typename View, typename... Args>
View *openLoadedView(Args &&...args)
{
    auto *view = new View(std::forward<Args>(args)...);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    if (!view->load()) {
        delete view;
        return nullptr;
    }
    view->show();
    return view;
}

} // namespace elvor
