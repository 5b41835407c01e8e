/*
 * Reads, edits and writes back the settings of the current and pulse outputs, and supplies the
 * dialogs' texts. readCurrent and readPulse fetch an output record together with the name lists
 * the dialog shows, and remember in an OutputSource where the record came from. choiceOf turns a
 * record into the values the dialog edits, and applied merges those edits into a copy of the
 * record. write applies the edits and sends the result back to the same command and Subcode.
 * applied throws before anything is written, so a refused choice leaves the device unchanged.
 */
#include "config/OutputSettings.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"

#include <cmath>

namespace elvor {

namespace {

// Default texts by section and key, fetched with registeredText through text(); "Str3" holds two
// %g places filled by recommendation.
const TextRegistration kTexts{
    {"Iout", "Caption", "Proudový výstup"},
    {"Iout", "StrRozsah", "Zakazany rozsah!"},
    {"ImpOut", "Caption", "Impulsní výstup"},
    {"ImpOut", "Str3", "Nastavení je použitelné pro průtok/výkon %g xx/hod   (max. %g xx/hod)."},
    {"ImpOut", "Rezim1", "Vypnut"},
    {"ImpOut", "Rezim2", "Impulsy"},
    {"ImpOut", "Rezim3", "Chybový stav"},
    {"ImpOut", "Spinat1", "  sepnutím"},
    {"ImpOut", "Spinat2", "  rozepnutím"},
};

QString text(const char *section, const char *key)
{
    return registeredText(QString::fromLatin1(section), QString::fromLatin1(key));
}

// Output 0 of older firmware answers only in the older record: any failure of the newer one sends
// the read there. The other positions have no older record.
template <typename Record>
std::pair<Record, OutputSource> readRecord(DeviceCommands &commands, quint8 code, int position)
{
    OutputSource source{position, RecordForm::Newer};
    // The newer record is tried first for every position. Only position 0 is retried in the older
    // form, and an error of that second read passes on.
    try {
        return {Record::decode(commands.readBlock(code, source.subcode()), source.form), source};
    } catch (const ElvorError &) {
        if (position != 0)
            throw;
    }
    source.form = RecordForm::Older;
    return {Record::decode(commands.readBlock(code, source.subcode()), source.form), source};
}

QString localG(double v)
{
    // %g always writes a dot, which is swapped for the locale's separator. For example 0.5 gives
    // "0.5", shown as "0,5" with a comma locale.
    QString s = QString::asprintf("%g", v);
    s.replace(QLatin1Char('.'), Locale::current().decimalSeparator());
    return s;
}

} // namespace

CurrentOutputContent OutputSettings::readCurrent(int position)
{
    // The record is read before the names, so a failed record read sends no further commands; a
    // failed names read also passes on.
    auto [record, source] = readRecord<CurrentOutputRecord>(commands_, XIOut, position);
    CurrentOutputContent c{source, record, {}};
    c.variables = readTextObject(commands_, XVariables, VariablesSubcode).lines();
    return c;
}

PulseOutputContent OutputSettings::readPulse(int position)
{
    auto [record, source] = readRecord<PulseOutputRecord>(commands_, XImpOut, position);
    PulseOutputContent c{source, record, {}, {}};
    c.messages = readTextObject(commands_, XErrors, MessagesSubcode).lines();
    c.sums = readTextObject(commands_, XSum, SumsSubcode).lines();
    return c;
}

CurrentOutputRecord OutputSettings::applied(const CurrentOutputRecord &record, const CurrentOutputChoice &choice)
{
    // The record stores single precision, so the limits are rounded to float before the check and
    // the slope.
    const float min = float(choice.min);
    const float max = float(choice.max);
    if (!(double(choice.min) < double(max)))
        throw InputError(text("Iout", "StrRozsah"));
    CurrentOutputRecord r = record;
    r.setVariable(quint8(choice.variable));
    r.setMin(min);
    r.setMax(max);
    // The slope keeps the record's calibration points. Example: P4mA 800, P20mA 4000, Min 0, Max
    // 100 gives (4000 - 800) / 100 = 32, stored as -32 when inverse.
    const double tangent = (double(r.p20mA()) - double(r.p4mA())) / (double(max) - double(min));
    r.setTangent(float(choice.inverse ? -tangent : tangent));
    return r;
}

PulseOutputRecord OutputSettings::applied(const PulseOutputRecord &record, const PulseOutputChoice &choice)
{
    PulseOutputRecord r = record;
    quint32 mask = 0;
    // Only the first 32 ticks fit the 32-bit mask; further entries are ignored.
    for (int i = 0; i < choice.ticked.size() && i < 32; ++i)
        if (choice.ticked[i])
            mask |= quint32(1) << i;
    r.setErrWordBitMask(mask);
    r.setIndex(quint8(choice.sum));
    r.setIncrement(float(choice.increment));
    // The width is converted back to ticks of the record's time unit and rounded. Example: 0.5 s
    // with 1000 ticks per second stores 500; a time unit of 0 stores 0.
    r.setPulseWidth(quint32(std::llround(choice.widthSeconds * double(r.timeUnit()))));
    r.setMode(choice.mode, choice.opening);
    return r;
}

CurrentOutputRecord OutputSettings::write(const CurrentOutputContent &content, const CurrentOutputChoice &choice)
{
    // applied may throw, and then writeBlock is never reached.
    const CurrentOutputRecord r = applied(content.record, choice);
    commands_.writeBlock(XIOut, content.source.subcode(), r.encode());
    return r;
}

PulseOutputRecord OutputSettings::write(const PulseOutputContent &content, const PulseOutputChoice &choice)
{
    const PulseOutputRecord r = applied(content.record, choice);
    commands_.writeBlock(XImpOut, content.source.subcode(), r.encode());
    return r;
}

CurrentOutputChoice OutputSettings::choiceOf(const CurrentOutputRecord &record)
{
    // A tangent of exactly 0 reads as not inverse.
    return {record.variable(), record.min(), record.max(), record.tangent() < 0};
}

PulseOutputChoice OutputSettings::choiceOf(const PulseOutputRecord &record, int messageCount)
{
    PulseOutputChoice c;
    c.sum = record.index();
    c.increment = record.increment();
    c.widthSeconds = widthSeconds(record);
    c.mode = record.mode();
    c.opening = record.opening();
    for (int i = 0; i < messageCount; ++i)
        c.ticked.append(i < 32 && (record.errWordBitMask() >> i) & 1u);
    return c;
}

double OutputSettings::widthSeconds(const PulseOutputRecord &record)
{
    // The guard against a zero time unit keeps this from dividing by zero.
    return record.timeUnit() == 0 ? 0.0 : double(record.pulseWidth()) / double(record.timeUnit());
}

QString OutputSettings::recommendation(double increment)
{
    // Example: increment 0.5 fills in "1500" and "1800", the output at 3000 and 3600 pulses an
    // hour.
    return formatText(text("ImpOut", "Str3"), {localG(increment * 3000.0), localG(increment * 3600.0)});
}

QString currentOutputCaption(int position)
{
    // Positions count from 0, captions from 1.
    return text("Iout", "Caption") + QLatin1Char(' ') + QString::number(position + 1);
}

QString pulseOutputCaption(int position)
{
    return text("ImpOut", "Caption") + QLatin1Char(' ') + QString::number(position + 1);
}

QStringList pulseModeTexts()
{
    // Listed in mode order, so list index i is mode value i (Off, Pulses, ErrorState).
    return {text("ImpOut", "Rezim1"), text("ImpOut", "Rezim2"), text("ImpOut", "Rezim3")};
}

QStringList polarityTexts()
{
    // Index 0 is closing and index 1 is opening, matching the `opening` flag as 0 or 1.
    return {text("ImpOut", "Spinat1"), text("ImpOut", "Spinat2")};
}

} // namespace elvor
