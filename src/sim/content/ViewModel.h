#pragma once

#include "sim/ObjectStore.h"
#include "sim/SimClock.h"

#include <QStringList>
#include <array>
#include <memory>
#include <vector>

// The virtual device's measured world behind the objects that the device views read. Everything
// the objects show is computed from one content table per profile and from a small state that
// moves with the device clock, so that variables, sums, maxima, operating times and display pages
// tell the same story.
namespace elvor::sim::view {

// Return codes with which the device refuses a write that it cannot take. The PC shows them as
// device errors; they are deliberately not among the not-present codes (16, 17, 52), which would
// make a view fall back to an older form instead of reporting the fault.
inline constexpr quint8 kWrongLength = 2;
inline constexpr quint8 kOutOfRange = 3;

// A measured quantity: a steady part plus a sinusoidal swing (the daily load curve by default).
// A failed input has no value: the device shows NaN and works with substitutes.
struct Signal {
    double base = 0;
    double swing = 0;
    double periodSecs = 86400;
    double phase = 0;   // radians at device second 0
    bool failed = false;

    double at(qint64 t) const;
    // Integral over [a, b) in value × seconds; what a sum of this quantity gains in that time.
    double integral(qint64 a, qint64 b) const;
};

// The quantities that content rows refer to. One table of signals per profile gives them values.
enum Ch : int {
    NoChannel = -1,
    Power1, Flow1, Supply1, Return1, Press1,           // circuit 1: heat in water
    SteamPower, SteamFlow, SteamTemp, SteamPress,      // steam circuit (ELVOR 29 only)
    GasFlowN, GasFlowV, GasTemp, GasPress,             // gas circuit
    Electronics, Battery, Supply24, CpuLoad, CurrentAI1, FreqF1,
    ChannelCount
};

struct VarRow {
    const char *name;
    const char *hint;
    Ch channel;
    double scale = 1;       // value = channel × scale + offset
    double offset = 0;
};
// A constant with its limits and the unit shown between them; NaN limits mean "no limit".
struct ConstRow {
    const char *name;
    const char *hint;
    float value;
    float lower;
    float upper;
    const char *unit;
};
struct SumRow {
    const char *name;
    const char *hint;
    double initial;
    Ch channel;             // NoChannel: the sum stands still
    double perUnit;         // sum gained per (channel unit × second)
    quint8 digits;          // integer digits the device keeps in its trimmed formats
    Ch onlyWhileFailed = NoChannel;  // counts only while this input has failed (sums "v poruše")
};
struct MaxRow {
    const char *name;
    const char *hint;
    Ch channel;
};
enum class TimeKind { Work, Fault, Periodic };
struct TimeRow {
    const char *name;       // ends in the three-character unit that the PC cuts off
    const char *hint;
    quint32 initialSecs;
    TimeKind kind;
    int diagnostic = -1;    // Periodic: counts while this self-diagnostic condition is on
};
// Self-diagnostic condition. Messages latch: a message stays in the list from the moment its
// condition is on until the list is cleared, and comes back when the condition is on again.
enum class DiagKind { WhileFailed, Periodic, OnceBeforeStart };
struct DiagRow {
    const char *text;
    quint16 bit;
    DiagKind kind;
    Ch channel = NoChannel;     // WhileFailed
    qint64 periodSecs = 0;      // Periodic: on for durationSecs from offsetSecs in every period
    qint64 offsetSecs = 0;      // OnceBeforeStart: seconds before the device was started
    qint64 durationSecs = 0;
};
enum class PageKind { Instant, System, Sum, Clock, Text };
struct PageRow {
    const char *title;
    PageKind kind;
    int index = 0;          // row of the instantaneous or system variables or of the sums
    int decimals = 0;
    const char *unit = "";  // Text pages: the second line itself
};

struct ViewTables {
    Profile profile;
    int displayWidth;                       // characters per display line
    std::array<Signal, ChannelCount> channels;
    std::vector<VarRow> system, instant, auxiliary;
    std::vector<ConstRow> fixed, user, metrological;
    std::vector<SumRow> sums, userSums;
    std::vector<MaxRow> maxima, peaks;
    QStringList maximaTitles, minutePeakTitles, secondPeakTitles;
    std::vector<TimeRow> operatingTimes;
    std::vector<DiagRow> diagnostics;
    std::vector<PageRow> operatingPages, servicePages;
    std::vector<std::pair<const char *, const char *>> configPages;

    // The forms this firmware generation has; 0 = present, otherwise the not-present code.
    quint8 variableHintsMissing;
    quint8 constantHintsMissing;
    quint8 userLimitsMissing;
    quint8 metrologicalLimitsMissing;
    quint8 sumHintsMissing;
    quint8 maximaHintsMissing;
    quint8 operatingTimeHintsMissing;
    int highestSumFormat;                   // formats above answer 17
    int highestUserSumFormat;
    bool newerMaxima;
};

const ViewTables &viewTables(Profile profile);

// What the device remembers between requests. Shared by the read and write handlers of all view
// objects; `update()` brings the counters up to the device clock before any of them is shown.
class ViewDevice {
public:
    ViewDevice(const ViewTables &tables, SimClock &clock, const ObjectStore &store);

    const ViewTables &tables;
    SimClock &clock;
    const ObjectStore &store;   // for the code page of texts built at read time

    std::vector<float> user, metrological;
    std::vector<double> sums, userSums;
    std::vector<quint32> operatingSecs;
    qint64 startedAt;           // device second of installation
    qint64 maximaZeroedAt;
    qint64 diagnosticsClearedAt;
    quint16 diagnosticsClears = 0;

    qint64 now() const;
    void update();
    void zeroSums();

    // Self-diagnostics as the device holds them now.
    bool conditionOn(const DiagRow &row, qint64 t) const;
    bool latched(const DiagRow &row, qint64 since, qint64 until) const;
    QStringList diagnosticMessages() const;
    quint32 statusWord() const;

    QByteArray text(const QStringList &lines) const;

private:
    qint64 updatedAt_;
};

// One installer per family of objects; each defines its objects for the profile of the device.
void installVariables(ObjectStore &store, const std::shared_ptr<ViewDevice> &device);
void installSums(ObjectStore &store, const std::shared_ptr<ViewDevice> &device);
void installMaxima(ObjectStore &store, const std::shared_ptr<ViewDevice> &device);
void installOperatingTimes(ObjectStore &store, const std::shared_ptr<ViewDevice> &device);
void installDisplay(ObjectStore &store, const std::shared_ptr<ViewDevice> &device);

// Helpers shared by the installers.
// A sum in format 0 to 6 as the device sends it (formats 4 to 6 trimmed to `digits` integer
// digits).
void appendSumValue(QByteArray &out, double value, int format, quint8 digits);
QStringList utf8Lines(const std::vector<const char *> &lines);
// An object read as text (ReadStream) and as bytes (ReadBlock) under the same Subcode: the device
// tells them apart by the stream bit of the request.
SimObject &defineTextAndBytes(ObjectStore &store, quint8 code, quint32 subcode,
                              std::function<QByteArray()> text, std::function<QByteArray()> bytes);
[[noreturn]] void refuse(quint8 returnCode);

} // namespace elvor::sim::view
