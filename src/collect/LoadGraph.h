#pragma once

#include "model/PkTime.h"

#include <QByteArray>

#include <array>

namespace elvor {

// The history of the processor-load graph: the last 31 samples of five loads of the device's
// workload record, in percent, index 0 the oldest and 30 the newest, all 0 at the start.
class LoadHistory {
public:
    static constexpr int Samples = 31;
    enum Series { Applic, Usart, AD, I2c, User, SeriesCount };
    using Line = std::array<double, Samples>;

    enum class Result {
        Sampled,       // the record was taken in
        WrongLength,   // not 32 bytes: "Error linky", sampling goes on
    };

    // Takes one workload record: each series moves one place towards the oldest and gets the
    // record's current load divided by the measuring period / 100. A measuring period of 0 throws
    // InputError (the graph then stops sampling) and changes nothing.
    Result add(const QByteArray &record);

    const Line &series(int s) const { return lines_.at(s); }
    // The samples of a series newest first, as the chart draws them (point 0 the newest).
    Line newestFirst(int s) const;
    // The idle share of the last record, rounded to whole percent (0 to 100 on the gauge).
    int idle() const { return idle_; }
    PkTime deviceTime() const { return time_; }

private:
    std::array<Line, SeriesCount> lines_{};
    int idle_ = 0;
    PkTime time_ = 0;
};

} // namespace elvor
