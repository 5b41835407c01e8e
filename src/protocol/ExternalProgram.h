#pragma once

#include <QString>
#include <QStringList>

namespace elvor {

// One run of an outside program (the style-sheet processor, the typesetter). The program is
// started with its arguments as a list, never through a shell, so a file name with blanks,
// quotes or semicolons stays one argument and cannot add a command.
struct ProgramRun {
    QString program;
    QStringList arguments;
    QString workingFolder;   // empty: the current folder
};

struct ProgramResult {
    bool started = false;
    int exitCode = -1;
    bool crashed = false;
    QString output;          // standard output and standard error together, as far as read

    bool succeeded() const { return started && !crashed && exitCode == 0; }
};

// Runs the program and waits for it without a time limit, as the documents are only complete
// when the program has ended. Never throws.
ProgramResult runProgram(const ProgramRun &run);

// The program's full path as the search path finds it; empty when it is not there.
QString findProgram(const QString &name);

// The same run, but a program that cannot be started, crashes or ends with an exit code other
// than 0 throws InputError with the program's name, what happened and the tail of its output.
ProgramResult runProgramChecked(const ProgramRun &run);

} // namespace elvor
