/*
 * Runs a sums measurement against a device. prepare() reads the sum names and a first reading.
 * start(), or a tick() at the chosen PC second, takes the start values. tick() then keeps reading
 * and can stop by the device clock; stop() or that automatic stop takes the stop values. compute()
 * forms the increments and percentage errors, which writeToProtocol(), save() and saveState()
 * write to the protocol data file, the .mit/.txt result files and the ._in file. A LinkError while
 * reading marks the run Incomplete and is rethrown, and the later steps then refuse with
 * InputError.
 */
#include "protocol/SumsMeasurement.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/TextRegistry.h"
#include "device/OperatingTimesReader.h"
#include "device/SumsReader.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/Sums.h"
#include "protocol/SumsFiles.h"

#include <QFile>
#include <QSaveFile>
#include <bit>
#include <cmath>

namespace elvor {

namespace {

const TextRegistration texts{
    {"LangStr", "SumyNeuplne", "Měření integrace není úplné: spojení s přístrojem bylo přerušeno (%1)."},
    {"LangStr", "SumyChybaUlozeni", "Chyba při ukládání souboru !\r\n%1"},
    {"LangStr", "SumyCiziSoubor", "Tento soubor s integrovanými hodnotami není pro tento přístroj - nelze načíst"},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

// Length of each row's history; readSums drops the oldest reading beyond it.
constexpr int kHistory = 20;

// Seconds from a to b by the device clock. It gives -1 when either stamp does not convert, which
// tick() treats like an elapsed period.
qint64 secondsBetween(PkTime a, PkTime b)
{
    const QDateTime da = PkTimeToDateTime(a), db = PkTimeToDateTime(b);
    if (!da.isValid() || !db.isValid())
        return -1;
    return da.secsTo(db);
}

} // namespace

// Seven item names for each circuit 1..4, ordered by circuit: P1, M1, Pk1, Mk1, PD1, Qn1, Q1, then
// P2 and so on.
QStringList sumItemKeys()
{
    QStringList keys;
    for (int c = 1; c <= 4; ++c)
        for (const char *k : {"P", "M", "Pk", "Mk", "PD", "Qn", "Q"})
            keys << QLatin1String(k) + QString::number(c);
    return keys;
}

int SumRowState::decimals() const
{
    // For example, the default exponent 15 gives 3 decimals. Exponents above 18 give 0 decimals
    // and negative ones are capped at 18.
    return qBound(0, 18 - boundaryExponent, 18);
}

QString SumRowState::valueText(std::optional<double> v) const
{
    if (!v)
        return {};
    // The 19-character width keeps the report's columns aligned.
    return QString::asprintf("%19.*f", decimals(), *v);
}

std::optional<double> SumRowState::increment() const
{
    if (!start || !stop)
        return std::nullopt;
    return *stop - *start;
}

SumsMeasurement::SumsMeasurement(DeviceCommands &commands, Clock clock)
    : commands_(commands), clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void SumsMeasurement::prepare()
{
    const TextObject names = readTextObject(commands_, XSum, SumNamesSubcode);
    QList<SumRowState> rows;
    // At most 64 names are used, each cut to 10 characters, and the rows are rebuilt in the
    // device's order.
    for (qsizetype i = 0; i < names.count() && i < 64; ++i) {
        SumRowState r;
        r.name = names.line(i).left(10);
        // Rows keep what was set for a sum of the same name (binding, expected value).
        for (const SumRowState &old : rows_)
            if (old.name == r.name) {
                // The whole old row is copied, so its counted flag, item, expected value, results
                // and history survive too; a fresh reading follows.
                r = old;
                break;
            }
        rows << r;
    }
    rows_ = rows;
    readSums();
}

void SumsMeasurement::readSums()
{
    // format_ is handed in and taken back, so the format found on one reading is tried first on
    // the next.
    const SumReading reading = readSumValues(commands_, XSum, format_);
    format_ = reading.format;
    lastTime_ = reading.time;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        SumRowState &r = rows_[i];
        // A row beyond the values returned keeps its previous value and history.
        if (i >= reading.values.size())
            continue;
        r.value = sumValueAsDouble(reading.values[i], reading.format);
        r.history.prepend(r.value);
        if (r.history.size() > kHistory)
            r.history.removeLast();
    }
    freshReading_ = true;
}

void SumsMeasurement::readCounters()
{
    try {
        // Any ElvorError, link errors included, is swallowed here, leaving counters_ as it was;
        // startNow clears it first so that a failure leaves it empty.
        counters_ = readOperatingTimes(commands_);
    } catch (const ElvorError &) {
        // The counters are an addition to the sums; a device without them keeps them hidden.
    }
}

void SumsMeasurement::start()
{
    // Results of the previous run are cleared, but each row's value, counted flag, item and
    // expected value stay.
    incompleteReason_.clear();
    for (SumRowState &r : rows_) {
        r.start.reset();
        r.stop.reset();
        r.measured.reset();
        r.error.reset();
    }
    startCounters_.clear();
    stopCounters_.clear();
    // stopTime_ = 0 marks "no stop yet" for measuredSeconds.
    stopTime_ = 0;
    if (options.startOnSecond) {
        // For example, at PC second 40 the start is due at second 42, which tick() compares with
        // the PC clock.
        startSecond_ = clock_().time().second() + 2;
        if (startSecond_ > 59)
            startSecond_ -= 59;
        state_ = State::WaitingForStart;
        return;
    }
    startNow();
}

void SumsMeasurement::failRun(const QString &reason)
{
    // Only the derived results are dropped; start and stop values stay. The reason is what
    // compute(), writeToProtocol() and save() quote when they refuse.
    state_ = State::Incomplete;
    incompleteReason_ = reason;
    for (SumRowState &r : rows_) {
        r.measured.reset();
        r.error.reset();
    }
}

void SumsMeasurement::startNow()
{
    try {
        readSums();
        if (options.operatingTime) {
            // Cleared first so that a device without counters gives empty start counters instead
            // of stale ones.
            counters_.clear();
            readCounters();
            startCounters_ = counters_;
        }
    } catch (const LinkError &e) {
        failRun(e.message());
        // Rethrown so the window sees the link failure; the run is already marked Incomplete.
        throw;
    }
    // The start values come from the same reading as startTime_, so the values and the device time
    // belong to one moment.
    for (SumRowState &r : rows_)
        r.start = r.value;
    startTime_ = lastTime_;
    const QDateTime s = PkTimeToDateTime(startTime_);
    // The target is the device's start time plus the period, e.g. 3600 s later; a start time that
    // does not convert leaves it unknown.
    targetTime_ = s.isValid() ? DateTimeToPkTime(s.addSecs(options.periodSeconds)) : PkTimeUnknown;
    // measuredAt_ stamps the report with the PC's time, apart from the device times.
    measuredAt_ = clock_();
    state_ = State::Measuring;
}

int SumsMeasurement::tick()
{
    if (state_ == State::WaitingForStart) {
        // Polls every 100 ms until the PC clock shows exactly the chosen second; if that second is
        // missed, the wait goes on to the next minute.
        if (clock_().time().second() != startSecond_)
            return 100;
        startNow();
        return 1000;
    }
    if (state_ != State::Measuring)
        return 0;
    try {
        readSums();
    } catch (const LinkError &e) {
        failRun(e.message());
        throw;
    }
    // Without autoStop the measurement only reads every second and waits for stop().
    if (!options.autoStop)
        return 1000;
    const qint64 remaining = secondsBetween(lastTime_, targetTime_);
    // The last reading already reached the target, so its values become the stop values without
    // another read.
    if (remaining <= 0) {
        takeStop();
        return 0;
    }
    // The poll interval shrinks near the target. With at least 180 s left (0.002083333 day) it
    // polls every minute, from about 90 s every 5 s, above 8.64 s every second, and in the last
    // seconds every 200 ms.
    const double day = remaining / 86400.0;
    if (day >= 0.002083333)
        return 60000;
    if (day >= 0.00104)
        return 5000;
    if (day > 0.0001)
        return 1000;
    return 200;
}

void SumsMeasurement::stop()
{
    // A stop before the start second cancels without reading and without results.
    if (state_ == State::WaitingForStart) {
        state_ = State::Idle;
        return;
    }
    if (state_ != State::Measuring)
        return;
    freshReading_ = false;
    try {
        // A manual stop takes a fresh reading, unlike the automatic stop in tick(), which uses the
        // reading it just made.
        readSums();
    } catch (const LinkError &e) {
        failRun(e.message());
        throw;
    }
    takeStop();
}

void SumsMeasurement::takeStop()
{
    // A LinkError ends the run as incomplete. Any other ElvorError leaves counters_ unchanged, so
    // the stop counters then repeat what counters_ last held.
    if (options.operatingTime) {
        try {
            counters_ = readOperatingTimes(commands_);
        } catch (const LinkError &e) {
            failRun(e.message());
            throw;
        } catch (const ElvorError &) {
        }
        stopCounters_ = counters_;
    }
    for (SumRowState &r : rows_)
        r.stop = r.value;
    // stopTime_ is the last reading's device time, which measuredSeconds compares with startTime_.
    stopTime_ = lastTime_;
    state_ = State::Stopped;
}

qint64 SumsMeasurement::measuredSeconds() const
{
    if (!stopTime_)
        return -1;
    return secondsBetween(startTime_, stopTime_);
}

void SumsMeasurement::compute()
{
    if (state_ == State::Incomplete)
        throw InputError(text("SumyNeuplne").arg(incompleteReason_));
    for (SumRowState &r : rows_) {
        // Uncounted rows keep measured and error as start() or failRun left them.
        if (!r.counted)
            continue;
        r.measured = r.increment();
        // The error is the deviation in percent: measured 10.1 against expected 10 gives 1.0. An
        // expected value of 0 leaves no error.
        if (r.measured && r.expected != 0)
            r.error = *r.measured / r.expected * 100 - 100;
    }
}

void SumsMeasurement::setProtocolPoint(const QString &datFile, int circuit, int point)
{
    datFile_ = datFile;
    circuit_ = circuit;
    point_ = point;
    const IniFile dat(datFile);
    const QString n = QString::number(circuit);
    // The period comes from section Zad{circuit}, key time{point}; a missing key reads "1", which
    // gives 60 s.
    options.periodSeconds = protocolPeriodSeconds(
        dat.readString(QStringLiteral("Zad") + n, QStringLiteral("time") + QString::number(point), QStringLiteral("1")));
    for (SumRowState &r : rows_) {
        // Only rows whose item ends in this circuit's digit take an expected value. For example,
        // item "Qn3" with circuit 3 and point 301 reads key "Qn301" from section KPH3.
        if (r.item.isEmpty() || r.item.right(1) != n)
            continue;
        const QString key = r.item.chopped(1) + QString::number(point);
        const QString v = dat.readString(QStringLiteral("KPH") + n, key);
        bool ok = false;
        // A decimal comma is accepted; a missing or unparsable value leaves the row's expected
        // value unchanged.
        const double e = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            r.expected = e;
    }
}

int SumsMeasurement::writeToProtocol() const
{
    // Without a protocol file or a positive point nothing is written and 0 is returned, even for
    // an incomplete run.
    if (datFile_.isEmpty() || point_ <= 0)
        return 0;
    if (state_ == State::Incomplete)
        throw InputError(text("SumyNeuplne").arg(incompleteReason_));
    IniFile dat(datFile_);
    int written = 0;
    for (const SumRowState &r : rows_) {
        if (!r.counted || r.item.isEmpty() || !r.measured)
            continue;
        // For example, item "P2" at point 301 writes key "P301" in section Mer2, with the row's
        // decimals.
        dat.writeString(QStringLiteral("Mer") + r.item.right(1), r.item.chopped(1) + QString::number(point_),
                        QString::asprintf("%.*f", r.decimals(), *r.measured));
        ++written;
    }
    // The file is saved only when at least one value was written.
    if (written)
        dat.save();
    return written;
}

QString SumsMeasurement::reportText() const
{
    QStringList l;
    const QString sep = QString(116, QLatin1Char('-'));
    l << QString() << QString(116, QLatin1Char('='));
    l << QStringLiteral("Měření integrace: Typ: ") + type + QStringLiteral(" Výrobní číslo: ") + serial;
    l << QStringLiteral("Datum měření (PC) :") + measuredAt_.toString(QStringLiteral("d.M.yyyy H:mm:ss"));
    l << QStringLiteral("Nastavená perioda měření(PC) : ") + periodText(options.periodSeconds);
    l << QStringLiteral("Skutečná perioda měření (příst.) : ") + periodText(int(qMax<qint64>(0, measuredSeconds())));
    l << QStringLiteral("Start měření : ") + PkTimeToText(startTime_) + QStringLiteral("  Stop měření : ") + PkTimeToText(stopTime_);
    l << QString();
    l << QStringLiteral("Popis : ") + description;
    // Counter lines need at least two start and two stop counters. Index 0 is the operating time;
    // index 1 is the out-of-parameter time, whose increment is shown with the expected period.
    if (options.operatingTime && startCounters_.size() >= 2 && stopCounters_.size() >= 2) {
        l << QStringLiteral("Provozní čas Začátek:") + counterText(startCounters_[0]) + QStringLiteral(" Konec: ")
                 + counterText(stopCounters_[0]) + QStringLiteral(" Přírůstek: ")
                 + counterText(qint64(stopCounters_[0]) - startCounters_[0]);
        l << QStringLiteral("Nahradní parametry Začátek:") + counterText(startCounters_[1]) + QStringLiteral(" Konec: ")
                 + counterText(stopCounters_[1]) + QStringLiteral(" Přírůstek: ")
                 + counterText(qint64(stopCounters_[1]) - startCounters_[1]) + QStringLiteral(" Oč.pr.: ")
                 + periodText(options.expectedOutOfParameterSeconds);
    }
    l << sep;
    l << QStringLiteral("Suma      |  Začátek měření    |  Konec měření      | Skutečný přírůstek | Očekávaný přírůstek|   Chyba %          |");
    l << sep;
    for (const SumRowState &r : rows_) {
        if (!r.counted && !options.saveAll)
            continue;
        // Counted rows are marked "M :" and others "- :"; uncounted rows appear only with saveAll.
        QString line = r.counted ? QStringLiteral("M :") : QStringLiteral("- :");
        line += r.name.leftJustified(10, QLatin1Char(' '), true);
        // Five columns: start, stop, measured, expected and error, with an absent value filled by
        // 19 blanks. Expected is always printed since it is a plain double.
        for (const std::optional<double> &v : {r.start, r.stop, r.measured, std::optional<double>(r.expected), r.error})
            line += QStringLiteral("| ") + (v ? r.valueText(v) : QString(19, QLatin1Char(' ')));
        line += QLatin1Char('|');
        l << line;
    }
    l << sep << QString() << QString();
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int SumsMeasurement::save(const QString &folder)
{
    if (state_ == State::Incomplete)
        throw InputError(text("SumyNeuplne").arg(incompleteReason_));
    const QString base = sumsFileBase(folder, serial);
    IniFile mit(base + QStringLiteral(".mit"));
    // The measurement number is the stored PorM plus one: with 4 saved, this one goes to section
    // MSum5. The section is erased first so leftovers under that number do not mix in.
    const int m = mit.readInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 0) + 1;
    const QString s = QStringLiteral("MSum") + QString::number(m);
    mit.eraseSection(s);
    mit.writeInt(QStringLiteral("Sum"), QStringLiteral("PorM"), m);
    mit.writeString(s, QStringLiteral("ZadanyCasMereni"), periodText(options.periodSeconds));
    mit.writeString(s, QStringLiteral("SkutecCasMereni"), periodText(int(qMax<qint64>(0, measuredSeconds()))));
    mit.writeString(s, QStringLiteral("StartMer"), PkTimeToText(startTime_));
    mit.writeString(s, QStringLiteral("StopMer"), PkTimeToText(stopTime_));
    mit.writeString(s, QStringLiteral("Popis"), description);
    mit.writeBool(s, QStringLiteral("MerProvCas"), options.operatingTime);
    if (options.operatingTime && startCounters_.size() >= 2 && stopCounters_.size() >= 2) {
        mit.writeString(s, QStringLiteral("PrCStart"), counterText(startCounters_[0]));
        mit.writeString(s, QStringLiteral("PrCStop"), counterText(stopCounters_[0]));
        mit.writeString(s, QStringLiteral("PrCPrir"), counterText(qint64(stopCounters_[0]) - startCounters_[0]));
        mit.writeString(s, QStringLiteral("ErCStart"), counterText(startCounters_[1]));
        mit.writeString(s, QStringLiteral("ErCStop"), counterText(stopCounters_[1]));
        mit.writeString(s, QStringLiteral("ErCPrir"), counterText(qint64(stopCounters_[1]) - startCounters_[1]));
        mit.writeString(s, QStringLiteral("ErOcekavany"), periodText(options.expectedOutOfParameterSeconds));
    }
    // Rows are numbered 1..j among those written, so Pocet counts the saved rows, not all rows.
    int j = 0;
    for (const SumRowState &r : rows_) {
        if (!r.counted && !options.saveAll)
            continue;
        const QString n = QString::number(++j);
        mit.writeString(s, QStringLiteral("Name") + n, r.name);
        mit.writeBool(s, QStringLiteral("Pocitat") + n, r.counted);
        mit.writeString(s, QStringLiteral("Start") + n, r.valueText(r.start).trimmed());
        mit.writeString(s, QStringLiteral("Stop") + n, r.valueText(r.stop).trimmed());
        mit.writeString(s, QStringLiteral("Zmerena") + n, r.valueText(r.measured).trimmed());
        mit.writeString(s, QStringLiteral("Zadana") + n, r.valueText(r.expected).trimmed());
        // The error gets 5 decimals; the other values get the row's decimals with the padding
        // trimmed.
        mit.writeString(s, QStringLiteral("Chyba") + n, r.error ? QString::asprintf("%.5f", *r.error) : QString());
    }
    mit.writeInt(s, QStringLiteral("Pocet"), j);

    // The report is appended to what the file holds; it is written whole through a temporary file
    // so an interrupted save leaves the earlier reports intact.
    const QString txtPath = base + QStringLiteral(".txt");
    QByteArray report;
    {
        QFile old(txtPath);
        // A missing or unreadable .txt file starts the report text empty.
        if (old.exists() && old.open(QIODevice::ReadOnly))
            report = old.readAll();
    }
    report += reportText().toUtf8();
    QSaveFile txt(txtPath);
    if (!txt.open(QIODevice::WriteOnly) || txt.write(report) != report.size() || !txt.commit())
        throw InputError(text("SumyChybaUlozeni").arg(txtPath));
    // The .mit file is saved only after the report is committed, so a failed report throws before
    // this point.
    mit.save();
    state_ = State::Saved;
    return m;
}

namespace {

std::optional<double> readOptional(const IniFile &f, const QString &s, const QString &key)
{
    bool ok = false;
    const double v = f.readString(s, key).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString optionalText(std::optional<double> v)
{
    // Seventeen significant digits, so that a double read back by readOptional comes out the same.
    return v ? QString::number(*v, 'g', 17) : QString();
}

} // namespace

void SumsMeasurement::saveState(const QString &folder) const
{
    IniFile f(sumsFileBase(folder, serial) + QStringLiteral("._in"));
    const QString s = QStringLiteral("Sumy");
    f.eraseSection(s);
    f.writeString(s, QStringLiteral("VC"), serial);
    f.writeString(s, QStringLiteral("Typ"), type);
    // All rows are stored by position, counted or not; loadState matches them back by name.
    f.writeInt(s, QStringLiteral("Pocet"), rows_.size());
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const SumRowState &r = rows_[i];
        const QString n = QString::number(i + 1);
        f.writeString(s, QStringLiteral("Name") + n, r.name);
        f.writeString(s, QStringLiteral("Start") + n, optionalText(r.start));
        f.writeString(s, QStringLiteral("Stop") + n, optionalText(r.stop));
        f.writeString(s, QStringLiteral("Prirustek") + n, optionalText(r.increment()));
        f.writeBool(s, QStringLiteral("Pocitat") + n, r.counted);
        f.writeString(s, QStringLiteral("Zmerena") + n, optionalText(r.measured));
        f.writeString(s, QStringLiteral("Zadana") + n, optionalText(r.expected));
        f.writeInt(s, QStringLiteral("Promena") + n, r.boundaryExponent);
        f.writeString(s, QStringLiteral("Chyba") + n, optionalText(r.error));
        f.writeString(s, QStringLiteral("ZItem") + n, r.item);
    }
    f.save();
}

void SumsMeasurement::loadState(const QString &folder)
{
    const IniFile f(sumsFileBase(folder, serial) + QStringLiteral("._in"));
    const QString s = QStringLiteral("Sumy");
    if (!f.hasSection(s))
        return;
    // A file written for another serial is refused before any row is touched.
    if (f.readString(s, QStringLiteral("VC")) != serial)
        throw InputError(text("SumyCiziSoubor"));
    const int count = f.readInt(s, QStringLiteral("Pocet"), 0);
    for (int i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        const QString name = f.readString(s, QStringLiteral("Name") + n);
        // Every row with that name takes the stored values; stored names the device no longer
        // lists are ignored.
        for (SumRowState &r : rows_) {
            if (r.name != name)
                continue;
            r.start = readOptional(f, s, QStringLiteral("Start") + n);
            r.stop = readOptional(f, s, QStringLiteral("Stop") + n);
            r.counted = f.readBool(s, QStringLiteral("Pocitat") + n, false);
            r.measured = readOptional(f, s, QStringLiteral("Zmerena") + n);
            r.expected = readOptional(f, s, QStringLiteral("Zadana") + n).value_or(0);
            // The stored exponent is kept within 0..18, falling back to the row's current one when
            // absent.
            r.boundaryExponent = qBound(0, f.readInt(s, QStringLiteral("Promena") + n, r.boundaryExponent), 18);
            r.error = readOptional(f, s, QStringLiteral("Chyba") + n);
            const QString item = f.readString(s, QStringLiteral("ZItem") + n);
            // An item that is not one of the 28 keys is dropped, so a stored text cannot bind the
            // row to an unknown protocol item.
            r.item = sumItemKeys().contains(item) ? item : QString();
        }
    }
}

int SumsMeasurement::savedCount(const QString &mitFile)
{
    // Gives 0 when the .mit file or its PorM key is missing.
    return IniFile(mitFile).readInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 0);
}

int SumsMeasurement::deleteLast(const QString &mitFile)
{
    IniFile mit(mitFile);
    const int m = mit.readInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 0);
    // With nothing saved, the file is left untouched.
    if (m <= 0)
        return 0;
    // Only the last section is removed and PorM is lowered by one, so the next save reuses its
    // number.
    mit.eraseSection(QStringLiteral("MSum") + QString::number(m));
    mit.writeInt(QStringLiteral("Sum"), QStringLiteral("PorM"), m - 1);
    mit.save();
    return m;
}

} // namespace elvor
