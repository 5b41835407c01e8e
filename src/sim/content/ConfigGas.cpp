// Gas composition (command 14): parameter labels, compressibility method, the current parameter
// record and the list of past changes.

#include "sim/content/ConfigDetail.h"

#include <array>
#include <deque>
#include <memory>

namespace elvor::sim::content {

namespace {

using Params = std::array<float, 8>;

struct GasChange {
    Params params;
    qint64 at;      // device seconds
    int author;     // 0 no password, 1 user, 2 metrologist, 3 default
};

struct GasState {
    int method;
    std::deque<GasChange> changes;   // newest first
    Params current;
    qint64 currentAt;
    int currentAuthor;
};

constexpr int MaxChanges = 32;       // the device keeps the newest ones
constexpr int AuthorMetrologist = 2; // writes need the metrological password

QByteArray gasRecord(const Params &p, qint64 at, int author, int method, int count)
{
    RecordBuilder r;
    for (float v : p)
        r.f32(v);
    return r.u32(pkTimeFromSeconds(at)).u8(author).u8(method).u8(count).u8(0).take();
}

struct GasProfile {
    int method;
    const char16_t *methodName;
    std::array<const char16_t *, 8> labels;   // an empty label: the method does not use it
    Params params;
};

const GasProfile gas29 = {
    4, u"Viriální rozvoj",
    {u"Tc [K]", u"Pc [MPa]", u"Vc [cm3/mol]", u"omega [1]", u"Ro_g [kg/m3]", u"mi_g [Pa.s]",
     u"kappa [1]", u"Suht.c [1]"},
    {190.564f, 4.5992f, 98.6f, 0.0115f, 0.7175f, 1.1e-5f, 1.31f, 0.9981f}};
const GasProfile gas20 = {
    2, u"AGA NX 19 mod",
    {u"d [1]", u"CO2 [%]", u"N2 [%]", u"", u"Ro_g [kg/m3]", u"mi_g [Pa.s]", u"kappa [1]",
     u"Suht.c [1]"},
    {0.5812f, 0.82f, 1.24f, 0.0f, 0.7231f, 1.08e-5f, 1.30f, 1.0f}};

Params varied(Params p, float factor)
{
    for (float &v : p)
        v *= factor;
    return p;
}

} // namespace

void installGasComposition(ObjectStore &store, Profile profile, SimClock &clock)
{
    const GasProfile &g = profile == Profile::Elvor29 ? gas29 : gas20;
    const qint64 now = deviceSeconds(clock.now());
    auto state = std::make_shared<GasState>();
    state->method = g.method;
    state->changes = {{g.params, now - 7 * 86400 + 3600, 2},
                      {varied(g.params, 1.002f), now - 30 * 86400 + 7200, 1},
                      {varied(g.params, 0.997f), now - 90 * 86400, 3}};
    state->current = g.params;
    state->currentAt = state->changes.front().at;
    state->currentAuthor = state->changes.front().author;

    QStringList labels;
    for (const char16_t *l : g.labels)
        labels << QString::fromUtf16(l);
    const QByteArray labelText = textBytes(store, labels);
    const QByteArray methodText = textBytes(store, {QString::fromUtf16(g.methodName)});
    const ObjectStore *s = &store;
    const SimClock *c = &clock;

    // Subcode 0: labels as text; as a record read, the change list, 40 bytes per change, newest
    // first, each carrying the method and the list's length like the current record. A write of
    // the eight parameters sets them and adds a change.
    SimObject &list = store.define(14, 0);
    list = SimObject{};
    list.recordSize = 40;
    list.writable = true;
    list.writeLock = 12;
    list.read = [state, labelText](const ReadArgs &a) {
        if (a.stream)
            return labelText;
        QByteArray out;
        for (const GasChange &ch : state->changes)
            out += gasRecord(ch.params, ch.at, ch.author, state->method, int(state->changes.size()));
        return out;
    };
    list.write = [state, s, c](const WriteArgs &w) {
        if (w.data.size() != 32)
            refuseLength(*s, int(w.data.size()), 32);
        Params p;
        for (int i = 0; i < 8; ++i)
            p[size_t(i)] = getF32(w.data, 4 * i);
        const qint64 at = deviceSeconds(c->now());
        state->current = p;
        state->currentAt = at;
        state->currentAuthor = AuthorMetrologist;
        state->changes.push_front({p, at, AuthorMetrologist});
        while (int(state->changes.size()) > MaxChanges)
            state->changes.pop_back();
    };

    // Subcode 0x01000000: the method's name as text; as a record read, the current parameters.
    // A write without data empties the change list.
    SimObject &current = store.define(14, 0x01000000);
    current = SimObject{};
    current.writable = true;
    current.writeLock = 12;
    current.read = [state, methodText](const ReadArgs &a) {
        if (a.stream)
            return methodText;
        return gasRecord(state->current, state->currentAt, state->currentAuthor, state->method,
                         int(state->changes.size()));
    };
    current.write = [state, s](const WriteArgs &w) {
        if (!w.data.isEmpty())
            refuseLength(*s, int(w.data.size()), 0);
        state->changes.clear();
    };
}

} // namespace elvor::sim::content
