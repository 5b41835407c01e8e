#pragma once

#include <QHash>
#include <QStyle>

#include <initializer_list>

class QTableWidget;
class QToolButton;
class QWidget;

namespace elvor {

// One button of a table navigator: its object name, its key in the language section Navigator
// (the hint) and its icon.
struct NavigatorButton {
    const char *name;
    const char *key;
    QStyle::StandardPixmap icon;
};

// Adds the buttons to `navigator` in a row, icons only, and returns them by key.
QHash<QString, QToolButton *> addNavigatorButtons(QWidget *navigator, std::initializer_list<NavigatorButton> buttons);

// A navigator named `name` whose first, prior, next and last buttons move the grid's current row.
QWidget *makeGridNavigator(QTableWidget *grid, const QString &name, QWidget *parent);

} // namespace elvor
