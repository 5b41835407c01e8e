/*
 * Implements the telegram and Modbus map commands. telegramCommand checks the action, protocol and
 * line before opening the session, then reads the device's item catalogue. For `set` it writes the
 * new list first. For both actions it then reads the telegram back and prints it through
 * TelegramListLogic, so `set` shows what the device now holds.
 */
#include "cli/TelegramCommands.h"

#include "base/Locale.h"
#include "config/ModbusMap.h"
#include "config/TelegramLists.h"

#include <QDateTime>

namespace elvor::cli {

namespace {

const char kTelegramUsage[] = "telegram show|set mbus|modbus A|B|C|D [INDEX...]";

TelegramProtocol protocolArg(const QString &text)
{
    // The match is case-insensitive, so "MBUS" and "ModBus" are both accepted.
    const QString t = text.toLower();
    if (t == QLatin1String("mbus"))
        return TelegramProtocol::MBus;
    if (t == QLatin1String("modbus"))
        return TelegramProtocol::Modbus;
    throw UsageError(QStringLiteral("the protocol is mbus or modbus, not \"%1\"").arg(text));
}

int lineArg(const QString &text)
{
    const QString t = text.toUpper();
    // Accepts one letter from A up to TelegramLineCount - 1 letters after it, in either case, and
    // maps it to a 0-based line: "c" gives 2.
    if (t.size() == 1 && t.at(0) >= u'A' && t.at(0) < QChar(u'A' + TelegramLineCount))
        return t.at(0).unicode() - u'A';
    throw UsageError(QStringLiteral("the line is A, B, C or D, not \"%1\"").arg(text));
}

// The window's rules for a list the user builds: catalogue items only, each once, at least one.
QByteArray telegramFromNumbers(const QStringList &numbers, qsizetype catalogueSize)
{
    if (numbers.isEmpty())
        throw UsageError(QStringLiteral("an empty telegram cannot be written: give at least one INDEX"));
    QByteArray bytes;
    for (const QString &n : numbers) {
        // Each 1-based catalogue number becomes a 0-based byte, keeping the given order: "3 1"
        // gives the bytes 2 and 0.
        const char b = char(parseNumber(n, 1, catalogueSize, QStringLiteral("INDEX")) - 1);
        if (bytes.contains(b))
            throw UsageError(QStringLiteral("item %1 is given twice").arg(n));
        bytes.append(b);
    }
    return bytes;
}

} // namespace

int telegramCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {});
    const QStringList &p = a.positional();
    // `show` takes exactly an action, a protocol and a line. `set` takes at least those three, and
    // telegramFromNumbers rejects an empty INDEX list.
    if (p.size() < 3 || (p[0] != QLatin1String("show") && p[0] != QLatin1String("set"))
        || (p[0] == QLatin1String("show") && p.size() != 3))
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(QLatin1String(kTelegramUsage)));
    const TelegramProtocol protocol = protocolArg(p[1]);
    const int line = lineArg(p[2]);
    session.open();
    const QStringList catalogue = readTelegramCatalogue(session.commands());
    if (p[0] == QLatin1String("set")) {
        const QByteArray bytes = telegramFromNumbers(p.mid(3), catalogue.size());
        writeTelegram(session.commands(), protocol, line, bytes);
    }
    TelegramListLogic list;
    list.load(catalogue, readTelegram(session.commands(), protocol, line));
    for (const QString &entry : list.telegram())
        out << entry.section(QLatin1Char(':'), 0, 0) << '\t' << entry.section(QStringLiteral(":  "), 1) << '\n';
    return ExitOk;
}

int modbusMapCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {QStringLiteral("--decimal"), QStringLiteral("--no-date")});
    a.requirePositional(0, QStringLiteral("modbus-map [--decimal] [--no-date]"));
    session.open();
    const ModbusMapSource source = readModbusMapSource(session.commands());
    const QString date = a.flag(QStringLiteral("--no-date"))
                             ? QString()
                             : Locale::current().formatDateTime(QDateTime::currentDateTime());
    for (const QString &line : modbusMapReport(source, !a.flag(QStringLiteral("--decimal")), date))
        out << line << '\n';
    return ExitOk;
}

} // namespace elvor::cli
