#pragma once

#include "base/Locale.h"
#include "base/Prompter.h"
#include "base/Texts.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QString>

namespace elvor {

// The named control of a window. A control that is missing (renamed, or of another class) stops
// the run with its name, so a test never goes on checking nothing.
template <class T>
T *child(const QObject *window, const char *name)
{
    T *c = window->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Whether the window has such a control (for controls a window shows only sometimes).
template <class T>
bool hasChild(const QObject *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name)) != nullptr;
}

// Clicks the named button of a window.
inline void clickButton(const QObject *window, const char *name)
{
    child<QAbstractButton>(window, name)->click();
}

// Whether the control shows once its window is shown.
inline bool shownInWindow(const QWidget *control)
{
    return control->isVisibleTo(control->window());
}

// Owns a window that a test opened through the window's own open(), which leaves the window to
// delete itself when it closes: deletes it unless it is gone already.
template <class W>
struct OpenedWindow {
    QPointer<W> w;

    explicit OpenedWindow(W *window) : w(window) {}
    ~OpenedWindow() { delete w.data(); }
    OpenedWindow(const OpenedWindow &) = delete;
    OpenedWindow &operator=(const OpenedWindow &) = delete;

    W *operator->() const { return w.data(); }
};

// The state each window test starts from: the given prompter, with an empty script, answers
// every box (so no modal box can hang the run), and the texts and the number and date formats
// are the built-in ones rather than the machine's. A test class calls beginWindowTest() from
// init() and endWindowTest() from cleanup().
inline void beginWindowTest(ScriptedPrompter &prompter)
{
    prompter = ScriptedPrompter();
    setPrompter(&prompter);
    currentLanguage().clear();
    Locale::current() = Locale();
}

inline void endWindowTest()
{
    setPrompter(nullptr);
    currentLanguage().clear();
    Locale::current() = Locale();
}

} // namespace elvor
