/*
 * Turns A/D measured-values replies into input values and computes new calibration constants from
 * start and end samples: calibrate820D gives the older board's gain and offset, and calibrate829
 * gives the newer board's Zero/Full values and converter codes. AdSamples gathers the samples for
 * each point. A refusal picks a registered LangStr text whose %1 becomes the input number. The
 * remaining helpers compute deviations, Pt100 temperatures, the calibrator an input follows and
 * the factory listing.
 */
#include "calib/AdCalibration.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "model/Bytes.h"

#include <cmath>

namespace elvor {

namespace {

// Registered at start-up, so registeredText finds these keys and the language template lists them.
const TextRegistration texts{
    {"LangStr", "KalibraceBezVzorku", "Vstup %1: chybí vzorky začátku nebo konce, konstanty se nemění."},
    {"LangStr", "KalibraceStejneEtalony", "Vstup %1: etalon začátku a konce je stejný, konstanty se nemění."},
    {"LangStr", "KalibraceStejneNamerene", "Vstup %1: naměřená hodnota začátku a konce je stejná, konstanty se nemění."},
    {"LangStr", "KalibraceNulovyZisk", "Vstup %1: kód zisku vychází nulový, konstanty se nemění."},
    {"LangStr", "KalibraceStejneDorazy", "Vstup %1: Doraz Min a Doraz Max jsou stejné, konstanty se nemění."},
    {"LangStr", "KalibraceNulovaKonstanta", "Vstup %1: zesílení, Gain nebo VREF je nulové, konstanty se nemění."},
    {"LangStr", "KalibraceKratkaOdpoved", "Přijata neočekávaná délka naměřených hodnot (%1 B)."},
};

} // namespace

QVector<float> adInputValues(const QByteArray &reply, AdBoard board, int inputs)
{
    // The first 4 bytes hold the time. A 28-byte reply therefore carries 6 floats, and a 3-input
    // 820D reads words 4 to 6 (bytes 16, 20, 24); every other case reads from word 1 on.
    const qsizetype floats = reply.size() / 4 - 1;
    if (floats < inputs)
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("KalibraceKratkaOdpoved")).arg(reply.size()));
    QVector<float> out;
    // A 3-input board puts its inputs at the end of the object.
    const qsizetype first = board == AdBoard::Board820D && inputs == 3 ? reply.size() / 4 - 3 : 1;
    for (int i = 0; i < inputs; ++i)
        out.append(readF32(reply, 4 * (first + i)));
    return out;
}

double adDeviation(double etalon, double measured)
{
    if (std::abs(etalon) < 1e-6)
        return 1000000;
    // Example: etalon 100 and measured 101 give 1. The clamp stops tiny etalons from producing
    // huge ratios.
    double d = (measured - etalon) * 100 / etalon;
    if (std::abs(d) > 1000000)
        d = d < 0 ? -1000000 : 1000000;
    else if (std::abs(d) < 1e-6)
        d = 0;
    return d;
}

double adDeviation829(double etalon, double measured)
{
    return adDeviation(double(float(etalon)), double(float(measured)));
}

QString adRefusalText(AdRefusal refusal, int input)
{
    const char *key = nullptr;
    switch (refusal) {
    case AdRefusal::None: return {};
    case AdRefusal::NoSamples: key = "KalibraceBezVzorku"; break;
    case AdRefusal::EqualEtalons: key = "KalibraceStejneEtalony"; break;
    case AdRefusal::EqualMeasured: key = "KalibraceStejneNamerene"; break;
    case AdRefusal::ZeroGain: key = "KalibraceNulovyZisk"; break;
    case AdRefusal::EqualStops: key = "KalibraceStejneDorazy"; break;
    case AdRefusal::ZeroScale: key = "KalibraceNulovaKonstanta"; break;
    }
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key)).arg(input);
}

