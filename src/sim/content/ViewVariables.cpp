#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"

#include <cmath>

// Variable groups of command 25 and constant groups of command 10: names, value objects, hints,
// limits and units; the user and metrological constants can be written.
namespace elvor::sim::view {

namespace {

using namespace viewbytes;

constexpr quint8 kVariables = 25;
constexpr quint8 kConstants = 10;
// A value object is read in one block of at most 255 bytes: time stamp and 62 floats.
constexpr size_t kMostValues = 62;

template <typename Row>
QStringList namesOf(const std::vector<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << QString::fromUtf8(r.name);
    return out;
}

template <typename Row>
QStringList hintsOf(const std::vector<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << QString::fromUtf8(r.hint);
    return out;
}

// Names at `namesSub`; values at `valuesSub`, whose text form holds the hints unless the device
// answers `hintsMissing` to it.
void installVariableGroup(ObjectStore &store, const std::shared_ptr<ViewDevice> &device,
                          quint32 namesSub, quint32 valuesSub, const std::vector<VarRow> &rows,
                          quint8 hintsMissing)
{
    Q_ASSERT(rows.size() <= kMostValues);
    store.setText(kVariables, namesSub, namesOf(rows));
    const QByteArray hints = store.encodeText(hintsOf(rows).join(QStringLiteral("\r\n")));
    defineTextAndBytes(
        store, kVariables, valuesSub,
        [hints, hintsMissing]() {
            if (hintsMissing)
                refuse(hintsMissing);
            return hints;
        },
        [device, table = &rows]() {
            const qint64 t = device->now();
            QByteArray out;
            appendU32(out, packDeviceSeconds(t));
            for (const VarRow &r : *table) {
                const double v = r.channel == NoChannel
                    ? r.offset
                    : device->tables.channels[r.channel].at(t) * r.scale + r.offset;
                appendFloat(out, float(v));
            }
            return out;
        });
}

QByteArray floatsOf(const std::vector<float> &values)
{
    QByteArray out;
    for (float v : values)
        appendFloat(out, v);
    return out;
}

// The value a constant may take: any number between its limits (a NaN limit does not bound),
// or NaN, which the PC writes for a constant that is not in use.
bool acceptable(const ConstRow &row, float v)
{
    if (std::isnan(v))
        return true;
    if (std::isinf(v))
        return false;
    return !(v < row.lower) && !(v > row.upper);
}

struct ConstantGroup {
    quint32 names;
    quint32 values;
    quint32 lower;
    quint32 upper;
    quint32 units;
    quint8 limitsMissing;
    quint8 writeLock;
    std::vector<float> ViewDevice::*current;
};

void installConstantGroup(ObjectStore &store, const std::shared_ptr<ViewDevice> &device,
                          const ConstantGroup &g, const std::vector<ConstRow> &rows, bool zeroesSums)
{
    Q_ASSERT(rows.size() <= kMostValues);
    const quint8 hintsMissing = device->tables.constantHintsMissing;
    store.setText(kConstants, g.names, namesOf(rows));
    const QByteArray hints = store.encodeText(hintsOf(rows).join(QStringLiteral("\r\n")));
    SimObject &values = defineTextAndBytes(
        store, kConstants, g.values,
        [hints, hintsMissing]() {
            if (hintsMissing)
                refuse(hintsMissing);
            return hints;
        },
        [device, member = g.current]() {
            QByteArray out;
            appendU32(out, packDeviceSeconds(device->now()));
            out.append(floatsOf((*device).*member));
            return out;
        });
    values.writable = true;
    values.writeLock = g.writeLock;
    // The PC writes the floats of all constants, without the time stamp. A value outside its
    // limits refuses the whole write, so the device never holds half of a set.
    values.write = [device, table = &rows, member = g.current, zeroesSums](const WriteArgs &args) {
        if (args.data.size() != qsizetype(4 * table->size()))
            refuse(kWrongLength);
        std::vector<float> next;
        for (size_t i = 0; i < table->size(); ++i) {
            const float v = floatAt(args.data, int(4 * i));
            if (!acceptable((*table)[i], v))
                refuse(kOutOfRange);
            next.push_back(v);
        }
        (*device).*member = next;
        if (zeroesSums)
            device->zeroSums();
    };

    if (g.limitsMissing) {
        for (quint32 sub : {g.lower, g.upper, g.units})
            store.setNotPresent(kConstants, sub, g.limitsMissing);
        return;
    }
    std::vector<float> lower, upper;
    QStringList units;
    for (const ConstRow &r : rows) {
        lower.push_back(r.lower);
        upper.push_back(r.upper);
        units << QString::fromUtf8(r.unit);
    }
    store.setBytes(kConstants, g.lower, floatsOf(lower));
    store.setBytes(kConstants, g.upper, floatsOf(upper));
    store.setText(kConstants, g.units, units);
}

} // namespace

void installVariables(ObjectStore &store, const std::shared_ptr<ViewDevice> &device)
{
    const ViewTables &t = device->tables;
    // The system variables never had hints; the others have them from the newer firmware on.
    installVariableGroup(store, device, 0, 0x01000000, t.system, 16);
    installVariableGroup(store, device, 0x40000000, 0x41000000, t.instant, t.variableHintsMissing);
    installVariableGroup(store, device, 0x20000000, 0x21000000, t.auxiliary,
                         t.variableHintsMissing);

    // Fixed constants: read only, hints like the other constants.
    {
        std::vector<float> values;
        for (const ConstRow &r : t.fixed)
            values.push_back(r.value);
        store.setText(kConstants, 0, namesOf(t.fixed));
        const QByteArray hints = store.encodeText(hintsOf(t.fixed).join(QStringLiteral("\r\n")));
        const quint8 missing = t.constantHintsMissing;
        defineTextAndBytes(
            store, kConstants, 0x01000000,
            [hints, missing]() {
                if (missing)
                    refuse(missing);
                return hints;
            },
            [device, bytes = floatsOf(values)]() {
                QByteArray out;
                appendU32(out, packDeviceSeconds(device->now()));
                out.append(bytes);
                return out;
            });
    }
    installConstantGroup(store, device,
                         {0x40000000, 0x41000000, 0x45000000, 0x49000000, 0x42000000,
                          t.userLimitsMissing, 13, &ViewDevice::user},
                         t.user, false);
    // Changing a metrological constant invalidates what the sums were counted with: the device
    // zeroes them (the PC warns the user before it writes).
    installConstantGroup(store, device,
                         {0x20000000, 0x21000000, 0x25000000, 0x29000000, 0x22000000,
                          t.metrologicalLimitsMissing, 12, &ViewDevice::metrological},
                         t.metrological, true);
}

} // namespace elvor::sim::view
