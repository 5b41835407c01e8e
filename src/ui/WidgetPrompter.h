#pragma once

#include "base/Prompter.h"

class QWidget;

namespace elvor {

// Real message boxes and file dialogs, with the button and title texts of the language file.
class WidgetPrompter final : public Prompter {
public:
    explicit WidgetPrompter(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }

    void message(Icon icon, const QString &text, const QString &title = {}) override;
    Answer ask(Icon icon, const QString &text, Buttons buttons, const QString &title = {}) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &path, const QString &filter) override;
    bool openDocument(const QUrl &url) override;

private:
    QWidget *parent_;
};

} // namespace elvor
