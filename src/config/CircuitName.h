#pragma once

#include <QByteArray>
#include <QString>

namespace elvor {

class TextObject;

// The two-line circuit name on the device display (command 16). It is read as a text object at
// 0x18000000 and written as two CR LF lines with WriteStreamLong to 0x18000000 + encoding index
// × 0x01000000, the encoding being an index into the display encodings (text object 0x08000000).
struct CircuitName {
    static constexpr quint32 Subcode = 0x18000000u;
    static constexpr quint32 EncodingsSubcode = 0x08000000u;
    static quint32 writeSubcode(int encodingIndex) { return Subcode + quint32(encodingIndex) * 0x01000000u; }

    QString line1;
    QString line2;

    // Lines 0 and 1 of the text object (empty when missing).
    static CircuitName fromText(const TextObject &text);
    // "\0" to "\9" and "\A" to "\F" stand for the display's special characters 16 to 31.
    static QString replaceEscapes(const QString &line);
    // The other way: characters 16 to 31 as "\0" to "\F", so that a printed name can be typed again.
    static QString showEscapes(const QString &line);
    // Both lines, each ended by CR LF, in the device's code page. A line break inside a line
    // would add a line on the display: it becomes a blank. The first line is padded with blanks
    // to at least padFirstTo characters.
    QByteArray encode(int codePage, int padFirstTo = 0) const;

    bool operator==(const CircuitName &) const = default;
};

} // namespace elvor
