/*
 * Turns a report's XML into PDF files through outside programs. findReportTools locates the
 * style-sheet folder, a Java-run Saxon archive or xsltproc, and pdflatex. produceReportDocuments
 * takes that ReportTools and a list of kinds. For each kind whose style sheet exists, the XSLT
 * processor writes LaTeX into a temporary folder, pdflatex typesets it, and the PDF is copied to
 * base + suffix + ".pdf". Failures are thrown as InputError with the registered texts, and
 * progress texts go to an optional callback.
 */
#include "protocol/ReportDocuments.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "protocol/ExternalProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace elvor {

namespace {

// Messages of the section LangStr. text() looks them up by key, so any key used below has to be
// registered here.
const TextRegistration texts{
    {"LangStr", "ReportBezProcesoru", "Pro sestavení PDF chybí XSLT procesor (java se Saxonem nebo xsltproc)."},
    {"LangStr", "ReportBezPdfLatex", "Pro sestavení PDF chybí program pdflatex."},
    {"LangStr", "ReportBezPdf", "Program pdflatex nevytvořil soubor \"%1\":\n%2"},
    {"LangStr", "ReportDocasnySoubor", "Nelze vytvořit pracovní složku pro sestavení dokumentů."},
    {"LangStr", "ReportNelzeZapsat", "Soubor \"%1\" nelze zapsat."},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

// The progress callback is optional; an empty std::function is skipped rather than called.
void say(const std::function<void(const QString &)> &progress, const QString &t)
{
    if (progress)
        progress(t);
}

} // namespace

QString reportStyleFolder(const QString &programFolder)
{
    const QDir dir(programFolder);
    // Candidates are tried in this order and the first folder holding prot.xsl wins. For example,
    // a program in x/bin with no bin/report but with x/share/qvs82002/report/prot.xsl gets that
    // folder as an absolute path.
    for (const QString &candidate : {dir.filePath(QStringLiteral("report")), dir.filePath(QStringLiteral("../report")),
                                     dir.filePath(QStringLiteral("../share/qvs82002/report")),
                                     programFolder})
        if (QFileInfo::exists(QDir(candidate).filePath(QStringLiteral("prot.xsl"))))
            return QDir(candidate).absolutePath();
    // When no candidate holds prot.xsl, the plain report subfolder is returned even if it is
    // absent; produceReportDocuments then skips every kind whose sheet is not found there.
    return dir.filePath(QStringLiteral("report"));
}

ReportTools findReportTools(const QString &programFolder)
{
    ReportTools t;
    t.styleFolder = reportStyleFolder(programFolder);
    t.java = findProgram(QStringLiteral("java"));
    // The archive beside the program is preferred to the system one. Only the first existing path
    // is kept, and saxonJar stays empty when neither exists.
    for (const QString &jar : {QDir(programFolder).filePath(QStringLiteral("saxon9.jar")),
                               QStringLiteral("/usr/share/java/Saxon-HE.jar")})
        if (QFileInfo::exists(jar)) {
            t.saxonJar = jar;
            break;
        }
    t.xsltproc = findProgram(QStringLiteral("xsltproc"));
    t.pdflatex = findProgram(QStringLiteral("pdflatex"));
    return t;
}

ReportOutcome produceReportDocuments(const QString &xmlPath, const QString &base, const QList<ReportKind> &kinds,
                                     const ReportTools &tools, const std::function<void(const QString &)> &progress)
{
    ReportOutcome outcome;
    QList<ReportKind> present;
    // Kinds are split first: a missing style sheet only lands in skipped and is no error.
    for (const ReportKind &k : kinds) {
        if (QFileInfo::exists(QDir(tools.styleFolder).filePath(k.styleSheet)))
            present << k;
        else
            outcome.skipped << k.styleSheet;
    }
    // With no kind left the tools are not checked at all, so a missing program is reported only
    // when there is something to build.
    if (present.isEmpty())
        return outcome;
    if (!tools.hasProcessor())
        throw InputError(text("ReportBezProcesoru"));
    if (tools.pdflatex.isEmpty())
        throw InputError(text("ReportBezPdfLatex"));

    // QTemporaryDir removes the folder, with its .tex, auxiliary and .pdf files, when it goes out
    // of scope, also when a later step throws.
    QTemporaryDir work;
    if (!work.isValid())
        throw InputError(text("ReportDocasnySoubor"));
    // The XML path is made absolute because the processors run with the work folder as their
    // current folder.
    const QString xml = QFileInfo(xmlPath).absoluteFilePath();
    for (const ReportKind &k : present) {
        const QString sheet = QDir(tools.styleFolder).absoluteFilePath(k.styleSheet);
        const QString stem = QStringLiteral("report") + k.suffix;
        const QString tex = work.filePath(stem + QStringLiteral(".tex"));
        say(progress, k.progressText + QStringLiteral(" (saxon) "));
        // Saxon is used when both Java and its archive were found. Otherwise xsltproc runs, which
        // hasProcessor() made sure of above.
        if (!tools.java.isEmpty() && !tools.saxonJar.isEmpty())
            runProgramChecked({tools.java,
                               {QStringLiteral("-jar"), tools.saxonJar, QStringLiteral("-o:") + tex,
                                QStringLiteral("-s:") + xml, QStringLiteral("-xsl:") + sheet},
                               work.path()});
        else
            runProgramChecked({tools.xsltproc, {QStringLiteral("--nonet"), QStringLiteral("-o"), tex, sheet, xml}, work.path()});
        // Twice, so that references and page counts settle. Shell escapes stay off whatever the
        // installation allows, as the LaTeX text carries the protocol's texts.
        const QStringList args{QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"),
                               QStringLiteral("-no-shell-escape"), stem + QStringLiteral(".tex")};
        for (int pass = 1; pass <= 2; ++pass) {
            say(progress, k.progressText + QStringLiteral(" (pdfLaTeX %1) ").arg(pass));
            runProgramChecked({tools.pdflatex, args, work.path()});
        }
        const QString pdf = work.filePath(stem + QStringLiteral(".pdf"));
        // A pdflatex that returned without error but left no PDF is still a failure; the message's
        // second argument is left empty.
        if (!QFileInfo::exists(pdf))
            throw InputError(text("ReportBezPdf").arg(pdf, QString()));
        // Written through a temporary file, so an earlier document of the same name stays whole
        // until the new one is complete.
        const QString target = base + k.suffix + QStringLiteral(".pdf");
        QFile made(pdf);
        QSaveFile out(target);
        if (!made.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            throw InputError(text("ReportNelzeZapsat").arg(target));
        // The whole PDF is read into memory and written in one piece. A short write or a failed
        // commit leaves the target as it was and throws.
        const QByteArray bytes = made.readAll();
        if (out.write(bytes) != bytes.size() || !out.commit())
            throw InputError(text("ReportNelzeZapsat").arg(target));
        outcome.documents << target;
    }
    return outcome;
}

} // namespace elvor
