/*
 * Reads the names, hints and counters of the operating times under XTime and writes edited
 * counters back. The free functions read once and keep nothing. OperatingTimeSetting keeps the
 * counters of its last read, and write() depends on them: it writes exactly as many as were read
 * and compares each edit text with how that counter is shown.
 */
#include "device/OperatingTimesReader.h"

#include "base/TextRegistry.h"

#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "base/Texts.h"
#include "device/TextObjectReader.h"
#include "model/Bytes.h"

namespace elvor {

namespace {

const TextRegistration kMessageTexts{
    {"ProvozniCasy", "Str_ErrorCteni", "Nepodařilo se načíst časy"},
};

} // namespace

namespace {

InputError readError()
{
    return InputError(registeredText(QStringLiteral("ProvozniCasy"), QStringLiteral("Str_ErrorCteni")));
}

} // namespace

QStringList readOperatingTimeNames(DeviceCommands &commands)
{
    const TextObject names = readTextObject(commands, XTime, OperatingTimesSubcode);
    QStringList out;
    // Each line goes through operatingTimeName, which gives the counter's name alone.
    for (const QString &line : names.lines())
        out.append(operatingTimeName(line));
    return out;
}

TextObject readOperatingTimeHints(DeviceCommands &commands)
{
    return readOptionalTextObject(commands, XTime, OperatingTimeHintsSubcode).value_or(TextObject());
}

QList<quint32> readOperatingTimes(DeviceCommands &commands)
{
    return decodeOperatingTimes(commands.readBlock(XTime, OperatingTimesSubcode));
}

QList<quint32> OperatingTimeSetting::read()
{
    const QByteArray reply = commands_.readBlock(XTime, OperatingTimesSubcode);
    // A wrong length throws before counters_ is touched, so an earlier successful read stays
    // usable.
    if (reply.size() != 8 && reply.size() != 12)
        throw readError();
    counters_ = decodeOperatingTimes(reply);
    return counters_;
}

void OperatingTimeSetting::write(const QStringList &texts)
{
    // Empty counters mean no successful read has happened.
    if (counters_.isEmpty())
        throw readError();
    QList<quint32> values;
    QByteArray out;
    for (qsizetype i = 0; i < counters_.size(); ++i) {
        const QString text = i < texts.size() ? texts.at(i) : QString();
        // An unedited text keeps the exact value read instead of going through the digit
        // conversion.
        values.append(text == operatingTimeMaskText(counters_.at(i)) ? counters_.at(i)
                                                                     : operatingTimeFromDigits(text));
        // Every value is converted and appended before the single write, so a conversion failure
        // sends nothing.
        appendU32(out, values.constLast());
    }
    commands_.writeBlock(XTime, OperatingTimesSubcode, out);
    // Updated only after writeBlock returns, so a failed write keeps the counters as read.
    counters_ = values;
}
} // namespace elvor
