#pragma once

#include "base/Folders.h"
#include "base/Texts.h"

#include <QFile>
#include <QTemporaryDir>

// An HTML help file installed beside the program (a temporary program folder, named by the
// language's LanguageHelp/Help), so that a help request shows which context it asked for in
// the anchor of the document the prompter was asked to open.
struct InstalledHelp {
    QTemporaryDir program;

    InstalledHelp()
    {
        QFile f(program.filePath(QStringLiteral("QVS82002.html")));
        if (f.open(QIODevice::WriteOnly))
            f.write("<html></html>");
        elvor::setProgramFolder(program.path());
        elvor::currentLanguage().set(QStringLiteral("LanguageHelp"), QStringLiteral("Help"),
                                     QStringLiteral("QVS82002.html"));
    }
    ~InstalledHelp()
    {
        elvor::setProgramFolder(QString());
        elvor::currentLanguage().clear();
    }
    InstalledHelp(const InstalledHelp &) = delete;
    InstalledHelp &operator=(const InstalledHelp &) = delete;
};
