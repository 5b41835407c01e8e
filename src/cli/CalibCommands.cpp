/*
 * Implements the calibration commands. "calibrator" talks to one of two external calibrators over
 * its own link and never opens the device session. "ad" shows the A/D inputs or calibrates one
 * input from two calibrator set points, and "ad lab" reads, edits and runs the board's laboratory
 * settings and commands. "da" shows, forces, releases, loads and saves the current outputs'
 * constants. "simulate-ad" shows, sets or turns off simulated A/D values, and "sim-calibrator"
 * serves a virtual calibrator on a pseudo-terminal until it is signalled. Each command checks its
 * words before opening the session or the calibrator link.
 */
#include "cli/CalibCommands.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "calib/AdDevice.h"
#include "calib/AdLaboratory.h"
#include "calib/AdSimulation.h"
#include "calib/DaCalibration.h"
#include "link/CalibratorLink.h"
#include "link/LinkError.h"
#include "model/PkTime.h"
#include "sim/PtyServer.h"
#include "sim/VirtualCalibrator.h"

#include <QRegularExpression>

#include <algorithm>
#include <csignal>

namespace elvor::cli {

namespace {

const QString kCalibratorUsage = QStringLiteral(
    "calibrator 1|2 query|set-function N|set-value X [--calibrator-port NAME] [--calibrator-speed INDEX]");
const QString kAdUsage = QStringLiteral(
    "ad show [--ohm LIST] | ad calibrate INPUT --etalon1 X --etalon2 Y [--samples N] [--calibrator-port NAME]");
const QString kDaUsage = QStringLiteral("da show | da force N 4|20 | da release N | da load FILE | da save FILE");
const QString kSimulateUsage = QStringLiteral("simulate-ad show | simulate-ad set V1 ... | simulate-ad off");

// Indexed by function number, both for the query answer and for the set-function argument.
const char *const kFunctions[] = {"Odpor", "Pt100", "Pt200", "Pt500", "Pt1000", "Ni100", "Ni1000", "NTC", "Open"};

// Nine significant digits, in 'g' form, so very large or very small values take an exponent.
QString number(double v)
{
    return QString::number(v, 'g', 9);
}

// A 32-bit value with the fewest digits that read back as the same float.
QString number(float v)
{
    return Locale().formatSingle(v);
}

// Numbers typed on the command line have a point, whatever the machine's locale.
double pointNumber(const QString &text, const QString &what)
{
    bool ok = false;
    // A default Locale() is used here, unlike the Locale::current() with which the calibrator's
    // query answer is read.
    const double v = Locale().parseFloat(text, &ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1 takes a number with a point, not \"%2\"").arg(what, text));
    return v;
}

// An absent option gives nullopt, so callers can apply defaults with value_or; a present but
// unreadable value throws a usage error.
std::optional<double> pointOption(const CommandArgs &a, const char *name)
{
    const auto v = a.value(QLatin1String(name));
    if (!v)
        return std::nullopt;
    return pointNumber(*v, QLatin1String(name));
}

// Only the exact texts "1" and "2" are accepted; " 1" and "01" are refused.
int calibratorNumber(const QString &text)
{
    if (text != QLatin1String("1") && text != QLatin1String("2"))
        throw UsageError(QStringLiteral("the calibrator is 1 or 2, not \"%1\"").arg(text));
    return text.toInt();
}

// Without --calibrator-port, the port is sim::SimCalibratorPort1 or SimCalibratorPort2, chosen by
// the link's number. The speed index runs from 0 to 5 and defaults to DefaultSpeedIndex.
void openCalibrator(CalibratorLink &link, const CommandArgs &a)
{
    const QString port = a.value(QStringLiteral("--calibrator-port"))
                             .value_or(link.number() == 1 ? QString(sim::SimCalibratorPort1) : QString(sim::SimCalibratorPort2));
    const int speed = a.value(QStringLiteral("--calibrator-speed"))
        ? int(parseNumber(*a.value(QStringLiteral("--calibrator-speed")), 0, 5, QStringLiteral("--calibrator-speed")))
        : CalibratorLink::DefaultSpeedIndex;
    link.open(port, speed);
}

// A set command the calibrator did not acknowledge with "Ok".
int refused(Session &session, const QString &what)
{
    session.err() << "the calibrator did not acknowledge " << what << '\n';
    // A refused set command exits with the device status rather than throwing.
    return ExitDevice;
}

// The user counts outputs from 1, and the code counts them from 0: "1" gives 0.
int outputNumber(const QString &text)
{
    return int(parseNumber(text, 1, DaOutputCount, QStringLiteral("the output"))) - 1;
}

// Walks the outputs from the first and stops quietly at the first read that fails with either of
// the two listed codes. Any other DeviceError is rethrown and ends the command.
void printDa(Session &session, QTextStream &out)
{
    for (int n = 0; n < DaOutputCount; ++n) {
        DaCalibration da(session.commands(), n);
        try {
            da.read();
        } catch (const DeviceError &e) {
            if (e.returnCode() == 16 || e.returnCode() == 52)
                break;   // the device has no further current output
            throw;
        }
        const DaRecord &r = da.record();
        out << (n + 1) << "\ti4mA=" << number(r.constant4()) << "\ti20mA=" << number(r.constant20())
            << "\tforced=" << (r.forced() ? 1 : 0) << "\tvalue=" << number(r.forcedValue())
            << "\trecord=" << (r.form() == RecordForm::Newer ? "newer" : "older") << '\n';
        // Showing does not release: the device stays as it was.
        da.detach();
    }
}

// Rows are numbered from 0 and paired with names by index; names.value() yields an empty name
// where a row has none.
void printSimulation(Session &session, QTextStream &out)
{
    AdSimulation sim(session.commands());
    const AdSimulationValues v = sim.read();
    const QStringList names = sim.names();
    out << "time=" << PkTimeToText(v.time) << '\n' << "rows=" << v.values.size() << '\n';
    for (int r = 0; r < v.values.size(); ++r)
        out << r << '\t' << names.value(r) << '\t' << formatAdSimulationCell(v.values[r]).trimmed() << '\n';
}

} // namespace

