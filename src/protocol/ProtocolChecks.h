#pragma once

#include <QString>

namespace elvor {

// How a measured value of a verification protocol is judged against its tolerance.
//
// Direct measurements (pressure, temperatures) compare with the set value S: outside when
// M <= S - |T| or M >= S + |T|; a tolerance of 0 never judges.
//
// Computed quantities compare with the conventional true value R:
// - "MinMax": deviation D = T for T >= 0, else |T| percent of R; the limits R - D and R + D are
//   shown as 0 when not positive (and the upper limit is 0 when the point is flagged "wet" and
//   R = 0); inside when lower - 0.00001 < M < upper + 0.00001.
// - normal: error E = (M - R) / (T * k / 100) for T > 0, else percent of R (R = 0: 0 when M = 0,
//   1e20 otherwise); inside when |E| <= 100 / k + 0.0001 (k = 500: 0.2001).
//
// k is the table's tolerance factor; a factor that is not positive would divide by zero and
// judge every point good, so it falls back to the default 500.
enum class CheckMode { Normal, MinMax };

constexpr double DefaultToleranceFactor = 500;
constexpr double LimitSlack = 0.0001;
constexpr double MinMaxSlack = 0.00001;

struct CheckResult {
    bool judged = false;     // false: a value is absent or unreadable, or the tolerance is 0
    bool outside = false;    // red
    bool error = false;      // a value could not be converted ("Error" is shown)
    double lower = 0;        // MinMax limits
    double upper = 0;
    bool limitsKnown = false;
    double deviation = 0;    // normal mode: the error E
};

double effectiveToleranceFactor(double k);
// 100 / k + 0.0001.
double normalLimit(double k);

CheckResult checkDirect(double set, double measured, double tolerance);
CheckResult checkMinMax(double reference, double measured, double tolerance, bool wet);
CheckResult checkNormal(double reference, double measured, double tolerance, double k);
// Dispatches on the mode.
CheckResult checkComputed(CheckMode mode, double reference, double measured, double tolerance, double k, bool wet);

// The measurement window's error of a reading M against the set value Z (percent of Z when the
// tolerance is not positive; Z = 0 judges any non-zero difference as far outside).
double measurementError(double measured, double set, double tolerance, double k);
bool measurementInside(double measured, double set, double tolerance, double k);

// Tolerance of the current outputs: TolIOUT percent of the 16 mA (4-20 mA) or 20 mA (0-20 mA)
// span when it is given as a share of the range, else -TolIOUT (percent of the value).
double outputTolerance(double tolIout, bool ofRange, bool fourTo20);

// A measured text as typed (point or comma); false when it is not a number.
bool parseMeasured(const QString &text, double &value);

} // namespace elvor
