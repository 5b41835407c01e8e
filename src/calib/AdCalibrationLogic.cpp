/*
 * Runs one A/D calibration session for either board. At construction it copies the relevant
 * settings into its own fields. Edits of etalons, tolerances, flags, types and stops change only
 * those copies, and storeSettings writes them back. Samples are read through the device commands,
 * and calibrate computes new constants: the 820D's gain and offset are written into the device
 * record, while the 829's Zero/Full values stay in zero_/full_ for the listing. An 829 input's
 * type chooses which settings copy it reads.
 */
#include "calib/AdCalibrationLogic.h"

#include "link/DeviceCommands.h"

namespace elvor {

AdCalibrationLogic::AdCalibrationLogic(DeviceCommands &commands, Settings &settings, AdBoardInfo board)
    : commands_(commands), settings_(settings), board_(std::move(board)), samples_(board_.inputs)
{
    if (board_.board == AdBoard::Board820D) {
        const auto &s = settings_.AD821;
        endPoint_ = s.SkutHodn;
        averaging_ = s.NamHodn;
        limits_ = s.Odchylky;
        sampleTarget_ = std::clamp(s.PocVzorku, 1, 99);
        // A copy; edits reach the settings only through storeSettings.
        medium_ = s.media[size_t(mediumIndex())];
    } else {
        const auto &s = settings_.AD829;
        endPoint_ = s.SkutHodnota;
        averaging_ = s.NamHodnoty;
        limits_ = s.Odchylky;
        sampleTarget_ = std::clamp(s.PocVzorku, 1, 99);
        sets_ = {settings_.AD8290, settings_.AD8291};
        for (int i = 0; i < 12; ++i)
            types_[size_t(i)] = s.TypVstupu[size_t(i)] == 1 ? 1 : 0;
        gains_ = {s.Gain1, s.Gain2, s.Gain3};
        vref_ = s.VREF;
        // Must come after the types_ loop, because the defaults are taken from AD1 or AD0 by type.
        loadDefaultConstants();
    }
}

int AdCalibrationLogic::mediumIndex() const
{
    // A medium the settings have no section for takes the first one's parameters.
    const int m = board_.record ? board_.record->medium() : 0;
    // A missing record, a negative medium or one at or past kAD821MediaCount all give 0.
    return m >= 0 && m < Settings::kAD821MediaCount ? m : 0;
}

QString AdCalibrationLogic::mediumName() const
{
    return adMediumName(board_.record ? board_.record->medium() : -1);
}

Settings::AD829InputsSection &AdCalibrationLogic::set(int input)
{
    // The type picks the AD8290 copy (0) or the AD8291 copy (1); its arrays are then indexed by
    // the input itself.
    return sets_[size_t(types_[size_t(input)])];
}

const Settings::AD829InputsSection &AdCalibrationLogic::set(int input) const
{
    return sets_[size_t(types_[size_t(input)])];
}

bool AdCalibrationLogic::calibrateFlag(int input) const
{
    return board() == AdBoard::Board820D ? medium_.ChB[size_t(input)] : set(input).Kalibrovat[size_t(input)];
}

void AdCalibrationLogic::setCalibrateFlag(int input, bool on)
{
    if (board() == AdBoard::Board820D)
        medium_.ChB[size_t(input)] = on;
    else
        set(input).Kalibrovat[size_t(input)] = on;
}

void AdCalibrationLogic::groupCheck(int input)
{
    if (board() != AdBoard::Board829 || input < 0 || input >= inputs())
        return;
    // Example: input 6 gives first 4, and inputs 5 to 7 take input 4's flag, each written in the
    // set of its own type.
    const int first = input / 4 * 4;
    const bool on = calibrateFlag(first);
    for (int k = first + 1; k < first + 4 && k < inputs(); ++k)
        setCalibrateFlag(k, on);
}

bool AdCalibrationLogic::editTakesKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    // Ctrl/Meta shortcuts and control characters pass. Other text passes only if it is made of
    // digits, commas and points: "1,5" passes, while "-" and "a" do not.
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    if (text.isEmpty() || (text.size() == 1 && text.at(0).category() == QChar::Other_Control))
        return true;
    for (QChar c : text)
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.')
            return false;
    return true;
}

