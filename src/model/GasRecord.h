#pragma once

#include "model/PkTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace elvor {

// The gas composition of a gas circuit (command 14): eight parameters whose meaning depends on
// the compressibility method of the device's application, and a list of their past settings.
namespace GasObjects {
constexpr quint8 Command = 14;
constexpr quint32 LabelsSubcode = 0;              // text: 8 labels; block: the change list
constexpr quint32 CurrentSubcode = 0x01000000u;   // text: method name; block: current record
constexpr quint32 WriteSubcode = 0;               // the 8 floats
constexpr quint32 EraseSubcode = 0x01000000u;     // a write of 0 bytes empties the change list
constexpr int ParameterCount = 8;
} // namespace GasObjects

// One 40-byte record: the current parameters or one change of the list.
struct GasRecord {
    static constexpr int Size = 40;

    std::array<float, GasObjects::ParameterCount> params{};
    PkTime time = 0;       // of the setting
    quint8 author = 0;     // who set them (change records)
    quint8 method = 0;     // compressibility method (current record)
    quint8 count = 0;      // records in the change list (current record)

    // The first 40 bytes; a shorter record throws InputError.
    static GasRecord decode(const QByteArray &bytes, qsizetype offset = 0);
    QByteArray encode() const;
    // The 32 bytes a parameter write sends.
    QByteArray parameterBytes() const;

    bool operator==(const GasRecord &) const = default;
};

// The consecutive 40-byte records of a change list; bytes that do not make a whole record are
// ignored.
QList<GasRecord> decodeGasChanges(const QByteArray &bytes);

// Names of the methods 1 to 9 ("K = 1" .. "Peng Robinson Gasem"); empty for any other code.
QString gasMethodName(int method);
constexpr int GasMethodCount = 9;
// "Bez Hesla", "Uživatel", "Metrolog", "Default" (3 and 255), anything else "Chyba".
QString gasAuthorText(int code);

// The columns of a change archive table: field 0 the time, 1 to 5 by method, then mi_g, kappa,
// Suht.c and the author.
namespace GasArchiveFields {
constexpr int Count = 10;
constexpr int TimeWidth = 24;
constexpr int ValueWidth = 12;
constexpr int AuthorWidth = 10;
} // namespace GasArchiveFields
// The names of fields 0 to 9 for a method (an unknown method gets those of method 1).
QStringList gasArchiveFieldNames(int method);
// Display labels of fields 1 to 4; empty texts where the method has none.
QStringList gasArchiveLabels(int method);
// Whether field 1..5 is shown for the method (fields 0 and 6..9 always are).
bool gasArchiveFieldVisible(int field, int method);
// The method a table was made for, from the names of its fields 1 and 3.
int gasMethodOfFields(const QString &field1, const QString &field3);
// The 10 texts of a table row for one change record.
QStringList gasArchiveRow(const GasRecord &record);

// How the dialog's eight edits behave for a method.
struct GasEditRule {
    bool visible = true;
    bool enabled = true;
    double min = 0;    // min == max == 0: no limit
    double max = 0;
    int decimals = 4;

    bool limited() const { return !(min == 0 && max == 0); }
    bool accepts(double value) const { return !limited() || (value >= min && value <= max); }
};
// Edits whose label is empty are hidden whatever the method says.
std::array<GasEditRule, GasObjects::ParameterCount> gasEditRules(int method, const QStringList &labels);

// "[ t = %7.3f °C  pa = %10.7f MPa abs ]"; a value that was not found is given as -1000.
QString gasReferenceText(double temperature, double pressure);
constexpr double GasReferenceMissing = -1000.0;

} // namespace elvor
