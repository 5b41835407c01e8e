#pragma once

#include "model/PkTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace elvor {

// The device describes its quantities itself: for every group a text object with one name per
// line and a value object with a time stamp and one float per name. Nothing here knows how many
// entries a group has or what they mean; names, order and count come from the device.

// The groups of variables and constants, one per variable view.
enum class VariableGroupId { System, Instant, Auxiliary, Fixed, User, Metrological };

struct VariableGroup {
    VariableGroupId id;
    const char *key;            // short name for the command line: system, instant, aux, fixed, user, metro
    const char *caption;        // Czech name of the group (UTF-8), the default caption of its view
    quint8 command;
    quint32 namesSubcode;       // text object, one name per line
    quint32 valuesSubcode;      // pkTime + one float per name (read with readBlock)
    bool hasHints;              // the text form of the values subcode holds one hint per entry
    bool hasLimits;             // writable groups: two limit objects and a unit object
    quint32 firstLimitSubcode;
    quint32 secondLimitSubcode;
    quint32 unitsSubcode;
    bool writable;

    quint32 hintsSubcode() const { return valuesSubcode; }
};

// The six groups in menu order: system, instantaneous and auxiliary variables, fixed, user and
// metrological constants.
const std::array<VariableGroup, 6> &variableGroups();
const VariableGroup &variableGroup(VariableGroupId id);
// By the command-line key (case-insensitive); null when there is no such group.
const VariableGroup *variableGroupByKey(const QString &key);

// readBlock delivers at most 255 bytes: a pkTime and 62 floats.
constexpr int MaxGroupValues = 62;
// The not-a-number pattern that travels for a value that has none.
constexpr quint32 NanValueBits = 0xFFC00000u;

// A value object: the device time of the reading and the floats in the order of the names, kept
// as their bit patterns so that a NaN goes back exactly as it came.
struct ValueObject {
    PkTime time = 0;
    QList<quint32> bits;

    // Bytes 0..3 the pkTime, then one little-endian float per entry; at most MaxGroupValues of
    // them, and bytes that do not make a whole float are ignored. Fewer than 4 bytes throw
    // InputError (no time stamp).
    static ValueObject decode(const QByteArray &bytes);
    qsizetype count() const { return bits.size(); }
    float value(qsizetype i) const;
};

// A limit object: one float per entry from byte 0 (no time stamp); a partial float at the end
// is ignored.
QList<float> decodeLimitObject(const QByteArray &bytes);

float floatFromBits(quint32 bits);
quint32 bitsFromFloat(float value);   // any NaN gives NanValueBits
bool isNanBits(quint32 bits);

// Number texts. The decimal separator is that of Locale::current().
// A variable value: "  %9.9f" (two blanks, at least nine characters, nine decimals); a NaN is
// "NAN" and an infinity "INF"/"-INF", right-aligned in the same nine characters.
QString formatVariableValue(float value);
// A limit: "  %9.4f"; a NaN limit is an empty text.
QString formatLimitValue(float value);
// The permitted-range cell of entry i: first limit, a blank, the unit, second limit.
QString formatLimitsCell(float first, const QString &unit, float second);
// A value text means "no number" when it contains "NAN" (such cells are not editable).
bool isNanText(const QString &text);

// A value typed by the user: trimmed; "NAN" gives NanValueBits, anything else must be a decimal
// number with the locale's separator that fits a single float. Throws InputError (the invalid
// number text naming what was typed) otherwise.
quint32 parseVariableValue(const QString &text);
// The write of a writable group: the floats only, 4 bytes each, no time stamp.
QByteArray encodeValues(const QList<quint32> &bits);

// Limits and units of a writable group. Entries beyond what an object holds have NaN limits and
// an empty unit.
struct GroupLimits {
    QList<float> first;
    QList<float> second;
    QStringList units;

    float firstLimit(qsizetype i) const;
    float secondLimit(qsizetype i) const;
    QString unit(qsizetype i) const { return units.value(i); }
    // The range cell of entry i (formatLimitsCell).
    QString cell(qsizetype i) const { return formatLimitsCell(firstLimit(i), unit(i), secondLimit(i)); }
};

// Text objects from which configuration dialogs fill their choice lists; the index of the
// chosen line is what goes into the device.
enum class PickList {
    InstantVariables,   // 25, 0x40000000: variable of a current output
    Sums,               // 21, 0: sum of a pulse output, sums view
    ErrorMessages,      // 13, 0x40000000
    MenuItems,          // 12, 0x42000000: items of a user menu
    OperatingDisplays,  // 12, 0x44000000: one line per entry of a user menu record
    UserConstants,      // 10, 0x40000000
    TelegramItems,      // 8, 0x40000000: items of M-Bus and Modbus telegrams
    BaudRatesA,         // 8, 0
    BaudRatesB,         // 8, 0x01000000
    DisplayEncodings,   // 16, 0x08000000
    ArchiveGroups,      // 6, 0x40000000
};
struct PickListSource {
    quint8 command;
    quint32 subcode;
};
PickListSource pickListSource(PickList list);


} // namespace elvor
