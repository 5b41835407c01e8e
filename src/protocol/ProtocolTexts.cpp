/*
 * Looks up protocol texts by key in the text registry, under the groups DProtokol and DProtMer.
 */
#include "protocol/ProtocolTexts.h"

#include "base/TextRegistry.h"

namespace elvor {

QString protocolText(const char *key)
{
    // The key is read as Latin-1, so it must hold only Latin-1 characters.
    return registeredText(QStringLiteral("DProtokol"), QLatin1String(key));
}

QString protMerText(const char *key)
{
    return registeredText(QStringLiteral("DProtMer"), QLatin1String(key));
}

} // namespace elvor
