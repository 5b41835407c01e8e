#include "model/DeviceIdentity.h"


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


} // namespace elvor