Ad820DResult calibrate820D(float gain, float offset, double ps, double pe, double ms, double me)
{
    Ad820DResult r;
    // The first failing check wins. Equal measured values or a zero gain would divide by zero
    // below, and equal etalons would give a zero gain.
    if (pe == ps)
        r.refusal = AdRefusal::EqualEtalons;
    else if (me == ms)
        r.refusal = AdRefusal::EqualMeasured;
    else if (gain == 0)
        r.refusal = AdRefusal::ZeroScale;
    if (r.refusal != AdRefusal::None) {
        r.gain = gain;
        r.offset = offset;
        return r;
    }
    // Example: gain 1, offset 0, Ps 0, Pe 10, Ms 1 and Me 11 give gain 1 and offset -1.
    r.gain = float(double(gain) * (pe - ps) / (me - ms));
    r.offset = float(ps - ms * double(r.gain) / double(gain) + double(offset));
    return r;
}

qint64 adCode(double x)
{
    // Positive halves round up (2.5 gives 3), but negative x moves toward zero (-2.5 and -2.7 both
    // give -2).
    return qint64(std::trunc(x + 0.5));
}

Ad829Result calibrate829(const Ad829Input &in)
{
    Ad829Result r;
    // Every refusal below returns these current constants unchanged.
    r.zero = in.zero;
    r.full = in.full;
    const double etP = in.etalonStart, etK = in.etalonEnd, dmin = in.stopMin, dmax = in.stopMax;
    if (etK == etP) {
        r.refusal = AdRefusal::EqualEtalons;
        return r;
    }
    if (dmax == dmin) {
        r.refusal = AdRefusal::EqualStops;
        return r;
    }
    // A zero gain or VREF makes S zero, and equal constants make u equal v; either would divide by
    // zero in the gain code.
    if (in.gain == 0 || in.vref == 0 || in.full == in.zero) {
        r.refusal = AdRefusal::ZeroScale;
        return r;
    }
    const double S = 0.75 * in.gain / in.vref;
    const bool half = in.gain == 2 || in.gain == 4;
    const double d = half ? 2 : 1;
    const double e = half ? 4194304.0 : 8388608.0;

    // t is the change of the constants per etalon unit. u and v extend the line through (EtP, Z)
    // and (EtK, F) out to the stops, and the first codes come from them.
    const double t = (in.full - in.zero) / (etK - etP);
    const double u = in.zero + (dmin - etP) * t;
    const double v = in.zero + (dmax - etP) * t;
    qint64 offsetCode = adCode(S * e * u + 8388608);
    qint64 gainCode = adCode(16777215 / (S * 4) / (v - u));
    if (gainCode == 0) {
        r.refusal = AdRefusal::ZeroGain;
        return r;
    }
    // Back from the codes, as the converter will hold them. The offset difference is signed.
    const double signedOffset = double(offsetCode - 8388608);
    // u1 and v1 are the stop values the rounded codes actually give, and O is their slope. z1 and
    // f1 are the values at the etalons; z2 and f2 shift them by each point's measured error times
    // O.
    const double u1 = d * signedOffset / (S * 8388608);
    const double v1 = (d * signedOffset + (16777246.0 / double(gainCode)) * 4194304 / 2) / (S * 8388608);
    const double O = (v1 - u1) / (dmax - dmin);
    const double z1 = u1 + (etP - dmin) * O;
    const double f1 = u1 + (etK - dmin) * O;
    const double z2 = (in.measuredStart - etP) * O + z1;
    const double f2 = (in.measuredEnd - etK) * O + f1;
    if (f2 == z2) {
        r.refusal = AdRefusal::EqualMeasured;
        return r;
    }
    // The corrected line through (EtP, z2) and (EtK, f2) is extended to the stops again to get the
    // returned codes.
    const double t2 = (f2 - z2) / (etK - etP);
    const double x = (dmin - etP) * t2 + z2;
    const double y = (dmax - etK) * t2 + f2;
    offsetCode = adCode(S * e * x + 8388608);
    gainCode = adCode(16777215 / (S * 4) / (y - x));
    if (gainCode == 0) {
        r.refusal = AdRefusal::ZeroGain;
        return r;
    }
    r.zero = z2;
    r.full = f2;
    r.offsetCode = offsetCode;
    r.gainCode = gainCode;
    return r;
}

