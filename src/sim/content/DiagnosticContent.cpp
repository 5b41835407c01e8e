/*
 * Builds the diagnostics of command 11 around one shared DiagnosticState: it fills in the names,
 * counters, errors and event log, then defines read handlers for the counters, the error record,
 * the stop causes, the event log and the stack dump, plus a reset handler on the status record.
 * Every handler reads the state through a raw pointer at call time, so a test that changes a field
 * of the returned state changes what the next read answers. The caller has to keep the returned
 * pointer alive for as long as the store can call these handlers.
 */
#include "sim/content/DiagnosticContent.h"

#include "sim/content/ConfigCodec.h"

namespace elvor::sim {

using content::deviceSeconds;
using content::pkTimeFromSeconds;
using content::RecordBuilder;
using content::textBytes;
using content::textLines;

namespace {

constexpr quint8 Diagnostic = 11;
constexpr quint8 Errors = 13;
constexpr quint32 StatusSubcode = 0x00000000u;
constexpr quint32 ErrorRecordSubcode = 0x10000000u;
constexpr quint32 CounterSubcode = 0x20000000u;
constexpr quint32 EventSubcode = 0x30000000u;
constexpr quint32 StackSubcode = 0x03000000u;
constexpr quint32 StopCauseSubcode = 0x40000000u;
// Same value as StopCauseSubcode, but it is looked up under command 13 (Errors), not under 11.
constexpr quint32 ErrorNamesSubcode = 0x40000000u;
// One log entry is a u32 packed time followed by a u8 name index.
constexpr int EventRecord = 5;

// Counts the error message names the device lists: 0 when the object is absent or marked not
// present. A read handler is called in stream mode because the object may build its text on
// demand; otherwise its stored bytes are used.
int errorMessageCount(const ObjectStore &store)
{
    const SimObject *names = store.find(Errors, ErrorNamesSubcode);
    if (!names || names->notPresent)
        return 0;
    const QByteArray text = names->read ? names->read(ReadArgs{ErrorNamesSubcode, {}, true}) : names->bytes;
    return int(textLines(store, text).size());
}

} // namespace

std::shared_ptr<DiagnosticState> installDiagnosticObjects(ObjectStore &store, Profile profile, SimClock &clock)
{
    auto state = std::make_shared<DiagnosticState>();
    DiagnosticState &d = *state;
    const qint64 now = deviceSeconds(clock.now());
    const auto ago = [now](qint64 secs) { return pkTimeFromSeconds(now - secs); };
    d.counterNames = {QStringLiteral("Zapnutí napájení"), QStringLiteral("Watchdog reset"),
                      QStringLiteral("Výpadek napájení"), QStringLiteral("Chyba zápisu FRAM"),
                      QStringLiteral("Chyba flash")};
    if (profile == Profile::Elvor29)
        d.counterNames << QStringLiteral("Restart komunikace LAN");
    // Index-aligned with counterNames; {0, 0} is a counter that never occurred, since a time of 0
    // means none.
    d.counters = {{14, ago(3 * 86400)}, {2, ago(40 * 86400 + 3600)}, {9, ago(3 * 86400 + 60)}, {0, 0}, {1, ago(400 * 86400)}};
    if (profile == Profile::Elvor29)
        d.counters.append({3, ago(7200)});
    d.stopCauseNames = {QStringLiteral("Watchdog"), QStringLiteral("Nízké napětí"), QStringLiteral("Přetečení zásobníku"),
                        QStringLiteral("Neplatná instrukce"), QStringLiteral("Chyba paměti")};
    d.eventNames = {QStringLiteral("Zapnutí"), QStringLiteral("Vypnutí"), QStringLiteral("Nastavení času"),
                    QStringLiteral("Změna parametrů")};
    d.events = {{ago(10 * 86400), 0}, {ago(3 * 86400 + 60), 1}, {ago(3 * 86400), 0}, {ago(3600), 2}, {ago(600), 3}};
    // Counts follow i*3%7 (0, 3, 6, 2, 5, 1, 4, 0). Entries 0, 3 and 6 get time 0 (never); for
    // example, i = 1 gives count 3 at two days ago.
    for (int i = 0; i < 8; ++i)
        d.errors.append({quint32(i * 3 % 7), i % 3 == 0 ? 0u : ago(86400 * (i + 1))});

    const ObjectStore *s = &store;
    // The handlers capture this raw pointer rather than the shared_ptr, so they do not keep the
    // state alive themselves.
    DiagnosticState *p = state.get();

    SimObject &counters = store.define(Diagnostic, CounterSubcode);
    counters.read = [s, p](const ReadArgs &a) {
        // A stream read answers the name list; a data read answers all counts, then all times,
        // each block in counterNames order.
        if (a.stream)
            return textBytes(*s, p->counterNames);
        RecordBuilder r;
        for (const auto &c : p->counters)
            r.u32(c.count);
        for (const auto &c : p->counters)
            r.u32(c.time);
        return r.take();
    };

    SimObject &errors = store.define(Diagnostic, ErrorRecordSubcode);
    errors.read = [s, p](const ReadArgs &) {
        // errorPairs overrides the length; otherwise there is one pair per listed error name.
        // Entries beyond p->errors are written as zero pairs.
        const int pairs = p->errorPairs >= 0 ? p->errorPairs : errorMessageCount(*s);
        RecordBuilder r;
        for (int i = 0; i < pairs; ++i) {
            const DiagnosticState::Counter c = i < p->errors.size() ? p->errors.at(i) : DiagnosticState::Counter{};
            // Within a pair the time comes before the count, the reverse of the counters record.
            r.u32(c.time).u32(c.count);
        }
        return r.take();
    };

    store.define(Diagnostic, StopCauseSubcode).read = [s, p](const ReadArgs &) {
        return textBytes(*s, p->stopCauseNames);
    };

    // The event log: parameters 1 and 2 choose the records from .. to (counted from 0).
    SimObject &events = store.define(Diagnostic, EventSubcode);
    events.recordSize = EventRecord;
    events.read = [s, p](const ReadArgs &a) {
        if (a.stream)
            return textBytes(*s, p->eventNames);
        const qsizetype count = p->events.size();
        // The raw parameters are kept, as sent, for tests to inspect, before any clamping.
        p->lastEventFrom = a.params.size() >= 4 ? qint32(content::getU32(a.params, 0)) : -1;
        p->lastEventTo = a.params.size() >= 8 ? qint32(content::getU32(a.params, 4)) : -1;
        qsizetype from = a.params.size() >= 4 ? p->lastEventFrom : 0;
        qsizetype to = a.params.size() >= 8 ? p->lastEventTo : count - 1;
        // With 5 events, from = 1 and to = 3 give records 1..3 (15 bytes). If to is below from, or
        // from is 5 or more, the loop writes nothing. Missing parameters mean the whole log.
        from = qBound<qsizetype>(0, from, count);
        to = qBound<qsizetype>(-1, to, count - 1);
        RecordBuilder r;
        for (qsizetype i = from; i <= to; ++i)
            r.u32(p->events.at(i).time).u8(p->events.at(i).index);
        QByteArray bytes = r.take();
        // Cuts the transfer short by eventLogCut bytes, never more than it holds.
        if (p->eventLogCut > 0)
            bytes.chop(qMin<qsizetype>(p->eventLogCut, bytes.size()));
        return bytes;
    };

    // Stack and registers: 33 rows of 16 bytes; the saved registers in row 16.
    for (int i = 0; i < 33 * 16; ++i)
        d.stack.append(char(i < 16 * 16 ? 0xA5 : (i * 7 + 3) & 0xFF));
    // The stack dump is 528 bytes: 256 bytes of 0xA5, then a pattern, with the first 8 bytes of
    // row 16 overwritten by the register text.
    d.stack.replace(16 * 16, 8, QByteArrayLiteral("PC=1234 "));
    store.define(Diagnostic, StackSubcode).read = [p](const ReadArgs &) { return p->stack; };

    // Reset of the diagnostics: only with the service jumper set.
    if (SimObject *status = store.find(Diagnostic, StatusSubcode)) {
        // The reset handler is attached only if the store already holds the status record under
        // command 11.
        status->writable = true;
        status->write = [s, p](const WriteArgs &) {
            // The jumper is checked before anything is cleared.
            if (!p->serviceJumper)
                content::refuse(*s, content::RcNotAllowed, QStringLiteral("Nulování diagnostiky vyžaduje servisní propojku"));
            for (auto &c : p->counters)
                c = {};
            for (auto &c : p->errors)
                c = {};
            // The counters and errors keep their length, zeroed, while the log is emptied; resets
            // counts accepted resets.
            p->events.clear();
            ++p->resets;
        };
    }
    return state;
}

} // namespace elvor::sim
