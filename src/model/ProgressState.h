#pragma once

#include <QString>

namespace elvor {

// The arithmetic of the progress window: a transfer announces its first continuation value and
// how far it will go, and every later value becomes a whole percentage, 0 to 100.
class ProgressState {
public:
    // A length of 0 shows nothing: returns false and the state stays inactive.
    bool start(qint32 startValue, qint32 length);
    // The integer part of (value - start) / length × 100, clamped to 0..100 (values beyond the
    // end show 100, values before the start 0). Inactive: returns the last percentage unchanged.
    int update(qint32 value);
    void finish() { active_ = false; }

    bool active() const { return active_; }
    int percent() const { return percent_; }
    // "50 %"
    QString label() const { return QString::number(percent_) + QStringLiteral(" %"); }

private:
    bool active_ = false;
    qint64 start_ = 0;
    qint64 length_ = 0;
    int percent_ = 0;
};

} // namespace elvor
