/*
 * Probes device addresses by setting the link's station address and sending a short frame to each
 * address. AddressSearch scans one range at the current port settings, and MultiSpeedSearch scans
 * a range for every chosen pair of parity and speed, reopening the port for each pair. Both report
 * through optional callbacks, call processEvents so that stopRequested_ can be set during a run,
 * and put the link's previous settings back when they end, whether normally or by an exception.
 * AddressMap converts between addresses and the cells of a grid.
 */
#include "link/AddressSearch.h"

#include "base/TextRegistry.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"
#include "link/PortSetup.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"HledaniAdres2", "Parita1", "žádná"},
    {"HledaniAdres2", "Parita2", "lichá"},
    {"HledaniAdres2", "Parita3", "sudá"},
    {"HledaniAdres2", "StrKonec", "Konec hledání"},
};

QString hexDigit(int v)
{
    return QString::number(v, 16).toUpper();
}

// Puts the link's station address back on every way out of a search.
class StationRestorer {
public:
    explicit StationRestorer(DeviceLink &link) : link_(link), address_(link.stationAddress()) {}
    ~StationRestorer() { link_.setStationAddress(address_); }
    StationRestorer(const StationRestorer &) = delete;
    StationRestorer &operator=(const StationRestorer &) = delete;

private:
    DeviceLink &link_;
    quint8 address_;
};

// Marks a search as running for the object's lifetime, so running_ is cleared even when sendNke()
// throws.
class RunningFlag {
public:
    explicit RunningFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    bool &flag_;
};

} // namespace

namespace AddressMap {

Cell cellOf(int address)
{
    // Row and column 0 hold the headers, so the cells start at 1: address 43 (0x2B) lies in row 3,
    // column 12.
    return Cell{address / 16 + 1, (address & 15) + 1};
}

int addressAt(int row, int column)
{
    if (row < 1 || row >= Size || column < 1 || column >= Size)
        return -1;
    return (row - 1) * 16 + (column - 1);
}

bool isFixedLabel(int address)
{
    // Addresses above the searchable range, up to 255, are never probed; their cells show the
    // number as a fixed label.
    return address > LastSearchable && address <= 255;
}

QString initialText(int row, int column)
{
    if (row == 0 && column == 0)
        return {};
    // The header row shows " x0", " x1" and so on, and the header column shows " 0x", " 1x" and so
    // on.
    if (row == 0)
        return QStringLiteral(" x") + hexDigit(column - 1);
    if (column == 0)
        return QLatin1Char(' ') + hexDigit(row - 1) + QLatin1Char('x');
    const int a = addressAt(row, column);
    return isFixedLabel(a) ? QString::number(a) : QString();
}

} // namespace AddressMap

QList<int> AddressSearch::run(int from, int to)
{
    // Both ends are clamped to 0..LastSearchable; a from above to gives an empty result.
    from = qBound(0, from, AddressMap::LastSearchable);
    to = qBound(0, to, AddressMap::LastSearchable);
    QList<int> found;
    RunningFlag running(running_);
    // A stop left over from an earlier run must not end this one at once.
    stopRequested_ = false;
    StationRestorer restore(commands_.link());
    for (int a = from; a <= to && !stopRequested_; ++a) {
        commands_.link().setStationAddress(quint8(a));
        if (onProbe)
            onProbe(a);
        const bool present = commands_.sendNke();
        if (present)
            found.append(a);
        if (onResult)
            onResult(a, present);
        // Processing events lets a stop request set stopRequested_, which the loop condition
        // checks before the next address.
        if (processEvents)
            processEvents();
    }
    return found;
}

QString MultiSpeedSearch::lineText(int address, int speedIndex, int parity)
{
    const QStringList p = parityTexts();
    const QString parityText = parity >= 0 && parity < p.size() ? p.at(parity) : QString();
    return QString::number(address) + QLatin1Char(' ') + speedText(speedIndex).trimmed() + QLatin1Char(' ') +
           parityText;
}

int MultiSpeedSearch::probeTimeoutMs(int speedIndex)
{
    // Index 0 waits 500 ms, index 2 waits 300 ms, indices 5 to 7 wait 100 ms, and any index from 8
    // on waits 50 ms.
    switch (speedIndex) {
    case 0: return 500;
    case 1: return 400;
    case 2: return 300;
    case 3:
    case 4: return 200;
    case 5:
    case 6:
    case 7: return 100;
    default: return 50;
    }
}

QStringList MultiSpeedSearch::parityTexts()
{
    const auto t = [](const char *key) { return registeredText(QStringLiteral("HledaniAdres2"), QLatin1String(key)); };
    return {t("Parita1"), t("Parita2"), t("Parita3")};
}

QStringList MultiSpeedSearch::speedTexts()
{
    QStringList list;
    for (int i = 0; i < int(SpeedTable.size()); ++i)
        list.append(speedText(i).trimmed());
    return list;
}

QString MultiSpeedSearch::endText()
{
    return registeredText(QStringLiteral("HledaniAdres2"), QStringLiteral("StrKonec"));
}

QStringList MultiSpeedSearch::run()
{
    DeviceLink &link = commands_.link();
    RunningFlag running(running_);
    stopRequested_ = false;

    const quint8 oldAddress = link.stationAddress();
    const quint32 oldBaud = link.portSettings().baudRate;
    const Parity oldParity = link.portSettings().parity;
    // The probe timeout is changed for each speed below, so the link's own value is saved along
    // with the address, baud rate and parity.
    const quint32 oldProbeTimeout = link.timeSlotStatus();
    const auto restore = [&] {
        link.setStationAddress(oldAddress);
        link.portSettings().baudRate = oldBaud;
        link.portSettings().parity = oldParity;
        link.setTimeSlotStatus(oldProbeTimeout);
        link.openPort();
    };

    QStringList hits;
    try {
        for (int parity : std::as_const(parities)) {
            for (int speed : std::as_const(speedIndexes)) {
                if (stopRequested_)
                    break;
                link.portSettings().baudRate = speedOfIndex(speed);
                // Parity is clamped to 0..3; index 3 has no text in parityTexts(), so lineText()
                // leaves that part empty.
                link.portSettings().parity = static_cast<Parity>(qBound(0, parity, 3));
                link.setTimeSlotStatus(quint32(probeTimeoutMs(speed)));
                link.openPort();
                for (int a = qMax(0, from); a <= qMin(to, AddressMap::LastSearchable) && !stopRequested_; ++a) {
                    link.setStationAddress(quint8(a));
                    const QString line = lineText(a, speed, parity);
                    if (onProbe)
                        onProbe(line);
                    if (commands_.sendNke()) {
                        hits.append(line);
                        if (onHit)
                            onHit(line);
                    }
                    if (processEvents)
                        processEvents();
                }
            }
            // A stop breaks only the speed loop, so the parity loop has to check it again.
            if (stopRequested_)
                break;
        }
    } catch (...) {
        try {
            // The settings are put back before the exception is rethrown; stopRequested_ is reset
            // on both paths, so a later run does not stop at once.
            restore();
        } catch (const ElvorError &) {
            // The error that ended the search is the one to report.
        }
        stopRequested_ = false;
        throw;
    }
    stopRequested_ = false;
    restore();
    return hits;
}

} // namespace elvor
