#pragma once

#include <QString>
#include <compare>
#include <optional>

namespace elvor {

// The program's version as four numbers: major, minor, release, build. Versions compare by
// major, then minor, then release, then build.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;

    auto operator<=>(const ProgramVersion &) const = default;
    // "%d.%d.%d.%d"
    QString text() const;
    // Exactly four decimal numbers separated by "." (blanks around them allowed); nothing
    // otherwise.
    static std::optional<ProgramVersion> parse(const QString &text);
};

// The version of this program.
ProgramVersion programVersion();

} // namespace elvor
