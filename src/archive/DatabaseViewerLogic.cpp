#include "archive/DatabaseViewerLogic.h"

#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"

#include <QFileInfo>

namespace elvor {

namespace {

// An XLS worksheet ends at row 65535: the user is told that the rest of the table is missing.
const char kTruncated[] =
    "Soubor XLS pojme nejvýše 65535 řádků dat: uloženo prvních %d z %d záznamů, zbývající záznamy v souboru nejsou.";

const elvor::TextRegistration texts{
    {"Databaze", "Caption", "Prohlížení databáze"},
    {"Databaze", "PrevodDo", "Převod do"},
    {"Databaze", "StrOd", "od"},
    {"Databaze", "StrDo", "do"},
    {"Databaze", "SaveDialogTitle", "Uložení dat do XLS/CSV souboru"},
    {"Databaze", "SaveDialogFilter", "Excel *.xls|*.xls|Data *.csv|*.csv|Vše *.*|*.*"},
    {"Databaze", "OpenDialogTitle", "Otevření databáze "},
    {"Databaze", "OpenDialogFilter", "Databáze *.dbf; * .db|*.dbf;*.db"},
    {"Databaze", "XlsOrezano", kTruncated},
    {"DbfErase", "Caption", "Odstranění záznamů z databaze"},
    {"DbfErase", "Odstranit", "&Odstranit"},
    {"DbfErase", "Str5", "Ostranění záznamů z databáze"},
    {"DbfErase", "Str6", "Smazat databázi z disku ?"},
    {"DbfErase", "Str7", "Bylo odtraněno  %d záznamů"},
    {"DbfErase", "Str8", "Odstranit záznamy"},
    {"DbfErase", "Str9", "včetně?"},
};

QString t(const char *section, const char *key, const char *czech)
{
    return langText(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromUtf8(czech));
}

// The separator between day, month and year in the locale's short date form.
QChar dateSeparator(const Locale &locale)
{
    for (QChar c : locale.shortDateFormat())
        if (!c.isLetter())
            return c;
    return u'.';
}

} // namespace

QString DatabaseViewerLogic::caption(const QString &tablePath)
{
    return t("Databaze", "Caption", "Prohlížení databáze") + QStringLiteral(" [ ") + QFileInfo(tablePath).fileName()
         + QStringLiteral(" ]");
}

QString DatabaseViewerLogic::recordCounter(qint64 currentRow, qint64 rowCount)
{
    return QStringLiteral("%1 / %2").arg(currentRow).arg(rowCount);
}

QStringList DatabaseViewerLogic::floatFormats()
{
    QStringList list{QStringLiteral("default")};
    for (int decimals = 1; decimals <= 17; ++decimals)
        list.append(QStringLiteral("0.") + QString(decimals, u'0'));
    return list;
}

QString DatabaseViewerLogic::floatFormat(int index)
{
    const QStringList list = floatFormats();
    return index >= 0 && index < list.size() ? list[index] : list[0];
}

TextForm DatabaseViewerLogic::textForm(const Locale &locale)
{
    TextForm form;
    const QChar point = locale.decimalSeparator();
    form.decimalPoint = point.unicode() < 0x80 ? char(point.unicode()) : '.';
    form.dateFormat = locale.shortDateFormat();
    form.dateTimeFormat = locale.shortDateFormat() + QLatin1Char(' ') + locale.timeFormat();
    return form;
}

QString DatabaseViewerLogic::deletionQuestion(const QDateTime &start, const QDateTime &end, const Locale &locale)
{
    const QChar sep = dateSeparator(locale);
    const QString form = QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy hh:mm:ss");
    const QString crlf = QStringLiteral("\r\n");
    const QString indent = QStringLiteral("    ");
    return t("DbfErase", "Str8", "Odstranit záznamy") + crlf + indent + t("Databaze", "StrOd", "od") + QStringLiteral("  ")
         + start.toString(form) + crlf + indent + t("Databaze", "StrDo", "do") + QStringLiteral("  ") + end.toString(form)
         + crlf + t("DbfErase", "Str9", "včetně?");
}

QString DatabaseViewerLogic::deletedMessage(qint64 count)
{
    return formatText(t("DbfErase", "Str7", "Bylo odtraněno  %d záznamů"), {QString::number(count)});
}

QString DatabaseViewerLogic::deleteFileQuestion()
{
    return t("DbfErase", "Str6", "Smazat databázi z disku ?");
}

QString DatabaseViewerLogic::deletionProgressCaption()
{
    return t("DbfErase", "Str5", "Ostranění záznamů z databáze");
}

QString DatabaseViewerLogic::exportDialogTitle()
{
    return t("Databaze", "SaveDialogTitle", "Uložení dat do XLS/CSV souboru");
}

QString DatabaseViewerLogic::exportDialogFilter()
{
    return t("Databaze", "SaveDialogFilter", "Excel *.xls|*.xls|Data *.csv|*.csv|Vše *.*|*.*");
}

QString DatabaseViewerLogic::exportStartPath(const QString &tablePath)
{
    return QFileInfo(tablePath).absolutePath() + QStringLiteral("/*.xls");
}

bool DatabaseViewerLogic::isXlsName(const QString &path)
{
    return QFileInfo(path).suffix().compare(u"xls", Qt::CaseInsensitive) == 0;
}

QString DatabaseViewerLogic::exportProgressCaption(bool xls)
{
    return t("Databaze", "PrevodDo", "Převod do") + (xls ? QStringLiteral(" XLS") : QStringLiteral(" CSV"));
}

QString DatabaseViewerLogic::truncationMessage(const ExportResult &result)
{
    if (!result.truncated)
        return {};
    return formatText(t("Databaze", "XlsOrezano", kTruncated),
                      {QString::number(result.rowsWritten), QString::number(result.rowsInTable)});
}

QString DatabaseViewerLogic::openDialogTitle()
{
    return t("Databaze", "OpenDialogTitle", "Otevření databáze ");
}

QString DatabaseViewerLogic::openDialogFilter()
{
    return t("Databaze", "OpenDialogFilter", "Databáze *.dbf; * .db|*.dbf;*.db");
}

} // namespace elvor
