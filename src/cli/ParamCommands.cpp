/*
 * Implements params save, show and load. Each run creates an empty DeviceStateImage and passes it
 * either to saveParameters or to a ParameterLoad, whose prepare(file) must run before the identity
 * and group queries. load checks its group list and the archive confirmation before opening the
 * session. After prepare, it refuses the whole request if any requested group is not enabled.
 * Otherwise it runs with a prompter that gives fixed answers and reports each group's result as it
 * arrives.
 */
#include "cli/ParamCommands.h"

#include "base/Prompter.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterLoad.h"
#include "paramfile/ParameterSave.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace elvor::cli {

namespace {

// Answers the questions of the archive group from the command line: erase (Yes), the original
// data are not needed (No), keep the device's names (Yes) unless the file's are wanted.
class CommandLinePrompter final : public Prompter {
public:
    // The answers are consumed in order. --file-names changes only the third answer to No, and any
    // question after the third is answered No.
    explicit CommandLinePrompter(bool fileNames) : answers_{Answer::Yes, Answer::No, fileNames ? Answer::No : Answer::Yes} {}
    // Messages are discarded, and both file dialogs return an empty name.
    void message(Icon, const QString &, const QString &) override {}
    Answer ask(Icon, const QString &, Buttons, const QString &) override
    {
        return answers_.isEmpty() ? Answer::No : answers_.takeFirst();
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }

private:
    QList<Answer> answers_;
};

const QString kSaveUsage = QStringLiteral("params save FILE");
const QString kShowUsage = QStringLiteral("params show FILE");
const QString kLoadUsage = QStringLiteral("params load FILE --groups LIST [--yes] [--file-names]");

void printIdentity(QTextStream &out, const char *prefix, const QString &serial, const QString &typ, const QString &version)
{
    out << prefix << "serial=" << serial << '\n'
        << prefix << "type=" << typ << '\n'
        << prefix << "calc-version=" << version << '\n';
}

} // namespace

// Each comma-separated part must be a decimal integer from 0 to LoadGroupCount-1. Duplicates are
// dropped and the result is sorted, so " 15,3,3" gives [3, 15]. An empty string fails, because
// splitting it yields one empty part.
QList<int> parseLoadGroups(const QString &text)
{
    QList<int> groups;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int g = part.trimmed().toInt(&ok, 10);
        if (!ok || g < 0 || g >= LoadGroupCount)
            throw UsageError(QStringLiteral("--groups takes indexes 0 to 15 separated by commas, not \"%1\"").arg(text));
        if (!groups.contains(g))
            groups.append(g);
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

int paramsCommand(Session &session, const QStringList &args, QTextStream &out)
{
    if (args.isEmpty())
        throw UsageError(QStringLiteral("params needs save, show or load"));
    const QString what = args.first();
    const QStringList rest = args.mid(1);
    // Every run of the tool is one command: its own image, which starts empty.
    DeviceStateImage image;

    if (what == QLatin1String("save")) {
        const CommandArgs a(rest, {}, {});
        a.requirePositional(1, kSaveUsage);
        // The suffix is applied before the device is opened, and the printed path is the suffixed
        // one in native separators.
        const QString path = withParameterSuffix(a.positional().first());
        session.open();
        saveParameters(session.commands(), image, path);
        out << QDir::toNativeSeparators(path) << '\n';
        return ExitOk;
    }

    if (what == QLatin1String("show")) {
        const CommandArgs a(rest, {}, {});
        a.requirePositional(1, kShowUsage);
        session.open();
        ParameterLoad load(session.commands(), image);
        load.prepare(a.positional().first());
        const DeviceIdentity &id = load.device().identity;
        printIdentity(out, "file-", load.file().serial, load.file().typ, load.file().calcVersion);
        printIdentity(out, "device-", id.serial, id.typ, id.calcVersion);
        out << "security=" << (id.security ? "on" : "off") << '\n' << '\n';
        // Prints one tab-separated line per group; the refusal text is added only when it is not
        // empty.
        for (int g = 0; g < LoadGroupCount; ++g) {
            out << g << '\t' << load.groupText(g) << '\t' << (load.groupEnabled(g) ? "enabled" : "disabled");
            const QString refusal = load.groupRefusal(g);
            if (!refusal.isEmpty())
                out << '\t' << refusal;
            out << '\n';
        }
        return ExitOk;
    }

    if (what == QLatin1String("load")) {
        const CommandArgs a(rest, {QStringLiteral("--groups")}, {QStringLiteral("--yes"), QStringLiteral("--file-names")});
        a.requirePositional(1, kLoadUsage);
        const auto groupText = a.value(QStringLiteral("--groups"));
        if (!groupText)
            throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(kLoadUsage));
        const QList<int> groups = parseLoadGroups(*groupText);
        // Confirmation may come from the load's own --yes or from the global option.
        const bool yes = a.flag(QStringLiteral("--yes")) || session.options().yes;
        // The archive group is refused before the device is opened unless it is confirmed.
        if (groups.contains(GroupArchive) && !yes)
            throw UsageError(QStringLiteral("group 15 erases the archive of the device: confirm with --yes"));
        session.open();
        ParameterLoad load(session.commands(), image);
        load.prepare(a.positional().first());
        QStringList refused;
        // Every requested group that is not enabled is collected, so the single error names all of
        // them and no group is run.
        for (int g : groups) {
            if (load.groupEnabled(g))
                continue;
            const QString refusal = load.groupRefusal(g);
            refused << QStringLiteral("%1 (%2)").arg(g).arg(refusal.isEmpty() ? load.groupText(g)
                                                                              : load.groupText(g) + QStringLiteral(": ") + refusal);
        }
        if (!refused.isEmpty())
            throw UsageError(QStringLiteral("not offered for this device, nothing written: %1").arg(refused.join(QStringLiteral(", "))));
        CommandLinePrompter prompter(a.flag(QStringLiteral("--file-names")));
        const QSet<int> ticked(groups.cbegin(), groups.cend());
        QTextStream &err = session.err();
        // The callback prints each group's OK or Err and flushes it at once. For Err, the details
        // go to the session's error stream, using deviceErrorText when the device returned a
        // nonzero code.
        const auto results = load.run(ticked, prompter, [&](int g, ParameterLoad::Result r) {
            out << g << '\t' << (r == ParameterLoad::Result::Ok ? "OK" : "Err") << '\n';
            out.flush();
            if (r != ParameterLoad::Result::Err)
                return;
            const ParameterLoad::Failure &f = load.failure(g);
            err << "group " << g << " (" << load.groupText(g) << "): "
                << (f.returnCode != 0 ? deviceErrorText(f.returnCode, f.message) : f.message) << '\n';
            err.flush();
        });
        // An empty result from run counts as no failure; the exit is ExitDevice only when some
        // group ended in Err.
        const bool failed = results && std::any_of(results->cbegin(), results->cend(), [](ParameterLoad::Result r) {
            return r == ParameterLoad::Result::Err;
        });
        return failed ? ExitDevice : ExitOk;
    }

    throw UsageError(QStringLiteral("params needs save, show or load, not \"%1\"").arg(what));
}

} // namespace elvor::cli
