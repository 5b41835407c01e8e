/*
 * Runs the `table` subcommands on DBF files without any device session. `info` lists the fields
 * and the row count, `export` writes the table to another file, and `make-sample` creates a test
 * collection table. tableCommand picks the handler by the first word and passes the whole list on,
 * so each handler reads its arguments from index 1. Status 2 comes from usage, which prints the
 * problem and the synopsis on err. Status 1 comes from an ElvorError raised while a table is
 * opened, read or written.
 */
#include "cli/TableCommand.h"

#include "archive/SampleTable.h"
#include "archive/TableExport.h"
#include "archive/TableLayouts.h"
#include "archive/dbf/DbfTable.h"
#include "base/Errors.h"

namespace elvor::cli {

namespace {

const char *const kUsage =
    "usage: elvorctl table info FILE\n"
    "       elvorctl table export FILE OUT [--separator ';'|','|tab]   (OUT ending in .xls: Excel)\n"
    "       elvorctl table make-sample FILE --rows N\n";

// Maps a field type to its word. A type outside the known ones shows its raw code instead, so code
// 'X' gives "unknown(X)".
QString typeName(const DbfField &f)
{
    switch (f.type) {
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::String: return QStringLiteral("string");
    case FieldType::DateTime: return QStringLiteral("date-time");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Logical: return QStringLiteral("logical");
    case FieldType::Numeric: return QStringLiteral("numeric");
    case FieldType::Currency: return QStringLiteral("currency");
    case FieldType::Memo: return QStringLiteral("memo");
    case FieldType::Unknown: break;
    }
    return QStringLiteral("unknown(%1)").arg(QChar::fromLatin1(f.code));
}

int usage(QTextStream &err, const QString &problem)
{
    err << "table: " << problem << "\n" << kUsage;
    err.flush();
    return 2;
}

int info(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 2)
        return usage(err, QStringLiteral("info takes one file"));
    DbfTable table;
    table.open(args.at(1), DbfTable::OpenMode::ReadOnly);
    // Labels are looked up by field name in the label file read for the same table path.
    const LabelFile labels = LabelFile::read(args.at(1));
    for (int i = 0; i < table.fieldCount(); ++i) {
        const DbfField &f = table.field(i);
        // A first field named CAS_ELVOR, in any letter case, takes dateTimeLabel() instead of a
        // label from the file.
        const QString label = i == 0 && f.name.compare(u"CAS_ELVOR", Qt::CaseInsensitive) == 0 ? dateTimeLabel()
                                                                                                 : labels.labelFor(f.name);
        out << f.name << '\t' << typeName(f) << '\t' << f.length << '\t' << label << '\n';
    }
    out << "rows=" << table.rowCount() << '\n';
    out.flush();
    return 0;
}

int exportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList positional;
    char separator = ';';
    // Options may stand anywhere among the positionals. The loop starts at 1 to skip the
    // subcommand word.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--separator") {
            if (i + 1 >= args.size())
                return usage(err, QStringLiteral("--separator needs a value"));
            // Pre-incrementing i consumes the value, so it is not collected as a positional. Both
            // "tab" and a literal tab character select the tab separator.
            const QString v = args.at(++i);
            if (v == u";")
                separator = ';';
            else if (v == u",")
                separator = ',';
            else if (v == u"tab" || v == u"\t")
                separator = '\t';
            else
                return usage(err, QStringLiteral("unknown separator \"%1\"").arg(v));
        } else if (a.startsWith(u"--")) {
            return usage(err, QStringLiteral("unknown option %1").arg(a));
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2)
        return usage(err, QStringLiteral("export takes a table and an output file"));
    DbfTable table;
    table.open(positional.at(0), DbfTable::OpenMode::ReadOnly);
    // exportTable decides the output kind from the OUT name; the synopsis says an .xls ending
    // gives Excel.
    const ExportResult result = exportTable(table, positional.at(1), separator);
    out << "rows=" << result.rowsWritten << '\n';
    out.flush();
    // The row count always goes to out. The truncation warnings go to err only when rows or fields
    // were cut, and the status still stays 0.
    if (result.truncated)
        err << "table: " << positional.at(1) << " holds only the first " << result.rowsWritten << " of "
            << result.rowsInTable << " rows (the Excel format's limit)\n";
    if (result.columnsTruncated)
        err << "table: " << positional.at(1) << " holds only the first " << result.columnsWritten << " of "
            << result.columnsInTable << " fields (the Excel format's limit)\n";
    err.flush();
    return 0;
}

int makeSample(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString file;
    qint64 rows = -1;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--rows") {
            bool ok = false;
            // A missing value leaves ok false, so "--rows" as the last word ends in the same usage
            // error as a bad number. A value of 0 rows is accepted.
            rows = i + 1 < args.size() ? args.at(++i).toLongLong(&ok) : -1;
            if (!ok || rows < 0 || rows > 100000000)
                return usage(err, QStringLiteral("--rows needs a number from 0 to 100000000"));
        } else if (a.startsWith(u"--") || !file.isEmpty()) {
            return usage(err, QStringLiteral("unexpected argument %1").arg(a));
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || rows < 0)
        return usage(err, QStringLiteral("make-sample takes a file and --rows N"));
    writeSampleCollectionTable(file, rows);
    out << "rows=" << rows << '\n';
    out.flush();
    return 0;
}

} // namespace

int tableCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty())
        return usage(err, QStringLiteral("missing subcommand"));
    const QString sub = args.first();
    // Only ElvorError is turned into status 1; exceptions of any other type leave this function.
    try {
        if (sub == u"info")
            return info(args, out, err);
        if (sub == u"export")
            return exportCommand(args, out, err);
        if (sub == u"make-sample")
            return makeSample(args, out, err);
    } catch (const ElvorError &e) {
        // out is flushed first so that output already written comes before the error message.
        out.flush();
        err << "table: " << e.message() << '\n';
        err.flush();
        return 1;
    }
    // This line is reached only when no subcommand matched, because each known subcommand returns
    // from inside the try.
    return usage(err, QStringLiteral("unknown subcommand \"%1\"").arg(sub));
}

} // namespace elvor::cli
