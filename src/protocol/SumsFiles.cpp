/*
 * Helpers for a device's sums result files and their time texts. They read the device's serial and
 * type, choose the folder and file base of its files, and convert period and counter texts to and
 * from seconds.
 */
#include "protocol/SumsFiles.h"

#include "base/Folders.h"
#include "device/IdentityReader.h"
#include "link/LinkError.h"
#include "model/DeviceIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace elvor {

void readMeasuredDevice(DeviceCommands &commands, QString &serial, QString &type)
{
    try {
        const DeviceIdentity id = readDeviceIdentity(commands);
        // Only non-empty fields replace the caller's values, and a DeviceError leaves both as they
        // were.
        if (!id.serial.isEmpty())
            serial = id.serial;
        if (!id.typ.isEmpty())
            type = id.typ;
    } catch (const DeviceError &) {
        // The values given stand for a device that does not tell.
    }
}

QString sumsFolder(const QString &pathSetting)
{
    QString folder = pathSetting;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = DocumentsFolder();
    // A trailing separator is ensured so callers can append file names directly.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

QString sumsFileBase(const QString &folder, const QString &serial)
{
    QString safe = serial.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    // For example, the serial " AB 12/3" becomes "AB_12_3", giving folder + "Sumy_820_AB_12_3".
    safe.replace(unsafe, QStringLiteral("_"));
    QString f = folder;
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')) && !f.endsWith(QLatin1Char('\\')))
        f += QLatin1Char('/');
    return f + QStringLiteral("Sumy_820_") + safe;
}

int periodSeconds(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // Two parts are read as H:MM and three as H:MM:SS. The seconds are checked for 0..59 but not
    // counted, so "0:05:30" gives 300 and "0:30" gives 1800.
    if (parts.size() < 2 || parts.size() > 3)
        return -1;
    int h = 0, m = 0;
    bool ok1 = false, ok2 = false;
    h = parts[0].toInt(&ok1);
    m = parts[1].toInt(&ok2);
    if (!ok1 || !ok2 || h < 0 || m < 0 || m > 59)
        return -1;
    if (parts.size() == 3) {
        bool ok3 = false;
        const int s = parts[2].toInt(&ok3);
        if (!ok3 || s < 0 || s > 59)
            return -1;
    }
    return h * 3600 + m * 60;
}

QString periodText(int seconds)
{
    // For example, 3725 gives "1:02:05"; the hours are not wrapped at 24.
    return QString::asprintf("%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

int protocolPeriodSeconds(const QString &minutes)
{
    const QString t = minutes.trimmed();
    // Empty, unparsable or non-positive text gives 60 seconds; "60" gives 3600.
    if (t.isEmpty())
        return 60;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v <= 0)
        return 60;
    return v * 60;
}

QString counterText(qint64 seconds)
{
    const bool negative = seconds < 0;
    qint64 s = negative ? -seconds : seconds;
    // For example, 90061 gives "0001 - 01:01:01", and -90061 gives the same text with a leading
    // "-".
    const QString t = QString::asprintf("%4.4lld - %2.2lld:%2.2lld:%2.2lld", s / 86400, s / 3600 % 24, s / 60 % 60, s % 60);
    return negative ? QStringLiteral("-") + t : t;
}

} // namespace elvor
