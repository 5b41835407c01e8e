#pragma once

#include <QByteArray>
#include <QList>

namespace elvor::sim {

// Cuts the byte stream a device hears into frames. Requests may arrive in pieces (a
// pseudo-terminal hands over what the other side wrote so far) and stray bytes may precede
// them; the assembler keeps an unfinished frame until the rest comes and drops bytes that cannot
// begin a frame. A long frame's size is taken from its length bytes (L + (C AND 15) * 256, as
// the device reads requests), so a frame never needs more than 4095 + 6 bytes.
class FrameAssembler {
public:
    // Appends the bytes and returns every frame they complete, from start byte to stop byte.
    // A frame whose header is inconsistent (the two L bytes or the second start byte) or whose
    // stop byte is wrong is not returned: its first byte is dropped and the search goes on.
    QList<QByteArray> feed(const QByteArray &bytes);
    // True while the start of a frame waits for its rest.
    bool hasPartial() const { return !buffer_.isEmpty(); }
    // Forgets an unfinished frame (the line went quiet, or the port was purged).
    void reset() { buffer_.clear(); }

private:
    QByteArray buffer_;
};

} // namespace elvor::sim
