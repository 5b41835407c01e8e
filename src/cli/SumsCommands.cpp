/*
 * Implements the device commands for sums, maxima and operating times. Each command parses its
 * words with CommandArgs before it opens the session, so a usage error never reaches the device.
 * It then reads names and values through the session's commands and prints tab-separated lines,
 * pairing the i-th name with the i-th value. `sums set` writes one value and then prints the sums
 * read back from the device.
 */
#include "cli/SumsCommands.h"

#include "base/Errors.h"
#include "model/PkTime.h"
#include "model/TextObject.h"
#include "device/MaximaReader.h"
#include "device/OperatingTimesReader.h"
#include "device/SumsReader.h"
#include "device/TextObjectReader.h"

namespace elvor::cli {

namespace {

// Prints one line per row of a maxima list, with the name taken from the same position of the name
// object. The row count decides how many lines appear, not the name count.
void maximaLines(QTextStream &out, const char *kind, const TextObject &names, const QList<MaximumEntry> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        out << kind << '\t' << names.line(i) << '\t' << rows[i].valueText() << '\t' << rows[i].timeText() << '\n';
}

// Without --format this returns the default format. With it, the value must be a number from 0 to
// SumFormatCount - 1, and parseNumber rejects anything else under the option's name.
int formatOption(const CommandArgs &a)
{
    if (const auto f = a.value(QStringLiteral("--format")))
        return int(parseNumber(*f, 0, SumFormatCount - 1, QStringLiteral("--format")));
    return DefaultSumFormat;
}

void printSums(Session &session, quint8 code, bool user, int format, QTextStream &out)
{
    const TextObject names = readTextObject(session.commands(), code, SumNamesSubcode);
    const SumReading r = readSumValues(session.commands(), code, format);
    out << "time=" << PkTimeToText(r.time) << '\n' << "format=" << sumFormatText(r.format, user) << '\n';
    // The names decide the line count. QList::value gives an empty text where the reading has
    // fewer values than there are names.
    for (qsizetype i = 0; i < names.count(); ++i)
        out << names.line(i) << '\t' << r.texts.value(i) << '\n';
}

// sums set INDEX VALUE [--format F]: one sum of the device set as the service dialog sets the
// marked rows; INDEX from 1 in the order of the names. Prints the sums as `sums` does.
int sumsSet(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--format")}, {});
    // The word "set" is itself the first positional, so INDEX and VALUE are positionals 1 and 2.
    a.requirePositional(3, QStringLiteral("sums set INDEX VALUE [--format 1..3]"));
    const int format = formatOption(a);
    session.open();
    const TextObject names = readTextObject(session.commands(), XSum, SumNamesSubcode);
    // The upper bound is at least 1, so INDEX 1 passes even when the name object is empty. The
    // 1-based INDEX becomes 0-based for the write: INDEX 3 targets entry 2.
    const int index = int(parseNumber(a.positional().at(1), 1, qMax<qint64>(1, names.count()), QStringLiteral("INDEX")));
    QList<UserSumWrite> writes;
    try {
        writes = prepareUserSumWrites(format, {{index - 1, a.positional().at(2)}});
    } catch (const InputError &e) {
        throw UsageError(e.message());
    }
    writeSums(session.commands(), writes);
    // The sums are read back after the write, so the output shows what the device now holds.
    printSums(session, XSum, false, format, out);
    return ExitOk;
}

} // namespace

int sumsCommand(Session &session, const QStringList &args, QTextStream &out)
{
    if (!args.isEmpty() && args.first() == QLatin1String("set"))
        return sumsSet(session, args, out);
    const CommandArgs a(args, {QStringLiteral("--format")}, {QStringLiteral("--user")});
    a.requirePositional(0, QStringLiteral("sums [--user] [--format 0..6]"));
    const bool user = a.flag(QStringLiteral("--user"));
    const int format = formatOption(a);
    session.open();
    printSums(session, user ? XUsrSum : XSum, user, format, out);
    return ExitOk;
}

int maximaCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {QStringLiteral("--previous")});
    a.requirePositional(0, QStringLiteral("maxima [--previous]"));
    session.open();
    MaximaReader reader(session.commands());
    const MaximaReading r = reader.read(a.flag(QStringLiteral("--previous")));
    const TextObject maximaNames = readTextObject(session.commands(), XMaxima, MaximaNamesSubcode);
    const TextObject peakNames = readTextObject(session.commands(), XMaxima, PeakNamesSubcode);
    out << "zeroed=" << PkTimeToText(r.zeroed) << '\n' << "time=" << PkTimeToText(r.time) << '\n';
    maximaLines(out, "max", maximaNames, r.maxima);
    maximaLines(out, "minpeak", peakNames, r.minutePeaks);
    maximaLines(out, "secpeak", peakNames, r.secondPeaks);
    return ExitOk;
}

int timesCommand(Session &session, const QStringList &args, QTextStream &out)
{
    CommandArgs(args, {}, {}).requirePositional(0, QStringLiteral("times"));
    session.open();
    const QStringList names = readOperatingTimeNames(session.commands());
    const QList<quint32> counters = readOperatingTimes(session.commands());
    for (qsizetype i = 0; i < names.size(); ++i)
        out << names.at(i) << '\t' << (i < counters.size() ? operatingTimeText(counters.at(i)) : QString()) << '\n';
    return ExitOk;
}

} // namespace elvor::cli
