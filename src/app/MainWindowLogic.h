#pragma once

#include "transport/Transport.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <array>
#include <optional>

namespace elvor {

// Saved window geometry limited to the screen's client area (width w, height h): negative top
// or left become 0, a top beyond h - 3 becomes h - 10, a left beyond w - 3 becomes w - 10, the
// size is cut to the screen.
QRect clampWindowPlacement(int top, int left, int height, int width, int screenWidth, int screenHeight);

// "-", "o", "e", "?" for parity 0..3.
QString parityLetter(Parity parity);
// The status line's link state: "[COM1] 1 / 4800 / -".
QString linkStateText(const QString &portName, int stationAddress, quint32 baudRate, Parity parity);

// The "data written" flash of the status line, driven by the 100 ms timer: a write acknowledged
// by the device shows it, five ticks later it hides; a new write restarts the countdown.
class DataWrittenFlash {
public:
    void notifyWritten() { pending_ = true; }
    // One timer tick; returns whether the panel is visible after it.
    bool tick();
    bool visible() const { return visible_; }

private:
    bool pending_ = false;
    bool visible_ = false;
    quint8 countdown_ = 0;
};

// The processor-load strip: the 32-byte workload record turned into the panels' texts.
struct WorkloadStrip {
    enum Panel { Aplik, Usart, Idle, AD, I2c, User, PanelCount };
    std::array<QString, PanelCount> texts;       // "%2.2f /%2.2f": current / maximum percent
    std::array<bool, PanelCount> highlighted{};  // yellow (loads above 20) or red (idle below 20)
    quint32 deviceTime = 0;
};
// std::nullopt for an answer of any other length than 32 bytes (the strip then shows the
// unknown time and keeps its percentages).
std::optional<WorkloadStrip> decodeWorkload(const QByteArray &record);
inline const char *unknownWorkloadTime() { return "??.??.????  ??:??:??"; }

// Station addresses above 253 are broadcasts: commands that expect an answer refuse them.
inline bool isBroadcastAddress(int address) { return address > 253; }

// When the processor-load strip asks the device for its workload record. The strip is read on
// the 100 ms timer, and a device that has gone silent costs the full response time and every
// retry of each read, all on the window's thread: after a failed read the strip leaves the
// device alone for the back-off time. A broadcast address is never asked (nobody answers it).
// Times are milliseconds of a monotonic clock.
class WorkloadPolling {
public:
    static constexpr qint64 DefaultBackoffMs = 5000;

    explicit WorkloadPolling(qint64 backoffMs = DefaultBackoffMs) : backoffMs_(backoffMs) {}
    void setBackoffMs(qint64 ms) { backoffMs_ = ms; }
    qint64 backoffMs() const { return backoffMs_; }

    bool due(int stationAddress, qint64 nowMs) const;
    // The back-off counts from the end of the failed read.
    void failed(qint64 nowMs) { failedAt_ = nowMs; }
    void succeeded() { failedAt_.reset(); }

private:
    qint64 backoffMs_;
    std::optional<qint64> failedAt_;
};

} // namespace elvor
