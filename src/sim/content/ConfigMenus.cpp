// User menus (command 12), circuit name and display encodings (command 16), error messages with
// their flags (command 13).

#include "sim/content/ConfigDetail.h"

#include <memory>
#include <optional>
#include <vector>

namespace elvor::sim::content {

namespace {

// ---- user menus -----------------------------------------------------------------------------

const QStringList displayPages = {
    QStringLiteral("Teplo Q1"),        QStringLiteral("Objem V1"),      QStringLiteral("Hmotnost M1"),
    QStringLiteral("Průtok Qm1"),      QStringLiteral("Průtok Qv1"),    QStringLiteral("Teploty T1, T2"),
    QStringLiteral("Tlak P1"),         QStringLiteral("Výkon W"),       QStringLiteral("Datum a čas"),
    QStringLiteral("Provozní časy"),   QStringLiteral("Chybová hlášení"), QStringLiteral("Maxima")};

constexpr quint32 PageCatalogue = 0x42000000;
constexpr quint32 OperatingPages = 0x44000000;   // one line per page; its count sizes the menus

enum class MenuForm { Xor, Pairs };

// A menu is a list of entries 1..N (page k is entry k + 1) in the order the keyboard steps.
using Entries = std::vector<int>;

int recordLength(MenuForm form, int n) { return form == MenuForm::Xor ? n + 2 : 2 * n + 2; }

QByteArray encodeMenu(MenuForm form, const Entries &a, int n)
{
    QByteArray rec(recordLength(form, n), '\0');
    const int count = int(a.size());
    if (form == MenuForm::Xor) {
        if (count > 0) {
            putU8(rec, 0, quint8(a.front() ^ a.back()));
            putU8(rec, n + 1, quint8(a.back()));
        }
        for (int i = 0; i < count; ++i) {
            const int prev = i > 0 ? a[i - 1] : 0, next = i + 1 < count ? a[i + 1] : 0;
            putU8(rec, a[i], quint8(prev ^ next));
        }
        return rec;
    }
    for (int e = 1; e <= n; ++e)
        putU8(rec, 2 * e + 1, 255);   // not in the menu
    if (count > 0) {
        putU8(rec, 0, quint8(a.front()));
        putU8(rec, 1, quint8(a.back()));
    }
    for (int i = 0; i < count; ++i) {
        putU8(rec, 2 * a[i], quint8(i + 1 < count ? a[i + 1] : 0));
        putU8(rec, 2 * a[i] + 1, quint8(i > 0 ? a[i - 1] : 0));
    }
    return rec;
}

// The walk of a written record; nullopt when its links leave 1..N, repeat an entry (a cycle) or
// do not end where the record says the menu ends. Such a record would leave the device's keyboard
// walking in circles or off the page list.
std::optional<Entries> decodeMenu(MenuForm form, const QByteArray &rec, int n)
{
    Entries out;
    std::vector<bool> used(size_t(n) + 1, false);
    const auto take = [&](int e) {
        if (e < 1 || e > n || used[size_t(e)])
            return false;
        used[size_t(e)] = true;
        out.push_back(e);
        return true;
    };
    if (form == MenuForm::Xor) {
        const int first = getU8(rec, 0) ^ getU8(rec, n + 1), last = getU8(rec, n + 1);
        if (last == 0)
            return getU8(rec, 0) == 0 ? std::optional<Entries>(out) : std::nullopt;
        if (first == 0)
            return std::nullopt;
        int prev = 0, cur = first;
        while (cur != 0) {
            if (!take(cur))
                return std::nullopt;
            const int next = prev ^ getU8(rec, cur);
            prev = cur;
            cur = next;
        }
        return out.back() == last ? std::optional<Entries>(out) : std::nullopt;
    }
    const int first = getU8(rec, 0), last = getU8(rec, 1);
    if (first == 0)
        return last == 0 ? std::optional<Entries>(out) : std::nullopt;
    int prev = 0;
    for (int cur = first; cur != 0; cur = getU8(rec, 2 * cur)) {
        if (!take(cur) || getU8(rec, 2 * cur + 1) != prev)
            return std::nullopt;
        prev = cur;
    }
    return out.back() == last ? std::optional<Entries>(out) : std::nullopt;
}

// The catalogue the menu dialog shows has one line per operating page. When the display content
// lists the operating pages, their count rules, so that the menus, the parameter file's page
// count and the dialog agree.
struct PageCatalogueSource {
    const ObjectStore *store;
    QStringList own;

