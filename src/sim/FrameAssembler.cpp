/*
 * Cuts the received bytes into frames and holds an unfinished one in buffer_ across calls. feed()
 * scans from the front and takes each short or long frame whose header and stop byte check out. It
 * steps one byte past any frame that fails. Everything before the scan position is then removed,
 * so the buffer is left empty or starting at a pending frame's first byte.
 */
#include "sim/FrameAssembler.h"

#include "sim/DeviceFrames.h"

namespace elvor::sim {

QList<QByteArray> FrameAssembler::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    buffer_.append(bytes);
    qsizetype pos = 0;
    const auto at = [&](qsizetype i) { return quint8(buffer_.at(pos + i)); };
    for (;;) {
        while (pos < buffer_.size() && at(0) != DeviceFrames::ShortStart && at(0) != DeviceFrames::LongStart)
            ++pos;
        const qsizetype left = buffer_.size() - pos;
        if (left == 0)
            break;
        if (at(0) == DeviceFrames::ShortStart) {
            if (left < 5)
                break;
            if (at(4) != DeviceFrames::Stop) {
                ++pos;
                continue;
            }
            frames.append(buffer_.mid(pos, 5));
            pos += 5;
            continue;
        }
        // Long frame: the header tells how much is still to come.
        if ((left >= 3 && at(1) != at(2)) || (left >= 4 && at(3) != DeviceFrames::LongStart)) {
            ++pos;
            continue;
        }
        if (left < 5)
            break;
        const int length = DeviceFrames::requestLength(at(1), at(4));
        if (length < 3) {
            ++pos;
            continue;
        }
        const qsizetype size = length + 6;
        if (left < size)
            break;
        if (at(size - 1) != DeviceFrames::Stop) {
            ++pos;
            continue;
        }
        frames.append(buffer_.mid(pos, size));
        pos += size;
    }
    buffer_.remove(0, pos);
    return frames;
}

} // namespace elvor::sim
