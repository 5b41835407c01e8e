#pragma once

#include <QString>
#include <QStringList>

namespace elvor {

class DeviceCommands;

// The serial number and type that name the measured device in the result files. What the device
// does not tell (an older device without identity objects) keeps the value given, the
// placeholders of a new measurement.
void readMeasuredDevice(DeviceCommands &commands, QString &serial, QString &type);

// The folder of the sums and maxima result files. The setting holds a folder; a value that is
// not an existing folder (an empty one, the file name older settings kept there) falls back to
// the devices' documents folder.
QString sumsFolder(const QString &pathSetting);
// "Sumy_820_" + serial: the base of the ".txt", "._in" and ".mit" files of one device, in the
// folder. A serial is a device text, so anything but letters, digits, '-' and '_' in it becomes
// '_' and cannot lead the name out of the folder.
QString sumsFileBase(const QString &folder, const QString &serial);

// The period of the picker as seconds: "1:00:00", "00:05:00", "0:30"; seconds given are cut off.
// -1 when the text is no period.
int periodSeconds(const QString &text);
// "H:MM:SS".
QString periodText(int seconds);
// The protocol's sum duration in minutes: "60" is one hour, another number v is v minutes, an
// empty text is one minute.
int protocolPeriodSeconds(const QString &minutes);
// Days - hh:mm:ss of a second counter: "%4.4d - %2.2d:%2.2d:%2.2d".
QString counterText(qint64 seconds);

} // namespace elvor
