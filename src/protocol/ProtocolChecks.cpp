/*
 * Implements the tolerance judgements described in the header as free functions over doubles. The
 * check functions return a CheckResult that stays unjudged when a needed value is absent, while
 * measurementError() and measurementInside() compute the measurement window's error without
 * checking for absent values.
 */
#include "protocol/ProtocolChecks.h"

#include "base/Locale.h"
#include "protocol/DatFile.h"

#include <cmath>

namespace elvor {

double effectiveToleranceFactor(double k)
{
    // NaN, infinity and values at or below zero fall back to 500, so normalLimit() never divides
    // by zero.
    return k > 0 && std::isfinite(k) ? k : DefaultToleranceFactor;
}

double normalLimit(double k)
{
    return 100.0 / effectiveToleranceFactor(k) + LimitSlack;
}

CheckResult checkDirect(double set, double measured, double tolerance)
{
    CheckResult r;
    if (tolerance == 0 || isAbsent(set) || isAbsent(measured) || isAbsent(tolerance))
        return r;
    // A negative tolerance here would make every reading "outside"; its size is what is meant.
    const double t = std::fabs(tolerance);
    r.judged = true;
    // Both limits count as outside: with set 10 and tolerance -0.5, a measured 10.5 is outside.
    r.outside = measured <= set - t || measured >= set + t;
    return r;
}

CheckResult checkMinMax(double reference, double measured, double tolerance, bool wet)
{
    CheckResult r;
    if (isAbsent(reference) || isAbsent(tolerance))
        return r;
    // A reference of 50 with tolerance -2 gives d = 1 and limits of 49 and 51.
    const double d = tolerance >= 0 ? tolerance : std::fabs(tolerance / 100.0) * reference;
    r.lower = reference - d;
    r.upper = reference + d;
    if (!(r.lower > 0))
        r.lower = 0;
    if (!(r.upper > 0) || (wet && reference == 0))
        r.upper = 0;
    // The limits are marked known before the measured value is looked at, so they can be shown for
    // a point not yet measured.
    r.limitsKnown = true;
    if (isAbsent(measured))
        return r;
    r.judged = true;
    r.outside = !(r.lower - MinMaxSlack < measured && measured < r.upper + MinMaxSlack);
    return r;
}

CheckResult checkNormal(double reference, double measured, double tolerance, double k)
{
    CheckResult r;
    if (isAbsent(reference) || isAbsent(measured))
        return r;
    k = effectiveToleranceFactor(k);
    if (tolerance > 0 && !isAbsent(tolerance))
        r.deviation = (measured - reference) / (std::fabs(tolerance) * k / 100.0);
    else if (reference != 0)
        r.deviation = (measured - reference) / reference * 100.0;
    else
        r.deviation = measured == 0 ? 0 : 1e20;
    r.judged = true;
    r.outside = std::fabs(r.deviation) > normalLimit(k);
    return r;
}

CheckResult checkComputed(CheckMode mode, double reference, double measured, double tolerance, double k, bool wet)
{
    return mode == CheckMode::MinMax ? checkMinMax(reference, measured, tolerance, wet)
                                     : checkNormal(reference, measured, tolerance, k);
}

double measurementError(double measured, double set, double tolerance, double k)
{
    k = effectiveToleranceFactor(k);
    if (tolerance > 0)
        return (measured - set) / (tolerance * k / 100.0);
    if (set != 0)
        return (measured - set) / set * 100.0;
    return (measured - set) / (set + 1e-16) * 100.0;
}

bool measurementInside(double measured, double set, double tolerance, double k)
{
    const double e = measurementError(measured, set, tolerance, k);
    return std::fabs(e) <= normalLimit(k);
}

double outputTolerance(double tolIout, bool ofRange, bool fourTo20)
{
    if (ofRange)
        return tolIout * (20.0 - 4.0 * (fourTo20 ? 1 : 0)) / 100.0;
    return -tolIout;
}

bool parseMeasured(const QString &text, double &value)
{
    bool ok = false;
    value = Locale::current().parseFloatAnySeparator(text.trimmed(), &ok);
    return ok;
}

} // namespace elvor
