/*
 * Implements "archive read" and "archive erase". read checks the block, folder, name choice and
 * period before opening the session. It then reads the device's archive description once and
 * copies each requested block into a table in the given folder. A temporary folder and a
 * non-interactive prompter serve every block, and each block's result is printed as key=value
 * lines. erase needs --yes, reads the record counts and erases a single block.
 */
#include "cli/ArchiveReadCommands.h"

#include "archive/ArchiveErase.h"
#include "archive/ArchiveReadout.h"
#include "archive/PeriodSelection.h"
#include "base/Errors.h"
#include "base/Prompter.h"
#include "model/PkTime.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace elvor::cli {

namespace {

const QString kReadUsage = QStringLiteral(
    "archive read --block K|all --dir DIR [--period all|day|week|month|year|custom] [--date D.M.YYYY] "
    "[--week N] [--from 'D.M.YYYY H:MM:SS'] [--to 'D.M.YYYY H:MM:SS'] [--no-filter] [--name-choice 0|1] "
    "[--no-group] [--yes]");
const QString kEraseUsage = QStringLiteral("archive erase --block K --yes");

// Answers the structure questions: keep the old data, unless --yes lets the table be made anew.
// Messages go to standard error.
class ReadoutPrompter final : public Prompter {
public:
    // replace comes from --yes and decides how the structure questions are answered.
    ReadoutPrompter(bool replace, QTextStream &err) : replace_(replace), err_(err) {}
    void message(Icon, const QString &text, const QString &) override { err_ << text << '\n'; }
    // Without replace every answer is No. With replace the answers alternate Yes, No, Yes, No by
    // asked_, and that count runs on across every block because one prompter serves the whole
    // loop.
    Answer ask(Icon, const QString &, Buttons, const QString &) override
    {
        // First question: delete the old data? Second: really not needed? ("No" goes on.)
        const Answer a = !replace_ ? Answer::No : (asked_ % 2 == 0 ? Answer::Yes : Answer::No);
        ++asked_;
        return a;
    }
    // The file dialogs return an empty path, which acts as if the user cancelled.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }

private:
    bool replace_;
    QTextStream &err_;
    int asked_ = 0;
};

QDateTime parseDateTimeOption(const QString &text, const QString &option)
{
    // simplified collapses runs of spaces, so "D.M.YYYY  H:MM:SS" splits into the date at parts[0]
    // and the time at parts[1]. packPkTimeText takes the time first.
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    try {
        if (parts.size() == 2)
            return PkTimeToDateTime(packPkTimeText(parts[1], parts[0]));
        if (parts.size() == 1)
            return PkTimeToDateTime(packPkTimeText(QStringLiteral("0:00:00"), parts[0]));
    } catch (const InputError &e) {
        throw UsageError(QStringLiteral("%1 \"%2\": %3").arg(option, text, e.message()));
    }
    // Reached when the text has three or more parts.
    throw UsageError(QStringLiteral("%1 takes 'D.M.YYYY H:MM:SS', not \"%2\"").arg(option, text));
}

PeriodSelection periodOf(const CommandArgs &a)
{
    // The position in this list is the dialog index passed to fromDialogIndex, and "all" is index
    // 5. Reordering the list changes what each word selects.
    static const QStringList kinds = {QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"),
                                      QStringLiteral("year"), QStringLiteral("custom"), QStringLiteral("all")};
    const QString kindText = a.value(QStringLiteral("--period")).value_or(QStringLiteral("all"));
    const int index = int(kinds.indexOf(kindText));
    if (index < 0)
        throw UsageError(QStringLiteral("--period takes all, day, week, month, year or custom, not \"%1\"").arg(kindText));
    // --date uses the same parser and keeps only the date, so any time given is ignored. Without
    // --date the current date is used.
    const QDate date = a.value(QStringLiteral("--date"))
                           ? parseDateTimeOption(*a.value(QStringLiteral("--date")), QStringLiteral("--date")).date()
                           : QDate::currentDate();
    PeriodSelection p;
    // restore fills every field from the one date, and the custom bounds default to that whole day
    // from 0:00:00 to 23:59:59. The options below then override parts of it.
    p.restore(PeriodSelection::fromDialogIndex(index), date.year(), date.month(), date.day(),
              PeriodSelection::weekOf(date), QDateTime(date, QTime(0, 0)), QDateTime(date, QTime(23, 59, 59)));
    // --week applies only to the week kind and is silently ignored for any other kind. It accepts
    // values from 1 to 54.
    if (p.kind() == PeriodSelection::Week && a.value(QStringLiteral("--week")))
        p.setWeek(int(parseNumber(*a.value(QStringLiteral("--week")), 1, 54, QStringLiteral("--week"))));
    if (p.kind() == PeriodSelection::Custom) {
        const auto from = a.value(QStringLiteral("--from"));
        const auto to = a.value(QStringLiteral("--to"));
        if (!from || !to)
            throw UsageError(QStringLiteral("--period custom needs --from and --to"));
        p.setStart(parseDateTimeOption(*from, QStringLiteral("--from")));
        p.setEnd(parseDateTimeOption(*to, QStringLiteral("--to")));
        // A custom period needs both bounds. An end equal to the start is accepted, but an end
        // before it is not.
        if (p.end() < p.start())
            throw UsageError(QStringLiteral("--to lies before --from"));
    }
    return p;
}

QList<int> blocksOf(const CommandArgs &a, const QString &usage, bool allowAll)
{
    const auto block = a.value(QStringLiteral("--block"));
    if (!block)
        throw UsageError(QStringLiteral("missing --block; usage: ") + usage);
    // "all" expands to blocks 1 to 4 only where allowAll is set. Otherwise a single number from 1
    // to 4 is required.
    if (allowAll && *block == QLatin1String("all"))
        return {1, 2, 3, 4};
    return {int(parseNumber(*block, 1, 4, QStringLiteral("--block")))};
}

int readCommandOf(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--block"), QStringLiteral("--dir"), QStringLiteral("--period"),
                         QStringLiteral("--date"), QStringLiteral("--week"), QStringLiteral("--from"),
                         QStringLiteral("--to"), QStringLiteral("--name-choice")},
                        {QStringLiteral("--no-filter"), QStringLiteral("--no-group"), QStringLiteral("--yes")});
    a.requirePositional(0, kReadUsage);
    const QList<int> blocks = blocksOf(a, kReadUsage, true);
    const auto dir = a.value(QStringLiteral("--dir"));
    if (!dir || dir->isEmpty())
        throw UsageError(QStringLiteral("missing --dir; usage: ") + kReadUsage);
    // The folder must already exist, because it is never created.
    if (!QFileInfo(*dir).isDir())
        throw UsageError(QStringLiteral("--dir \"%1\" is not a folder").arg(*dir));
    const int choice = a.value(QStringLiteral("--name-choice"))
                           ? int(parseNumber(*a.value(QStringLiteral("--name-choice")), 0, 1, QStringLiteral("--name-choice")))
                           : 0;
    const PeriodSelection period = periodOf(a);
    // Either the subcommand's --yes or the session-wide yes option enables replacing.
    const bool replace = a.flag(QStringLiteral("--yes")) || session.options().yes;

    // Every usage check comes before this line, so an invalid command line never touches the
    // device.
    session.open();
    DeviceCommands &commands = session.commands();
    const ArchiveReadout::DeviceArchive device = ArchiveReadout::readDeviceArchive(commands);
    // One temporary folder serves all blocks, and QTemporaryDir removes it when the function
    // returns.
    QTemporaryDir temporary;
    if (!temporary.isValid())
        throw InputError(QStringLiteral("no temporary folder: %1").arg(temporary.errorString()));
    ReadoutPrompter prompter(replace, session.err());

    int status = ExitOk;
    for (int k : blocks) {
        ArchiveReadout::BlockOptions o;
        o.directory = *dir;
        o.start = ArchiveReadout::readoutStart(period);
        o.end = ArchiveReadout::readoutEnd(period);
        // The table name is built from the device names, the block, the name choice and the dates
        // of the period bounds.
        o.fileName = ArchiveReadout::tableFileName(device.names, k, choice, o.start.date(), o.end.date(), QString());
        o.filter = !a.flag(QStringLiteral("--no-filter"));
        o.groupInLabel = !a.flag(QStringLiteral("--no-group"));
        o.temporaryFolder = temporary.path();
        o.codePage = session.options().codePage;
        const ArchiveReadout::BlockResult r =
            ArchiveReadout::readBlock(commands, prompter, k, device.config.block(k - 1).recordCount(), o);
        out << "block=" << k << '\n';
        // A refused table structure prints only the block line, sets ExitDevice and moves on to
        // the next block.
        if (r.structureRefused) {
            status = ExitDevice;
            continue;
        }
        out << "table=" << QDir::toNativeSeparators(r.table) << '\n'
            << "rows-added=" << r.rowsAdded << '\n'
            << "rows-skipped=" << r.rowsSkipped << '\n';
        if (!r.statusTable.isEmpty())
            out << "status-table=" << QDir::toNativeSeparators(r.statusTable) << '\n';
        out << "status-events=" << r.statusEvents << '\n';
        // Flushes the results before any message goes to standard error or the function returns
        // early.
        out.flush();
        if (r.rowsSkipped > 0)
            session.err() << ArchiveReadout::skippedMessage(r.rowsSkipped) << '\n';
        // An incomplete read stops the loop, leaves later blocks unread and returns ExitLink even
        // if an earlier block already set ExitDevice.
        if (!r.complete) {
            session.err() << ArchiveReadout::interruptedMessage(r) << '\n';
            return ExitLink;
        }
    }
    return status;
}

