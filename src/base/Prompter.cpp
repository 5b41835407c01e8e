/*
 * Keeps one process-wide pointer to the prompter in force. It starts at a StderrPrompter that
 * prints every text to standard error and answers without asking. setPrompter stores the given
 * pointer without taking ownership, and a null pointer restores the fallback.
 */
#include "base/Prompter.h"

#include <QTextStream>

namespace elvor {

namespace {

class StderrPrompter final : public Prompter {
public:
    void message(Icon, const QString &text, const QString &) override
    {
        QTextStream(stderr) << text << '\n';
    }
    Answer ask(Icon, const QString &text, Buttons buttons, const QString &) override
    {
        QTextStream(stderr) << text << '\n';
        // Ok buttons answer Ok, OkCancel answers Cancel, and YesNo and YesNoCancel answer No.
        return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No);
    }
    // An empty name is the cancelled dialog, so callers stop without touching any file.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};

StderrPrompter &fallback()
{
    static StderrPrompter instance;
    return instance;
}

Prompter *&current()
{
    static Prompter *p = &fallback();
    return p;
}

} // namespace

bool Prompter::openDocument(const QUrl &)
{
    return false;
}

Prompter &prompter()
{
    return *current();
}

void setPrompter(Prompter *p)
{
    current() = p ? p : &fallback();
}

} // namespace elvor
