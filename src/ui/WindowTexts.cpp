/*
 * Translates a window's controls by object name. applyWindowTexts walks every named child of a
 * window, and applyControlTexts handles one control as it is built. Both go through applyTexts,
 * and they differ only in the fallback for a text missing from the language file: the registered
 * Czech default, or what the control already shows. Captions and hints are set through
 * type-specific setters. Translated captions are tagged with a "Section/Key" property so they can
 * be traced.
 */
#include "ui/WindowTexts.h"

#include "base/TextRegistry.h"
#include "base/Texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace elvor {

namespace {

void setCaption(QObject *o, const QString &text)
{
    // setCaption is reached only for objects that controlCaption accepted, so the final branch is
    // taken only by a non-separator action.
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(o))
        l->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(text);
    else if (auto *m = qobject_cast<QMenu *>(o))
        m->setTitle(text);
    else
        qobject_cast<QAction *>(o)->setText(text);
}

// A widget's hint is its tool tip, an action's the text it puts in the status line.
QString hintOf(const QObject *o)
{
    if (auto *w = qobject_cast<const QWidget *>(o))
        return w->toolTip();
    // Reached only for actions, since applyTexts asks for a hint only after checking that the
    // object is a widget or an action.
    return qobject_cast<const QAction *>(o)->statusTip();
}

void setHint(QObject *o, const QString &hint)
{
    if (auto *w = qobject_cast<QWidget *>(o))
        w->setToolTip(hint);
    else
        qobject_cast<QAction *>(o)->setStatusTip(hint);
}

// The fallback of a text missing from the language file: the control's own text, or with
// `registered` the Czech default registered with the key where there is one.
QString fallback(const QString &section, const QString &key, const QString &own, bool registered)
{
    const TextRegistry &registry = TextRegistry::instance();
    return registered && registry.contains(section, key) ? registry.czechDefault(section, key) : own;
}

void applyTexts(QObject *o, const QString &section, const QString &key, bool registered)
{
    // An empty key comes from a name mapped to an empty string and leaves the control as it is.
    if (key.isEmpty())
        return;
    if (const std::optional<QString> caption = controlCaption(o)) {
        // A control built without a caption (and with no registered one) shows values.
        const QString builtWith = fallback(section, key, *caption, registered);
        setCaption(o, currentLanguage().text(section, key, builtWith));
        // Only a non-blank fallback marks the control. A label built with " " and with no
        // registered text shows values and is left unmarked.
        if (!builtWith.trimmed().isEmpty())
            o->setProperty(LanguageKeyProperty, QString(section + QLatin1Char('/') + key));
    }
    if (qobject_cast<QWidget *>(o) || qobject_cast<QAction *>(o)) {
        const QString hintKey = QLatin1Char('H') + key;
        // The hint key is the caption key with "H" in front, so BZrusit looks up HBZrusit. An
        // empty result leaves the existing hint in place.
        const QString hint = currentLanguage().text(section, hintKey, fallback(section, hintKey, hintOf(o), registered));
        if (!hint.isEmpty())
            setHint(o, hint);
    }
}

} // namespace

std::optional<QString> controlCaption(const QObject *o)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(o))
        return b->text();
    if (auto *l = qobject_cast<const QLabel *>(o))
        return l->text();
    if (auto *g = qobject_cast<const QGroupBox *>(o))
        return g->title();
    if (auto *m = qobject_cast<const QMenu *>(o))
        return m->title();
    // Separators have no caption, so they are neither translated nor marked.
    if (auto *a = qobject_cast<const QAction *>(o); a && !a->isSeparator())
        return a->text();
    return std::nullopt;
}

void applyWindowTexts(QWidget *window, const QString &section, const QHash<QString, QString> &keys)
{
    // The current title is the fallback, so a title set by nameWindow stays when the language file
    // has no Caption.
    window->setWindowTitle(currentLanguage().text(section, QStringLiteral("Caption"), window->windowTitle()));
    window->setProperty(LanguageSectionProperty, section);
    const auto objects = window->findChildren<QObject *>();
    for (QObject *o : objects) {
        const QString name = o->objectName();
        // findChildren returns the whole subtree. Unnamed objects and Qt's internal children,
        // whose names start with "qt_", have no key and are skipped.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // Passing false means a missing text keeps what the control shows, not the registered
        // default.
        applyTexts(o, section, keys.value(name, name), false);
    }
}

void applyControlTexts(QObject *control, const QString &section, const QString &key)
{
    applyTexts(control, section, key, true);
}

} // namespace elvor
