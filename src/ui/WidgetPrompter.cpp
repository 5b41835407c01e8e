/*
 * Implements the prompter with Qt message boxes and file dialogs. A box takes its title from its
 * icon unless the caller gives one, and its buttons are custom ones labelled with platform texts
 * instead of Qt's standard buttons. ask maps each added button back to an Answer. The file dialogs
 * first turn the program's pipe-separated filters into Qt's filter form.
 */
#include "ui/WidgetPrompter.h"

#include "base/ResourceConsts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace elvor {

namespace {

QString defaultTitle(Prompter::Icon icon)
{
    // This platform text replaces an empty title in message and ask. Information falls through to
    // the return below.
    switch (icon) {
    case Prompter::Icon::Warning: return platformText("rs_SMsgDlgWarning");
    case Prompter::Icon::Error: return platformText("rs_SMsgDlgError");
    case Prompter::Icon::Question: return platformText("rs_SMsgDlgConfirm");
    case Prompter::Icon::Information: break;
    }
    return platformText("rs_SMsgDlgInformation");
}

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Warning: return QMessageBox::Warning;
    case Prompter::Icon::Error: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
    case Prompter::Icon::Information: break;
    }
    return QMessageBox::Information;
}

// Qt's file dialogs take "Text (*.ext)" filters; the program's filters are "Text|*.ext|...".
QString qtFilter(const QString &filter)
{
    // A filter without '|' is taken to be in Qt's form already and is passed on unchanged.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs of text and pattern, and a trailing text without a pattern is
    // dropped. For example, "Data|*.dat;*.bin|All|*.*" gives "Data (*.dat *.bin);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append(QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))));
    return out.join(QStringLiteral(";;"));
}

} // namespace

void WidgetPrompter::message(Icon icon, const QString &text, const QString &title)
{
    // NoButton leaves the box without standard buttons, so the translated OK added next is its
    // only button.
    QMessageBox box(boxIcon(icon), title.isEmpty() ? defaultTitle(icon) : title, text, QMessageBox::NoButton, parent_);
    box.addButton(platformText("rs_SMsgDlgOK"), QMessageBox::AcceptRole);
    box.exec();
}

Prompter::Answer WidgetPrompter::ask(Icon icon, const QString &text, Buttons buttons, const QString &title)
{
    QMessageBox box(boxIcon(icon), title.isEmpty() ? defaultTitle(icon) : title, text, QMessageBox::NoButton, parent_);
    QHash<QAbstractButton *, Answer> answers;
    // Each button is kept with its answer, because clickedButton() returns the button object
    // rather than a standard-button code.
    auto add = [&](const char *key, QMessageBox::ButtonRole role, Answer a) {
        answers.insert(box.addButton(platformText(key), role), a);
    };
    switch (buttons) {
    case Buttons::Ok:
        add("rs_SMsgDlgOK", QMessageBox::AcceptRole, Answer::Ok);
        break;
    case Buttons::OkCancel:
        add("rs_SMsgDlgOK", QMessageBox::AcceptRole, Answer::Ok);
        add("rs_SMsgDlgCancel", QMessageBox::RejectRole, Answer::Cancel);
        break;
    case Buttons::YesNo:
        add("rs_SMsgDlgYes", QMessageBox::YesRole, Answer::Yes);
        add("rs_SMsgDlgNo", QMessageBox::NoRole, Answer::No);
        break;
    case Buttons::YesNoCancel:
        add("rs_SMsgDlgYes", QMessageBox::YesRole, Answer::Yes);
        add("rs_SMsgDlgNo", QMessageBox::NoRole, Answer::No);
        add("rs_SMsgDlgCancel", QMessageBox::RejectRole, Answer::Cancel);
        break;
    }
    box.exec();
    // Used when the box closes without one of the mapped buttons being clicked. It is the least
    // committing choice: Ok for a lone OK, No for Yes/No, and Cancel otherwise.
    const Answer fallback = buttons == Buttons::Ok ? Answer::Ok
                                                   : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    return answers.value(box.clickedButton(), fallback);
}

QString WidgetPrompter::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    // Qt returns an empty string when the dialog is cancelled.
    return QFileDialog::getOpenFileName(parent_, caption, folder, qtFilter(filter));
}

QString WidgetPrompter::saveFileName(const QString &caption, const QString &path, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent_, caption, path, qtFilter(filter));
}

bool WidgetPrompter::openDocument(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace elvor
