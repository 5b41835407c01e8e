#pragma once

#include "archive/dbf/DbfHeader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace elvor {

class DeviceCommands;

// The quantities a board test logs, by the names the device lists.
struct BoardTestNames {
    QStringList system;     // code 25, names at Subcode 0, values at 0x01000000 (floats)
    QStringList sums;       // code 21, names at 0, values at 0x03000000 (10-byte extended)
    QStringList instant;    // code 25, names at 0x40000000, values at 0x41000000 (floats)
    QStringList userSums;   // code 24, names at 0, values at 0x03000000 (10-byte extended)
};

// One row: the device time as text and the values in the order of the names.
struct BoardTestSample {
    QString time;
    QList<double> system;
    QList<double> sums;
    QList<double> instant;
    QList<double> userSums;
};

// Reads the names once and a sample per row. Link and device errors pass on.
class BoardTestReader {
public:
    explicit BoardTestReader(DeviceCommands &commands) : commands_(commands) {}
    BoardTestNames readNames(bool withUserSums);
    BoardTestSample read(bool withUserSums);

private:
    DeviceCommands &commands_;
};

// The first logging window's three tables: the chosen one (field ELVOR, then thirty float fields
// Item_0 to Item_29, the system variables), and beside it the chosen name followed by "_sum.dbf"
// (the sums) and "_ok.dbf" (the instantaneous variables), each with ELVOR and Item_0 up to the
// number of names the device lists. Missing tables are created; a row fills the fields that the
// table has, in the order of the names, and leaves the others empty.
class BoardTestTables {
public:
    static constexpr int SystemFields = 30;

    BoardTestTables(const QString &path, const BoardTestNames &names);
    QString path() const { return path_; }
    QString sumsPath() const;
    QString instantPath() const;
    void append(const BoardTestSample &sample);

private:
    QString path_;
};

// The second logging window's one table: Popis (a description the user types, 25 characters),
// ELVOR (the time, 25 characters), then one float field per listed name: SP_, SUMA_, OK_ and
// USRSUMA_ followed by the number from 1.
class BoardTestFile {
public:
    static QVector<FieldDef> fieldsFor(const BoardTestNames &names);

    // Creates the table when it does not exist.
    BoardTestFile(const QString &path, const BoardTestNames &names);
    QString path() const { return path_; }
    void append(const QString &description, const BoardTestSample &sample);

    // What the window keeps in the INI file of the table's name with the extension ".ini":
    // section D keys Popis, CBAlligment, CBFormat; section visible keys A + column index.
    struct ViewSettings {
        QString description;
        int alignment = 0;   // 0 left, 1 right, 2 centred
        int format = 0;      // 0 "default", n: "0.0..." with n decimals (1 to 17)
        QList<bool> visible;
    };
    static QString settingsPath(const QString &tablePath);
    static ViewSettings loadSettings(const QString &tablePath, int columns);
    static void saveSettings(const QString &tablePath, const ViewSettings &settings);
    // The format list: "default", "0.0", "0.00", ... up to seventeen decimals.
    static QStringList formatTexts();
    static QString formatValue(double value, int format);
    // The texts of one row as the table shows them: description, time, then the values of every
    // listed name in the given format.
    static QStringList rowTexts(const QString &description, const BoardTestSample &sample, int format);
    // The same for the three tables' view: the time, then the system variables of Item_0 to
    // Item_29.
    static QStringList threeTableRowTexts(const BoardTestSample &sample);

private:
    QString path_;
};

} // namespace elvor
