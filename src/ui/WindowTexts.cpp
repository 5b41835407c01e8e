#include "ui/WindowTexts.h"

#include "base/Texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace elvor {

namespace {

// The caption of a control that takes one, through its getter and setter. Whether the control
// was built with a caption: one built blank shows values.
template <typename T>
bool applyCaption(T *object, QString (T::*get)() const, void (T::*set)(const QString &), const QString &section,
                  const QString &key)
{
    const QString builtWith = (object->*get)();
    (object->*set)(langText(section, key, builtWith));
    return !builtWith.trimmed().isEmpty();
}

void applyHint(QWidget *widget, QAction *action, const QString &section, const QString &key)
{
    const QString hintKey = QLatin1Char('H') + key;
    if (widget) {
        const QString hint = langText(section, hintKey, widget->toolTip());
        if (!hint.isEmpty())
            widget->setToolTip(hint);
    } else if (action) {
        const QString hint = langText(section, hintKey, action->statusTip());
        if (!hint.isEmpty())
            action->setStatusTip(hint);
    }
}

} // namespace

void applyWindowTexts(QWidget *window, const QString &section, const QHash<QString, QString> &keys)
{
    window->setWindowTitle(langText(section, QStringLiteral("Caption"), window->windowTitle()));
    window->setProperty(LanguageSectionProperty, section);
    const auto objects = window->findChildren<QObject *>();
    for (QObject *o : objects) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const QString key = keys.value(name, name);
        if (key.isEmpty())
            continue;
        auto *widget = qobject_cast<QWidget *>(o);
        auto *action = qobject_cast<QAction *>(o);
        bool caption = false;
        if (auto *b = qobject_cast<QAbstractButton *>(o))
            caption = applyCaption(b, &QAbstractButton::text, &QAbstractButton::setText, section, key);
        else if (auto *l = qobject_cast<QLabel *>(o))
            caption = applyCaption(l, &QLabel::text, &QLabel::setText, section, key);
        else if (auto *g = qobject_cast<QGroupBox *>(o))
            caption = applyCaption(g, &QGroupBox::title, &QGroupBox::setTitle, section, key);
        else if (auto *m = qobject_cast<QMenu *>(o))
            caption = applyCaption(m, &QMenu::title, &QMenu::setTitle, section, key);
        else if (action && !action->isSeparator())
            caption = applyCaption(action, &QAction::text, &QAction::setText, section, key);
        if (widget || action)
            applyHint(widget, action, section, key);
        if (caption)
            o->setProperty(LanguageKeyProperty, QString(section + QLatin1Char('/') + key));
    }
}

} // namespace elvor
