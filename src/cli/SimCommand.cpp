/*
 * Starts the device simulator in two ways. startInProcessSimulator builds a simulated bus with one
 * device at the global station address, registers it as a port and attaches the virtual
 * calibrators, returning the bus as a shared pointer that the caller keeps while the command runs.
 * simCommand instead serves a simulated device over a pseudo-terminal, with optional faults, until
 * SIGTERM or SIGINT stops the server. Both take the profile and line record from the global
 * options unless simCommand's own options override them.
 */
#include "cli/Cli.h"

#include "base/Errors.h"
#include "sim/AnalogBench.h"
#include "sim/FaultPlan.h"
#include "sim/PtyServer.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <csignal>

namespace elvor::cli {

namespace {

sim::Profile profileOf(const QString &name)
{
    const auto p = sim::profileFromName(name);
    if (!p)
        throw UsageError(QStringLiteral("--profile takes elvor20 or elvor29, not \"%1\"").arg(name));
    return *p;
}

// Non-null only while server.run executes, so the signal handler has a server to stop.
sim::PtyServer *runningServer = nullptr;

// A C-linkage function for std::signal; a signal arriving when no server runs does nothing.
extern "C" void stopServer(int)
{
    if (runningServer)
        runningServer->stop();
}

} // namespace

std::shared_ptr<void> startInProcessSimulator(const GlobalOptions &options)
{
    // The in-process device answers at the station address the command talks to, at any speed.
    auto bus = sim::SimBus::withDevice(options.address, profileOf(options.profile), sim::AnySpeed);
    if (options.lineRecord)
        bus->device(options.address)->useSerialLineRecord(options.lineRecord);
    sim::registerSimPort(bus);
    // The calibrators "SIMCAL1" and "SIMCAL2" drive the device's thermometer inputs.
    sim::attachVirtualCalibrators(*bus);
    return bus;
}

int simCommand(const GlobalOptions &options, const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CommandArgs a(args, {QStringLiteral("--profile"), QStringLiteral("--address"), QStringLiteral("--faults"),
                               QStringLiteral("--seed"), QStringLiteral("--line-record")},
                        {QStringLiteral("--pty"), QStringLiteral("--wire-time")});
    a.requirePositional(0, QStringLiteral("sim --pty [--profile P] [--address N] [--faults FAULTS] [--seed N] [--wire-time] [--line-record 4|8|16|24]"));
    if (!a.flag(QStringLiteral("--pty")))
        throw UsageError(QStringLiteral("sim needs --pty"));
    const sim::Profile profile = profileOf(a.value(QStringLiteral("--profile")).value_or(options.profile));
    // The address defaults to 0 and must lie in 0 to 255.
    const auto address = a.value(QStringLiteral("--address"))
        ? static_cast<quint8>(parseNumber(*a.value(QStringLiteral("--address")), 0, 255, QStringLiteral("--address")))
        : quint8(0);
    auto bus = sim::SimBus::withDevice(address, profile, sim::AnySpeed);
    const auto lineRecord = a.value(QStringLiteral("--line-record"));
    // The command's --line-record wins over the global option.
    if (lineRecord || options.lineRecord)
        bus->device(address)->useSerialLineRecord(lineRecord ? parseLineRecord(*lineRecord) : options.lineRecord);
    if (const auto faultList = a.value(QStringLiteral("--faults"))) {
        sim::FaultPlan faults;
        // Errors in the fault list are reported as usage errors prefixed with "--faults".
        try {
            faults = sim::FaultPlan::parse(*faultList);
        } catch (const InputError &e) {
            throw UsageError(QStringLiteral("--faults: %1").arg(e.message()));
        }
        // The seed is read only together with --faults and defaults to 1.
        const auto seed = a.value(QStringLiteral("--seed"))
            ? static_cast<quint64>(parseNumber(*a.value(QStringLiteral("--seed")), 0, INT64_MAX, QStringLiteral("--seed")))
            : quint64(1);
        bus->setFaults(faults, seed);
    }
    sim::PtyServerOptions serverOptions;
    serverOptions.wireTime = a.flag(QStringLiteral("--wire-time"));
    sim::PtyServer server(bus, serverOptions);
    // The pseudo-terminal path is printed and both streams flushed before run blocks, so a caller
    // reading stdout gets the path at once.
    out << server.path() << '\n';
    out.flush();
    err.flush();
    runningServer = &server;
    std::signal(SIGTERM, stopServer);
    std::signal(SIGINT, stopServer);
    server.run();
    // Cleared after run returns, so a later signal no longer refers to the server, which is
    // destroyed on return.
    runningServer = nullptr;
    return ExitOk;
}

} // namespace elvor::cli
