/*
 * Reads the device's diagnostics through DeviceCommands and pairs each name the device lists with
 * the decoded value at the same index. readNames is called first, and its Names feed refresh and
 * readEvents, so the row order follows the device's name lists. eventGrid turns event rows into an
 * export grid, and reset clears the status record.
 */
#include "device/Diagnostics.h"

#include "base/TextRegistry.h"
#include "device/DeviceClock.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"

namespace elvor {

namespace {

// The two column headings of eventGrid, looked up by section and key when the grid is built.
const TextRegistration kTexts{
    {"TestDiag", "SloupecCas", "Čas"},
    {"TestDiag", "SloupecUdalost", "Událost"},
};

} // namespace

Diagnostics::Names Diagnostics::readNames()
{
    // The five objects are read one after another, so any failure throws and no partial Names is
    // returned; the error names come from XErrors, not from XDiagnostic.
    Names n;
    n.counters = readTextObject(commands_, XDiagnostic, CounterSubcode).lines();
    n.status = readTextObject(commands_, XDiagnostic, StatusSubcode).lines();
    n.errors = readTextObject(commands_, XErrors, ErrorNamesSubcode).lines();
    n.stopCauses = readTextObject(commands_, XDiagnostic, StopCauseSubcode).lines();
    n.events = readTextObject(commands_, XDiagnostic, EventSubcode).lines();
    return n;
}

Diagnostics::Snapshot Diagnostics::refresh(const Names &names)
{
    Snapshot s;
    const DiagnosticCounters counters = DiagnosticCounters::decode(commands_.readBlock(XDiagnostic, CounterSubcode));
    // The name list decides how many rows there are: with 10 names and 8 decoded counters, rows 8
    // and 9 keep empty value and count, and any counter past the last name is not shown.
    for (qsizetype i = 0; i < names.counters.size(); ++i) {
        Row r{names.counters.at(i), QString(), QString()};
        if (i < counters.counters.size()) {
            r.value = PkTimeToText(counters.counters.at(i).time);
            r.count = QString::number(counters.counters.at(i).count);
        }
        s.rows.append(r);
    }
    s.status = DiagnosticStatus::decode(commands_.readBlock(XDiagnostic, StatusSubcode));
    const QStringList values = s.status.valueTexts();
    // Status rows have no count, so their count column is "-"; a name past the decoded values gets
    // an empty value.
    for (qsizetype i = 0; i < names.status.size(); ++i)
        s.rows.append({names.status.at(i), i < values.size() ? values.at(i) : QString(), QStringLiteral("-")});
    // Read as a whole: 32 messages take 256 bytes, one more than a single block holds.
    const auto errors = decodeDiagnosticErrors(commands_.readRequest(XDiagnostic, ErrorRecordSubcode),
                                               int(names.errors.size()));
    for (qsizetype i = 0; i < names.errors.size(); ++i)
        s.rows.append({names.errors.at(i), PkTimeToText(errors.at(i).time), QString::number(errors.at(i).count)});
    // The clock is read after every other block, so a failing clock read throws and the whole
    // snapshot is lost.
    s.clock = ReadDeviceClock(commands_);
    // One flag per stop-cause name; b is the cause's position in the device's list.
    for (qsizetype b = 0; b < names.stopCauses.size(); ++b)
        s.stopped.append(s.status.stopped(int(b)));
    return s;
}

QList<DiagnosticStackRow> Diagnostics::readStack()
{
    // A fixed length of DiagnosticStack::Bytes is streamed with progress, then split into the rows
    // the page shows.
    return DiagnosticStack::rows(commands_.readStreamProgress(XDiagnostic, StackSubcode, DiagnosticStack::Bytes));
}

QList<Diagnostics::EventRow> Diagnostics::readEvents(const Names &names)
{
    // Records 0 through 4095 are asked for in one request.
    const QByteArray records = commands_.readRequest(XDiagnostic, EventSubcode, 0, EventLogRecords - 1, EventLogRecords);
    QList<EventRow> rows;
    for (const DiagnosticEvent &e : decodeDiagnosticEventLog(records)) {
        // An index past the name list shows as "? 7" for index 7.
        const QString name = e.index < names.events.size() ? names.events.at(e.index)
                                                           : QStringLiteral("? %1").arg(e.index);
        rows.append({PkTimeToText(e.time), name});
    }
    return rows;
}

QVector<QStringList> Diagnostics::eventGrid(const QList<EventRow> &rows)
{
    QVector<QStringList> grid;
    // The heading row comes from the text registry, so it follows whatever texts are registered
    // there.
    grid.append({registeredText(QStringLiteral("TestDiag"), QStringLiteral("SloupecCas")),
                 registeredText(QStringLiteral("TestDiag"), QStringLiteral("SloupecUdalost"))});
    for (const EventRow &r : rows)
        grid.append({r.time, r.event});
    return grid;
}

void Diagnostics::reset()
{
    // An empty payload written to the status subcode is the clear command.
    commands_.writeBlock(XDiagnostic, StatusSubcode, {});
}

} // namespace elvor
