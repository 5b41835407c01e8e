/*
 * Helpers the main window calls with plain values and timer ticks: window placement clamping, the
 * parity letter and link-state text, the data-written flash counter, decoding of the workload
 * record and the back-off test for polling it.
 */
#include "app/MainWindowLogic.h"

#include <QtEndian>

namespace elvor {

// Example on a 1920×1080 screen: a top of 1079 exceeds 1077 and becomes 1070, and a saved height
// of 1200 becomes 1080. Width and height are only ever lowered.
QRect clampWindowPlacement(int top, int left, int height, int width, int screenWidth, int screenHeight)
{
    if (top < 0)
        top = 0;
    if (left < 0)
        left = 0;
    if (top > screenHeight - 3)
        top = screenHeight - 10;
    if (left > screenWidth - 3)
        left = screenWidth - 10;
    if (height > screenHeight)
        height = screenHeight;
    if (width > screenWidth)
        width = screenWidth;
    return QRect(left, top, width, height);
}

QString parityLetter(Parity parity)
{
    switch (parity) {
    case Parity::None: return QStringLiteral("-");
    case Parity::Odd: return QStringLiteral("o");
    case Parity::Even: return QStringLiteral("e");
    // Mark, and any value outside the listed cases, falls through to the "?" below.
    case Parity::Mark: break;
    }
    return QStringLiteral("?");
}

QString linkStateText(const QString &portName, int stationAddress, quint32 baudRate, Parity parity)
{
    return QStringLiteral("[%1] %2 / %3 / %4").arg(portName).arg(stationAddress).arg(baudRate).arg(parityLetter(parity));
}

// After notifyWritten, the next five ticks return true while the countdown runs 4, 3, 2, 1, 0, and
// the sixth returns false. A notify while visible restarts the count at 5.
bool DataWrittenFlash::tick()
{
    if (pending_) {
        countdown_ = 5;
        pending_ = false;
        visible_ = true;
    }
    if (visible_) {
        visible_ = countdown_ != 0;
        if (countdown_)
            --countdown_;
    }
    return visible_;
}

std::optional<WorkloadStrip> decodeWorkload(const QByteArray &record)
{
    if (record.size() != 32)
        return std::nullopt;
    const char *d = record.constData();
    WorkloadStrip s;
    s.deviceTime = qFromLittleEndian<quint32>(d);
    // The period divided by 100 turns the raw counts into percent; a zero period would divide by
    // zero, so it counts as 1.
    double divisor = qFromLittleEndian<quint32>(d + 4) / 100.0;
    if (divisor == 0)
        divisor = 1;
    // Record order: application, serial lines, idle, A/D, I2C, user; maxima follow in the same order.
    for (int i = 0; i < WorkloadStrip::PanelCount; ++i) {
        // Example: a period of 1000 gives divisor 10, so a raw count of 250 shows as 25.00.
        // Currents sit at bytes 8..19 and maxima at 20..31, two bytes each.
        const double current = qFromLittleEndian<quint16>(d + 8 + 2 * i) / divisor;
        const double maximum = qFromLittleEndian<quint16>(d + 20 + 2 * i) / divisor;
        s.texts[i] = QString::asprintf("%2.2f /%2.2f", current, maximum);
        s.highlighted[i] = i == WorkloadStrip::Idle ? current < 20 : current > 20;
    }
    return s;
}

bool WorkloadPolling::due(int stationAddress, qint64 nowMs) const
{
    if (isBroadcastAddress(stationAddress))
        return false;
    // A device that has never failed is always due; after failed(1000) with the default back-off
    // it is due again from 6000 on.
    return !failedAt_ || nowMs - *failedAt_ >= backoffMs_;
}

} // namespace elvor
