/*
 * Builds rows of icon-only tool buttons for table navigators, and wires one such row to move a
 * QTableWidget's current row. addNavigatorButtons lays the buttons out and returns them keyed by
 * their language key. makeGridNavigator uses it for first, prior, next and last, and connects each
 * button to a clamped move.
 */
#include "archive/ui/RowNavigator.h"

#include "base/TextRegistry.h"

#include <QHBoxLayout>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"Navigator", "First", "Na první"},
    {"Navigator", "Prior", "Na předchozí"},
    {"Navigator", "Next", "Na následující"},
    {"Navigator", "Last", "Na poslední"},
    {"Navigator", "Insert", "Vložit záznam"},
    {"Navigator", "Delete", "Smazat záznam"},
    {"Navigator", "Edit", "Editace"},
    {"Navigator", "Post", "Uložit změny"},
    {"Navigator", "Cancel", "Zrušit změny"},
    {"Navigator", "Refresh", "Znovu načtení databáze"},
};

} // namespace

QHash<QString, QToolButton *> addNavigatorButtons(QWidget *navigator, std::initializer_list<NavigatorButton> buttons)
{
    auto *row = new QHBoxLayout(navigator);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    QHash<QString, QToolButton *> byKey;
    for (const NavigatorButton &b : buttons) {
        auto *button = new QToolButton(navigator);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setIcon(navigator->style()->standardIcon(b.icon));
        // The hint from the Navigator section serves as both tooltip and button text; with
        // ToolButtonIconOnly the text is not drawn.
        const QString hint = registeredText(QStringLiteral("Navigator"), QString::fromLatin1(b.key));
        button->setToolTip(hint);
        button->setText(hint);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        row->addWidget(button);
        // A repeated key replaces the earlier entry in the hash, but both buttons stay in the row.
        byKey.insert(QString::fromLatin1(b.key), button);
    }
    return byKey;
}

QWidget *makeGridNavigator(QTableWidget *grid, const QString &name, QWidget *parent)
{
    auto *navigator = new QWidget(parent);
    navigator->setObjectName(name);
    const auto buttons = addNavigatorButtons(navigator, {
        {"NavFirst", "First", QStyle::SP_MediaSkipBackward},
        {"NavPrior", "Prior", QStyle::SP_MediaSeekBackward},
        {"NavNext", "Next", QStyle::SP_MediaSeekForward},
        {"NavLast", "Last", QStyle::SP_MediaSkipForward},
    });
    // Moves only when the grid has rows. The target is clamped to 0..rowCount-1, and the column
    // stays the current one, or 0 when none is current (-1). For example, Next on the last of 5
    // rows asks for row 5 and stays on row 4.
    const auto goTo = [grid](int row) {
        if (grid->rowCount() > 0)
            grid->setCurrentCell(std::clamp(row, 0, grid->rowCount() - 1), std::max(0, grid->currentColumn()));
    };
    // The grid is the context object, so these connections end when the grid is destroyed.
    QObject::connect(buttons.value(QStringLiteral("First")), &QToolButton::clicked, grid, [goTo] { goTo(0); });
    QObject::connect(buttons.value(QStringLiteral("Prior")), &QToolButton::clicked, grid,
                     [grid, goTo] { goTo(grid->currentRow() - 1); });
    QObject::connect(buttons.value(QStringLiteral("Next")), &QToolButton::clicked, grid,
                     [grid, goTo] { goTo(grid->currentRow() + 1); });
    QObject::connect(buttons.value(QStringLiteral("Last")), &QToolButton::clicked, grid,
                     [grid, goTo] { goTo(grid->rowCount() - 1); });
    return navigator;
}

} // namespace elvor
