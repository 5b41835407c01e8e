#pragma once

#include "base/Prompter.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace elvor {

// A prompter for tests: records what was shown and answers from a queue (default: the
// negative answer, so a forgotten script never lets a destructive action through).
class ScriptedPrompter : public Prompter {
public:
    QStringList messages;          // texts of message() calls
    QStringList questions;         // texts of ask() calls
    QList<Answer> answers;         // consumed by ask()
    QStringList fileNames;         // consumed by openFileName()/saveFileName()
    QStringList savePaths;         // the path each saveFileName() dialog started from
    QList<QUrl> documents;         // what openDocument() was asked to open (nothing is opened)
    bool documentsOpen = true;     // openDocument()'s answer

    void message(Icon, const QString &text, const QString & = {}) override { messages.append(text); }
    Answer ask(Icon, const QString &text, Buttons buttons, const QString & = {}) override
    {
        questions.append(text);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No);
    }
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString saveFileName(const QString &, const QString &path, const QString &) override
    {
        savePaths.append(path);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    bool openDocument(const QUrl &url) override
    {
        documents.append(url);
        return documentsOpen;
    }
};

} // namespace elvor
