/*
 * Implements the collect command, which has two forms. One writes a collection configuration from
 * a period and catalogue item numbers. The other runs periodic collection from an existing
 * configuration until a cycle count, a duration or a termination signal ends it. The run form
 * drives DataCollection through runCollection, with an EventLoopWaiter sleeping between cycles on
 * a Qt event loop. It prints one line per cycle, stops the collection, and returns ExitLink if any
 * cycle failed.
 */
#include "cli/CollectCommands.h"

#include "app/TerminationSignals.h"
#include "collect/CollectionConfig.h"
#include "collect/CollectionRunner.h"
#include "collect/DataCollection.h"
#include "device/ItemCatalogue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace elvor::cli {

namespace {

// Shown for any invalid combination of the two forms.
const char kUsage[] = "collect --config FILE.iNet [--table FILE.dbf] [--cycles N|--duration S]\n"
                      "       collect --make-config FILE.iNet --period S [--table FILE.dbf] ITEM...";

// Waits on the event loop until the next second or a termination request (SIGINT, SIGTERM,
// SIGHUP). The request is only seen here, between two cycles, so a row is always finished and
// the table closed by the caller afterwards.
class EventLoopWaiter final : public CollectionWaiter {
public:
    EventLoopWaiter() : signals_(TerminationSignals::Interrupt::Request)
    {
        // The handler runs in loop_'s context: it marks the stop and breaks out of the current
        // exec().
        QObject::connect(&signals_, &TerminationSignals::requested, &loop_, [this] {
            stopped_ = true;
            loop_.quit();
        });
        signals_.enable();
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &loop_, &QEventLoop::quit);
    }

    bool waitUntil(const QDateTime &when) override
    {
        // A request that came during the cycle is delivered by this turn of the event loop.
        QCoreApplication::processEvents();
        // The wait runs in slices of at most 60 s, recomputing the remaining time each turn; a
        // target 150 s away waits 60, 60 and then 30 s.
        while (!stopped_) {
            const qint64 ms = QDateTime::currentDateTime().msecsTo(when);
            if (ms <= 0)
                break;
            timer_.start(int(qMin<qint64>(ms, 60000)));
            loop_.exec();
        }
        // Stopping the timer leaves no pending timeout that could end a later wait early.
        timer_.stop();
        // Once a stop is requested, this call and every later one return false, since stopped_ is
        // never reset.
        return !stopped_;
    }

private:
    TerminationSignals signals_;
    QEventLoop loop_;
    QTimer timer_;
    bool stopped_ = false;
};

// The period in seconds as value and unit of the configuration.
std::pair<int, int> periodOfSeconds(qint64 s)
{
    // For example, 0 gives Off, 45 gives 45 s, 120 gives 2 min, 3600 gives 1 h (60 min exceeds
    // 59), and 90 throws.
    if (s == 0)
        return {0, int(PeriodUnit::Off)};
    if (s <= 59)
        return {int(s), int(PeriodUnit::Seconds)};
    if (s % 60 == 0 && s / 60 <= 59)
        return {int(s / 60), int(PeriodUnit::Minutes)};
    if (s % 3600 == 0 && s / 3600 <= 23)
        return {int(s / 3600), int(PeriodUnit::Hours)};
    throw UsageError(QStringLiteral("--period %1: a period is 0 (every second), 1 to 59 s, whole minutes up to 59 min "
                                    "or whole hours up to 23 h").arg(s));
}

bool dbfName(const QString &path)
{
    // The suffix check ignores case: "data.DBF" passes, "data.dbf.bak" does not.
    return QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0;
}