// Parses the calibrator number and verb first. The link is opened only once the verb's own
// argument has passed its check, so a bad function number or value never reaches the calibrator.
int calibratorCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--calibrator-port"), QStringLiteral("--calibrator-speed")}, {});
    if (a.positional().size() < 2)
        throw UsageError(kCalibratorUsage);
    const int n = calibratorNumber(a.positional().at(0));
    const QString verb = a.positional().at(1);
    CalibratorLink link(n);
    if (verb == QLatin1String("query")) {
        a.requirePositional(2, kCalibratorUsage);
        openCalibrator(link, a);
        const int f = link.queryFunction();
        // The value is read with the current locale, not with the point-only Locale() used for
        // typed numbers.
        const double v = link.queryValue(Locale::current());
        out << "function=" << f << '\n' << "function-name=" << kFunctions[f] << '\n' << "value=" << number(v) << '\n';
        return ExitOk;
    }
    if (verb == QLatin1String("set-function")) {
        a.requirePositional(3, kCalibratorUsage);
        // The allowed range depends on which calibrator was named, through functionCount(n).
        const int f = int(parseNumber(a.positional().at(2), 0, CalibratorLink::functionCount(n) - 1, QStringLiteral("the function")));
        openCalibrator(link, a);
        // A nonzero answer means the calibrator did not acknowledge the function, so the command
        // reports that and exits with the device status.
        if (link.setFunction(f) != 0)
            return refused(session, QStringLiteral("function %1").arg(f));
        out << "function=" << f << '\n' << "function-name=" << kFunctions[f] << '\n';
        return ExitOk;
    }
    if (verb == QLatin1String("set-value")) {
        a.requirePositional(3, kCalibratorUsage);
        const double v = pointNumber(a.positional().at(2), QStringLiteral("set-value"));
        openCalibrator(link, a);
        if (link.setValue(v) != 0)
            return refused(session, QStringLiteral("value %1").arg(CalibratorLink::formatValue(v)));
        out << "value=" << CalibratorLink::formatValue(v) << '\n';
        return ExitOk;
    }
    throw UsageError(kCalibratorUsage);
}

