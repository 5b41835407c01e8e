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

template <typename T>
void applyText(T *object, const QString &section, const QString &key)
{
    object->setText(langText(section, key, object->text()));
}

void applyHint(QObject *object, QWidget *widget, QAction *action, const QString &section, const QString &key)
{
    Q_UNUSED(object);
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
    const auto objects = window->findChildren<QObject *>();
    for (QObject *o : objects) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const QString key = keys.value(name, name);
        auto *widget = qobject_cast<QWidget *>(o);
        auto *action = qobject_cast<QAction *>(o);
        if (auto *b = qobject_cast<QAbstractButton *>(o))
            applyText(b, section, key);
        else if (auto *l = qobject_cast<QLabel *>(o))
            applyText(l, section, key);
        else if (auto *g = qobject_cast<QGroupBox *>(o))
            g->setTitle(langText(section, key, g->title()));
        else if (auto *m = qobject_cast<QMenu *>(o))
            m->setTitle(langText(section, key, m->title()));
        else if (action && !action->isSeparator())
            applyText(action, section, key);
        if (widget || action)
            applyHint(o, widget, action, section, key);
    }
}

} // namespace elvor