double AdCalibrationLogic::etalon(int input) const
{
    const auto i = size_t(input);
    if (board() == AdBoard::Board820D)
        return endPoint_ ? medium_.SkutHEnd[i] : medium_.SkutHPoc[i];
    return endPoint_ ? set(input).EtalonKonec[i] : set(input).EtalonPocatek[i];
}

void AdCalibrationLogic::setEtalon(int input, double value)
{
    const auto i = size_t(input);
    // The 820D medium holds floats, so the value is narrowed; the 829 sets keep doubles.
    if (board() == AdBoard::Board820D)
        (endPoint_ ? medium_.SkutHEnd : medium_.SkutHPoc)[i] = float(value);
    else
        (endPoint_ ? set(input).EtalonKonec : set(input).EtalonPocatek)[i] = value;
}

double AdCalibrationLogic::tolerance(int input) const
{
    return board() == AdBoard::Board820D ? medium_.MaxO[size_t(input)] : set(input).Tolerance[size_t(input)];
}

void AdCalibrationLogic::setTolerance(int input, double value)
{
    if (board() == AdBoard::Board820D)
        medium_.MaxO[size_t(input)] = float(value);
    else
        set(input).Tolerance[size_t(input)] = value;
}

QString AdCalibrationLogic::unit(int input) const
{
    if (board() == AdBoard::Board820D)
        return adUnit(record().currentInput(input));
    return adUnit(types_[size_t(input)] == 0);
}

void AdCalibrationLogic::sample()
{
    // Rereading refreshes board_.inputs, but samples_ keeps its first size and add fills only the
    // shared inputs.
    if (board() == AdBoard::Board820D)
        rereadRecord();
    samples_.add(endPoint_, readAdValues(commands_, board_));
}

std::optional<double> AdCalibrationLogic::measuredShown(int input) const
{
    if (averaging_)
        return samples_.average(input, endPoint_);
    return samples_.last(input, endPoint_);
}

double AdCalibrationLogic::deviation(int input) const
{
    const double e = etalon(input);
    // When averaging without samples the etalon stands in, giving 0. Without averaging, an
    // unsampled input reads 0, so an etalon of 100 shows -100.
    const double m = samples_.measured(input, endPoint_, averaging_, e);
    return board() == AdBoard::Board829 ? adDeviation829(e, m) : adDeviation(e, m);
}

std::optional<AdCalibrationLogic::FollowUp> AdCalibrationLogic::followUp(int input) const
{
    if (!calibrateFlag(input) || !resistance(input))
        return std::nullopt;
    // Matters only for the 820D's index 3. A board with fewer than two inputs counts as
    // resistance.
    const bool input2Ohm = board() == AdBoard::Board829 || inputs() < 2 || resistance(1);
    const int c = adCalibratorOf(board(), input, input2Ohm);
    if (c == 0)
        return std::nullopt;
    // Pairs the calibrator with the Pt100 temperature of the current point's etalon, read as ohm.
    return FollowUp{c, pt100Temperature(etalon(input))};
}

QStringList AdCalibrationLogic::calibrate()
{
    QStringList refusals;
    bool changed = false;
    for (int i = 0; i < inputs(); ++i) {
        if (!calibrateFlag(i))
            continue;
        // Both points are needed whichever point is current: the averages when averaging_ is set,
        // otherwise the last values.
        const auto ms = averaging_ ? samples_.average(i, false) : samples_.last(i, false);
        const auto me = averaging_ ? samples_.average(i, true) : samples_.last(i, true);
        if (!ms || !me) {
            // The loop goes on after a refusal, so one bad input leaves the others calibrated.
            refusals << adRefusalText(AdRefusal::NoSamples, i + 1);
            continue;
        }
        const auto idx = size_t(i);
        if (board() == AdBoard::Board820D) {
            AdConfigRecord &r = record();
            const Ad820DResult c = calibrate820D(r.gain(i), r.offset(i), medium_.SkutHPoc[idx], medium_.SkutHEnd[idx], *ms, *me);
            if (c.refusal != AdRefusal::None) {
                refusals << adRefusalText(c.refusal, i + 1);
                continue;
            }
            r.setGain(i, c.gain);
            // Only the held record changes here; writeRecord below sends it once for all inputs.
            r.setOffset(i, c.offset);
            changed = true;
        } else {
            Ad829Input in;
            in.etalonStart = set(i).EtalonPocatek[idx];
            in.etalonEnd = set(i).EtalonKonec[idx];
            in.stopMin = set(i).DorazMin[idx];
            in.stopMax = set(i).DorazMax[idx];
            in.zero = zero_[idx];
            in.full = full_[idx];
            in.measuredStart = *ms;
            in.measuredEnd = *me;
            in.gain = gains_[size_t(i / 4)];
            in.vref = vref_;
            const Ad829Result c = calibrate829(in);
            if (c.refusal != AdRefusal::None) {
                refusals << adRefusalText(c.refusal, i + 1);
                continue;
            }
            // These values are kept only in memory; listing() shows them, and nothing here sends
            // them to the device.
            zero_[idx] = c.zero;
            full_[idx] = c.full;
        }
    }
    // Nothing is written when no flagged input succeeded.
    if (board() == AdBoard::Board820D && changed)
        writeRecord();
    return refusals;
}