namespace {

const QString kLabUsage = QStringLiteral(
    "ad lab show | ad lab set NAME=VALUE ... | ad lab calibrate MODE --input 1|2|3\n"
    "  NAME: filter, drdy, unipolar, current-boost, enabledN, zeroN, fullN, gainN (N the input)\n"
    "  MODE: self, zero-system, full-system, system-offset, background, zero-self, full-self");

// The mode byte is printed as two upper-case hex digits: 10 becomes "0A".
void printLaboratory(const AdConfigRecord &record, QTextStream &out)
{
    const AdLaboratory::View v = AdLaboratory::view(record);
    out << "inputs=" << record.inputCount() << '\n'
        << "filter=" << v.filter << '\n' << "filter-scroll=" << v.filterScroll << '\n'
        << "drdy=" << int(v.drdy) << '\n' << "unipolar=" << int(v.unipolar) << '\n'
        << "current-boost=" << int(v.currentBoost) << '\n' << "word-length-24=" << int(v.wordLength24) << '\n';
    for (int i = 0; i < v.inputs.size(); ++i) {
        const AdLaboratory::Input &in = v.inputs.at(i);
        out << (i + 1) << "\tenabled=" << int(in.enabled) << "\tzero-scale=" << in.zero << "\tzero-scroll=" << in.zeroScroll
            << "\tfull-scale=" << in.full << "\tfull-scroll=" << in.fullScroll << "\tgain=" << in.gain
            << "\tgain-scroll=" << in.gainScroll << "\tmode=0x"
            << QStringLiteral("%1").arg(record.modeByte(i), 2, 16, QLatin1Char('0')).toUpper() << '\n';
    }
}

// Only the exact texts "0" and "1" are accepted.
bool flagValue(const QString &name, const QString &value)
{
    if (value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("0"))
        return false;
    throw UsageError(QStringLiteral("%1 is 0 or 1, not \"%2\"").arg(name, value));
}

// What the panel would hold after the typed settings: the record's own values, then the
// NAME=VALUE words over them.
AdLaboratory::Typed typedFrom(const AdConfigRecord &record, const QStringList &words)
{
    const AdLaboratory::View v = AdLaboratory::view(record);
    AdLaboratory::Typed t;
    t.filter = QString::number(v.filter);
    t.drdy = v.drdy;
    t.unipolar = v.unipolar;
    t.currentBoost = v.currentBoost;
    t.wordLength24 = true;   // the panel's check box is fixed
    for (const AdLaboratory::Input &in : v.inputs)
        t.inputs.append({in.enabled, QString::number(in.zero), QString::number(in.full), QString::number(in.gain)});
    // A per-input name is a field followed by one digit from 1 to 9, so "zero2" sets input 2's
    // zero; "zero10" does not match and counts as an unknown setting.
    static const QRegularExpression perInput(QStringLiteral("^(enabled|zero|full|gain)([1-9])$"));
    for (const QString &w : words) {
        const qsizetype eq = w.indexOf(u'=');
        // A word without '=' or starting with '=' is a usage error. Values stay as text until
        // applied() checks them, and a later word overrides an earlier one: "filter=5 filter=6"
        // leaves "6".
        if (eq <= 0)
            throw UsageError(kLabUsage);
        const QString name = w.left(eq);
        const QString value = w.mid(eq + 1);
        if (name == QLatin1String("filter")) {
            t.filter = value;
        } else if (name == QLatin1String("drdy")) {
            t.drdy = flagValue(name, value);
        } else if (name == QLatin1String("unipolar")) {
            t.unipolar = flagValue(name, value);
        } else if (name == QLatin1String("current-boost")) {
            t.currentBoost = flagValue(name, value);
        } else if (const auto m = perInput.match(name); m.hasMatch()) {
            const int i = m.captured(2).toInt() - 1;
            // An input number beyond the board's own inputs is refused, even though the pattern
            // allows up to 9.
            if (i >= t.inputs.size())
                throw UsageError(QStringLiteral("the board has %1 inputs, not %2").arg(t.inputs.size()).arg(i + 1));
            AdLaboratory::TypedInput &in = t.inputs[i];
            const QString field = m.captured(1);
            if (field == QLatin1String("enabled"))
                in.enabled = flagValue(name, value);
            else if (field == QLatin1String("zero"))
                in.zero = value;
            else if (field == QLatin1String("full"))
                in.full = value;
            else
                in.gain = value;
        } else {
            throw UsageError(QStringLiteral("unknown setting \"%1\"\n").arg(name) + kLabUsage);
        }
    }
    return t;
}

// "show" rereads the configuration record and prints it. "set" merges the typed words over the
// record, checks them, saves them and rereads the record, so the printout shows what the device
// now holds. "calibrate" runs one laboratory mode on one input and prints the record afterwards.
// --input belongs only to calibrate; set refuses it.
int adLabCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--input")}, {});
    if (a.positional().isEmpty())
        throw UsageError(kLabUsage);
    const QString verb = a.positional().first();
    if (verb == QLatin1String("show")) {
        a.requirePositional(1, kLabUsage);
        session.open();
        printLaboratory(AdLaboratory(session.commands()).reread(), out);
        return ExitOk;
    }
    if (verb == QLatin1String("set")) {
        if (a.positional().size() < 2 || a.value(QStringLiteral("--input")))
            throw UsageError(kLabUsage);
        session.open();
        AdLaboratory lab(session.commands());
        const AdConfigRecord record = lab.reread();
        const AdLaboratory::Typed typed = typedFrom(record, a.positional().mid(1));
        // A value the panel would refuse is refused before anything is written.
        try {
            (void)AdLaboratory::applied(record, typed);
        } catch (const InputError &e) {
            throw UsageError(e.message());
        }
        lab.save(record, typed);
        printLaboratory(lab.reread(), out);
        return ExitOk;
    }
    if (verb == QLatin1String("calibrate")) {
        a.requirePositional(2, kLabUsage);
        const QString modeName = a.positional().at(1);
        const auto &modes = AdLaboratory::modes();
        // Modes are found by their exact name in AdLaboratory::modes().
        const auto mode = std::find_if(modes.begin(), modes.end(), [&](const AdLaboratory::Mode &m) {
            return modeName == QLatin1String(m.name);
        });
        if (mode == modes.end())
            throw UsageError(kLabUsage);
        const auto input = a.value(QStringLiteral("--input"));
        if (!input)
            throw UsageError(QStringLiteral("--input 1, 2 or 3 is needed\n") + kLabUsage);
        // --input is first limited to CommandInputs, then checked again against the record's input
        // count once the device has been read.
        const int n = int(parseNumber(*input, 1, AdLaboratory::CommandInputs, QStringLiteral("--input")));
        session.open();
        AdLaboratory lab(session.commands());
        const AdConfigRecord record = lab.reread();
        if (n > record.inputCount())
            throw UsageError(QStringLiteral("the board has %1 inputs").arg(record.inputCount()));
        lab.runCommand(record, n - 1, mode->bits);
        out << "command=" << modeName << '\n' << "input=" << n << '\n';
        printLaboratory(lab.reread(), out);
        return ExitOk;
    }
    throw UsageError(kLabUsage);
}

} // namespace

