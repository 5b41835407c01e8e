#pragma once

#include "base/Settings.h"
#include "calib/AdDevice.h"

#include <QStringList>
#include <array>
#include <optional>

namespace elvor {

class DeviceCommands;

// Everything the A/D calibration window does besides drawing: the point, averaging and limits
// switches, the etalons, tolerances and calibrate flags (kept per medium on the older board and
// per input type on the 12-input board), the samples, the deviations and their colour, the
// calibration itself and, on the older board, the A/D configuration record.
class AdCalibrationLogic {
public:
    static constexpr int MaxInputs = 12;

    // `board` as probeAdBoard found it. Takes the switches and parameters from the settings.
    AdCalibrationLogic(DeviceCommands &commands, Settings &settings, AdBoardInfo board);

    AdBoard board() const { return board_.board; }
    DeviceCommands &commands() { return commands_; }
    const Settings &settings() const { return settings_; }
    int inputs() const { return board_.inputs; }

    bool endPoint() const { return endPoint_; }
    void setEndPoint(bool end) { endPoint_ = end; }
    bool averaging() const { return averaging_; }
    void setAveraging(bool on) { averaging_ = on; }
    bool limitsShown() const { return limits_; }
    void setLimitsShown(bool on) { limits_ = on; }
    int sampleTarget() const { return sampleTarget_; }
    void setSampleTarget(int n) { sampleTarget_ = std::clamp(n, 1, 99); }

    bool calibrateFlag(int input) const;
    void setCalibrateFlag(int input, bool on);
    // 12-input board, a Ctrl-click on an input's check box: the other three inputs of its
    // converter take the flag of the converter's first input (each in the parameter set of its
    // own type). Nothing on the older board.
    void groupCheck(int input);
    // Whether a key typed into one of the dialog's number edits reaches it: digits, "," and "."
    // and the keys Backspace, Enter and Escape; any other character (a sign, a letter, a blank)
    // is dropped. Keys that type nothing (arrows, Delete, Tab) and shortcuts with Ctrl pass.
    static bool editTakesKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    double etalon(int input) const;           // of the current point
    void setEtalon(int input, double value);
    double tolerance(int input) const;
    void setTolerance(int input, double value);
    QString unit(int input) const;            // "mA" or "ohm"
    bool resistance(int input) const { return unit(input) == QLatin1String("ohm"); }

    // One reading of the device added to the current point.
    void sample();
    void clearPoint() { samples_.clear(endPoint_); }
    int count() const { return samples_.count(endPoint_); }
    bool sampledEnough() const { return count() >= sampleTarget_; }
    // The measured value the window shows; nothing ("   ") in averaging mode without samples.
    std::optional<double> measuredShown(int input) const;
    double deviation(int input) const;
    bool red(int input) const { return adOutOfTolerance(deviation(input), tolerance(input)); }

    // New constants for every input whose flag is set; the older board's record is then written.
    // The texts say which inputs kept their constants and why.
    QStringList calibrate();

    // The calibrator and temperature that follow a typed etalon of a resistance input, when the
    // input's flag is set; nothing otherwise.
    struct FollowUp {
        int calibrator;
        int temperature;
    };
    std::optional<FollowUp> followUp(int input) const;

    // 12-input board.
    int type(int input) const;                // 0 mA, 1 ohm
    void setType(int input, int type);        // inputs 1, 2, 5, 6, 9, 10 only
    static bool typeSelectable(int input);
    double zero(int input) const { return zero_[size_t(input)]; }
    double full(int input) const { return full_[size_t(input)]; }
    void setZero(int input, double v) { zero_[size_t(input)] = v; }
    void setFull(int input, double v) { full_[size_t(input)] = v; }
    double stopMin(int input) const;
    double stopMax(int input) const;
    void setStops(int input, double min, double max);
    int converterGain(int converter) const { return gains_[size_t(converter)]; }
    void setConverterGain(int converter, int gain) { gains_[size_t(converter)] = gain; }
    double vref() const { return vref_; }
    void setVref(double v) { vref_ = v; }
    void loadDefaultConstants();
    QStringList listing() const;

    // Older board.
    const AdConfigRecord &record() const { return *board_.record; }
    AdConfigRecord &record() { return *board_.record; }
    QString mediumName() const;
    void rereadRecord();
    void writeRecord();

    // The 12-input board stores on every close, the older board only through OK.
    void storeSettings();

private:
    int mediumIndex() const;
    Settings::AD829InputsSection &set(int input);
    const Settings::AD829InputsSection &set(int input) const;

    DeviceCommands &commands_;
    Settings &settings_;
    AdBoardInfo board_;
    AdSamples samples_;
    bool endPoint_, averaging_, limits_;
    int sampleTarget_;
    // Older board: the medium's parameters. 12-input board: both parameter sets and the types.
    Settings::AD821Medium medium_;
    std::array<Settings::AD829InputsSection, 2> sets_;
    std::array<int, 12> types_{};
    std::array<double, 12> zero_{}, full_{};
    std::array<int, 3> gains_{};
    double vref_ = 1.2;
};

} // namespace elvor