int makeConfig(Session &session, const CommandArgs &a, QTextStream &out)
{
    const QString path = *a.value(QStringLiteral("--make-config"));
    if (!a.value(QStringLiteral("--period")))
        throw UsageError(QStringLiteral("--make-config needs --period S"));
    // The upper bound 23 * 3600 = 82800 equals the longest period periodOfSeconds accepts, 23 h.
    const auto [value, unit] = periodOfSeconds(parseNumber(*a.value(QStringLiteral("--period")), 0, 23 * 3600, QStringLiteral("--period")));
    CollectionConfig config;
    config.period = value;
    config.unit = unit;
    const QFileInfo f(path);
    // The default table sits beside the configuration under its complete base name: "/x/run.iNet"
    // gives "/x/run.dbf".
    config.dbfFile = a.value(QStringLiteral("--table")).value_or(f.path() + u'/' + f.completeBaseName() + QStringLiteral(".dbf"));
    if (!dbfName(config.dbfFile))
        throw UsageError(QStringLiteral("the table \"%1\" must be named *.dbf").arg(config.dbfFile));
    if (a.positional().size() > CollectionConfig::MaxItems)
        throw UsageError(QStringLiteral("at most %1 items").arg(CollectionConfig::MaxItems));
    session.open();
    ItemCatalogue cat;
    cat.fill(session.commands(), CatalogueMode::Plain);
    for (const QString &item : a.positional()) {
        // Item numbers are catalogue indices. With an empty catalogue, qMax keeps the range at
        // 0..0, and the check below then rejects 0.
        const int index = int(parseNumber(item, 0, qMax(0, cat.total() - 1), QStringLiteral("ITEM")));
        if (index >= cat.total())
            throw UsageError(QStringLiteral("the device's catalogue has no item %1").arg(item));
        // The configuration stores item names, not their indices.
        config.items << cat.entries().at(index).name;
    }
    config.write(path);
    out << "config=" << path << '\n' << "table=" << config.dbfFile << '\n' << "period=" << config.periodSeconds() << '\n'
        << "items=" << config.items.size() << '\n';
    return ExitOk;
}

} // namespace

int collectCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--config"), QStringLiteral("--table"), QStringLiteral("--cycles"),
                         QStringLiteral("--duration"), QStringLiteral("--make-config"), QStringLiteral("--period")},
                        {});
    if (a.value(QStringLiteral("--make-config"))) {
        // The make-config form takes no run options; its own --period and --table are checked in
        // makeConfig.
        if (a.value(QStringLiteral("--config")) || a.value(QStringLiteral("--cycles")) || a.value(QStringLiteral("--duration")))
            throw UsageError(QString::fromLatin1(kUsage));
        return makeConfig(session, a, out);
    }
    const auto config = a.value(QStringLiteral("--config"));
    // The run form needs --config and takes neither items nor --period.
    if (!config || !a.positional().isEmpty() || a.value(QStringLiteral("--period")))
        throw UsageError(QString::fromLatin1(kUsage));
    if (a.value(QStringLiteral("--cycles")) && a.value(QStringLiteral("--duration")))
        throw UsageError(QStringLiteral("--cycles and --duration exclude each other"));
    if (!QFileInfo::exists(*config))
        throw UsageError(QStringLiteral("no configuration \"%1\"").arg(*config));
    const QString table = a.value(QStringLiteral("--table")).value_or(QString());
    if (!table.isEmpty() && !dbfName(table))
        throw UsageError(QStringLiteral("the table \"%1\" must be named *.dbf").arg(table));
    RunLimits limits;
    // Each limit is at least 1; giving neither leaves RunLimits as default-constructed.
    if (const auto n = a.value(QStringLiteral("--cycles")))
        limits.cycles = int(parseNumber(*n, 1, 0x7FFFFFFF, QStringLiteral("--cycles")));
    if (const auto s = a.value(QStringLiteral("--duration")))
        limits.seconds = parseNumber(*s, 1, 0x7FFFFFFF, QStringLiteral("--duration"));

    // Nobody answers a broadcast: every cycle would fail.
    if (session.link().stationAddress() > 253)
        throw UsageError(QStringLiteral("collect needs the address of one device; %1 is a broadcast address")
                             .arg(session.link().stationAddress()));
    // The port is opened only after every argument has been checked.
    session.open();
    DataCollection collection(session.commands());
    collection.start(*config, table);
    EventLoopWaiter waiter;
    // Each cycle prints "time<TAB>ok" or "time<TAB>failed<TAB>reason". Tabs and line breaks in the
    // reason are blanked so a cycle stays on one line. Each line is flushed so progress shows
    // while running.
    const RunSummary summary = runCollection(collection, waiter, limits, [&](const CycleReport &r) {
        out << reportTimeText(r.at) << '\t' << (r.ok ? "ok" : "failed");
        if (!r.ok)
            out << '\t' << QString(r.reason).replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        out << '\n';
        out.flush();
    });
    // This is reached after a termination request too, because the waiter only returns between
    // cycles.
    collection.stop();
    // The failure summary goes to standard error, keeping standard output to one line per cycle.
    if (summary.failed > 0)
        session.err() << summary.failed << " of " << summary.cycles << " cycles failed\n";
    return summary.failed > 0 ? ExitLink : ExitOk;
}

} // namespace elvor::cli