// "lab" as the first word is sent on before option parsing, so the lab command's own option set
// applies to it. "show" prints the board type and one line per input; "calibrate" sets the
// calibrator to two Pt100 points, averages the input's readings at each point and derives new
// constants.
int adCommand(Session &session, const QStringList &args, QTextStream &out)
{
    if (!args.isEmpty() && args.first() == QLatin1String("lab"))
        return adLabCommand(session, args.mid(1), out);
    const CommandArgs a(args,
                        {QStringLiteral("--ohm"), QStringLiteral("--etalon1"), QStringLiteral("--etalon2"),
                         QStringLiteral("--samples"), QStringLiteral("--calibrator-port"), QStringLiteral("--calibrator-speed"),
                         QStringLiteral("--gain"), QStringLiteral("--vref"), QStringLiteral("--zero"), QStringLiteral("--full"),
                         QStringLiteral("--stop-min"), QStringLiteral("--stop-max")},
                        {});
    if (a.positional().isEmpty())
        throw UsageError(kAdUsage);
    const QString verb = a.positional().at(0);
    if (verb == QLatin1String("show")) {
        a.requirePositional(1, kAdUsage);
        QSet<int> ohm;
        if (const auto list = a.value(QStringLiteral("--ohm"))) {
            // --ohm numbers run from 1 to 12 and are stored from 0; the list only matters for a
            // board without a configuration record.
            for (const QString &w : list->split(u',', Qt::SkipEmptyParts))
                ohm.insert(int(parseNumber(w, 1, 12, QStringLiteral("--ohm"))) - 1);
        }
        session.open();
        const AdBoardInfo board = probeAdBoard(session.commands());
        const QVector<float> values = readAdValues(session.commands(), board);
        // Any board other than Board820D is printed as "829".
        out << "board=" << (board.board == AdBoard::Board820D ? "820D" : "829") << '\n' << "inputs=" << board.inputs << '\n';
        if (board.record)
            out << "medium=" << adMediumName(board.record->medium()) << '\n';
        for (int i = 0; i < board.inputs; ++i) {
            out << (i + 1);
            if (board.record) {
                const AdConfigRecord &r = *board.record;
                out << '\t' << adUnit(r.currentInput(i)) << "\tmeasured=" << number(values[i])
                    << "\tzero-scale=" << r.zeroScale(i) << "\tfull-scale=" << r.fullScale(i)
                    << "\toffset=" << number(r.offset(i)) << "\tgain=" << number(r.gain(i));
            } else {
                // The 12-input board keeps its constants outside the device: the defaults of the
                // input's type are shown.
                const bool isOhm = ohm.contains(i);
                // An input not named in --ohm is shown as a current input.
                out << '\t' << adUnit(!isOhm) << "\tmeasured=" << number(values[i])
                    << "\tzero=" << number(isOhm ? 0.0868608 : 0.04) << "\tfull=" << number(isOhm ? 0.2724204 : 0.2);
            }
            out << '\n';
        }
        return ExitOk;
    }
    if (verb != QLatin1String("calibrate"))
        throw UsageError(kAdUsage);
    a.requirePositional(2, kAdUsage);
    // INPUT is limited to 1 to 12 here and stored from 0; it is checked against the board's real
    // input count after probing.
    const int input = int(parseNumber(a.positional().at(1), 1, 12, QStringLiteral("INPUT"))) - 1;
    const auto e1 = pointOption(a, "--etalon1");
    const auto e2 = pointOption(a, "--etalon2");
    if (!e1 || !e2)
        throw UsageError(QStringLiteral("ad calibrate needs --etalon1 and --etalon2"));
    const int samples = a.value(QStringLiteral("--samples"))
        ? int(parseNumber(*a.value(QStringLiteral("--samples")), 1, 99, QStringLiteral("--samples")))
        : 1;
    session.open();
    AdBoardInfo board = probeAdBoard(session.commands());
    if (input >= board.inputs)
        throw UsageError(QStringLiteral("the device has %1 A/D inputs").arg(board.inputs));
    // Without a record every input counts as resistance; with one, only non-current inputs do. The
    // state of input 2 (index 1) is passed to adCalibratorOf, and a result of 0 means no
    // calibrator drives the input.
    const bool resistance = !board.record || !board.record->currentInput(input);
    const bool input2Resistance = !board.record || board.record->inputCount() < 2 || !board.record->currentInput(1);
    const int calibrator = resistance ? adCalibratorOf(board.board, input, input2Resistance) : 0;
    if (calibrator == 0)
        throw UsageError(QStringLiteral("input %1 is not a thermometer input driven by a calibrator").arg(input + 1));

    CalibratorLink link(calibrator);
    openCalibrator(link, a);
    // Function 1 is Pt100 in kFunctions; it is set before any value is sent.
    if (link.setFunction(1) != 0)
        return refused(session, QStringLiteral("function 1 (Pt100)"));
    AdSamples sampled(board.inputs);
    // Two passes, first --etalon1 then --etalon2. Each sets the calibrator to the Pt100 value of
    // its etalon and reads all inputs --samples times into the start or the end set.
    for (const bool endPoint : {false, true}) {
        const double etalon = endPoint ? *e2 : *e1;
        if (link.setValue(pt100Temperature(etalon)) != 0)
            return refused(session, QStringLiteral("value %1").arg(pt100Temperature(etalon)));
        for (int s = 0; s < samples; ++s)
            sampled.add(endPoint, readAdValues(session.commands(), board));
    }
    // Since samples is at least 1, both averages hold a value.
    const double ms = *sampled.average(input, false);
    const double me = *sampled.average(input, true);
    out << "input=" << (input + 1) << '\n' << "calibrator=" << calibrator << '\n'
        << "measured-start=" << number(ms) << '\n' << "measured-end=" << number(me) << '\n';

    if (board.record) {
        AdConfigRecord &r = *board.record;
        // The new offset and gain are derived from the record's present gain and offset, the two
        // etalons and the two averages.
        const Ad820DResult c = calibrate820D(r.gain(input), r.offset(input), *e1, *e2, ms, me);
        if (c.refusal != AdRefusal::None) {
            session.err() << adRefusalText(c.refusal, input + 1) << '\n';
            return ExitDevice;
        }
        out << "offset=" << number(c.offset) << '\n' << "gain=" << number(c.gain) << '\n';
        // Only with --yes are the constants written; without it they are computed and printed, and
        // written=0 follows.
        if (session.options().yes) {
            // Read again just before writing: only this input's two constants change.
            AdConfigRecord fresh = readAd820DRecord(session.commands());
            fresh.setOffset(input, c.offset);
            fresh.setGain(input, c.gain);
            writeAd820DRecord(session.commands(), fresh);
        }
        out << "written=" << (session.options().yes ? 1 : 0) << '\n';
        return ExitOk;
    }
    // For a board without a record, each constant may be given by its option; otherwise the fixed
    // defaults below apply. --gain runs from 1 to 128 and defaults to 4.
    Ad829Input in;
    in.etalonStart = *e1;
    in.etalonEnd = *e2;
    in.stopMin = pointOption(a, "--stop-min").value_or(60.25584);
    in.stopMax = pointOption(a, "--stop-max").value_or(329.640125);
    in.zero = pointOption(a, "--zero").value_or(0.0868608);
    in.full = pointOption(a, "--full").value_or(0.2724204);
    in.gain = a.value(QStringLiteral("--gain")) ? int(parseNumber(*a.value(QStringLiteral("--gain")), 1, 128, QStringLiteral("--gain"))) : 4;
    in.vref = pointOption(a, "--vref").value_or(1.2);
    in.measuredStart = ms;
    in.measuredEnd = me;
    const Ad829Result c = calibrate829(in);
    if (c.refusal != AdRefusal::None) {
        session.err() << adRefusalText(c.refusal, input + 1) << '\n';
        return ExitDevice;
    }
    // zero and full are printed with 7 decimals, and listing= gives the same constants as one
    // bracketed row.
    out << "zero=" << QString::asprintf("%.7f", c.zero) << '\n' << "full=" << QString::asprintf("%.7f", c.full) << '\n'
        << "offset-code=" << c.offsetCode << '\n' << "gain-code=" << c.gainCode << '\n'
        << "listing=" << QString::asprintf("[%10.7f, %10.7f, %10.6f, %10.4f, %10.4f, %10.6f],", c.zero, c.full, in.stopMin,
                                           in.etalonStart, in.etalonEnd, in.stopMax)
        << '\n'
        // The 12-input board's constants are listed for the factory, never written to the device.
        << "written=0\n";
    return ExitOk;
}

