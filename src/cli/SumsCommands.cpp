#include "cli/SumsCommands.h"

#include "model/PkTime.h"
#include "model/TextObject.h"
#include "device/MaximaReader.h"
#include "device/OperatingTimesReader.h"
#include "device/SumsReader.h"
#include "device/TextObjectReader.h"

namespace elvor::cli {

namespace {

void maximaLines(QTextStream &out, const char *kind, const TextObject &names, const QList<MaximumEntry> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        out << kind << '\t' << names.line(i) << '\t' << rows[i].valueText() << '\t' << rows[i].timeText() << '\n';
}

} // namespace

int sumsCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--format")}, {QStringLiteral("--user")});
    a.requirePositional(0, QStringLiteral("sums [--user] [--format 0..6]"));
    const bool user = a.flag(QStringLiteral("--user"));
    int format = DefaultSumFormat;
    if (const auto f = a.value(QStringLiteral("--format")))
        format = int(parseNumber(*f, 0, SumFormatCount - 1, QStringLiteral("--format")));
    session.open();
    const quint8 code = user ? XUsrSum : XSum;
    const TextObject names = readTextObject(session.commands(), code, SumNamesSubcode);
    const SumReading r = readSumValues(session.commands(), code, format);
    out << "time=" << PkTimeToText(r.time) << '\n' << "format=" << sumFormatText(r.format, user) << '\n';
    for (qsizetype i = 0; i < names.count(); ++i)
        out << names.line(i) << '\t' << r.texts.value(i) << '\n';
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
