/*
 * Dispatches one elvorctl command line. parseCommandLine gives the global options, the command
 * name and its arguments. table, sim, sim-calibrator and help run without a device session, and
 * every other name is looked up in a table of handlers sharing one signature. Before a handler
 * runs, an in-process simulator may be started from the options, and a Session is built from them.
 * runElvorctl turns each kind of failure into a message on the error stream and an exit status,
 * then flushes both streams.
 */
#include "cli/Elvorctl.h"

#include "cli/BalanceCommands.h"
#include "cli/CalibCommands.h"
#include "cli/CollectCommands.h"
#include "cli/ArchiveCommands.h"
#include "cli/BoardTestCommands.h"
#include "cli/Cli.h"
#include "cli/ConfigCommands.h"
#include "cli/DisplayCommands.h"
#include "cli/FirmwareCommands.h"
#include "cli/GasCommands.h"
#include "cli/TableCommand.h"
#include "cli/ParamCommands.h"
#include "cli/ProtocolCommands.h"
#include "cli/SumsCommands.h"
#include "cli/TelegramCommands.h"
#include "cli/ViewCommands.h"
#include "link/LinkError.h"

#include <QHash>

namespace elvor::cli {

namespace {

// The one usage text: help prints it, every usage error appends it, and usageText returns it.
// Nothing ties it to the handler table, so a command added there needs its line added here by
// hand.
const char kUsage[] =
    "usage: elvorctl [--port NAME|SIM] [--baud N] [--parity none|odd|even|mark] [--address N]\n"
    "                [--timeout MS] [--retries N] [--line-control N] [--profile elvor20|elvor29]\n"
    "                [--password TEXT] [--metro-password TEXT] [--yes] [--monitor] [--charset 1250|1251]\n"
    "                [--line-record 4|8|16|24]\n"
    "                COMMAND ...\n"
    "commands: ports | identify | read CODE SUBCODE [--text] [--from N] [--to N]\n"
    "          | write CODE SUBCODE HEXBYTES [--block-size N] | clock [--set now|'D.M.YYYY H:MM:SS']\n"
    "          | search [--from A] [--to B] [--probe-timeout MS]\n"
    "          | sim --pty [--profile P] [--address N] [--faults FAULTS] [--seed N] [--wire-time]\n"
    "            [--line-record 4|8|16|24]\n"
    "          | table info FILE | table export FILE OUT [--separator ';'|','|tab]\n"
    "          | table make-sample FILE --rows N\n"
    "          | vars system|instant|aux|fixed|user|metro | pat FILE\n"
    "          | sums [--user] [--format 0..6] | maxima [--previous] | times\n"
    "          | params save FILE | params show FILE\n"
    "          | params load FILE --groups LIST [--yes] [--file-names]\n"
    "          | lines | lines set A|B|C|D [--address N] [--speed INDEX] [--parity INDEX]\n"
    "            [--protocol INDEX] [--active 0|1]\n"
    "          | output show N | output set-current N --var INDEX --min X --max Y [--inverse]\n"
    "          | output set-pulse N --var INDEX --constant X --width MS\n"
    "          | telegram show mbus|modbus A|B|C|D | telegram set mbus|modbus A|B|C|D INDEX...\n"
    "          | modbus-map [--decimal] [--no-date]\n"
    "          | menu show 1|2|3 | menu set 1|2|3 [INDEX...]\n"
    "          | circuit-name | circuit-name --set LINE1 LINE2 [--encoding N]\n"
    "          | errors show | errors set MASKHEX\n"
    "          | gas show | gas set NAME=VALUE... | gas archive --out FILE.dbf [--append|--replace]\n"
    "          | gas erase | sums set INDEX VALUE [--format 1..3]\n"
    "          | correction show | correction set SET:ERROR... | lan [--set IP MASK GATEWAY]\n"
    "          | balance --page years|months|days|hours|quarters [--format 0..6] [--delta]\n"
    "            [--from 'D.M.YYYY H:MM:SS'] [--to 'D.M.YYYY H:MM:SS'] [--csv FILE|--xls FILE]\n"
    "            [--separator ';'|','|tab]\n"
    "          | calibrator 1|2 query|set-function N|set-value X [--calibrator-port NAME]\n"
    "            [--calibrator-speed INDEX]\n"
    "          | sim-calibrator --pty [--number 1|2] [--faults FAULTS]\n"
    "          | ad show [--ohm LIST] | ad calibrate INPUT --etalon1 X --etalon2 Y [--samples N]\n"
    "            [--calibrator-port NAME] [--gain G] [--vref V] [--zero Z] [--full F]\n"
    "            [--stop-min X] [--stop-max Y]\n"
    "          | ad lab show | ad lab set NAME=VALUE ... | ad lab calibrate MODE --input 1|2|3\n"
    "          | da show | da force N 4|20 | da release N | da load FILE | da save FILE\n"
    "          | simulate-ad show | simulate-ad set V1 ... | simulate-ad off\n"
    "          | firmware FILE [--option NAME ...] [--yes] [--force] | firmware FILE --check\n"
    "          | raw mbus|mbusplus HEXBYTES [--no-reply]\n"
    "          | broadcast-time [now|'D.M.YYYY H:MM:SS'] --password P | diag [--reset]\n"
    "          | diag stack | diag events [--csv FILE [--separator ';'|','|tab]] [--xls FILE]\n"
    "          | archive config | catalogue [--mode archive|collect] | values ITEM...\n"
    "          | archive read --block K|all --dir DIR [--period all|day|week|month|year|custom]\n"
    "            [--date D.M.YYYY] [--week N] [--from 'D.M.YYYY H:MM:SS'] [--to 'D.M.YYYY H:MM:SS']\n"
    "            [--no-filter] [--name-choice 0|1] [--no-group] [--yes]\n"
    "          | archive erase --block K --yes\n"
    "          | board-test FILE.dbf --kind three|one [--rows N] [--period 0.5|1|10|60]\n"
    "            [--description TEXT] [--format 0..17] [--alignment left|right|center] [--hide-all]\n"
    "            [--show LIST] [--hide LIST]\n"
    "          | collect --config FILE.iNet [--table FILE.dbf] [--cycles N|--duration S]\n"
    "          | collect --make-config FILE.iNet --period S [--table FILE.dbf] ITEM...\n"
    "          | protocol show FILE.pat [--minmax]\n"
    "          | protocol export-csv FILE.pat [--out FILE] [--minmax]\n"
    "          | protocol measure FILE.pat --table T --point P [--circuit N] [--calibrator-port NAME]\n"
    "            [--calibrator2-port NAME] [--yes]\n"
    "          | protocol sums read | protocol sums measure --seconds N [--count LIST]\n"
    "            [--expected I=V,...] [--items I=KEY,...] [--operating-time] [--description TEXT]\n"
    "            [--dat FILE --circuit N --point P] [--save] [--folder DIR]\n"
    "          | protocol sums delete-last [--folder DIR] [--serial S] --yes\n"
    "          | protocol maxima [--zero] [--expected max|min|sec:I=V,...] [--save] [--folder DIR]\n"
    "          | protocol print FILE.pat --format txt|html|csv [--out FILE] [--separator ','|';'|tab]\n"
    "            [--tab N] [--tab-sums N] [--frame] [--minmax] [--mit FILE] [--off LIST]\n"
    "            [--built 'D.M.YYYY H:MM:SS']\n"
    "          | protocol report FILE.pat --circuit N --xml OUT.xml [--pdf OUT.pdf] [--minmax] [--off LIST]\n"
    "            [--built 'D.M.YYYY H:MM:SS']\n"
    "          | help\n";

int runCommand(const QStringList &argv, QTextStream &out, QTextStream &err)
{
    // Nothing in runCommand catches errors; those thrown here or by any handler are caught in
    // runElvorctl.
    const ParsedCommandLine cl = parseCommandLine(argv);
    // These commands get the streams themselves and no Session, so no port is opened for them.
    // Only sim also receives the global options.
    if (cl.command == QLatin1String("table"))
        return tableCommand(cl.args, out, err);
    if (cl.command == QLatin1String("sim"))
        return simCommand(cl.options, cl.args, out, err);
    if (cl.command == QLatin1String("sim-calibrator"))
        return simCalibratorCommand(cl.args, out, err);
    if (cl.command == QLatin1String("help")) {
        out << kUsage;
        return ExitOk;
    }
    using Handler = int (*)(Session &, const QStringList &, QTextStream &);
    // Built once, on the first call that gets past the commands above, and shared by later calls.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("ports"), portsCommand},     {QStringLiteral("identify"), identifyCommand},
        {QStringLiteral("read"), readCommand},       {QStringLiteral("write"), writeCommand},
        {QStringLiteral("clock"), clockCommand},     {QStringLiteral("search"), searchCommand},
        {QStringLiteral("vars"), varsCommand},       {QStringLiteral("pat"), patCommand},
        {QStringLiteral("sums"), sumsCommand},       {QStringLiteral("maxima"), maximaCommand},
        {QStringLiteral("times"), timesCommand},     {QStringLiteral("params"), paramsCommand},
        {QStringLiteral("lines"), linesCommand},     {QStringLiteral("output"), outputCommand},
        {QStringLiteral("telegram"), telegramCommand}, {QStringLiteral("modbus-map"), modbusMapCommand},
        {QStringLiteral("menu"), menuCommand},       {QStringLiteral("circuit-name"), circuitNameCommand},
        {QStringLiteral("errors"), errorsCommand},
        {QStringLiteral("gas"), gasCommand},         {QStringLiteral("correction"), correctionCommand},
        {QStringLiteral("lan"), lanCommand},         {QStringLiteral("balance"), balanceCommand},
        {QStringLiteral("calibrator"), calibratorCommand}, {QStringLiteral("ad"), adCommand},
        {QStringLiteral("da"), daCommand},           {QStringLiteral("simulate-ad"), simulateAdCommand},
        {QStringLiteral("firmware"), firmwareCommand}, {QStringLiteral("raw"), rawCommand},
        {QStringLiteral("broadcast-time"), broadcastTimeCommand}, {QStringLiteral("diag"), diagCommand},
        {QStringLiteral("archive"), archiveCommand}, {QStringLiteral("catalogue"), catalogueCommand},
        {QStringLiteral("values"), valuesCommand},
        {QStringLiteral("board-test"), boardTestCommand},
        {QStringLiteral("collect"), collectCommand},
        {QStringLiteral("protocol"), protocolCommand},
    };
    // QHash::value gives a null pointer for a name not in the table, which is reported as an
    // unknown command.
    const Handler handler = handlers.value(cl.command);
    if (!handler)
        throw UsageError(QStringLiteral("unknown command \"%1\"").arg(cl.command));
    // The handle lives until runCommand returns, so whatever the simulator start sets up stays up
    // for the whole handler. Being declared before the session, it is destroyed after it.
    const std::shared_ptr<void> simulator = startInProcessSimulator(cl.options);
    Session session(cl.options, err);
    return handler(session, cl.args, out);
}

} // namespace

// Returns the same text that help prints.
const char *usageText() { return kUsage; }

// Maps failures to exit statuses. UsageError gives ExitUsage with the full usage text. DeviceError
// gives ExitDevice with the text deviceErrorText builds from its return code. Any other ElvorError
// gives ExitLink with its message alone.
int runElvorctl(const QStringList &argv, QTextStream &out, QTextStream &err)
{
    int status = ExitOk;
    try {
        status = runCommand(argv, out, err);
    } catch (const UsageError &e) {
        // The message comes first, prefixed with the program name, followed by the whole usage
        // text.
        err << "elvorctl: " << e.text() << '\n' << kUsage;
        status = ExitUsage;
    } catch (const DeviceError &e) {
        err << deviceErrorText(e.returnCode(), e.message()) << '\n';
        status = ExitDevice;
    } catch (const ElvorError &e) {
        err << e.message() << '\n';
        status = ExitLink;
    }
    // Both streams are flushed on success and after any caught failure, so buffered output reaches
    // the caller before the status does.
    out.flush();
    err.flush();
    return status;
}

} // namespace elvor::cli