// Every verb that reaches the device opens the session itself.
int daCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {});
    if (a.positional().isEmpty())
        throw UsageError(kDaUsage);
    const QString verb = a.positional().at(0);
    if (verb == QLatin1String("show")) {
        a.requirePositional(1, kDaUsage);
        session.open();
        printDa(session, out);
        return ExitOk;
    }
    if (verb == QLatin1String("force")) {
        a.requirePositional(3, kDaUsage);
        // The point must be "4" or "20", and force(true) forces the 20 mA constant.
        const int n = outputNumber(a.positional().at(1));
        const QString point = a.positional().at(2);
        if (point != QLatin1String("4") && point != QLatin1String("20"))
            throw UsageError(QStringLiteral("da force forces the 4 or the 20 mA constant, not \"%1\"").arg(point));
        session.open();
        {
            DaCalibration da(session.commands(), n);
            da.read();
            da.force(point == QLatin1String("20"));
            // The output stays forced after the command, until "da release".
            da.detach();
        }
        printDa(session, out);
        return ExitOk;
    }
    if (verb == QLatin1String("release")) {
        a.requirePositional(2, kDaUsage);
        const int n = outputNumber(a.positional().at(1));
        session.open();
        {
            DaCalibration da(session.commands(), n);
            da.read();
            da.release();
        }
        printDa(session, out);
        return ExitOk;
    }
    if (verb == QLatin1String("load") || verb == QLatin1String("save")) {
        a.requirePositional(2, kDaUsage);
        const QString path = a.positional().at(1);
        if (verb == QLatin1String("load"))
            DaConstantsFile::read(path);   // a bad file is refused before the device is asked
        session.open();
        // The command prints how many outputs were loaded or saved.
        const int done = verb == QLatin1String("load") ? loadDaConstants(session.commands(), path)
                                                       : saveDaConstants(session.commands(), path);
        out << "outputs=" << done << '\n';
        return ExitOk;
    }
    throw UsageError(kDaUsage);
}

