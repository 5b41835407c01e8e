#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"

// Operating times (command 22): counter names, the counters in seconds and their hints.
namespace elvor::sim::view {

namespace {
constexpr quint8 kTime = 22;
}

void installOperatingTimes(ObjectStore &store, const std::shared_ptr<ViewDevice> &device)
{
    const ViewTables &t = device->tables;
    QStringList names, hints;
    for (const TimeRow &r : t.operatingTimes) {
        names << QString::fromUtf8(r.name);
        hints << QString::fromUtf8(r.hint);
    }
    const QByteArray namesText = store.encodeText(names.join(QStringLiteral("\r\n")));
    SimObject &counters = defineTextAndBytes(
        store, kTime, 0x20000000, [namesText]() { return namesText; },
        [device]() {
            device->update();
            QByteArray out;
            for (quint32 s : device->operatingSecs)
                viewbytes::appendU32(out, s);
            return out;
        });
    // The service setting writes all counters at once, as many as the device reports. It is a
    // service intervention into recorded data and takes the metrological password.
    counters.writable = true;
    counters.writeLock = 12;
    counters.write = [device](const WriteArgs &args) {
        std::vector<quint32> &secs = device->operatingSecs;
        if (args.data.size() != qsizetype(4 * secs.size()))
            refuse(kWrongLength);
        device->update();
        for (size_t i = 0; i < secs.size(); ++i)
            secs[i] = viewbytes::u32At(args.data, int(4 * i));
    };

    if (t.operatingTimeHintsMissing)
        store.setNotPresent(kTime, 0x21000000, t.operatingTimeHintsMissing);
    else
        store.setText(kTime, 0x21000000, hints);
}

} // namespace elvor::sim::view
