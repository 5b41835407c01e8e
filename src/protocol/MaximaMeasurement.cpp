/*
 * Reads the maxima and the minute and second peaks through MaximaReader, holds them as text rows
 * next to the expected values the technician types, and computes each row's percentage error.
 * prepare() reads first and only then fetches the register names and writes them onto the rows;
 * later reads pass the stored names to fill(). Rows keep their expected texts across reads because
 * fill() resizes the lists rather than rebuilding them. save() writes the three row lists into the
 * device's ".mit" file.
 */
#include "protocol/MaximaMeasurement.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "protocol/SumsFiles.h"


namespace elvor {

namespace {

const TextRegistration texts{
    {"LangStr", "MaximaNeniCislo", "\"%1\" není platné číslo."},
};

// Fills the rows from the names and the entries, keeping the expected values already typed.
void fill(QList<MaximumRow> &rows, const QStringList &names, const QList<MaximumEntry> &entries)
{
    // Resizing keeps the existing rows with their expected values. Rows beyond the end of the
    // names list keep their old name, and an entry that is not present shows an empty value.
    rows.resize(entries.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < names.size())
            rows[i].name = names[i];
        rows[i].value = entries[i].present ? entries[i].valueText() : QString();
    }
}

void evaluateRows(QList<MaximumRow> &rows)
{
    for (MaximumRow &r : rows) {
        // A row without a value is not judged, and its stale error is removed.
        if (r.value.isEmpty()) {
            r.error.clear();
            continue;
        }
        bool ok = false;
        const double v = Locale::current().parseFloatAnySeparator(r.value, &ok);
        try {
            r.error = maximumError(ok ? v : 0, r.expected);
        } catch (const InputError &) {
            r.error.clear();
            throw;
        }
    }
}

void writeRows(IniFile &mit, const QString &word, const QList<MaximumRow> &rows)
{
    mit.writeInt(word, QStringLiteral("Pocet"), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString s = word + QString::number(i + 1);
        mit.writeString(s, QStringLiteral("Name"), rows[i].name);
        mit.writeString(s, QStringLiteral("Hodnota"), rows[i].value);
        mit.writeString(s, QStringLiteral("Zadana"), rows[i].expected);
        mit.writeString(s, QStringLiteral("Chyba"), rows[i].error);
    }
}

} // namespace

QString maximumError(double value, QString &expected)
{
    // expected is a reference, so an empty text is replaced in the caller's row too. For example,
    // value 101 with expected "100" gives "1.00000", and expected "0" gives "-100.00000".
    if (expected.trimmed().isEmpty())
        expected = QStringLiteral("0");
    bool ok = false;
    const double e = Locale::current().parseFloatAnySeparator(expected, &ok);
    if (!ok)
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("MaximaNeniCislo")).arg(expected));
    const double error = e != 0 ? value / e * 100 - 100 : -100;
    // Formatted with a point, which is then swapped for the current locale's separator.
    QString t = QString::asprintf("%.5f", error);
    if (Locale::current().decimalSeparator() != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), Locale::current().decimalSeparator());
    return t;
}

MaximaMeasurement::MaximaMeasurement(DeviceCommands &commands) : commands_(commands), reader_(commands) {}

void MaximaMeasurement::prepare()
{
    read();
    maximaNames_ = readTextObject(commands_, XMaxima, MaximaNamesSubcode).lines();
    peakNames_ = readTextObject(commands_, XMaxima, PeakNamesSubcode).lines();
    for (qsizetype i = 0; i < maxima_.size(); ++i)
        maxima_[i].name = maximaNames_.value(i);
    for (qsizetype i = 0; i < minutes_.size(); ++i)
        minutes_[i].name = seconds_[i].name = peakNames_.value(i);
}

void MaximaMeasurement::read()
{
    // The reader asks for the layout the device has (older triples or newer value-time pairs),
    // so the counts follow the device rather than a fixed division of the reply length.
    const MaximaReading r = reader_.read(false);
    // The new values go into copies that are stored together, so the three lists always come from
    // one reading; evaluate() afterwards can still throw InputError with the new values already in
    // place.
    QList<MaximumRow> maxima = maxima_, minutes = minutes_, seconds = seconds_;
    fill(maxima, maximaNames_, r.maxima);
    fill(minutes, peakNames_, r.minutePeaks);
    fill(seconds, peakNames_, r.secondPeaks);
    maxima_ = maxima;
    minutes_ = minutes;
    seconds_ = seconds;
    zeroed_ = r.zeroed;
    time_ = r.time;
    evaluate();
}

void MaximaMeasurement::zero()
{
    reader_.zero();
    read();
}

void MaximaMeasurement::evaluate()
{
    evaluateRows(maxima_);
    evaluateRows(minutes_);
    evaluateRows(seconds_);
}

QString MaximaMeasurement::countText() const
{
    // The row counts of the three lists, for example "3/4/4".
    return QStringLiteral("%1/%2/%3").arg(maxima_.size()).arg(minutes_.size()).arg(seconds_.size());
}

QString MaximaMeasurement::save(const QString &folder) const
{
    // The file is named after the serial field.
    const QString path = sumsFileBase(folder, serial) + QStringLiteral(".mit");
    IniFile mit(path);
    writeRows(mit, QStringLiteral("Max"), maxima_);
    writeRows(mit, QStringLiteral("MinS"), minutes_);
    writeRows(mit, QStringLiteral("SecS"), seconds_);
    mit.save();
    return path;
}

} // namespace elvor
