#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"

#include <cmath>

// Sums (command 21) and user sums (command 24): names, hints, format codes, the values in every
// format the device has, and the setting of one sum.
namespace elvor::sim::view {

namespace {

using namespace viewbytes;

struct SumCommand {
    quint8 code;
    std::vector<double> ViewDevice::*values;
    const std::vector<SumRow> &rows;
    int highestFormat;
    quint8 hintsMissing;
    quint8 writeLock;
};

// Formats 4 to 6 are the "trimmed" forms of 0 to 2: the sum as the device's display keeps it,
// reduced to its number of integer digits like an odometer.
double trimmed(double value, quint8 digits)
{
    const double range = std::pow(10.0, digits);
    const double r = std::fmod(value, range);
    return r < 0 ? r + range : r;
}

// "Integer * 100": the sum in hundredths as an unsigned 32-bit counter, which wraps.
quint32 hundredths(double value)
{
    constexpr double kWrap = 4294967296.0;
    double r = std::fmod(std::round(value * 100), kWrap);
    if (r < 0)
        r += kWrap;
    return quint32(r);
}

void installSumCommand(ObjectStore &store, const std::shared_ptr<ViewDevice> &device,
                       const SumCommand &c)
{
    const std::vector<SumRow> &rows = c.rows;
    const std::vector<SumRow> *table = &c.rows;
    QStringList names, hints;
    QByteArray formatCodes;
    for (const SumRow &r : rows) {
        names << QString::fromUtf8(r.name);
        hints << QString::fromUtf8(r.hint);
        formatCodes.append(char(r.digits));
    }
    store.setBytes(c.code, 0x84000000, formatCodes);

    const QByteArray namesText = store.encodeText(names.join(QStringLiteral("\r\n")));
    const QByteArray hintsText = store.encodeText(hints.join(QStringLiteral("\r\n")));
    for (int f = 0; f <= 6; ++f) {
        const quint32 sub = quint32(f) << 24;
        if (f > c.highestFormat) {
            // Also the writes of one sum (+ item) learn that the format is missing.
            SimObject &missing = store.define(c.code, sub);
            missing.notPresent = 17;
            missing.itemRange = true;
            continue;
        }
        auto values = [device, table, member = c.values, f]() {
            device->update();
            QByteArray out;
            appendU32(out, packDeviceSeconds(device->now()));
            const std::vector<double> &v = (*device).*member;
            for (size_t i = 0; i < table->size(); ++i)
                appendSumValue(out, v[i], f, (*table)[i].digits);
            return out;
        };
        // The text forms of subcodes 0 and 0x01000000 are the names and the hints.
        std::function<QByteArray()> text = [values]() { return values(); };
        if (f == 0)
            text = [namesText]() { return namesText; };
        else if (f == 1)
            text = [hintsText, missing = c.hintsMissing]() {
                if (missing)
                    refuse(missing);
                return hintsText;
            };
        SimObject &o = defineTextAndBytes(store, c.code, sub, text, values);
        if (f < 1 || f > 3)
            continue;
        // One sum is set at f × 0x01000000 + its index, in the width of format f.
        o.itemRange = true;
        o.writable = true;
        o.writeLock = c.writeLock;
        o.write = [device, table, member = c.values, f](const WriteArgs &args) {
            const quint32 item = args.subcode & 0x00FFFFFF;
            if (item >= table->size())
                refuse(kOutOfRange);
            const int width = f == 1 ? 4 : f == 2 ? 8 : 10;
            if (args.data.size() != width)
                refuse(kWrongLength);
            const double v = f == 1 ? double(floatAt(args.data, 0))
                : f == 2            ? doubleAt(args.data, 0)
                                    : extendedAt(args.data, 0);
            // A sum must stay a number: the device adds to it every second.
            if (!std::isfinite(v))
                refuse(kOutOfRange);
            device->update();
            ((*device).*member)[item] = v;
        };
    }
}

} // namespace

void appendSumValue(QByteArray &out, double value, int format, quint8 digits)
{
    if (format >= 4)
        value = trimmed(value, digits);
    switch (format % 4) {
    case 0:
        appendU32(out, hundredths(value));
        break;
    case 1:
        appendFloat(out, float(value));
        break;
    case 2:
        appendDouble(out, value);
        break;
    default:
        appendExtended(out, value);
        break;
    }
}

void installSums(ObjectStore &store, const std::shared_ptr<ViewDevice> &device)
{
    const ViewTables &t = device->tables;
    // Sums are the billing quantities: setting them takes the metrological password. The user
    // sums are the user's own counters and take the user password.
    installSumCommand(store, device,
                      {21, &ViewDevice::sums, t.sums, t.highestSumFormat, t.sumHintsMissing, 12});
    installSumCommand(store, device,
                      {24, &ViewDevice::userSums, t.userSums, t.highestUserSumFormat,
                       t.sumHintsMissing, 13});
}

} // namespace elvor::sim::view
