#pragma once

#include <QString>

namespace elvor {

struct DeviceStateImage;

// The device parameter file (".e20"): an INI file in code page 1250 with one section per device
// record. See ParameterFile.cpp for the sections, keys, defaults and rules.

constexpr const char *ParameterFileSuffix = "e20";

// Writes every section from the image into the file at path. Sections that hold a whole list
// (menus, messages, constants, sums, telegrams, pulse outputs) are erased first; elsewhere keys
// the writer does not touch keep their old values, and before the calibration sections are
// overwritten their old values are copied into the backup sections AD_zal, DA_zal, DA1_zal,
// DA2_zal. Floats are written with the decimal separator of Locale::current().
//
// The file is replaced atomically: on any failure (InputError with the path and the reason) the
// old file stays as it was.
void WriteParameterFile(const DeviceStateImage &image, const QString &path);

// Reads the sections of the file into the image, missing keys giving their defaults. Floats are
// read with either decimal separator. User and metrological constants are strict: "NAN" is the
// not-a-number pattern 0xFFC00000, any other text that is not a number raises the conversion
// error. Everywhere else a float that does not convert, "NAN" included, gives the key's default,
// and an integer that does not convert or does not fit its field gives its default. A count
// beyond what a device record can hold raises InputError naming the section and key.
//
// The image changes only when the whole file was read: after any error it is as it was. A
// missing file raises InputError (there is nothing to load).
void ReadParameterFile(DeviceStateImage &image, const QString &path);

} // namespace elvor
