/*
 * Builds the table viewer's captions, questions, messages and format choices from texts registered
 * under the sections Databaze and DbfErase. Each static method looks its text up by section and
 * key when it is called. Dates and decimal points are taken from the Locale passed in.
 */
#include "archive/DatabaseViewerLogic.h"

#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"

#include <QFileInfo>

namespace elvor {

namespace {

// The default texts, registered when the program starts; "%d" places are filled in order by
// formatText.
const elvor::TextRegistration texts{
    {"Databaze", "Caption", "Prohlížení databáze"},
    {"Databaze", "PrevodDo", "Převod do"},
    {"Databaze", "StrOd", "od"},
    {"Databaze", "StrDo", "do"},
    {"Databaze", "SaveDialogTitle", "Uložení dat do XLS/CSV souboru"},
    {"Databaze", "SaveDialogFilter", "Excel *.xls|*.xls|Data *.csv|*.csv|Vše *.*|*.*"},
    {"Databaze", "OpenDialogTitle", "Otevření databáze "},
    {"Databaze", "OpenDialogFilter", "Databáze *.dbf; * .db|*.dbf;*.db"},
    // An XLS worksheet ends at row 65535: the user is told that the rest of the table is missing.
    {"Databaze", "XlsOrezano",
     "Soubor XLS pojme nejvýše 65535 řádků dat: uloženo prvních %d z %d záznamů, "
     "zbývající záznamy v souboru nejsou."},
    // And at column 256.
    {"Databaze", "XlsOrezanoSloupce",
     "Soubor XLS pojme nejvýše 256 sloupců: uloženo prvních %d z %d polí, zbývající pole v souboru nejsou."},
    {"DbfErase", "Caption", "Odstranění záznamů z databaze"},
    {"DbfErase", "Odstranit", "&Odstranit"},
    {"DbfErase", "Str5", "Ostranění záznamů z databáze"},
    {"DbfErase", "Str6", "Smazat databázi z disku ?"},
    {"DbfErase", "Str7", "Bylo odtraněno  %d záznamů"},
    {"DbfErase", "Str8", "Odstranit záznamy"},
    {"DbfErase", "Str9", "včetně?"},
};

QString text(const char *section, const char *key)
{
    return registeredText(QLatin1String(section), QLatin1String(key));
}

// The separator between day, month and year in the locale's short date form.
QChar dateSeparator(const Locale &locale)
{
    // The first character in the short date format that is not a letter: "dd.MM.yyyy" gives '.',
    // "d/M/yy" gives '/'; a format made only of letters gives '.'.
    for (QChar c : locale.shortDateFormat())
        if (!c.isLetter())
            return c;
    return u'.';
}

} // namespace

QString DatabaseViewerLogic::caption(const QString &tablePath)
{
    return text("Databaze", "Caption") + QStringLiteral(" [ ") + QFileInfo(tablePath).fileName()
         + QStringLiteral(" ]");
}

QString DatabaseViewerLogic::recordCounter(qint64 currentRow, qint64 rowCount)
{
    return QStringLiteral("%1 / %2").arg(currentRow).arg(rowCount);
}

QStringList DatabaseViewerLogic::floatFormats()
{
    QStringList list{QStringLiteral("default")};
    // Built the same way as BoardTestFile::formatTexts, so an index means the same number of
    // decimals in both.
    for (int decimals = 1; decimals <= 17; ++decimals)
        list.append(QStringLiteral("0.") + QString(decimals, u'0'));
    return list;
}

QString DatabaseViewerLogic::floatFormat(int index)
{
    const QStringList list = floatFormats();
    // Any index outside the list, negative ones included, gives "default".
    return index >= 0 && index < list.size() ? list[index] : list[0];
}

TextForm DatabaseViewerLogic::textForm(const Locale &locale)
{
    TextForm form;
    const QChar point = locale.decimalSeparator();
    // TextForm holds the point as one char, so a separator outside ASCII is replaced by '.'.
    form.decimalPoint = point.unicode() < 0x80 ? char(point.unicode()) : '.';
    form.dateFormat = locale.shortDateFormat();
    form.dateTimeFormat = locale.shortDateFormat() + QLatin1Char(' ') + locale.timeFormat();
    return form;
}

QString DatabaseViewerLogic::deletionQuestion(const QDateTime &start, const QDateTime &end, const Locale &locale)
{
    const QChar sep = dateSeparator(locale);
    // The order is always day, month, year; only the separator comes from the locale, so '/' gives
    // "dd/MM/yyyy hh:mm:ss".
    const QString form = QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy hh:mm:ss");
    const QString crlf = QStringLiteral("\r\n");
    const QString indent = QStringLiteral("    ");
    // Lines are joined by CR LF; each bound is indented four spaces and follows its label after
    // two spaces.
    return text("DbfErase", "Str8") + crlf + indent + text("Databaze", "StrOd") + QStringLiteral("  ")
         + start.toString(form) + crlf + indent + text("Databaze", "StrDo") + QStringLiteral("  ") + end.toString(form)
         + crlf + text("DbfErase", "Str9");
}

QString DatabaseViewerLogic::deletedMessage(qint64 count)
{
    return formatText(text("DbfErase", "Str7"), {QString::number(count)});
}

QString DatabaseViewerLogic::deleteFileQuestion()
{
    return text("DbfErase", "Str6");
}

QString DatabaseViewerLogic::deletionProgressCaption()
{
    return text("DbfErase", "Str5");
}

QString DatabaseViewerLogic::exportDialogTitle()
{
    return text("Databaze", "SaveDialogTitle");
}

QString DatabaseViewerLogic::exportDialogFilter()
{
    return text("Databaze", "SaveDialogFilter");
}

QString DatabaseViewerLogic::exportStartPath(const QString &tablePath)
{
    // The dialog starts in the table's own folder with "*.xls" as the name.
    return QFileInfo(tablePath).absolutePath() + QStringLiteral("/*.xls");
}

bool DatabaseViewerLogic::isXlsName(const QString &path)
{
    // Only the text after the last dot counts: "a.XLS" is XLS, "a.xls.csv" is not.
    return QFileInfo(path).suffix().compare(u"xls", Qt::CaseInsensitive) == 0;
}

QString DatabaseViewerLogic::exportProgressCaption(bool xls)
{
    return text("Databaze", "PrevodDo") + (xls ? QStringLiteral(" XLS") : QStringLiteral(" CSV"));
}

QString DatabaseViewerLogic::truncationMessage(const ExportResult &result)
{
    QStringList cut;
    // Rows and columns can both be cut; each cut gets its own line, and the result is empty when
    // neither flag is set.
    if (result.truncated)
        cut.append(formatText(text("Databaze", "XlsOrezano"),
                              {QString::number(result.rowsWritten), QString::number(result.rowsInTable)}));
    if (result.columnsTruncated)
        cut.append(formatText(text("Databaze", "XlsOrezanoSloupce"),
                              {QString::number(result.columnsWritten), QString::number(result.columnsInTable)}));
    return cut.join(u'\n');
}

QString DatabaseViewerLogic::openDialogTitle()
{
    return text("Databaze", "OpenDialogTitle");
}

QString DatabaseViewerLogic::openDialogFilter()
{
    return text("Databaze", "OpenDialogFilter");
}

} // namespace elvor
