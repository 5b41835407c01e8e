/*
 * Converts the circuit name between what the user types and what the display gets: escapes "\0" to
 * "\F" map to characters 16 to 31 and back, and encode() flattens each line, pads the first and
 * lets TextObject encode both in the code page.
 */
#include "config/CircuitName.h"

#include "base/CodePage.h"
#include "model/TextObject.h"

namespace elvor {

namespace {

QString oneLine(QString s)
{
    // CR LF goes first so that it yields one blank, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

CircuitName CircuitName::fromText(const TextObject &text)
{
    return CircuitName{text.line(0), text.line(1)};
}

QString CircuitName::replaceEscapes(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar d = line.at(i + 1);
            int code = -1;
            // Digits give 16 to 25 and A to F give 26 to 31, so "\B" becomes 27; lower-case
            // letters, any other character after the backslash and a final backslash stay as
            // typed.
            if (d >= QLatin1Char('0') && d <= QLatin1Char('9'))
                code = 16 + (d.unicode() - u'0');
            else if (d >= QLatin1Char('A') && d <= QLatin1Char('F'))
                code = 26 + (d.unicode() - u'A');
            if (code >= 0) {
                out.append(QChar(code));
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QString CircuitName::showEscapes(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        const int code = c.unicode();
        // Character 27 prints as "\B", so showEscapes undoes replaceEscapes.
        if (code >= 16 && code <= 31)
            out.append(QLatin1Char('\\')).append(QString::number(code - 16, 16).toUpper());
        else
            out.append(c);
    }
    return out;
}

QByteArray CircuitName::encode(int codePage, int padFirstTo) const
{
    // leftJustified only pads: "Kotel" with padFirstTo 8 becomes "Kotel" plus three blanks, and a
    // longer line keeps its length.
    const QString first = oneLine(line1).leftJustified(padFirstTo, QLatin1Char(' '));
    return TextObject({first, oneLine(line2)}).encode(codePage);
}

} // namespace elvor
