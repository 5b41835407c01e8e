#pragma once

#include <QByteArray>
#include <cmath>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace elvor {

// The two A/D boards: the older one with 3 or 6 inputs whose offset and gain live in the device's
// A/D configuration record, and the newer one with 12 inputs on three converters whose "Zero"
// and "Full" constants are listed for the factory rather than written.
enum class AdBoard { Board820D, Board829 };

// Measured-values object: command 25, Subcode 0x01000000, a time then floats.
constexpr quint8 AdValuesCommand = 25;
constexpr quint32 AdValuesSubcode = 0x01000000;

// The A/D inputs' values in a measured-values reply: 829 the first 12 floats, a 6-input 820D the
// first 6, a 3-input 820D the last three. Throws InputError when the reply is too short.
QVector<float> adInputValues(const QByteArray &reply, AdBoard board, int inputs);

// Deviation of the measured value from the etalon in percent: 1000000 for an etalon below 1e-6
// in magnitude, capped at ±1000000, and 0 below 1e-6 in magnitude.
double adDeviation(double etalon, double measured);
// The 829 board rounds both to 32-bit floats first.
double adDeviation829(double etalon, double measured);
// Painted red (true) or navy (false).
inline bool adOutOfTolerance(double deviation, double tolerance) { return std::abs(deviation) > tolerance; }

// Why the constants of an input were left as they were.
enum class AdRefusal { None, NoSamples, EqualEtalons, EqualMeasured, ZeroGain, EqualStops, ZeroScale };
QString adRefusalText(AdRefusal refusal, int input);   // input from 1

struct Ad820DResult {
    AdRefusal refusal = AdRefusal::None;
    float gain = 0;
    float offset = 0;
};
// New gain and offset of an older-board input from the start (Ps, Ms) and end (Pe, Me) points.
Ad820DResult calibrate820D(float gain, float offset, double ps, double pe, double ms, double me);

struct Ad829Input {
    double etalonStart, etalonEnd;   // EtP, EtK
    double stopMin, stopMax;         // Dmin, Dmax
    double zero, full;               // Z, F: the constants now
    double measuredStart, measuredEnd;
    int gain;                        // of the input's converter
    double vref;
};
struct Ad829Result {
    AdRefusal refusal = AdRefusal::None;
    double zero = 0, full = 0;
    qint64 offsetCode = 0, gainCode = 0;
};
// The integer part of x + 0.5.
qint64 adCode(double x);
Ad829Result calibrate829(const Ad829Input &in);

// The temperature (°C, rounded) a Pt100 shows at R ohm (inverse Callendar-Van Dusen, R0 = 100).
int pt100Temperature(double ohm);

// Which calibrator (1, 2) follows the etalon of an input (0-based), or 0 for none. 820D: input 4
// goes to calibrator 1 when input 2 is a resistance input, else to calibrator 2.
int adCalibratorOf(AdBoard board, int input, bool input2Resistance = true);

// One listed input of the "AD_KALIBRACE" text.
struct AdListingInput {
    double zero, full, stopMin, etalonStart, etalonEnd, stopMax;
};
// The listing of the three converters (gains[c], inputs 4c..4c+3), with a point as separator.
QStringList adCalibrationListing(const std::array<int, 3> &gains, const std::array<AdListingInput, 12> &inputs);

// The samples of a calibration: per point (start, end) the last values, the sums and one counter
// shared by the inputs.
class AdSamples {
public:
    explicit AdSamples(int inputs = 12);
    int inputs() const { return int(last_[0].size()); }
    void add(bool endPoint, const QVector<float> &values);
    void clear(bool endPoint);
    int count(bool endPoint) const { return count_[endPoint]; }
    // The value a point uses: the average (the etalon when there is no sample) or the last value.
    double measured(int input, bool endPoint, bool averaging, double etalon) const;
    // The average of a point; nothing without samples.
    std::optional<double> average(int input, bool endPoint) const;
    std::optional<double> last(int input, bool endPoint) const;

private:
    std::array<QVector<double>, 2> last_, sum_;
    std::array<int, 2> count_{0, 0};
    std::array<bool, 2> seen_{false, false};
};

} // namespace elvor
