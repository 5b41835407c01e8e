#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace elvor {

class DeviceCommands;
class Prompter;
struct Settings;

// The Modbus RTU input registers under which the device publishes its quantities, computed from
// the device's own name lists and a fixed table of register areas: the address of entry i of a
// group in value format d is the format's base OR the group's base OR the index part (i itself in
// addressing version 2, i times the registers of one value in version 1). Nothing is written to
// the device.

struct ModbusMapGroup {
    const char *title;   // the report's heading (UTF-8)
    quint8 command;      // names object
    quint32 namesSubcode;
    quint16 base;
    QList<int> columns;  // value formats the group is published in
};
// The register areas in report order.
const QList<ModbusMapGroup> &modbusMapGroups();
// The group whose entries with a NaN value are left out (the user constants).
constexpr int ModbusMapUserConstantsGroup = 5;
constexpr quint32 UserConstantValuesSubcode = 0x41000000u;   // command 10
constexpr quint16 UserTelegramRegisterBase = 0x1F80;

// The register of entry `index` of a group in format `column`.
quint32 modbusRegister(int version, quint16 groupBase, int column, int index);

// What the device gave for the report. A group whose names could not be read has no names; a
// group whose later reads failed has `complete` false and is reported up to its header.
struct ModbusMapSource {
    int version = 1;   // 2 when the Modbus telegrams of lines A and B and the catalogue read
    QStringList catalogue;
    QByteArray telegramA;
    QByteArray telegramB;
    QStringList identityLabels;
    QStringList identityValues;
    struct Group {
        std::optional<QStringList> names;
        bool complete = true;
        QList<quint32> values;   // the user constants' value bits, in the order of the names
    };
    QList<Group> groups;   // one per modbusMapGroups() entry
};

// Reads everything the report shows. Errors of the version probe make it version 1 and errors
// while reading a group drop the rest of that group; errors of the identification pass on.
ModbusMapSource readModbusMapSource(DeviceCommands &commands);

// The report line by line; the date line last, left out when `dateLine` is empty.
QStringList modbusMapReport(const ModbusMapSource &source, bool hex, const QString &dateLine);

// The file name offered for the report: the device's serial (made a plain file name) + "_ModBus.txt".
QString modbusMapFileName(const QString &serial);
// Writes the lines, each ended by CR LF, in code page 1250 (UTF-8 with a byte-order mark when a
// line holds characters that page lacks), to a temporary file that then replaces `path`, so a
// failed save leaves any earlier file whole. Throws InputError saying why.
void saveModbusMap(const QStringList &lines, const QString &path);

// The button "Uložit": the save dialog offers the device's serial (read now) + "_ModBus.txt" in
// the folder of the last saved report, the lines are saved and the path chosen becomes the last
// report. Errors are shown through the prompter. Returns the path written, or an empty text when
// the user cancelled or an error was shown.
QString saveModbusMapCommand(DeviceCommands &commands, const QStringList &lines, Settings &settings, Prompter &prompter);

} // namespace elvor
