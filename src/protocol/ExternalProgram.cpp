/*
 * Starts an outside program with QProcess, waits without a limit for it to end and collects its
 * merged output. runProgram() reports what happened in a ProgramResult, while runProgramChecked()
 * turns a failed start, a crash or a non-zero exit code into InputError carrying the last part of
 * the output.
 */
#include "protocol/ExternalProgram.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"

#include <QProcess>
#include <QStandardPaths>

namespace elvor {

namespace {

const TextRegistration texts{
    {"LangStr", "ProgramNotStarted", "Program \"%1\" nelze spustit: %2"},
    {"LangStr", "ProgramFailed", "Program \"%1\" skončil s chybou (kód %2):\n%3"},
    {"LangStr", "ProgramCrashed", "Program \"%1\" byl nečekaně ukončen:\n%2"},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

// The last lines of a long output are the ones that say what went wrong (a typesetter writes
// pages of progress before its error).
QString outputTail(const QString &output)
{
    constexpr qsizetype kMax = 3000;
    return output.size() <= kMax ? output : QStringLiteral("…") + output.right(kMax);
}

} // namespace

QString findProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

ProgramResult runProgram(const ProgramRun &run)
{
    ProgramResult result;
    QProcess process;
    // Standard error is merged into standard output so that readAll() captures a typesetter's
    // error lines in order with its progress lines.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With input taken from the null device, a program that asks for input reads end of file
    // instead of waiting forever.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!run.workingFolder.isEmpty())
        process.setWorkingDirectory(run.workingFolder);
    process.start(run.program, run.arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        // On a failed start the QProcess error text takes the place of the output, so the caller
        // can show why the program did not start.
        result.output = process.errorString();
        return result;
    }
    result.started = true;
    process.waitForFinished(-1);
    result.output = QString::fromLocal8Bit(process.readAll());
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

ProgramResult runProgramChecked(const ProgramRun &run)
{
    ProgramResult r = runProgram(run);
    if (!r.started)
        throw InputError(text("ProgramNotStarted").arg(run.program, r.output));
    // A crash is tested before the exit code, because the exit code is not meaningful after a
    // crash.
    if (r.crashed)
        throw InputError(text("ProgramCrashed").arg(run.program, outputTail(r.output)));
    if (r.exitCode != 0)
        throw InputError(text("ProgramFailed").arg(run.program).arg(r.exitCode).arg(outputTail(r.output)));
    return r;
}

} // namespace elvor
