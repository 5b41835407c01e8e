/*
 * Keeps one process-wide map from port names to transport factories. Registration, removal and
 * lookup all pass a name through keyOf, so " sim " and "SIM" share one entry.
 */
#include "transport/Transport.h"

#include <QHash>

namespace elvor {

namespace {
QHash<QString, TransportFactory> &registry()
{
    // A function-local static is built on first use, whatever order other files register in.
    static QHash<QString, TransportFactory> factories;
    return factories;
}
// Blanks are trimmed and letters uppercased, so lookups ignore case. QHash::insert on an existing
// key replaces the earlier factory.
QString keyOf(const QString &name) { return name.trimmed().toUpper(); }
} // namespace

void registerTransport(const QString &portName, TransportFactory factory)
{
    registry().insert(keyOf(portName), std::move(factory));
}

void unregisterTransport(const QString &portName)
{
    registry().remove(keyOf(portName));
}

std::unique_ptr<Transport> createRegisteredTransport(const QString &portName)
{
    auto it = registry().constFind(keyOf(portName));
    if (it != registry().constEnd())
        return (*it)();
    return nullptr;
}

QStringList registeredTransportNames()
{
    // These are the normalised keys, not the spelling given when registering.
    QStringList names = registry().keys();
    names.sort();
    return names;
}

} // namespace elvor
