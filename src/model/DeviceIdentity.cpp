#include "model/DeviceIdentity.h"

#include <QRegularExpression>

namespace elvor {

DeviceIdentity deriveDeviceIdentity(const QStringList &valueLines,
                                    const std::function<QStringList()> &readOlderLines)
{
    DeviceIdentity id;

    // Newer firmware lists 7 values with the serial second; older firmware keeps the serial as
    // the first line of its own object.
    QString serial;
    if (valueLines.size() == 7) {
        serial = valueLines.at(1);
    } else {
        const QStringList older = readOlderLines();
        serial = older.value(0);
    }
    if (serial.isEmpty() || serial == QString(QChar(u'\0')))
        serial = QStringLiteral("default");
    id.serial = serial.left(SerialWidth);

    for (const QString &line : valueLines) {
        if (line.contains(QLatin1String("TYP")))
            id.typ = line.mid(3, TypWidth);
        if (line.contains(u'.') && line.contains(u'/'))
            id.calcVersion = line.left(CalcVersionWidth);
    }

    id.security = valueLines.isEmpty() || valueLines.last() != QLatin1String("no");
    return id;
}

QString serialFileStem(const QString &serial)
{
    QString name;
    for (const QChar c : serial) {
        const bool bad = c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("/\\:*?\"<>|").contains(c);
        name.append(bad ? QLatin1Char('_') : c);
    }
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    name.replace(dots, QStringLiteral("_"));
    // Windows drops dots and blanks at the end of a name; a leading dot hides the file elsewhere.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    while (!name.isEmpty() && (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' '))))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("default");
    return name;
}

} // namespace elvor
