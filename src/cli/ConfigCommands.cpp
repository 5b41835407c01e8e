/*
 * Carries out the lines and output commands. Each checks its arguments, opens the session, reads
 * the record through SerialLineSettings or OutputSettings, changes it from the options, writes it
 * back and prints what the device holds as tab- or newline-separated key=value text. For lines
 * set, the record read becomes an editable form and one line's entry is changed. The written
 * record is printed with that form's active marks, and followLine then moves the link onto the PC
 * line's new address, speed and parity if they changed, testing it with a clock read. The output
 * set verbs read the record again after writing, so the printed values come from the device.
 */
#include "cli/ConfigCommands.h"

#include "config/OutputSettings.h"
#include "config/SerialLineSettings.h"
#include "link/PortSetup.h"

namespace elvor::cli {

namespace {

// Usage texts handed to requirePositional when the count of positional words is wrong.
const QString kLinesUsage = QStringLiteral(
    "lines | lines set A|B|C|D [--address N] [--speed INDEX] [--parity INDEX] [--protocol INDEX] [--active 0|1]");
const QString kOutputUsage = QStringLiteral(
    "output show N | output set-current N --var INDEX --min X --max Y [--inverse]"
    " | output set-pulse N --var INDEX --constant X --width MS");

// Formats a double with at most 7 significant digits in %g style, so 0.5 prints as 0.5 and
// 12345678 as 1.234568e+07. It is used for every real value printed and for the limits in error
// messages.
QString number(double v)
{
    return QString::number(v, 'g', 7);
}

// The record's lines; `form` gives the "Active" marks (the device's report, which a written record
// does not carry).
void printLines(const SerialLineDevice &d, const QList<SerialLineForm> &form, QTextStream &out)
{
    // The record's length alone decides which columns exist: the byte order, and the telegram
    // lengths with or without the Modbus one.
    const SerialLineLayout layout = SerialLineLayout::of(d.length());
    const QStringList parities = lineParityTexts();
    const QStringList orders = byteOrderTexts(true);
    // Rows follow the form's entries and are lettered A, B, C, D from index 0.
    for (int n = 0; n < form.size(); ++n) {
        const SerialLineForm &f = form[n];
        // QList::value turns an out-of-range speed, parity or byte-order index into a default
        // (empty or zero) field instead of failing. Protocol stays empty where the record has no
        // byte order.
        out << QChar(u'A' + n) << "\taddress=" << f.address << "\tspeed=" << d.rates(n).value(f.speed)
            << "\tparity=" << parities.value(f.parity) << "\tprotocol=" << (layout.byteOrder ? orders.value(f.byteOrder) : QString())
            << "\tactive=" << (f.active ? 1 : 0);
        if (layout.lengths) {
            out << "\tmbus=" << f.mbus << "\tmbusplus=" << f.mbusPlus;
            // The modbus length appears only alongside mbus and mbusplus, never on its own.
            if (layout.modbusLength)
                out << "\tmodbus=" << f.modbus;
        }
        out << '\n';
    }
}

// The form's parity index is cast straight to Parity, so indexes 0..3 must line up with the enum's
// values. followLine's option text uses the same order: none, odd, even, mark.
Parity parityOf(int index)
{
    return static_cast<Parity>(index);
}

// The link follows the line the PC is on; a device that does not answer over the new settings is
// reported with the options that reach it now and the ones that reached it before.
int followLine(Session &session, const SerialLineDevice &before, const SerialLineDevice &written,
               const QList<SerialLineForm> &form)
{
    const auto pc = SerialLineSettings::pcLine(written, form);
    // The link changes only when a PC line exists and differs from the one derived from the record
    // read before the write. An unchanged PC line, or a record with no PC line, returns ExitOk at
    // once.
    if (!pc || pc == SerialLineSettings::pcLine(before, SerialLineSettings::formOf(before)))
        return ExitOk;
    DeviceLink &link = session.link();
    // The settings in use before the switch are kept for the failure message, which prints them as
    // the options that reached the device.
    const quint32 oldBaud = link.portSettings().baudRate;
    const int oldParity = int(link.portSettings().parity);
    const int oldAddress = link.stationAddress();
    // Formats the global options a later run needs. For example, address 5, 9600 baud and parity 2
    // give "--address 5 --baud 9600 --parity even"; parity & 3 keeps the index inside the four
    // names.
    const auto options = [](int address, quint32 baud, int parity) {
        static const char *names[] = {"none", "odd", "even", "mark"};
        return QStringLiteral("--address %1 --baud %2 --parity %3").arg(address).arg(baud).arg(QLatin1String(names[parity & 3]));
    };
    // speedOfIndex turns the form's speed index into the baud rate that both the link and the
    // message use.
    const QString now = options(pc->address, speedOfIndex(pc->speedIndex), pc->parity);
    session.err() << "the PC's line changed; the device now answers with " << now << '\n';
    // Closes the port, changes baud, parity and station address, reopens it, then reads the clock
    // block over the new settings. That read is what shows the device answers.
    try {
        link.closePort();
        link.portSettings().baudRate = speedOfIndex(pc->speedIndex);
        link.portSettings().parity = parityOf(pc->parity);
        link.setStationAddress(quint8(pc->address));
        link.openPort();
        session.commands().readBlock(XTime, 0x40000000u);
    } catch (const ElvorError &e) {
        session.err() << "the device does not answer with " << now << ": " << e.message() << '\n'
                      << "before the change it answered with " << options(oldAddress, oldBaud, oldParity) << '\n';
        return ExitLink;
    }
    return ExitOk;
}

// Expects "set" and the line letter as positionals, the letter case-insensitive: "c" becomes "C"
// and n = 2. Options left out keep the value the device reported.
int linesSet(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--address"), QStringLiteral("--speed"), QStringLiteral("--parity"),
                         QStringLiteral("--protocol"), QStringLiteral("--active")},
                        {});
    a.requirePositional(2, kLinesUsage);
    const QString letter = a.positional().at(1).toUpper();
    if (letter.size() != 1 || letter[0] < u'A' || letter[0] > u'D')
        throw UsageError(QStringLiteral("lines set takes the line A, B, C or D, not \"%1\"").arg(a.positional().at(1)));
    const int n = letter[0].unicode() - u'A';
    // The session opens only after the letter passes, so a wrong letter fails without touching the
    // port. The line count is known only after the read, hence the second check.
    session.open();
    SerialLineSettings logic(session.commands());
    const SerialLineDevice device = logic.read();
    if (n >= device.lineCount())
        throw UsageError(QStringLiteral("the device's line record of %1 bytes has no line %2").arg(device.length()).arg(letter));
    QList<SerialLineForm> form = SerialLineSettings::formOf(device);
    SerialLineForm &f = form[n];
    const SerialLineLayout layout = SerialLineLayout::of(device.length());
    if (const auto v = a.value(QStringLiteral("--address")))
        f.address = int(parseNumber(*v, 0, SerialLineLimits::MaxAddress, QStringLiteral("--address")));
    if (const auto v = a.value(QStringLiteral("--speed")))
        f.speed = int(parseNumber(*v, 0, qMax(0, int(device.rates(n).size()) - 1), QStringLiteral("--speed")));
    if (const auto v = a.value(QStringLiteral("--parity")))
        f.parity = int(parseNumber(*v, 0, 3, QStringLiteral("--parity")));
    if (const auto v = a.value(QStringLiteral("--protocol"))) {
        // A byte order is refused on records whose layout has no byte-order field, rather than
        // being dropped.
        if (!layout.byteOrder)
            throw UsageError(QStringLiteral("the device's line record of %1 bytes has no Modbus byte order").arg(device.length()));
        f.byteOrder = int(parseNumber(*v, 0, 3, QStringLiteral("--protocol")));
    }
    // --active is accepted only when it repeats the current mark, so giving the value that lines
    // shows changes nothing, and any other value is a usage error.
    if (const auto v = a.value(QStringLiteral("--active"))) {
        // The device reports which line the PC talks over; no record carries it as a setting.
        if (bool(parseNumber(*v, 0, 1, QStringLiteral("--active"))) != f.active)
            throw UsageError(QStringLiteral("--active: the device reports which line the PC is on, it cannot be set"));
    }
    // write returns the record as written; both the printout and followLine's comparison with the
    // record read before use it.
    const SerialLineDevice written = logic.write(device, form);
    printLines(written, form, out);
    return followLine(session, device, written, form);
}

