/*
 * Reads the circuit name together with the display's encodings and writes a typed name back.
 * readCircuitName makes two reads in order, name then encodings; writeCircuitName checks the
 * encoding index, expands escapes and sends one stream.
 */
#include "config/CircuitNameSettings.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "model/TextObject.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"NazevOkruhu", "KodovaniMimo", "Kódování %s přístroj nezná"},
};

// Only blanks: the special characters 16 to 31 at the end of a line are part of the name.
QString rightTrimmed(QString s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    s.truncate(end);
    return s;
}

} // namespace

int chooseEncoding(const QStringList &encodings, int preferred)
{
    // With 3 encodings, preferred 5 or -1 gives 0; an empty list also gives 0.
    return preferred >= 0 && preferred < encodings.size() ? preferred : 0;
}

CircuitNameDevice readCircuitName(DeviceCommands &commands, int preferredEncoding)
{
    CircuitNameDevice d;
    const CircuitName read = CircuitName::fromText(readTextObject(commands, XElvor, CircuitName::Subcode));
    d.name = CircuitName{rightTrimmed(read.line1), rightTrimmed(read.line2)};
    d.encodings = readTextObject(commands, XElvor, CircuitName::EncodingsSubcode).lines();
    d.encoding = chooseEncoding(d.encodings, preferredEncoding);
    return d;
}

CircuitName writeCircuitName(DeviceCommands &commands, const CircuitName &typed, int encoding, int encodingCount)
{
    // qMax lets encoding 0 through when the device listed no encodings; the check comes before any
    // command is sent.
    if (encoding < 0 || encoding >= qMax(1, encodingCount))
        throw InputError(formatText(registeredText(QStringLiteral("NazevOkruhu"), QStringLiteral("KodovaniMimo")),
                                    {QString::number(encoding)}));
    const CircuitName sent{CircuitName::replaceEscapes(typed.line1), CircuitName::replaceEscapes(typed.line2)};
    // Encoding 2 goes to Subcode 0x1A000000; the bytes use the link's text code page, not the
    // chosen encoding, and the first line is not padded.
    commands.writeStreamLong(XElvor, CircuitName::writeSubcode(encoding), sent.encode(commands.link().textCodePage()));
    return sent;
}

} // namespace elvor
