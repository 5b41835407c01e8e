#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace elvor {

// One cell of a protocol grid as the report reads it: the text shown and the hidden slot (the
// INI key of the value, or a prefix the sums table keeps there).
struct ReportCell {
    QString text;
    QString hidden;
};

// A protocol grid: rows of cells, every row as wide as `columns`.
class ReportGrid {
public:
    ReportGrid() = default;
    ReportGrid(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return int(cells_.size()); }
    QString text(int c, int r) const;
    QString hidden(int c, int r) const;
    void set(int c, int r, const QString &text, const QString &hidden = {});

private:
    int columns_ = 0;
    QVector<QVector<ReportCell>> cells_;
};

using ReportAttributes = QList<QPair<QString, QString>>;

// The table elements in their order in the document.
enum class ReportTableKind { Tlak1, Tlak2, Tlak3, Tlak4, Tlak5, Tlak6, Teplota, Prutok, Tkond, Qkond, Suma };
QString reportTableElement(ReportTableKind kind);

struct ReportTable {
    ReportTableKind kind = ReportTableKind::Tlak1;
    ReportGrid grid;
    // The differential-pressure ratio of cascaded transmitters (flow and condensate flow tables);
    // 0 when not cascaded.
    double cascadeRatio = 0;
};

// Everything one circuit's report holds. Attribute lists are written in their order.
struct ReportInput {
    QString built;                   // build date and time (text of "sestaven")
    ReportAttributes info, common;
    QString mediumElement;           // "para", "kond", "voda" or "plyn": the one that is filled
    ReportAttributes medium;
    ReportAttributes protokol;
    QList<ReportTable> tables;       // only the tables that are visible and switched on
};

// "para", "ipara", … by the circuit's measurement type; type 4 with the flow at location 2 is
// "kondenzat".
QString reportApplication(int measurementType, int flowLocation);
// The compressibility method's name in the report: Kompres 0 → "1"; Kompres 1 by Mode 0..3
// ("AGA_NX_19", "AGA_NX_19mod", "AGA8_92DC", "SGERG88"); Kompres 2 by Leyd 0..6 ("VirLeyden",
// "VirBerlin", "VDW", "RK", "SRK", "PR", "PRG"). AGA8 92DC and the Berlin virial method have no
// code of their own in older style sheets; they get the next free ones here.
QString reportCompressibility(int kompres, int subcode);

// The exported rows of a table element, as attribute name → LaTeX row, with "format" and
// "iformat" and the heading attributes, in document order.
ReportAttributes reportTableAttributes(const ReportTable &table);

// The XML document of one circuit (UTF-8, with declaration). Throws InputError when it cannot be
// written.
QByteArray reportXml(const ReportInput &input);
void saveReportXml(const ReportInput &input, const QString &path);

// The document kinds and the condition that selects each: the certificate numbers filled in on
// the circuit's protocol header.
struct ReportKind {
    QString styleSheet;      // "over.xsl"
    QString suffix;          // "_over"
    QString progressText;    // "Potvrzení o ověření"
};
struct ReportNumbers {
    QString overeni, kalibrace, pps, protokol;
};
QList<ReportKind> reportKinds(const ReportNumbers &numbers);

} // namespace elvor
