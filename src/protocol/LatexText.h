#pragma once

#include <QString>

namespace elvor {

// A table cell's text made safe inside a LaTeX table row: the degree sign becomes "$^\circ$", the
// per-cent sign "\%", and every other character that LaTeX reads as markup (\ { } $ & # ^ _ ~) is
// escaped too, so a unit such as "m3_n" or a note with "&" cannot break the row or run a macro.
QString latexEscape(const QString &text);

} // namespace elvor
