#pragma once

#include "protocol/ProtocolTables.h"

#include <QList>
#include <QString>

namespace elvor {

class IniFile;
class PatFile;
struct PatCircuit;

// A number as the header and the tables show it: rounded to `precision` significant digits,
// then written with `digits` decimals and the locale's separator; a number whose integer part
// has more digits than `precision` is written in exponent form.
QString fixedText(double value, int precision, int digits);

// The "Hlavička" grid: a summary of the device and of each circuit's configuration at the top
// of a protocol (serial number, type, atmospheric pressure, tolerance conventions, then per
// circuit the medium block, sensor lines, flow element and, for gas, compressibility and
// composition). Cells are addressed by row and column; the grid has 7 columns.
struct HeaderCell {
    QString text;
    bool bold = false;
};

class HeaderGrid {
public:
    static constexpr int Columns = 7;
    static const int ColumnWidths[Columns];   // 120 x5, 220, 1

    QString text(int row, int col) const;
    bool bold(int row, int col) const;
    int rowCount() const { return rows_; }
    void setRowCount(int rows);
    void set(int row, int col, const QString &text, bool bold = false);
    // Tab-separated rows, trailing empty cells dropped (for scripts and tests).
    QStringList lines() const;

private:
    QList<QList<HeaderCell>> cells_;
    int rows_ = 0;
};

// The device model as the configuration names it ("ELVOR 20").
QString modelName(const PatFile &pat);

// Builds the grid from the configuration description (its raw INI for the gas component list)
// and the global tolerances of the protocol data file.
HeaderGrid buildHeaderGrid(const PatFile &pat, const IniFile &patIni, const GlobalTolerances &tol);

// Window caption "Protokol   Typ: <model> <type>     výrobní číslo: <serial>".
QString protocolCaption(const PatFile &pat);

} // namespace elvor