int pt100Temperature(double ohm)
{
    constexpr double A = 3.9083e-3, B = -5.775e-7;
    // Solves R = 100(1 + A·t + B·t²) for t. Example: 100 ohm gives 0, and 138.5 ohm gives about
    // 99.98, rounded to 100.
    const double t = (std::sqrt(A * A - 4 * B * (1 - ohm / 100)) - A) / (2 * B);
    return int(std::lround(t));
}

int adCalibratorOf(AdBoard board, int input, bool input2Resistance)
{
    // 829: inputs 0/4/8 follow calibrator 1 and inputs 1/5/9 follow calibrator 2. 820D: index 3
    // follows calibrator 1 or 2 according to input2Resistance.
    if (board == AdBoard::Board829) {
        switch (input) {
        case 0: case 4: case 8: return 1;
        case 1: case 5: case 9: return 2;
        default: return 0;
        }
    }
    switch (input) {
    case 0: return 1;
    case 1: case 4: return 2;
    case 3: return input2Resistance ? 1 : 2;
    default: return 0;
    }
}

QStringList adCalibrationListing(const std::array<int, 3> &gains, const std::array<AdListingInput, 12> &inputs)
{
    // Written with a point whatever the system's separator: the text goes to the factory's tools.
    QStringList lines;
    for (int c = 0; c < 3; ++c) {
        // Per converter: a rule of 80 tildes, a heading, a blank line, the AD_KALIBRACE line with
        // its gain, one line per input and a closing line.
        lines << QString(80, u'~');
        lines << QString::asprintf("%d. prevodnik", c + 1);
        lines << QString();
        lines << QString::asprintf("AD_KALIBRACE(%d, [1, 1, 1, 1], [", gains[size_t(c)]);
        for (int k = 4 * c; k < 4 * c + 4; ++k) {
            const AdListingInput &in = inputs[size_t(k)];
            lines << QString::asprintf("[%10.7f, %10.7f, %10.6f, %10.4f, %10.4f, %10.6f],", in.zero, in.full,
                                       in.stopMin, in.etalonStart, in.etalonEnd, in.stopMax);
        }
        lines << QStringLiteral("])") << QString();
    }
    return lines;
}

AdSamples::AdSamples(int inputs)
{
    for (int p = 0; p < 2; ++p) {
        // Values read 0 until a sample arrives.
        last_[size_t(p)] = QVector<double>(inputs, 0.0);
        sum_[size_t(p)] = QVector<double>(inputs, 0.0);
    }
}

void AdSamples::add(bool endPoint, const QVector<float> &values)
{
    // false indexes the start point and true the end point. Only the inputs both vectors share are
    // filled, yet the count always rises by one.
    auto &last = last_[endPoint], &sum = sum_[endPoint];
    for (int i = 0; i < last.size() && i < values.size(); ++i) {
        last[i] = values[i];
        sum[i] += values[i];
    }
    ++count_[endPoint];
    seen_[endPoint] = true;
}

void AdSamples::clear(bool endPoint)
{
    // Last values and seen stay, so last() still gives the previous sample after a clear.
    sum_[endPoint].fill(0.0);
    count_[endPoint] = 0;
}

double AdSamples::measured(int input, bool endPoint, bool averaging, double etalon) const
{
    if (averaging)
        return average(input, endPoint).value_or(etalon);
    // Before any sample this gives 0, and an input outside the vector also gives 0.
    return last_[endPoint].value(input);
}

std::optional<double> AdSamples::average(int input, bool endPoint) const
{
    if (count_[endPoint] == 0)
        return std::nullopt;
    return sum_[endPoint].value(input) / count_[endPoint];
}

std::optional<double> AdSamples::last(int input, bool endPoint) const
{
    if (!seen_[endPoint])
        return std::nullopt;
    return last_[endPoint].value(input);
}

} // namespace elvor
