/*
 * Implements the low-level commands: listing serial ports, raw reads and writes of a CODE/SUBCODE
 * pair, and scanning station addresses. Numeric arguments are range-checked with parseNumber
 * before the session is opened, so a bad value never reaches the device.
 */
#include "cli/Cli.h"

#include "link/SerialTransport.h"
#include "base/CodePage.h"

namespace elvor::cli {

int portsCommand(Session &, const QStringList &args, QTextStream &out)
{
    // ports accepts no positionals and lists ports without opening the session.
    CommandArgs(args, {}, {}).requirePositional(0, QStringLiteral("ports"));
    for (const QString &name : DeviceLink::enumeratePorts())
        out << name << '\n';
    return ExitOk;
}

int readCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--from"), QStringLiteral("--to")}, {QStringLiteral("--text")});
    a.requirePositional(2, QStringLiteral("read CODE SUBCODE [--text] [--from N] [--to N]"));
    const auto code = static_cast<quint8>(parseNumber(a.positional()[0], 0, 255, QStringLiteral("CODE")));
    const auto subcode = static_cast<quint32>(parseNumber(a.positional()[1], 0, 0xFFFFFFFFLL, QStringLiteral("SUBCODE")));
    // Parameters travel as 32-bit values; a negative --to of -1 means "not given".
    const qint32 from = a.value(QStringLiteral("--from"))
        ? static_cast<qint32>(parseNumber(*a.value(QStringLiteral("--from")), INT32_MIN, UINT32_MAX, QStringLiteral("--from")))
        : 0;
    // Values above INT32_MAX are kept as their 32-bit pattern, so 4294967295 gives the same -1 as
    // omitting --to.
    const qint32 to = a.value(QStringLiteral("--to"))
        ? static_cast<qint32>(parseNumber(*a.value(QStringLiteral("--to")), INT32_MIN, UINT32_MAX, QStringLiteral("--to")))
        : -1;
    session.open();
    if (a.flag(QStringLiteral("--text"))) {
        // --text ORs StreamBit into the subcode and decodes the reply with the link's text code
        // page.
        const QByteArray bytes = session.commands().readRequest(code, subcode | StreamBit, from, to, 0);
        const QString text = decodeCodePage(bytes, session.link().textCodePage());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // A reply ending in CRLF leaves an empty last item after the split; dropping it avoids
        // printing a trailing blank line.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString &l : lines)
            out << l << '\n';
    } else {
        // Without --text, the raw reply is printed through hexLines.
        out << hexLines(session.commands().readRequest(code, subcode, from, to, 0));
    }
    return ExitOk;
}

int writeCommand(Session &session, const QStringList &args, QTextStream &)
{
    const CommandArgs a(args, {QStringLiteral("--block-size")}, {});
    a.requirePositional(3, QStringLiteral("write CODE SUBCODE HEXBYTES [--block-size N]"));
    const auto code = static_cast<quint8>(parseNumber(a.positional()[0], 0, 255, QStringLiteral("CODE")));
    const auto subcode = static_cast<quint32>(parseNumber(a.positional()[1], 0, 0xFFFFFFFFLL, QStringLiteral("SUBCODE")));
    const QByteArray data = parseHexBytes(a.positional()[2]);
    // The block size is limited to 0..2040 and defaults to 255.
    const int blockSize = a.value(QStringLiteral("--block-size"))
        ? static_cast<int>(parseNumber(*a.value(QStringLiteral("--block-size")), 0, 2040, QStringLiteral("--block-size")))
        : 255;
    session.open();
    // Nothing is printed on success; the result is reported only through the exit status.
    session.commands().writeStream(code, subcode, data, blockSize);
    return ExitOk;
}

int searchCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--probe-timeout")}, {});
    a.requirePositional(0, QStringLiteral("search [--from A] [--to B] [--probe-timeout MS]"));
    const int from = a.value(QStringLiteral("--from"))
        ? static_cast<int>(parseNumber(*a.value(QStringLiteral("--from")), 0, 250, QStringLiteral("--from"))) : 0;
    // Addresses are limited to 0..250. A --from greater than --to leaves the loop empty, so
    // nothing is printed.
    const int to = a.value(QStringLiteral("--to"))
        ? static_cast<int>(parseNumber(*a.value(QStringLiteral("--to")), 0, 250, QStringLiteral("--to"))) : 250;
    // The probe timeout is applied to the link before it is opened.
    if (a.value(QStringLiteral("--probe-timeout")))
        session.link().setTimeSlotStatus(static_cast<quint32>(
            parseNumber(*a.value(QStringLiteral("--probe-timeout")), 1, 60000, QStringLiteral("--probe-timeout"))));
    session.open();
    // The scan changes the link's station address for every probe, so the configured address is
    // saved here and restored after the loop.
    const quint8 before = session.link().stationAddress();
    for (int address = from; address <= to; ++address) {
        session.link().setStationAddress(static_cast<quint8>(address));
        if (session.commands().sendNke()) {
            out << address << '\n';
            // Each answering address is flushed at once, so a long scan shows results as they are
            // found.
            out.flush();
        }
    }
    session.link().setStationAddress(before);
    return ExitOk;
}

} // namespace elvor::cli
