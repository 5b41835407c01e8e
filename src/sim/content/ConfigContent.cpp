// TABLE-PLACEHOLDER

#include "sim/content/ConfigDetail.h"
#include "sim/content/SimContent.h"

namespace elvor::sim {

namespace content {

SimObject &defineRecord(ObjectStore &store, quint8 code, quint32 subcode, const QByteArray &record,
                        const RecordCheck &check, const std::optional<QStringList> &text)
{
    SimObject &o = store.define(code, subcode);
    o = SimObject{};
    o.bytes = record;
    o.writable = true;
    SimObject *self = &o;   // map nodes stay where they are while the store lives
    if (text) {
        const QByteArray textB = textBytes(store, *text);
        o.read = [self, textB](const ReadArgs &a) { return a.stream ? textB : self->bytes; };
    }
    const RecordCheck accept = check ? check : exactLength(store, int(record.size()));
    o.write = [self, accept](const WriteArgs &w) { self->bytes = accept(w.data, self->bytes); };
    return o;
}

SimObject &defineReadOnly(ObjectStore &store, quint8 code, quint32 subcode, const QByteArray &record,
                          const std::optional<QStringList> &text)
{
    SimObject &o = store.define(code, subcode);
    o = SimObject{};
    o.bytes = record;
    if (text) {
        const QByteArray textB = textBytes(store, *text);
        SimObject *self = &o;
        o.read = [self, textB](const ReadArgs &a) { return a.stream ? textB : self->bytes; };
    }
    return o;
}

RecordCheck exactLength(const ObjectStore &store, int length)
{
    const ObjectStore *s = &store;
    return [s, length](const QByteArray &w, const QByteArray &) {
        if (w.size() != length)
            refuseLength(*s, int(w.size()), length);
        return w;
    };
}

} // namespace content

void installConfigObjects(ObjectStore &store, Profile profile, SimClock &clock)
{
    content::installDeviceSettings(store, profile, clock);
    content::installSerialLines(store, profile);
    content::installOutputs(store, profile);
    content::installMenusNamesMessages(store, profile);
    content::installGasComposition(store, profile, clock);
    content::installArchive(store, profile, clock);
}

} // namespace elvor::sim
