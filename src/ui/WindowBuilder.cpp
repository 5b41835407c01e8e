/*
 * Does the naming and text lookup for WindowBuilder. Each control gets its object name. In
 * Lookup::Texts mode it also gets its caption and hint through applyControlTexts, with keys_
 * turning names into language keys. The window title follows its own order of precedence for the
 * Caption key.
 */
#include "ui/WindowBuilder.h"

#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "ui/WindowTexts.h"

#include <QLabel>
#include <QPushButton>

namespace elvor {

QString WindowBuilder::text(QAnyStringView key) const
{
    return registeredText(section_, key.toString());
}

void WindowBuilder::nameWindow(QWidget *window, QAnyStringView name, const QString &title) const
{
    window->setObjectName(name.toString());
    const QString caption = QStringLiteral("Caption");
    const TextRegistry &registry = TextRegistry::instance();
    // A registered Czech Caption beats the title argument, and title is used only where the
    // section registers none. The language file's text overrides both.
    const QString czech = registry.contains(section_, caption) ? registry.czechDefault(section_, caption) : title;
    window->setWindowTitle(currentLanguage().text(section_, caption, czech));
}

QLabel *WindowBuilder::label(QAnyStringView name, QWidget *parent) const
{
    return named<QLabel>(name, parent);
}

QPushButton *WindowBuilder::closeButton(QAnyStringView name, QWidget *parent) const
{
    const QString common = QStringLiteral("Common");
    // The Common texts are only the starting point. nameControl may replace them with the
    // section's own key for this name, where the language file or the registry has it.
    auto *button = new QPushButton(registeredText(common, QStringLiteral("Close")), parent);
    button->setToolTip(registeredText(common, QStringLiteral("HClose")));
    nameControl(button, name);
    return button;
}

void WindowBuilder::applyTexts(QWidget *window) const
{
    applyWindowTexts(window, section_, keys_);
}

void WindowBuilder::nameControl(QObject *control, QAnyStringView name) const
{
    const QString objectName = name.toString();
    control->setObjectName(objectName);
    // An unmapped name is its own key. A name that keys_ maps to an empty string gets no texts,
    // because applyTexts returns on an empty key.
    if (lookup_ == Lookup::Texts)
        applyControlTexts(control, section_, keys_.value(objectName, objectName));
}

} // namespace elvor