// The AdSimulation is built before the session is opened, but it is only read or written after
// session.open().
int simulateAdCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {});
    if (a.positional().isEmpty())
        throw UsageError(kSimulateUsage);
    const QString verb = a.positional().at(0);
    AdSimulation sim(session.commands());
    if (verb == QLatin1String("show")) {
        a.requirePositional(1, kSimulateUsage);
        session.open();
        printSimulation(session, out);
        return ExitOk;
    }
    if (verb == QLatin1String("set")) {
        QVector<float> values;
        for (int i = 1; i < a.positional().size(); ++i)
            values.append(float(pointNumber(a.positional().at(i), QStringLiteral("simulate-ad set"))));
        // "set" with no values is a usage error.
        if (values.isEmpty())
            throw UsageError(kSimulateUsage);
        session.open();
        const int rows = int(sim.read().values.size());
        // The number of values must equal the rows the device reports: with 3 rows, giving 2
        // values is refused before anything is written.
        if (values.size() != rows)
            throw UsageError(QStringLiteral("the device has %1 values to simulate, %2 given").arg(rows).arg(values.size()));
        sim.write(values);
        printSimulation(session, out);
        return ExitOk;
    }
    if (verb == QLatin1String("off")) {
        a.requirePositional(1, kSimulateUsage);
        session.open();
        sim.off();
        printSimulation(session, out);
        return ExitOk;
    }
    throw UsageError(kSimulateUsage);
}

