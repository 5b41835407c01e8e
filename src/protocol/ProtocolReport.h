#pragma once

#include "protocol/CalibrationReport.h"
#include "protocol/ProtocolPrint.h"
#include "protocol/ReportDocuments.h"

namespace elvor {

class ProtocolDocument;

// The calibration report of one circuit of an open protocol: identity, the circuit's
// configuration (the record of its medium as the configuration holds it), its protocol header and
// the tables that are visible and switched on.
ReportInput buildReportInput(const ProtocolDocument &doc, int circuit, const PrintOptions &options);
ReportNumbers reportNumbers(const ProtocolDocument &doc, int circuit);

struct ProtocolReportResult {
    QString xml;
    ReportOutcome documents;
};
// Writes the XML (base + ".XML" unless the name already ends so) and, when `withDocuments`,
// the PDF documents the header's numbers call for beside it. Throws InputError.
ProtocolReportResult exportProtocolReport(const ProtocolDocument &doc, int circuit, const PrintOptions &options,
                                          const QString &xmlPath, const ReportTools &tools, bool withDocuments,
                                          const std::function<void(const QString &)> &progress = {});

} // namespace elvor
