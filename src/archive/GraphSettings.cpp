/*
 * Holds the graph settings of a table and stores them in an INI-style file. load reads the CAS
 * section for the time choice and the calendar fields, LAxis and RAxis for the two axes, and the
 * numbered ItemN sections for the series. It clamps every number into range and falls back to
 * defaults for missing or unreadable values. save writes the same keys back and throws TableError
 * when writing fails. timeWindow turns the time choice into a widened date-time range over the
 * rows.
 */
#include "archive/GraphSettings.h"

#include "archive/IniText.h"
#include "archive/PeriodSelection.h"
#include "archive/dbf/TableError.h"

#include <QFileInfo>

#include <algorithm>

namespace elvor {

namespace {

// save writes in this form, and it is also the first form parseDateTime tries, so saved values
// read back to the second.
const QString kDateTimeForm = QStringLiteral("d.M.yyyy H:mm:ss");

// Date-times are written in the system's short form; older files and other locales may hold
// other forms, which are all accepted.
QDateTime parseDateTime(const QString &text)
{
    // The forms are tried in order and the first valid parse wins. Text that fits no form gives an
    // invalid date-time.
    static const char *const forms[] = {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy", "d/M/yyyy H:mm:ss",
                                        "d/M/yyyy", "yyyy-MM-dd H:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    const QString t = text.trimmed();
    for (const char *form : forms) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(form));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QTime parseTime(const QString &text)
{
    // The last-span time is parsed the same way; it is invalid when no form fits.
    for (const char *form : {"H:mm:ss", "H:mm", "H:mm:ss.zzz"}) {
        const QTime t = QTime::fromString(text.trimmed(), QString::fromLatin1(form));
        if (t.isValid())
            return t;
    }
    return {};
}

QString boolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

quint32 GraphSettings::defaultColor(int index)
{
    // An index outside this table gives 0, so entries past its end start with colour 0.
    static const quint32 colors[] = {255, 65280, 65535, 16711680, 32768, 16744703, 128, 32768, 8388736, 65535, 16776960};
    return index >= 0 && index < int(std::size(colors)) ? colors[index] : 0;
}

GraphSettings::GraphSettings()
{
    for (int i = 0; i < kMaxSeries; ++i)
        series[size_t(i)].color = defaultColor(i);
    // Sets start and end to cover the whole current day. The fixed calendar values below then
    // replace the ones resetTimeWindow derived from today.
    resetTimeWindow(QDateTime::currentDateTime());
    timeChoice = All;
    year = 2000;
    month = 1;
    day = 1;
    week = 1;
}

void GraphSettings::resetTimeWindow(const QDateTime &now)
{
    const QDate today = now.date();
    timeChoice = All;
    start = QDateTime(today, QTime(0, 0));
    end = QDateTime(today, QTime(23, 59, 59, 999));
    year = today.year();
    month = today.month();
    day = today.day();
    // Week of the year: weeks start on Monday, week 1 holds 1 January.
    const QDate jan1(today.year(), 1, 1);
    // Counts days from the Monday on or before 1 January. With 1 January a Wednesday (day 3), 6
    // January gives (2 + 5) / 7 + 1 = 2.
    week = int((jan1.dayOfWeek() - 1 + jan1.daysTo(today)) / 7 + 1);
}

GraphSettings GraphSettings::load(const QString &dbgPath)
{
    GraphSettings g;
    g.fileExisted_ = QFileInfo::exists(dbgPath);
    // Without a file, the constructor defaults are returned and fileExisted_ stays false.
    if (!g.fileExisted_)
        return g;
    const archive::IniText ini = archive::IniText::fromFile(dbgPath);
    const QString cas = QStringLiteral("CAS");
    g.timeChoice = std::clamp(ini.intValue(cas, QStringLiteral("ObdobiRG"), 6), 0, 6);
    g.year = std::clamp(ini.intValue(cas, QStringLiteral("Year"), 2000), 1900, 9999);
    g.month = std::clamp(ini.intValue(cas, QStringLiteral("Month"), 1), 1, 12);
    g.day = std::clamp(ini.intValue(cas, QStringLiteral("Day"), 1), 1, 31);
    // Week is clamped after year, because its upper limit depends on the clamped year.
    g.week = std::clamp(ini.intValue(cas, QStringLiteral("Week"), 1), 1, PeriodSelection::weekCount(g.year));
    g.showLegend = ini.boolValue(cas, QStringLiteral("ZobrazitLegendu"), false);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime s = parseDateTime(ini.value(cas, QStringLiteral("DateTimeStart")));
    const QDateTime e = parseDateTime(ini.value(cas, QStringLiteral("DateTimeEnd")));
    // An unreadable start or end falls back to the moment of loading, not to the constructor
    // values.
    g.start = s.isValid() ? s : now;
    g.end = e.isValid() ? e : now;
    const QTime span = parseTime(ini.value(cas, QStringLiteral("DateTimeLast")));
    g.lastSpan = span.isValid() ? span : QTime(0, 10, 0);

    for (auto [section, axis] : {std::pair{QStringLiteral("LAxis"), &g.leftAxis}, std::pair{QStringLiteral("RAxis"), &g.rightAxis}}) {
        // A negative list index becomes 0, and the axis limits are clamped to ±1e8.
        axis->listIndex = std::max(0, ini.intValue(section, QStringLiteral("ix"), 0));
        axis->autoRange = ini.boolValue(section, QStringLiteral("Auto"), true);
        axis->min = std::clamp(ini.doubleValue(section, QStringLiteral("min"), 0), -1e8, 1e8);
        axis->max = std::clamp(ini.doubleValue(section, QStringLiteral("max"), 100), -1e8, 1e8);
    }

    // Items is the index of the last item to read. -1 reads none, and entries after the last one
    // keep their defaults.
    const int last = std::clamp(ini.intValue(QStringLiteral("HOsy"), QStringLiteral("Items"), kMaxSeries - 1), -1, kMaxSeries - 1);
    for (int i = 0; i <= last; ++i) {
        const QString section = QStringLiteral("Item%1").arg(i);
        Series &entry = g.series[size_t(i)];
        entry.fieldName = ini.value(section, QStringLiteral("Nazev"));
        entry.label = ini.value(section, QStringLiteral("Label"));
        entry.shown = ini.boolValue(section, QStringLiteral("Zobrazit"), false);
        entry.left = ini.boolValue(section, QStringLiteral("Leva"), true);
        bool ok = false;
        const qint64 color = ini.value(section, QStringLiteral("Color")).toLongLong(&ok);
        // A numeric colour keeps its low 24 bits; a missing or non-numeric one returns to the
        // entry's default.
        entry.color = ok ? quint32(color & 0x00FFFFFF) : defaultColor(i);
        const int axis = ini.intValue(section, QStringLiteral("Axis"), 0);
        // Axis values outside 0..2 become 0, which owns neither axis in planGraph.
        entry.axis = axis >= 0 && axis <= 2 ? axis : 0;
        entry.marks = ini.boolValue(section, QStringLiteral("Marks"), false);
    }
    return g;
}

void GraphSettings::save(const QString &dbgPath) const
{
    archive::IniText ini;
    const QString cas = QStringLiteral("CAS");
    ini.setValue(cas, QStringLiteral("ObdobiRG"), QString::number(timeChoice));
    ini.setValue(cas, QStringLiteral("Year"), QString::number(year));
    ini.setValue(cas, QStringLiteral("Month"), QString::number(month));
    ini.setValue(cas, QStringLiteral("Day"), QString::number(day));
    ini.setValue(cas, QStringLiteral("Week"), QString::number(week));
    ini.setValue(cas, QStringLiteral("ZobrazitLegendu"), boolText(showLegend));
    ini.setValue(cas, QStringLiteral("DateTimeStart"), start.toString(kDateTimeForm));
    ini.setValue(cas, QStringLiteral("DateTimeEnd"), end.toString(kDateTimeForm));
    ini.setValue(cas, QStringLiteral("DateTimeLast"), lastSpan.toString(u"H:mm:ss"));
    for (auto [section, axis] : {std::pair{QStringLiteral("LAxis"), &leftAxis}, std::pair{QStringLiteral("RAxis"), &rightAxis}}) {
        ini.setValue(section, QStringLiteral("ix"), QString::number(axis->listIndex));
        ini.setValue(section, QStringLiteral("Auto"), boolText(axis->autoRange));
        ini.setValue(section, QStringLiteral("min"), numberText(axis->min));
        ini.setValue(section, QStringLiteral("max"), numberText(axis->max));
    }
    // Every entry is written and Items names the last one, so load reads all of them back.
    ini.setValue(QStringLiteral("HOsy"), QStringLiteral("Items"), QString::number(kMaxSeries - 1));
    for (int i = 0; i < kMaxSeries; ++i) {
        const QString section = QStringLiteral("Item%1").arg(i);
        const Series &s = series[size_t(i)];
        ini.setValue(section, QStringLiteral("Nazev"), s.fieldName);
        ini.setValue(section, QStringLiteral("Label"), s.label);
        ini.setValue(section, QStringLiteral("Zobrazit"), boolText(s.shown));
        ini.setValue(section, QStringLiteral("Leva"), boolText(s.left));
        ini.setValue(section, QStringLiteral("Color"), QString::number(s.color));
        ini.setValue(section, QStringLiteral("Axis"), QString::number(s.axis));
        ini.setValue(section, QStringLiteral("Marks"), boolText(s.marks));
    }
    QString error;
    if (!ini.save(dbgPath, &error))
        throw TableError(tableMessage("DbfZapisSelhal").arg(dbgPath, error));
}

std::pair<QDateTime, QDateTime> GraphSettings::timeWindow(const QDateTime &firstRow, const QDateTime &lastRow) const
{
    QDateTime from = firstRow;
    QDateTime to = lastRow;
    // Mirrors initialKeyRange on date-times. Last ends at lastRow and starts one span earlier,
    // other choices except All use start .. end, and All keeps the row range.
    if (timeChoice == Last) {
        to = lastRow;
        from = lastRow.addMSecs(-qint64(lastSpan.msecsSinceStartOfDay()));
    } else if (timeChoice != All) {
        from = start;
        to = end;
    }
    // Integer division truncates: a 3300 ms window gains 100 ms on each side, while a 32 ms window
    // gains none.
    const qint64 widen = from.msecsTo(to) / 33;
    return {from.addMSecs(-widen), to.addMSecs(widen)};
}

} // namespace elvor
