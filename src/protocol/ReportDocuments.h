#pragma once

#include "protocol/CalibrationReport.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace elvor {

// The outside programs that turn the report's XML into PDF documents, and the folder of the
// style sheets.
struct ReportTools {
    QString styleFolder;   // over.xsl, kal.xsl, pps.xsl, eu.xsl, prot.xsl
    QString java;          // a Java runtime for the processor archive, empty when none
    QString saxonJar;      // the XSLT processor as a Java archive, empty when none
    QString xsltproc;      // the processor used when there is no Java processor
    QString pdflatex;

    bool hasProcessor() const { return (!java.isEmpty() && !saxonJar.isEmpty()) || !xsltproc.isEmpty(); }
};

// Looks for the style sheets beside the program ("report" folder, then the program folder) and
// for the programs: "saxon9.jar" in the program folder or the system's Saxon archive run by
// "java", else "xsltproc"; "pdflatex" through the search path.
ReportTools findReportTools(const QString &programFolder);
// The folder of the style sheets shipped with the program, as found from the program folder.
QString reportStyleFolder(const QString &programFolder);

struct ReportOutcome {
    QStringList documents;   // the PDF files produced
    QStringList skipped;     // kinds whose style sheet is missing
};

// For each kind: the processor turns the XML into LaTeX with the kind's style sheet, pdflatex
// typesets it twice, and the PDF is placed at base + suffix + ".pdf". The work is done in a
// temporary folder under plain names, so the auxiliary files never mix with the user's files and
// a file name with blanks or LaTeX characters cannot confuse the typesetter. A missing program or
// a program that fails throws InputError with its output (the documents made before stay).
ReportOutcome produceReportDocuments(const QString &xmlPath, const QString &base, const QList<ReportKind> &kinds,
                                     const ReportTools &tools,
                                     const std::function<void(const QString &)> &progress = {});

} // namespace elvor
