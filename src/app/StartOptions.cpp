/*
 * Turns the command line into StartOptions, and lets a command-line port stand in the settings
 * record for one run without replacing the saved port.
 */
#include "app/StartOptions.h"

#include "base/Settings.h"

namespace elvor {

StartOptions StartOptions::parse(const QStringList &args)
{
    StartOptions o;
    static const QString portSwitch = QStringLiteral("--port");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Only the two single-dash switches ignore case; "--port" must match exactly.
        if (a.compare(QLatin1String("-servis"), Qt::CaseInsensitive) == 0) {
            o.servis = true;
        } else if (a.compare(QLatin1String("-panel"), Qt::CaseInsensitive) == 0) {
            o.panel = true;
        } else if (a == portSwitch) {
            // A following argument that is blank after trimming counts as missing and is not
            // consumed, so the loop then visits it as an ordinary, ignored argument.
            if (i + 1 < args.size() && !args.at(i + 1).trimmed().isEmpty())
                o.port = args.at(++i).trimmed();
            else
                o.problems.append(QStringLiteral("--port: missing port name"));
        } else if (a.startsWith(portSwitch + QLatin1Char('='))) {
            const QString name = a.mid(portSwitch.size() + 1).trimmed();
            if (name.isEmpty())
                o.problems.append(QStringLiteral("--port: missing port name"));
            else
                o.port = name;
        }
    }
    return o;
}

bool PortOverride::apply(Settings &settings, const QString &port, bool settingsFileExisted)
{
    // With no settings file, saved_ takes the given port, so restore() leaves the new port in the
    // record that is then written.
    saved_ = settingsFileExisted ? settings.SetPC.RS485PortName : port;
    port_ = port;
    settings.SetPC.RS485PortName = port;
    return !settingsFileExisted;
}

void PortOverride::restore(Settings &settings) const
{
    // A port the user picked during the run differs from port_ and is kept.
    if (port_ && settings.SetPC.RS485PortName.compare(*port_, Qt::CaseInsensitive) == 0)
        settings.SetPC.RS485PortName = saved_;
}

} // namespace elvor
