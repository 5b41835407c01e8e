/*
 * Turns the diagnostic replies (counters, status, error counts, event log, stack dump) into
 * records and display texts. Each decoder works on one reply's bytes alone and shares no state
 * with the others. Length problems surface as InputError with texts registered under LangStr, so
 * the window shows a translated message rather than partial data.
 */
#include "model/DiagnosticRecords.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "model/Bytes.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"LangStr", "NelzeNacistChyby", "Nelze nacist detaily k chybovym zpravam!"},
    {"LangStr", "NeocekavanaDelkaDiagnostiky", "Přijata neočekávana délka dat"},
};

// Zero-padded, uppercase, always eight digits: 0x1F gives "0000001F".
QString hex8(quint32 v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

DiagnosticCounters DiagnosticCounters::decode(const QByteArray &record)
{
    DiagnosticCounters c;
    // Counts fill the first half of the record and times the second: a 48-byte record gives n = 6,
    // counts at offsets 0..20 and times at 24..44.
    const int n = int(record.size() / 8) & 31;
    for (int i = 0; i < n; ++i)
        c.counters.append({readU32(record, 4 * i), readU32(record, 4 * (n + i))});
    return c;
}

DiagnosticStatus DiagnosticStatus::decode(const QByteArray &record)
{
    if (record.size() < Size)
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("NeocekavanaDelkaDiagnostiky")));
    DiagnosticStatus s;
    s.status = readU32(record, 0);
    s.stopCauses = readU32(record, 4);
    s.batteryVoltage = readF32(record, 8);
    s.temperature = readF32(record, 12);
    s.time = readU32(record, 16);
    return s;
}

QStringList DiagnosticStatus::valueTexts() const
{
    // asprintf writes a point, so it is swapped for the locale's separator: 3.6 becomes "3.60000",
    // then "3,60000" under a comma locale.
    QString voltage = QString::asprintf("%.5f", double(batteryVoltage));
    voltage.replace(QLatin1Char('.'), Locale::current().decimalSeparator());
    return {hex8(status), hex8(stopCauses), voltage, Locale::current().formatSingle(temperature), PkTimeToText(time)};
}

QList<DiagnosticCounters::Counter> decodeDiagnosticErrors(const QByteArray &record, int messages)
{
    if (record.size() / 8 != messages)
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("NelzeNacistChyby")));
    QList<DiagnosticCounters::Counter> out;
    for (int i = 0; i < messages; ++i)
        out.append({readU32(record, 8 * i + 4), readU32(record, 8 * i)});
    return out;
}

QList<DiagnosticEvent> decodeDiagnosticEvents(const QByteArray &records)
{
    QList<DiagnosticEvent> out;
    // A trailing piece shorter than 5 bytes is dropped: 12 bytes give two events.
    for (qsizetype at = 0; at + 5 <= records.size(); at += 5)
        out.append({readU32(records, at), quint8(records.at(at + 4))});
    return out;
}

QList<DiagnosticEvent> decodeDiagnosticEventLog(const QByteArray &records)
{
    if (records.size() % 5 != 0)
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("NeocekavanaDelkaDiagnostiky")));
    return decodeDiagnosticEvents(records);
}

QList<DiagnosticStackRow> DiagnosticStack::rows(const QByteArray &dump)
{
    QList<DiagnosticStackRow> out;
    // Starts at row 10 and stops after row 32 or at the dump's end: a 200-byte dump gives rows 10,
    // 11 and 12, the last with 8 bytes, and row 10's address is "00A0".
    for (int r = FirstRow; r <= LastRow && qsizetype(r) * RowBytes < dump.size(); ++r) {
        const QByteArray bytes = dump.mid(qsizetype(r) * RowBytes, RowBytes);
        DiagnosticStackRow row;
        row.row = r;
        row.address = QStringLiteral("%1").arg(r * RowBytes, 4, 16, QLatin1Char('0')).toUpper();
        row.hex = QString::fromLatin1(bytes.toHex(' ')).toUpper();
        // Bytes from 0x80 up fall outside the printable range and show as ".".
        for (char c : bytes)
            row.ascii.append(c >= 0x20 && c < 0x7F ? QLatin1Char(c) : QLatin1Char('.'));
        row.marked = r == MarkedRow;
        out.append(row);
    }
    return out;
}

} // namespace elvor
