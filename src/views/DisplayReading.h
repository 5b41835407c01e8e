#pragma once

#include "model/TextObject.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace elvor {

class DeviceCommands;

// The device's display pages (command 12) and self-diagnostic messages (command 13).
constexpr quint32 OperatingPagesTwoLines = 0x40000000;
constexpr quint32 OperatingPagesOneLine = 0x44000000;
constexpr quint32 ServicePagesTwoLines = 0x60000000;
constexpr quint32 ServicePagesOneLine = 0x64000000;
constexpr quint32 ConfigPagesTwoLines = 0x50000000;
constexpr quint32 DiagnosticMessagesSubcode = 0x00000000;
constexpr quint32 StatusWordSubcode = 0x10000000;

// Page grids: column 0 and, for two-line pages, column 1, one row per page.
struct PageColumns {
    QStringList first;
    QStringList second;     // empty for one-line pages
    qsizetype rows() const { return first.size(); }
};
// Lines 2i and 2i + 1 make page i; an odd last line makes a page without a second line.
PageColumns twoLinePages(const TextObject &text);
PageColumns oneLinePages(const TextObject &text);

struct DisplayPages {
    bool full = true;       // two-line pages; a quick reading has one line per page
    QString clock;          // the device clock, PkTimeToText
    PageColumns operating;
    PageColumns service;
};

// The settings of the display view (section ZDisplej of the settings file).
struct DisplayViewSettings {
    bool periodicReading = false;   // PerCist
    int period = 5;                 // Perioda, seconds 1..60
    bool bothLines = true;          // ZobrObaSloupce
};

// The reading rules of the display view. Pages are read in full (two lines per page) when the
// user asks or when the PC clock has entered another minute since the last reading, otherwise
// quickly (one line per page). The self-diagnostic messages are read again only when the status
// word has changed, and until two consecutive status words agree.
class DisplayReader {
public:
    // A device whose status word changes on every read is not followed for ever: after this many
    // rounds the reading stops and the next one carries on.
    static constexpr int MaxStatusRounds = 16;

    explicit DisplayReader(DeviceCommands &commands) : commands_(commands) {}

    struct Reading {
        DisplayPages pages;
        std::optional<QStringList> messages;   // set when the messages were read again
    };
    // Opening: full pages, the messages, then the status word that later readings compare with.
    Reading open(const QDateTime &pcNow);
    // The button (fromButton) or a periodic tick.
    Reading read(bool fromButton, const QDateTime &pcNow);
    // Clears the device's messages (one byte to command 13, subcode 0).
    void clearMessages();

    DisplayPages readFullPages();
    DisplayPages readQuickPages();
    QStringList readMessages();
    // A reply of other than 4 bytes throws "Nelze načíst stavové slovo".
    quint32 readStatusWord();

private:
    DisplayPages pages(bool full, const QDateTime &pcNow);

    DeviceCommands &commands_;
    std::optional<quint32> status_;
    std::optional<qint64> lastMinute_;
};

// The countdown of the periodic reading, one tick a second.
class ReadingCountdown {
public:
    explicit ReadingCountdown(int period = 5) { setPeriod(period); restart(); }

    int period() const { return period_; }
    int remaining() const { return remaining_; }
    // Periods outside 1..60 are brought into it. A period below the running countdown shortens
    // the countdown at once.
    void setPeriod(int seconds);
    void restart() { remaining_ = period_; }
    // One second has passed. True when a reading is due now; the countdown then starts again
    // from the period.
    bool tick();
    // A reading that failed is tried again after one second.
    void readingFailed() { remaining_ = 1; }

private:
    int period_ = 5;
    int remaining_ = 5;
};

// The configuration pages (two lines per page) shown by the configuration window.
PageColumns readConfigPages(DeviceCommands &commands);

} // namespace elvor