int eraseCommandOf(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--block")}, {QStringLiteral("--yes")});
    a.requirePositional(0, kEraseUsage);
    // Erase allows no "all", so exactly one block from 1 to 4 is chosen.
    const int block = blocksOf(a, kEraseUsage, false).first();
    if (!a.flag(QStringLiteral("--yes")) && !session.options().yes)
        throw UsageError(QStringLiteral("archive erase deletes the records of block %1 in the device; it needs --yes").arg(block));
    session.open();
    const std::array<qint32, 4> counts = ArchiveErase::readRecordCounts(session.commands());
    // The counts are indexed from 0, so block 1 uses counts[0].
    ArchiveErase::eraseBlock(session.commands(), block, counts[size_t(block - 1)]);
    out << "erased=" << block << '\n';
    return ExitOk;
}

} // namespace

// The first argument picks the verb, and the rest of the arguments go to its handler.
int archiveReadoutCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const QString verb = args.value(0);
    if (verb == QLatin1String("read"))
        return readCommandOf(session, args.mid(1), out);
    if (verb == QLatin1String("erase"))
        return eraseCommandOf(session, args.mid(1), out);
    throw UsageError(QStringLiteral("usage: %1 | %2").arg(kReadUsage, kEraseUsage));
}

} // namespace elvor::cli
