#pragma once

#include <QString>

class QUrl;

namespace elvor {

// Every message box, question and file dialog of the program goes through this interface: the
// desktop program shows real dialogs, tests answer from a script so a window test never hangs
// on a modal box.
class Prompter {
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;
    virtual void message(Icon icon, const QString &text, const QString &title = {}) = 0;
    virtual Answer ask(Icon icon, const QString &text, Buttons buttons, const QString &title = {}) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &path, const QString &filter) = 0;
    // Hands a document (the help file) to the system's default handler; false when nothing
    // opened it. Only the desktop program's prompter starts another program: the others open
    // nothing, so no test or command-line run ever launches a viewer.
    virtual bool openDocument(const QUrl &url);
};

// The prompter in force (the desktop program installs its own at start-up). Without one,
// messages go to standard error and questions answer Cancel/No.
Prompter &prompter();
void setPrompter(Prompter *p);

} // namespace elvor
