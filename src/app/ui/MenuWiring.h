#pragma once

namespace elvor {

struct AppContext;
class TFMain99;

// Connects the menu items of the main window to the windows that serve them. Every window that
// a menu item opens is registered here, in one place, by the item's object name.
void wireMenus(TFMain99 &window, AppContext &context);

} // namespace elvor
