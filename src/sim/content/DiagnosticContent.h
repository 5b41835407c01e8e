#pragma once

#include "sim/ObjectStore.h"
#include "sim/SimClock.h"

#include <QList>
#include <memory>

namespace elvor::sim {

// What the device's diagnostics (command 11) hold besides the status record: event counters
// with the time of their last occurrence, one counter and time per error message, an event log,
// and the name lists of all of them, so that the PC needs no knowledge of them.
//
// Reset (a write without data to Subcode 0) is accepted only with the service jumper set; it
// clears the counters, the error record and the log.
//
// Foreign behaviour by name:
// - errorPairs >= 0: the error record has that many pairs whatever the device lists as error
//   messages (a firmware whose record and names disagree).
// - eventLogCut > 0: the event log transfer ends that many bytes early, inside its last record.
//
// The stack and registers dump (Subcode 0x03000000) is `stack` as it stands, whatever its length.
struct DiagnosticState {
    struct Counter {
        quint32 count = 0;
        quint32 time = 0;   // pkTime of the last occurrence, 0 none
    };
    struct Event {
        quint32 time = 0;
        quint8 index = 0;
    };
    QStringList counterNames;
    QList<Counter> counters;
    QStringList stopCauseNames;
    QStringList eventNames;
    QList<Event> events;
    // Per error message (as many as the device lists; missing entries read as never occurred).
    QList<Counter> errors;
    bool serviceJumper = false;
    int errorPairs = -1;
    int eventLogCut = 0;
    QByteArray stack;
    // Parameters 1 and 2 of the last event log request (-1 when not sent).
    qint32 lastEventFrom = -1;
    qint32 lastEventTo = -1;
    int resets = 0;
};

// Defines the objects of command 11 (except the status record, whose reset it takes over) and
// returns their state.
std::shared_ptr<DiagnosticState> installDiagnosticObjects(ObjectStore &store, Profile profile, SimClock &clock);

} // namespace elvor::sim