// Turns the user's output number 1..4 into the position 0..3 that OutputSettings takes.
int outputPosition(const CommandArgs &a)
{
    return int(parseNumber(a.positional().at(1), 1, 4, QStringLiteral("output N"))) - 1;
}

// Reads a required real option, taking a comma as the decimal point, so "0,5" gives 0.5. The
// negated range test also refuses NaN, for which both comparisons are false.
double real(const CommandArgs &a, const char *name, double min, double max)
{
    const QString option = QString::fromLatin1(name);
    const auto v = a.value(option);
    if (!v)
        throw UsageError(QStringLiteral("%1 is missing").arg(option));
    bool ok = false;
    const double d = QString(*v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !(d >= min && d <= max))
        throw UsageError(QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"").arg(option, number(min), number(max), *v));
    return d;
}

// Reads --var as an index into the list read from the device: the range is 0..size-1, and an empty
// list allows only 0.
int indexOption(const CommandArgs &a, const QStringList &list)
{
    const auto v = a.value(QStringLiteral("--var"));
    if (!v)
        throw UsageError(QStringLiteral("--var is missing"));
    return int(parseNumber(*v, 0, qMax(0, int(list.size()) - 1), QStringLiteral("--var")));
}

// inverse is not stored on its own: it prints 1 whenever the tangent is negative.
void printCurrent(const CurrentOutputContent &c, QTextStream &out)
{
    const CurrentOutputRecord &r = c.record;
    out << "kind=current\n"
        << "record=" << (c.source.form == RecordForm::Newer ? "newer" : "older") << '\n'
        << "variable=" << r.variable() << '\n'
        << "variable-name=" << c.variables.value(r.variable()) << '\n'
        << "min=" << number(r.min()) << '\n'
        << "max=" << number(r.max()) << '\n'
        << "inverse=" << (r.tangent() < 0 ? 1 : 0) << '\n'
        << "tangent=" << number(r.tangent()) << '\n'
        << "da=" << number(r.converterValue()) << '\n';
}

