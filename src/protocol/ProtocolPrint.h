#pragma once

#include "protocol/CalibrationReport.h"
#include "protocol/ProtocolChecks.h"

#include <QBitArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace elvor {

class HeaderGrid;
class IniFile;
class ProtocolDocument;
struct OutputsTable;
struct ProtocolTable;

// The print and export of a protocol: the protocol's tables laid out as grids, the summaries of
// the sums and maxima measurements (".mit" file), and the whole document as plain text, HTML or
// CSV.

enum class PrintFormat { Txt = 0, Html = 1, Csv = 2 };
constexpr int PrintSwitchCount = 49;
constexpr int SwitchSumsSummary = 44, SwitchMaximaSummary = 45, SwitchOutputs = 46, SwitchNote = 47,
              SwitchConclusion = 48;

struct PrintOptions {
    PrintFormat format = PrintFormat::Txt;
    int separator = 1;          // 0 ",", 1 ";", 2 tab
    int tab = 9;                // SETabulator
    int tabSums = 16;           // SETabSumy
    bool frame = false;         // "Rámečky"
    QBitArray switches = QBitArray(PrintSwitchCount, true);
    QString mitFile;            // empty or missing: no summaries
    CheckMode mode = CheckMode::Normal;
    int plusDecimals = 2;
    QDateTime now = QDateTime::currentDateTime();
};

// Switch k (0..43) of circuit c and table position: 0..5 the pressure tables, 6 water, 7 flow,
// 8 condensate, 9 condensate flow, 10 sums.
int printSwitchOf(const ProtocolTable &table);
// The item texts of the 49 switches, for the window's check list.
QStringList printSwitchTexts();

// A protocol table as its grid: rows 0..5 the head (inputs that stand once, the measured
// pressure), rows 6 and 7 the headings, then one row per point; the first four columns hold the
// point's inputs, then three columns per quantity (set or reference value, measured value, error
// or the limits in MinMax mode, the quantity's heading above the middle one).
ReportGrid protocolTableGrid(const ProtocolTable &table, int plusDecimals);
// The current outputs: three columns per output (rows 0..2 head, row 3 spare, points from 4).
ReportGrid outputsGrid(const OutputsTable &outputs);
// The summaries of the ".mit" file (7 and 4 columns).
ReportGrid sumsSummaryGrid(const IniFile &mit);
ReportGrid maximaSummaryGrid(const IniFile &mit);

// Text layouts (w: the column width; a longer text is kept whole).
QStringList txtProtocolTable(const ReportGrid &g, int w);
QStringList txtSumsSummary(const ReportGrid &g, int w);
QStringList txtMaximaSummary(const ReportGrid &g, int w);
QStringList txtOutputs(const ReportGrid &g, int w);
// HTML and CSV forms of a grid.
QStringList htmlGrid(const ReportGrid &g, bool frame);
QStringList csvGrid(const ReportGrid &g, QChar separator);
// The finishing replacements of an HTML line.
QString finishHtmlLine(QString line);

// The whole document.
QStringList assembleProtocol(const ProtocolDocument &doc, const PrintOptions &options);

// Default file name: folder of `lastName` + configuration name without extension + "_d" +
// yyyymmdd + the format's extension (".txt", ".HTM", ".CSV").
QString defaultPrintName(const QString &lastName, const QString &patPath, PrintFormat format, const QDate &today);

// Writes the lines atomically (UTF-8, CR LF). Throws InputError.
void savePrintFile(const QString &path, const QStringList &lines);

// The quick export of the first pressure table of circuit 1 ("p1_1"): its grid as CSV lines with
// ";" between the cells. Throws InputError when the protocol has no such table.
QStringList firstTableCsv(const ProtocolDocument &doc, CheckMode mode, int plusDecimals);
// Where that export goes unless the user chooses otherwise: the data folder + "SGP1.csv".
QString firstTableCsvName();

} // namespace elvor
