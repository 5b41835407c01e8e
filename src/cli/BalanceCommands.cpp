/*
 * Implements the balance command. Every option is parsed and checked before the session is opened,
 * so a usage error never reaches the device. A BalanceReader then reads the sum names, the page
 * layout and the chosen page's records. Those records go into a BalancePageData, whose grid, in
 * the sum or the increase view, is either printed tab-separated or exported to a .csv or .xls
 * file. The reader may answer in a different sum format from the one asked for; that is reported
 * on standard error rather than treated as a failure.
 */
#include "cli/BalanceCommands.h"

#include "archive/Balance.h"
#include "base/Errors.h"
#include "model/PkTime.h"
#include "model/Sums.h"

namespace elvor::cli {

namespace {

const char kUsage[] = "balance --page years|months|days|hours|quarters [--format 0..6] [--delta] "
                      "[--from 'D.M.YYYY H:MM:SS'] [--to 'D.M.YYYY H:MM:SS'] [--csv FILE|--xls FILE] "
                      "[--separator ';'|','|tab]";

// Maps --page to its index by its position in the names array, so that array must keep the order
// of the page indexes the reader and balancePageWord use. Matching ignores case, so "Days" gives
// 2.
int pageOption(const CommandArgs &a)
{
    const auto page = a.value(QStringLiteral("--page"));
    if (!page)
        throw UsageError(QStringLiteral("--page is required: %1").arg(QLatin1String(kUsage)));
    static const char *const names[BalancePageCount] = {"years", "months", "days", "hours", "quarters"};
    for (int p = 0; p < BalancePageCount; ++p) {
        if (page->compare(QLatin1String(names[p]), Qt::CaseInsensitive) == 0)
            return p;
    }
    throw UsageError(QStringLiteral("--page takes years, months, days, hours or quarters, not \"%1\"").arg(*page));
}

// An absent option gives 0, which the caller treats as "no bound". simplified() collapses runs of
// spaces, so 'D.M.YYYY   H:MM:SS' still splits into exactly two parts; the time part is passed
// first.
PkTime timeOption(const CommandArgs &a, const QString &name)
{
    const auto v = a.value(name);
    if (!v)
        return 0;
    const QStringList parts = v->simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        throw UsageError(QStringLiteral("%1 takes 'D.M.YYYY H:MM:SS', not \"%2\"").arg(name, *v));
    // A bad date or time from the packer becomes a usage error that names the option and repeats
    // the typed text.
    try {
        return packPkTimeText(parts[1], parts[0]);
    } catch (const InputError &e) {
        throw UsageError(QStringLiteral("%1 \"%2\": %3").arg(name, *v, e.message()));
    }
}

// An absent --separator means ';'. Only the three literal spellings are accepted, so a typed "\t"
// is refused.
char separatorOption(const CommandArgs &a)
{
    const auto v = a.value(QStringLiteral("--separator"));
    if (!v || *v == QLatin1String(";"))
        return ';';
    if (*v == QLatin1String(","))
        return ',';
    if (*v == QLatin1String("tab"))
        return '\t';
    throw UsageError(QStringLiteral("unknown separator \"%1\"").arg(*v));
}

} // namespace

int balanceCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--page"), QStringLiteral("--format"), QStringLiteral("--from"),
                         QStringLiteral("--to"), QStringLiteral("--csv"), QStringLiteral("--xls"),
                         QStringLiteral("--separator")},
                        {QStringLiteral("--delta")});
    // The command takes no positional words, only options.
    a.requirePositional(0, QLatin1String(kUsage));
    const int page = pageOption(a);
    int format = DefaultSumFormat;
    // The format defaults to DefaultSumFormat, and a given --format must lie within 0 to
    // SumFormatCount - 1.
    if (const auto f = a.value(QStringLiteral("--format")))
        format = int(parseNumber(*f, 0, SumFormatCount - 1, QStringLiteral("--format")));
    const PkTime from = timeOption(a, QStringLiteral("--from"));
    const PkTime to = timeOption(a, QStringLiteral("--to"));
    BalancePeriod period;
    // An absent --from becomes 0 and an absent --to becomes -1; a given --from is handed over one
    // below its packed value.
    period.from = from != 0 ? qint32(from - 1) : 0;
    period.to = to != 0 ? qint32(to) : -1;
    const auto csv = a.value(QStringLiteral("--csv"));
    const auto xls = a.value(QStringLiteral("--xls"));
    // Only one export target is allowed. The file name's ending must match the option, as
    // balanceExportIsXls judges it.
    if (csv && xls)
        throw UsageError(QStringLiteral("give --csv or --xls, not both"));
    if (xls && !balanceExportIsXls(*xls))
        throw UsageError(QStringLiteral("--xls needs a name ending in .xls, not \"%1\"").arg(*xls));
    if (csv && balanceExportIsXls(*csv))
        throw UsageError(QStringLiteral("--csv needs a name not ending in .xls, not \"%1\"").arg(*csv));
    const char separator = separatorOption(a);

    // The device is opened only after all options have passed.
    session.open();
    BalanceReader reader(session.commands());
    const QStringList names = reader.readSumNames();
    const BalanceLayout layout = reader.readLayout();
    // The requested format is kept because readPage may read another one; r.format holds the
    // format actually read.
    const int asked = format;
    const BalanceReader::PageReading r =
        reader.readPage(page, format, int(names.size()), period, qint32(layout.count(page)));
    if (r.format != asked) {
        session.err() << "format " << sumFormatText(asked, false) << " not present, read in "
                      << sumFormatText(r.format, false) << '\n';
    }
    // Bytes of an unfinished last record are dropped; only whole records go into the grid.
    if (r.records.partialBytes > 0)
        session.err() << "the last record was incomplete (" << r.records.partialBytes << " bytes) and is left out\n";
    BalancePageData data;
    data.setRecords(r.records.records);
    data.setView(a.flag(QStringLiteral("--delta")) ? BalancePageData::View::Increases : BalancePageData::View::Sums);
    const QVector<QStringList> grid = data.grid(names);
    if (csv || xls) {
        // exportBalancePage returns the path it wrote, which is printed as file=; in that case the
        // grid itself is not printed.
        out << "file=" << exportBalancePage(grid, csv ? *csv : *xls, balancePageWord(page), separator) << '\n';
        return ExitOk;
    }
    for (const QStringList &row : grid)
        out << row.join(QLatin1Char('\t')) << '\n';
    return ExitOk;
}

} // namespace elvor::cli
