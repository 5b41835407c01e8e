#include "model/ProgressState.h"

#include <algorithm>

namespace elvor {

bool ProgressState::start(qint32 startValue, qint32 length)
{
    if (length == 0)
        return false;
    active_ = true;
    start_ = startValue;
    length_ = length;
    percent_ = 0;
    return true;
}

int ProgressState::update(qint32 value)
{
    if (!active_)
        return percent_;
    // Whole numbers in 64 bits: no rounding error (29 of 100 is 29 %, not 28 %) and no overflow
    // for values far from the start.
    qint64 p = (qint64(value) - start_) * 100 / length_;
    percent_ = int(std::clamp<qint64>(p, 0, 100));
    return percent_;
}

} // namespace elvor
