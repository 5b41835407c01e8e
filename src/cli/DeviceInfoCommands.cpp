/*
 * Carries out identify and clock. identify prints the identity fields, a blank line, then label
 * and value pairs taken from two text objects. clock prints the device's clock text. With --set,
 * it packs now or a given date and time into a PkTime, writes it as one 32-bit value to the XTime
 * block at offset 0, and echoes it.
 */
#include "cli/Cli.h"

#include "base/Errors.h"
#include "model/Bytes.h"
#include "device/DeviceClock.h"
#include "model/DeviceIdentity.h"
#include "model/PkTime.h"
#include "model/TextObject.h"
#include "device/TextObjectReader.h"
#include "device/IdentityReader.h"

#include <QDateTime>

namespace elvor::cli {

int identifyCommand(Session &session, const QStringList &args, QTextStream &out)
{
    CommandArgs(args, {}, {}).requirePositional(0, QStringLiteral("identify"));
    session.open();
    const DeviceIdentity id = readDeviceIdentity(session.commands());
    out << "serial=" << id.serial << '\n'
        << "type=" << id.typ << '\n'
        << "calc-version=" << id.calcVersion << '\n'
        << "security=" << (id.security ? "on" : "off") << '\n'
        << '\n';
    const TextObject labels = readTextObject(session.commands(), XElvor, IdentityLabelsSubcode);
    const TextObject values = readTextObject(session.commands(), XElvor, IdentityValuesSubcode);
    // The label object decides how many lines print; each label is paired with the value at the
    // same index.
    for (qsizetype i = 0; i < labels.count(); ++i)
        out << labels.line(i) << '\t' << values.line(i) << '\n';
    return ExitOk;
}

int clockCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--set")}, {});
    a.requirePositional(0, QStringLiteral("clock [--set now|'D.M.YYYY H:MM:SS']"));
    const auto set = a.value(QStringLiteral("--set"));
    if (!set) {
        session.open();
        out << ReadDeviceClockText(session.commands()) << '\n';
        return ExitOk;
    }
    // The time is parsed before the port opens, so bad input fails first. simplified() collapses
    // runs of spaces, leaving the date in parts[0] and the time in parts[1]; packPkTimeText takes
    // the time first.
    PkTime t = 0;
    if (set->trimmed().compare(QLatin1String("now"), Qt::CaseInsensitive) == 0) {
        t = DateTimeToPkTime(QDateTime::currentDateTime());
    } else {
        const QStringList parts = set->simplified().split(QLatin1Char(' '));
        if (parts.size() != 2)
            throw UsageError(QStringLiteral("--set takes now or 'D.M.YYYY H:MM:SS', not \"%1\"").arg(*set));
        try {
            t = packPkTimeText(parts[1], parts[0]);
        } catch (const InputError &e) {
            throw UsageError(QStringLiteral("--set \"%1\": %2").arg(*set, e.message()));
        }
    }
    session.open();
    QByteArray raw;
    appendU32(raw, t);
    session.commands().writeBlock(XTime, 0, raw);
    out << PkTimeToText(t) << '\n';
    return ExitOk;
}

} // namespace elvor::cli
