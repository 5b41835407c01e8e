#pragma once

#include <QByteArray>
#include <QList>

namespace elvor {

// A user menu (command 12, menus 1 to 3): the ordered list of display pages the device's keyboard
// steps through. Entries are numbered 1..N; page k of the page catalogue (12/0x42000000, counted
// from 0) is entry k + 1. Two forms exist:
// - XOR form (newer firmware; Subcodes 0x10000000, 0x20000000, 0x30000000): N + 2 bytes. Byte 0
//   holds first XOR last, byte N + 1 the last entry, byte e of an entry in the menu holds
//   (previous entry) XOR (next entry), 0 standing for none.
// - Pair form (older firmware; Subcodes 0, 0x20000000, 0x30000000): 2N + 2 bytes. Byte 0 the
//   first entry, byte 1 the last; byte 2e the successor and byte 2e + 1 the predecessor of entry
//   e; a predecessor of 255 marks an entry that is not in the menu.
class UserMenuRecord {
public:
    enum class Form { Xor, Pairs };
    static constexpr quint32 PageCatalogueSubcode = 0x42000000u;
    static constexpr quint32 PageCountSubcode = 0x44000000u;   // one line per operating page

    static quint32 subcode(Form form, int menu);   // menu 1..3
    static int recordLength(Form form, int entries);
    // Largest N whose record still fits one block (255 bytes).
    static int maxEntries(Form form);

    // An empty menu of N entries.
    explicit UserMenuRecord(Form form = Form::Xor, int entries = 0);
    // N from the length: N = length - 2 (XOR) or length / 2 - 1 (pairs). Throws InputError when
    // the length is too short or, for the pair form, odd.
    static UserMenuRecord decode(const QByteArray &bytes, Form form);
    QByteArray encode() const { return bytes_; }
    Form form() const { return form_; }
    int entryCount() const;

    // The entries in keyboard order. The walk stops at a link that leaves 1..N or comes back to
    // an entry already taken, so a damaged record gives a shorter list and never a loop.
    QList<int> entries() const { return walk(entryCount()).entries; }
    // The same walk, with the entries limited to 1..lastEntry (the pages the device lists may be
    // fewer than the record holds); `intact` is false when a link left that range or came back
    // to an entry already taken, so the caller can say that the list is only what was found.
    struct Walk {
        QList<int> entries;
        bool intact = true;
    };
    Walk walk(int lastEntry) const;
    // Entries not in the menu, in catalogue order (pair form: predecessor 255).
    QList<int> available() const;
    // Rewrites the links for the given entries (each 1..N, once); bytes of entries outside the
    // menu keep what they held in the XOR form and are reset in the pair form.
    void setEntries(const QList<int> &entries);

private:
    Form form_;
    QByteArray bytes_;
};

} // namespace elvor