// The width is held in seconds and printed in milliseconds. The error mask prints as 8 lower-case
// hex digits, so 3 gives errmask=0x00000003.
void printPulse(const PulseOutputContent &c, QTextStream &out)
{
    const PulseOutputRecord &r = c.record;
    out << "kind=pulse\n"
        << "record=" << (c.source.form == RecordForm::Newer ? "newer" : "older") << '\n'
        << "mode=" << pulseModeTexts().value(r.mode()) << '\n'
        << "variable=" << r.index() << '\n'
        << "variable-name=" << c.sums.value(r.index()) << '\n'
        << "constant=" << number(r.increment()) << '\n'
        << "width=" << number(OutputSettings::widthSeconds(r) * 1000.0) << '\n'
        << "polarity=" << polarityTexts().value(r.opening() ? 1 : 0).trimmed() << '\n'
        << "errmask=0x" << QString::number(r.errWordBitMask(), 16).rightJustified(8, u'0') << '\n';
}

} // namespace

// Without "set", the command takes no positional words and only prints the record, using the form
// derived from it for the active marks.
int linesCommand(Session &session, const QStringList &args, QTextStream &out)
{
    if (!args.isEmpty() && args.first() == QLatin1String("set"))
        return linesSet(session, args, out);
    CommandArgs(args, {}, {}).requirePositional(0, kLinesUsage);
    session.open();
    const SerialLineDevice device = SerialLineSettings(session.commands()).read();
    printLines(device, SerialLineSettings::formOf(device), out);
    return ExitOk;
}

// The option lists cover every verb. The position N is parsed before the verb is checked, so a bad
// N is reported even for an unknown verb.
int outputCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--var"), QStringLiteral("--min"), QStringLiteral("--max"),
                         QStringLiteral("--constant"), QStringLiteral("--width")},
                        {QStringLiteral("--inverse")});
    a.requirePositional(2, kOutputUsage);
    const QString verb = a.positional().at(0);
    const int position = outputPosition(a);
    OutputSettings logic(session.commands());
    // show opens the session itself. Each set verb parses its reals first, so a bad value fails
    // before the port opens.
    if (verb == QLatin1String("show")) {
        session.open();
        // As the menu does: a position without a current output is a pulse output.
        try {
            printCurrent(logic.readCurrent(position), out);
        } catch (const ElvorError &) {
            // Any ElvorError from the current-output read, link failures included, leads to the
            // pulse read. If that read fails too, its error is the one reported.
            printPulse(logic.readPulse(position), out);
        }
        return ExitOk;
    }
    if (verb == QLatin1String("set-current")) {
        const double min = real(a, "--min", -1e38, 1e38);
        // max has its own lower bound, MinRangeMax, while min may go down to -1e38.
        const double max = real(a, "--max", OutputLimits::MinRangeMax, 1e38);
        session.open();
        const CurrentOutputContent c = logic.readCurrent(position);
        // The --var range depends on the variable list read from the device, so it can be checked
        // only after the read.
        const CurrentOutputChoice choice{indexOption(a, c.variables), min, max, a.flag(QStringLiteral("--inverse"))};
        logic.write(c, choice);
        printCurrent(logic.readCurrent(position), out);
        return ExitOk;
    }
    if (verb == QLatin1String("set-pulse")) {
        const double constant = real(a, "--constant", OutputLimits::MinIncrement, OutputLimits::MaxIncrement);
        // The width is given in milliseconds against limits in seconds, hence the factor 1000 here
        // and the division below: --width 100 becomes 0.1 s.
        const double width = real(a, "--width", OutputLimits::MinWidth * 1000, OutputLimits::MaxWidth * 1000);
        session.open();
        const PulseOutputContent c = logic.readPulse(position);
        // The output is set to count pulses; the polarity and the error messages stay.
        PulseOutputChoice choice = OutputSettings::choiceOf(c.record, 32);
        choice.sum = indexOption(a, c.sums);
        choice.increment = constant;
        choice.widthSeconds = width / 1000.0;
        choice.mode = PulseOutputRecord::Pulses;
        logic.write(c, choice);
        printPulse(logic.readPulse(position), out);
        return ExitOk;
    }
    // Reached only for a verb other than the three; the session has not been opened by then.
    throw UsageError(QStringLiteral("output takes show, set-current or set-pulse, not \"%1\"").arg(verb));
}

} // namespace elvor::cli
