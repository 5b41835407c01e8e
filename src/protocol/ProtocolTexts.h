#pragma once

#include <QString>

namespace elvor {

// Registered texts of the protocol window (section DProtokol) and of the measurement window
// (section DProtMer); each .cpp registers the keys it uses.
QString protocolText(const char *key);
QString protMerText(const char *key);

} // namespace elvor
