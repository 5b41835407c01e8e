/*
 * Formats and parses four-part version numbers, and returns the program's own version, which comes
 * from the build's version macros.
 */
#include "app/ProgramVersion.h"

#include <QStringList>
#include <algorithm>

namespace elvor {

namespace {

// The project's version, given by the build (project(VERSION) in CMakeLists.txt).
constexpr ProgramVersion kThisVersion{ELVOR_VERSION_MAJOR, ELVOR_VERSION_MINOR, ELVOR_VERSION_PATCH,
                                      ELVOR_VERSION_TWEAK};

} // namespace

QString ProgramVersion::text() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

std::optional<ProgramVersion> ProgramVersion::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // "1.2.3" and "1.2.3.4.5" both give nothing.
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        // Blanks around a part are trimmed, so " 1 .2.3.4" parses. "1.+2.3.4" and "1..3.4" fail:
        // the first because toInt would accept the sign, the second because a part is empty.
        const QString p = parts[i].trimmed();
        bool ok = false;
        v[i] = p.toInt(&ok);
        // Digits only: no sign, no blanks inside.
        if (!ok || p.isEmpty() || !std::all_of(p.begin(), p.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            return std::nullopt;
    }
    return ProgramVersion{v[0], v[1], v[2], v[3]};
}

ProgramVersion programVersion()
{
    return kThisVersion;
}

} // namespace elvor
