#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"

#include <cmath>

// Display pages (command 12) as the device's own two-line display shows them, and the
// self-diagnostic messages with their status word and clearing (command 13).
namespace elvor::sim::view {

namespace {

constexpr quint8 kDisplay = 12;
constexpr quint8 kErrors = 13;

QString valueText(const ViewDevice &d, const PageRow &p, qint64 t)
{
    const ViewTables &tb = d.tables;
    double v = 0;
    switch (p.kind) {
    case PageKind::Clock:
        return viewbytes::fromDeviceSeconds(t).toString(
            d.tables.displayWidth >= 17 ? QStringLiteral("dd.MM.yy hh:mm:ss")
                                        : QStringLiteral("dd.MM.yy hh:mm"));
    case PageKind::Text:
        return QString::fromUtf8(p.unit);
    case PageKind::Sum:
        v = d.sums[size_t(p.index)];
        break;
    case PageKind::Instant:
    case PageKind::System: {
        const VarRow &r = (p.kind == PageKind::Instant ? tb.instant : tb.system)[size_t(p.index)];
        v = r.channel == NoChannel ? r.offset : tb.channels[r.channel].at(t) * r.scale + r.offset;
        break;
    }
    }
    // The display has no NaN: a quantity without a value shows that its input has failed.
    if (std::isnan(v))
        return QStringLiteral("porucha");
    return QString::number(v, 'f', p.decimals) + u' ' + QString::fromUtf8(p.unit);
}

// Two lines per page: the title and the value, right-aligned, each cut to the display width.
QStringList twoLinePages(const ViewDevice &d, const std::vector<PageRow> &pages)
{
    const int w = d.tables.displayWidth;
    const qint64 t = d.now();
    QStringList out;
    for (const PageRow &p : pages) {
        out << QString::fromUtf8(p.title).left(w);
        out << valueText(d, p, t).rightJustified(w, u' ', true);
    }
    return out;
}

// One line per page, as the display's quick overview writes them.
QStringList oneLinePages(const ViewDevice &d, const std::vector<PageRow> &pages)
{
    const qint64 t = d.now();
    QStringList out;
    for (const PageRow &p : pages)
        out << QString::fromUtf8(p.title) + QStringLiteral(": ") + valueText(d, p, t);
    return out;
}

} // namespace

void installDisplay(ObjectStore &store, const std::shared_ptr<ViewDevice> &device)
{
    const ViewTables &t = device->tables;
    auto pages = [&store, device](quint32 sub, const std::vector<PageRow> *rows, bool twoLines) {
        store.define(kDisplay, sub).read = [device, rows, twoLines](const ReadArgs &) {
            device->update();
            return device->text(twoLines ? twoLinePages(*device, *rows)
                                         : oneLinePages(*device, *rows));
        };
    };
    pages(0x40000000, &t.operatingPages, true);
    pages(0x44000000, &t.operatingPages, false);
    pages(0x60000000, &t.servicePages, true);
    pages(0x64000000, &t.servicePages, false);

    QStringList config;
    for (const auto &[title, value] : t.configPages) {
        config << QString::fromUtf8(title).left(t.displayWidth);
        config << QString::fromUtf8(value).rightJustified(t.displayWidth, u' ', true);
    }
    store.setText(kDisplay, 0x50000000, config);

    SimObject &messages = store.define(kErrors, 0);
    messages.read = [device](const ReadArgs &) {
        return device->text(device->diagnosticMessages());
    };
    // Clearing: one byte whose value means nothing. A condition that is still on raises its
    // message again from the next second on.
    messages.writable = true;
    messages.write = [device](const WriteArgs &args) {
        if (args.data.size() > 1)
            refuse(kWrongLength);
        device->diagnosticsClearedAt = device->now();
        ++device->diagnosticsClears;
    };
    store.define(kErrors, 0x10000000).read = [device](const ReadArgs &a) {
        if (a.stream)
            return device->text({QStringLiteral("Stavové slovo")});
        QByteArray out;
        viewbytes::appendU32(out, device->statusWord());
        return out;
    };
}

} // namespace elvor::sim::view