namespace {
// Shared with the signal handler. It is set only while the server runs and cleared afterwards, so
// a signal outside that time does nothing.
sim::PtyServer *runningCalibrator = nullptr;
extern "C" void stopCalibrator(int)
{
    if (runningCalibrator)
        runningCalibrator->stop();
}

// Adapts the virtual calibrator to the pseudo-terminal server: each chunk of bytes received is fed
// to the calibrator, and its return is handed back.
class CalibratorPeer final : public sim::PtyPeer {
public:
    explicit CalibratorPeer(std::shared_ptr<sim::VirtualCalibrator> c) : calibrator_(std::move(c)) {}
    QByteArray feed(const QByteArray &bytes) override { return calibrator_->feed(bytes); }

private:
    std::shared_ptr<sim::VirtualCalibrator> calibrator_;
};
} // namespace

// Runs without a Session. --pty is required, the number defaults to 1, and a fault-list parse
// error becomes a usage error. The pseudo-terminal path is printed and both streams are flushed
// before run() blocks, so a caller reading standard output learns the path at once. The pointer is
// set before the SIGTERM and SIGINT handlers are installed, and it is cleared when run() returns.
int simCalibratorCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CommandArgs a(args, {QStringLiteral("--number"), QStringLiteral("--faults")}, {QStringLiteral("--pty")});
    a.requirePositional(0, QStringLiteral("sim-calibrator --pty [--number 1|2] [--faults FAULTS]"));
    if (!a.flag(QStringLiteral("--pty")))
        throw UsageError(QStringLiteral("sim-calibrator needs --pty"));
    const int number = calibratorNumber(a.value(QStringLiteral("--number")).value_or(QStringLiteral("1")));
    auto calibrator = std::make_shared<sim::VirtualCalibrator>(number);
    if (const auto faults = a.value(QStringLiteral("--faults"))) {
        try {
            calibrator->setFaults(sim::VirtualCalibrator::parseFaults(*faults));
        } catch (const InputError &e) {
            throw UsageError(QStringLiteral("--faults: %1").arg(e.message()));
        }
    }
    sim::PtyServer server(std::make_shared<CalibratorPeer>(calibrator));
    out << server.path() << '\n';
    out.flush();
    err.flush();
    runningCalibrator = &server;
    std::signal(SIGTERM, stopCalibrator);
    std::signal(SIGINT, stopCalibrator);
    server.run();
    runningCalibrator = nullptr;
    return ExitOk;
}

} // namespace elvor::cli
