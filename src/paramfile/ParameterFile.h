#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace elvor {

struct DeviceStateImage;

// The groups of a parameter file that a load can write into a device, in the order it writes them.
enum LoadGroup : int {
    GroupSettings = 0, GroupCircuitName, GroupMenu1, GroupMenu2, GroupMenu3, GroupMessages,
    GroupCurrent1, GroupPulse1, GroupCurrent2, GroupPulse2, GroupMbusA, GroupMbusB, GroupModbusA,
    GroupModbusB, GroupUserConstants, GroupArchive,
};
constexpr int LoadGroupCount = 16;

// What reading a parameter file found besides the values it put into the image.
struct ParameterFileReport {
    // By load group: why the file cannot give that group (a section or key it needs is missing,
    // or the device did not answer it when the file was saved); empty when the file holds it whole.
    std::array<QString, LoadGroupCount> gaps;
    // The records a load writes whole although the file holds only some of their fields: 0xFF
    // for each byte the file gave; every other byte must go back as the device holds it.
    QByteArray settingsMask;
    QByteArray currentOutput1Mask, currentOutput2Mask;
    QByteArray pulseOutput1Mask, pulseOutput2Mask;
    QByteArray archiveConfigMask;
};

// The record a load sends: the device's own record with the bytes the mask marks taken from the
// file's record. Bytes beyond the mask stay the device's.
QByteArray overlayFileBytes(const QByteArray &device, const QByteArray &file, const QByteArray &mask);

// The device parameter file (".e20"): an INI file in code page 1250 with one section per device
// record. See ParameterFile.cpp for the sections, keys, defaults and rules.

constexpr const char *ParameterFileSuffix = "e20";

// Writes every section from the image into the file at path. Sections that hold a whole list
// (menus, messages, constants, sums, telegrams, pulse outputs) are erased first; elsewhere keys
// the writer does not touch keep their old values, and before the calibration sections are
// overwritten their old values are copied into the backup sections AD_zal, DA_zal, DA1_zal,
// DA2_zal. Floats are written with the decimal separator of Locale::current(). Parts the state
// dump could not read (DeviceStateImage::absent) are left out, keys an earlier save put there
// removed, and IDENT/nenacteno names their sections.
//
// The file is replaced atomically: on any failure (InputError with the path and the reason) the
// old file stays as it was.
void WriteParameterFile(const DeviceStateImage &image, const QString &path);

// Reads the sections of the file into the image, missing keys giving their defaults, and reports
// which load groups the file holds whole. Floats are read with either decimal separator. User and
// metrological constants are strict: "NAN" is the not-a-number pattern 0xFFC00000, any other
// text that is not a number raises the conversion error. Everywhere else a float that does not
// convert, "NAN" included, gives the key's default, and an integer that does not convert or does
// not fit its field gives its default. A count that is not a plain decimal number, or is beyond
// what a device record can hold, raises InputError naming the section and key: a list read as
// empty would erase the device's list.
//
// A file without section IDENT (an empty file, random bytes, another kind of file) is not a
// parameter file: InputError. The image changes only when the whole file was read: after any
// error it is as it was. A missing file raises InputError (there is nothing to load).
ParameterFileReport ReadParameterFile(DeviceStateImage &image, const QString &path);

} // namespace elvor
