/*
 * Carries out menu, circuit-name and errors. Each checks its words, opens the session and reads
 * the device's record. The set form then changes the record, writes it and reads it back, so what
 * is printed is what the device now holds. Menus go through UserMenuLogic, the circuit name
 * through readCircuitName and writeCircuitName, and the error flags through ErrorMessageSettings.
 */
#include "cli/DisplayCommands.h"

#include "base/Errors.h"
#include "base/Settings.h"
#include "config/CircuitNameSettings.h"
#include "config/ErrorMessageSettings.h"
#include "config/UserMenuSettings.h"

namespace elvor::cli {

namespace {

const QString kMenuUsage = QStringLiteral("menu show 1|2|3 | menu set 1|2|3 [INDEX...]");
const QString kNameUsage = QStringLiteral("circuit-name | circuit-name --set LINE1 LINE2 [--encoding N]");
const QString kErrorsUsage = QStringLiteral("errors show | errors set MASKHEX");

// Prefixes a command's own usage form; runElvorctl adds the full usage text when it reports the
// error.
UsageError usage(const QString &text) { return UsageError(QStringLiteral("usage: elvorctl [options] ") + text); }

void printMenu(const UserMenuLogic &logic, QTextStream &out)
{
    // Each entry is split at the first ':' for the index and after the first ":  " for the text,
    // so "3:  Text" prints as 3, a tab, then Text.
    for (const QString &entry : logic.lists().telegram())
        out << entry.section(QLatin1Char(':'), 0, 0) << '\t' << entry.section(QStringLiteral(":  "), 1) << '\n';
}

// The list the window would build: pages of the catalogue, each once, in the given order.
QList<int> pagesFromNumbers(const QStringList &numbers, qsizetype pageCount)
{
    QList<int> pages;
    for (const QString &n : numbers) {
        // Each number must be a page of the catalogue, 0..pageCount-1. A repeated page is refused,
        // and no numbers give an empty list.
        const int page = int(parseNumber(n, 0, pageCount - 1, QStringLiteral("INDEX")));
        if (pages.contains(page))
            throw UsageError(QStringLiteral("page %1 is given twice").arg(n));
        pages.append(page);
    }
    return pages;
}

void printName(const CircuitName &name, int encoding, QTextStream &out)
{
    out << "line1=" << CircuitName::showEscapes(name.line1) << '\n'
        << "line2=" << CircuitName::showEscapes(name.line2) << '\n'
        << "encoding=" << encoding << '\n';
}

void printMessages(const ErrorMessageSettings &s, QTextStream &out)
{
    const QByteArray bytes = s.bytes();
    // The flag byte prints as two upper-case hex digits, so 5 prints as 05.
    for (int i = 0; i < s.count(); ++i)
        out << i << '\t' << QByteArray(1, bytes.at(i)).toHex().toUpper() << '\t'
            << (s.editable(i) ? "rw" : "ro") << '\t' << s.messages().at(i) << '\n';
}

} // namespace

int menuCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {});
    const QStringList &p = a.positional();
    const bool show = !p.isEmpty() && p[0] == QLatin1String("show");
    const bool set = !p.isEmpty() && p[0] == QLatin1String("set");
    // set may list any number of pages after the menu number; show takes exactly the menu number.
    if (p.size() < 2 || (!show && !set) || (show && p.size() != 2))
        throw usage(kMenuUsage);
    // Menus are numbered from 1 up to UserMenuCount.
    const int menu = int(parseNumber(p[1], 1, UserMenuCount, QStringLiteral("the menu")));
    session.open();
    UserMenuLogic logic;
    logic.load(readUserMenu(session.commands(), menu));
    if (set) {
        logic.setMenu(pagesFromNumbers(p.mid(2), logic.pageCount()));
        UserMenuRecord record;
        try {
            record = logic.record();
        } catch (const InputError &e) {
            // A page the catalogue lists but the record has no room for.
            throw UsageError(e.message());
        }
        writeUserMenu(session.commands(), menu, record);
        logic.load(readUserMenu(session.commands(), menu));
    }
    printMenu(logic, out);
    // The damage warning goes to standard error after the listing, so standard output holds only
    // the entries.
    if (!logic.intact())
        session.err() << UserMenuLogic::damagedText(menu) << '\n';
    return ExitOk;
}

int circuitNameCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--encoding")}, {QStringLiteral("--set")});
    const QStringList &p = a.positional();
    const bool set = a.flag(QStringLiteral("--set"));
    // With --set, exactly two lines are needed; without it, neither positional words nor
    // --encoding are allowed.
    if (set ? p.size() != 2 : (!p.isEmpty() || a.value(QStringLiteral("--encoding"))))
        throw usage(kNameUsage);
    session.open();
    // The name is first read with the encoding held in currentSettings(). --set keeps the encoding
    // this read reports unless --encoding is given.
    CircuitNameDevice d = readCircuitName(session.commands(), currentSettings().NazevOkruhu.Kodovani);
    if (set) {
        int encoding = d.encoding;
        if (const auto e = a.value(QStringLiteral("--encoding")))
            encoding = int(parseNumber(*e, 0, qMax(1, int(d.encodings.size())) - 1, QStringLiteral("--encoding")));
        writeCircuitName(session.commands(), CircuitName{p[0], p[1]}, encoding, int(d.encodings.size()));
        d = readCircuitName(session.commands(), encoding);
    }
    printName(d.name, d.encoding, out);
    return ExitOk;
}

int errorsCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {});
    const QStringList &p = a.positional();
    const bool show = p.size() == 1 && p[0] == QLatin1String("show");
    const bool set = p.size() >= 2 && p[0] == QLatin1String("set");
    if (!show && !set)
        throw usage(kErrorsUsage);
    // The bytes may come as one word or as several.
    const QByteArray wanted = set ? parseHexBytes(p.mid(1).join(QLatin1Char(' '))) : QByteArray();
    session.open();
    ErrorMessageSettings s = readErrorMessages(session.commands());
    if (set) {
        if (wanted.size() != s.count())
            throw UsageError(QStringLiteral("the device has %1 error messages: give %1 flag bytes, not %2")
                                 .arg(s.count())
                                 .arg(wanted.size()));
        const QByteArray read = s.bytes();
        for (int i = 0; i < s.count(); ++i) {
            const quint8 b = quint8(wanted.at(i));
            // A read-only message must come with the byte it already has, and is then left alone.
            if (!s.editable(i)) {
                if (b != quint8(read.at(i)))
                    throw UsageError(QStringLiteral("message %1 cannot be changed on this device").arg(i));
                continue;
            }
            // Only the three low bits are flags: 5 means reported and flashing, while 8 is
            // refused.
            if (b & ~0x07)
                throw UsageError(QStringLiteral("message %1: the flags are 1 (reported), 2 (held) and 4 (flashing)").arg(i));
            // Each flag is set or cleared on its own from its bit in the byte.
            for (const auto bit : {ErrorMessageFlags::Reported, ErrorMessageFlags::Held, ErrorMessageFlags::Flashing})
                s.set(i, bit, b & bit);
        }
        writeErrorMessages(session.commands(), s);
        s = readErrorMessages(session.commands());
    }
    printMessages(s, out);
    return ExitOk;
}

} // namespace elvor::cli
