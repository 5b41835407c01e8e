/*
 * Escapes text for LaTeX by copying it character by character and replacing each markup character
 * with its escaped form.
 */
#include "protocol/LatexText.h"

namespace elvor {

QString latexEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x00B0: out += QStringLiteral("$^\\circ$"); break;
        case '%': out += QStringLiteral("\\%"); break;
        case '&': out += QStringLiteral("\\&"); break;
        case '#': out += QStringLiteral("\\#"); break;
        case '_': out += QStringLiteral("\\_"); break;
        case '$': out += QStringLiteral("\\$"); break;
        case '{': out += QStringLiteral("\\{"); break;
        case '}': out += QStringLiteral("\\}"); break;
        case '~': out += QStringLiteral("\\textasciitilde{}"); break;
        case '^': out += QStringLiteral("\\textasciicircum{}"); break;
        case '\\': out += QStringLiteral("\\textbackslash{}"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace elvor