int AdCalibrationLogic::type(int input) const
{
    return types_[size_t(input)];
}

bool AdCalibrationLogic::typeSelectable(int input)
{
    // Only inputs 0, 1, 4, 5, 8 and 9 have a selectable type.
    return input % 4 < 2;
}

void AdCalibrationLogic::setType(int input, int t)
{
    // Changes which set the input reads, but leaves zero_ and full_ as they were.
    if (typeSelectable(input))
        types_[size_t(input)] = t == 1 ? 1 : 0;
}

double AdCalibrationLogic::stopMin(int input) const
{
    return set(input).DorazMin[size_t(input)];
}

double AdCalibrationLogic::stopMax(int input) const
{
    return set(input).DorazMax[size_t(input)];
}

void AdCalibrationLogic::setStops(int input, double min, double max)
{
    set(input).DorazMin[size_t(input)] = min;
    set(input).DorazMax[size_t(input)] = max;
}

void AdCalibrationLogic::loadDefaultConstants()
{
    for (size_t i = 0; i < 12; ++i) {
        const auto &c = types_[i] == 1 ? settings_.AD1 : settings_.AD0;
        zero_[i] = c.Zero[i];
        full_[i] = c.Full[i];
    }
}

QStringList AdCalibrationLogic::listing() const
{
    std::array<AdListingInput, 12> in{};
    for (int i = 0; i < 12; ++i) {
        const auto idx = size_t(i);
        in[idx] = {zero_[idx], full_[idx], set(i).DorazMin[idx], set(i).EtalonPocatek[idx], set(i).EtalonKonec[idx],
                   set(i).DorazMax[idx]};
    }
    return adCalibrationListing(gains_, in);
}

void AdCalibrationLogic::rereadRecord()
{
    // Replaces the held record and the input count with the device's current ones.
    board_.record = readAd820DRecord(commands_);
    board_.inputs = board_.record->inputCount();
}

void AdCalibrationLogic::writeRecord()
{
    writeAd820DRecord(commands_, record());
}

void AdCalibrationLogic::storeSettings()
{
    if (board() == AdBoard::Board820D) {
        auto &s = settings_.AD821;
        s.PocVzorku = sampleTarget_;
        s.SkutHodn = endPoint_;
        s.NamHodn = averaging_;
        s.Odchylky = limits_;
        // Goes back to the slot mediumIndex gives, so an out-of-range medium overwrites the first
        // slot.
        s.media[size_t(mediumIndex())] = medium_;
        return;
    }
    auto &s = settings_.AD829;
    s.PocVzorku = sampleTarget_;
    s.SkutHodnota = endPoint_;
    s.NamHodnoty = averaging_;
    s.Odchylky = limits_;
    s.VREF = vref_;
    s.Gain1 = gains_[0];
    s.Gain2 = gains_[1];
    s.Gain3 = gains_[2];
    // zero_ and full_ are not stored.
    for (size_t i = 0; i < 12; ++i)
        s.TypVstupu[i] = types_[i];
    settings_.AD8290 = sets_[0];
    settings_.AD8291 = sets_[1];
}

} // namespace elvor
