#pragma once

#include "transport/Transport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace elvor {

class DeviceCommands;

// The 17 × 17 map of the address search: row 0 holds the column titles " x0" .. " xF" (the low
// nibble), column 0 the row titles " 0x" .. " Fx" (the high nibble); address a lives in column
// (a AND 15) + 1, row (a div 16) + 1. The addresses 251..255 are never probed and carry their
// number as a fixed label.
namespace AddressMap {
constexpr int Size = 17;
constexpr int LastSearchable = 250;

struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell &) const = default;
};
Cell cellOf(int address);
// The address of a cell, or -1 for the title cells.
int addressAt(int row, int column);
// What a cell shows before any search: titles, the fixed labels, otherwise nothing.
QString initialText(int row, int column);
bool isFixedLabel(int address);
} // namespace AddressMap

// Probes a range of station addresses at the link's current speed and parity with SND_NKE. The
// window calls run() from its button and keeps responsive through `processEvents`, where a click
// may call stop(). The link's station address is set for each probe and restored afterwards,
// also when a probe throws (a busy link).
class AddressSearch {
public:
    explicit AddressSearch(DeviceCommands &commands) : commands_(commands) {}

    std::function<void(int address)> onProbe;                 // before each probe
    std::function<void(int address, bool present)> onResult;  // after each probe
    std::function<void()> processEvents;                      // after each probe

    // Addresses from..to inclusive (within 0..250); returns those that answered with 0xE5.
    QList<int> run(int from, int to);
    // Ends the running search after the current probe.
    void stop() { stopRequested_ = true; }
    bool running() const { return running_; }
    bool stopRequested() const { return stopRequested_; }

private:
    DeviceCommands &commands_;
    bool running_ = false;
    bool stopRequested_ = false;
};

// The address search over several speeds and parities: for each chosen parity (outer loop) and
// speed (inner loop) the port is reopened with that speed, that parity and the probe timeout of
// the speed, and the address range is probed. Whatever way the search ends (its end, stop, a
// port that cannot be opened at some speed, a busy link) the station address, speed, parity and
// probe timeout in use before are restored and the port is reopened with them.
class MultiSpeedSearch {
public:
    explicit MultiSpeedSearch(DeviceCommands &commands) : commands_(commands) {}

    QList<int> parities;      // 0 none, 1 odd, 2 even, in list order
    QList<int> speedIndexes;  // into SpeedTable, in list order
    int from = 0;
    int to = 10;

    std::function<void(const QString &line)> onProbe;   // "%d %s %s" before each probe
    std::function<void(const QString &line)> onHit;     // the same line for an answering station
    std::function<void()> processEvents;

    // Returns the lines of the stations found. A port error ends the search and passes on, after
    // the link's settings have been restored (a failure of that reopening is not reported over
    // the error that ended the search). A search that ends normally reopens the port with the old
    // settings and passes on that reopening's error.
    QStringList run();
    void stop() { stopRequested_ = true; }
    bool running() const { return running_; }

    // "5 9 600 žádná": address, the speed as the list shows it, the parity.
    static QString lineText(int address, int speedIndex, int parity);
    // Probe timeouts by speed: 300 Bd 500 ms, 600 Bd 400, 900 Bd 300, 1200 and 1800 Bd 200,
    // 2400 to 9600 Bd 100, faster 50.
    static int probeTimeoutMs(int speedIndex);
    static QStringList parityTexts();   // "žádná", "lichá", "sudá"
    static QStringList speedTexts();    // the 43 speeds, "9 600"
    static QString endText();           // "Konec hledání"

private:
    DeviceCommands &commands_;
    bool running_ = false;
    bool stopRequested_ = false;
};

} // namespace elvor