    QStringList lines() const
    {
        QStringList out = own;
        const SimObject *pages = store->find(12, OperatingPages);
        if (pages && !pages->notPresent) {
            const int count = int(textLines(*store, store->bytes(12, OperatingPages)).size());
            if (count > 0) {
                while (out.size() > count)
                    out.removeLast();
                while (out.size() < count)
                    out.append(QStringLiteral("Displej %1").arg(out.size() + 1));
            }
        }
        return out;
    }
    int count() const { return int(lines().size()); }
};

struct MenuState {
    Entries entries;
    QByteArray record;   // as last written or rendered
    int pages = -1;      // the page count the record was made for
};

void defineMenu(ObjectStore &store, quint32 subcode, MenuForm form, const Entries &initial,
                std::shared_ptr<const PageCatalogueSource> pages)
{
    auto state = std::make_shared<MenuState>();
    state->entries = initial;
    SimObject &o = store.define(12, subcode);
    o = SimObject{};
    o.writable = true;
    const ObjectStore *s = &store;
    o.read = [state, pages, form](const ReadArgs &) {
        const int n = pages->count();
        if (state->pages != n) {
            Entries kept;
            for (int e : state->entries)
                if (e <= n)
                    kept.push_back(e);
            state->entries = kept;
            state->record = encodeMenu(form, kept, n);
            state->pages = n;
        }
        return state->record;
    };
    o.write = [state, pages, form, s](const WriteArgs &w) {
        const int n = pages->count();
        if (w.data.size() != recordLength(form, n))
            refuseLength(*s, int(w.data.size()), recordLength(form, n));
        const auto entries = decodeMenu(form, w.data, n);
        if (!entries)
            refuseValue(*s, QStringLiteral("menu uživatel: porušený seznam"));
        state->entries = *entries;
        state->record = w.data;   // bytes of entries outside the menu stay as the PC sent them
        state->pages = n;
    };
}

// ---- error messages ------------------------------------------------------------------------------

struct Message {
    const char16_t *text;
    int flags;          // bit 0 reported, bit 1 held, bit 2 flashing
    bool readOnly;
};

const std::vector<Message> messages = {
    {u"Porucha napájení", 0x07, true},      {u"Chyba RTC", 0x01, false},
    {u"Slabá baterie", 0x03, false},        {u"Teplota T1 mimo rozsah", 0x01, false},
    {u"Teplota T2 mimo rozsah", 0x01, false}, {u"Tlak P1 mimo rozsah", 0x05, false},
    {u"Průtok Qm1 nad maximem", 0x01, false}, {u"Porucha vstupu I1", 0x03, false},
    {u"Porucha vstupu I2", 0x00, false},    {u"Porucha vstupu R1", 0x01, false},
    {u"Chyba archivace", 0x01, false},      {u"Chyba komunikace", 0x00, false},
    {u"Přetečení sumy", 0x01, false},       {u"Chyba paměti EEPROM", 0x07, true},
    {u"Zásah metrologa", 0x03, true},       {u"Otevřený kryt", 0x01, false},
};

int messageCount(Profile profile) { return profile == Profile::Elvor29 ? 16 : 12; }

} // namespace

void installMenusNamesMessages(ObjectStore &store, Profile profile)
{
    const ObjectStore *s = &store;

    // User menus.
    const QStringList own = profile == Profile::Elvor29 ? displayPages : displayPages.mid(0, 10);
    if (!store.find(12, OperatingPages))
        store.setText(12, OperatingPages, own);
    auto pages = std::make_shared<PageCatalogueSource>(PageCatalogueSource{s, own});
    SimObject &catalogue = store.define(12, PageCatalogue);
    catalogue = SimObject{};
    catalogue.read = [pages, s](const ReadArgs &) { return textBytes(*s, pages->lines()); };

    const Entries menu1 = {1, 2, 3, 4, 5, 6}, menu2 = {3, 1, 5}, menu3 = {};
    if (profile == Profile::Elvor29) {
        defineMenu(store, 0x10000000, MenuForm::Xor, menu1, pages);
        defineMenu(store, 0x20000000, MenuForm::Xor, menu2, pages);
        defineMenu(store, 0x30000000, MenuForm::Xor, menu3, pages);
        SimObject &pairs = store.define(12, 0);
        pairs = SimObject{};
        pairs.notPresent = 16;
    } else {
        SimObject &xor1 = store.define(12, 0x10000000);
        xor1 = SimObject{};
        xor1.notPresent = 52;
        defineMenu(store, 0, MenuForm::Pairs, menu1, pages);
        defineMenu(store, 0x20000000, MenuForm::Pairs, menu2, pages);
        defineMenu(store, 0x30000000, MenuForm::Pairs, menu3, pages);
    }

    // The circuit name and the display encodings (command 16) belong to the identity objects.

    // Error messages: the texts and the flag bytes share a Subcode; messages in the read-only mask
    // keep their flags whatever is written.
    const int count = messageCount(profile);
    QStringList texts;
    QByteArray flags;
    quint32 readOnly = 0;
    for (int i = 0; i < count; ++i) {
        texts << QString::fromUtf16(messages[size_t(i)].text);
        flags.append(char(messages[size_t(i)].flags));
        if (messages[size_t(i)].readOnly)
            readOnly |= 1u << i;
    }
    defineRecord(store, 13, 0x40000000, flags,
                 [s, count, readOnly](const QByteArray &w, const QByteArray &held) {
                     if (w.size() != count)
                         refuseLength(*s, int(w.size()), count);
                     QByteArray kept = w;
                     for (int i = 0; i < count; ++i)
                         if (readOnly & (1u << i))
                             kept[i] = held.at(i);
                     return kept;
                 },
                 texts);
    defineReadOnly(store, 13, 0x20000000, RecordBuilder().u32(readOnly).take());
}

} // namespace elvor::sim::content
