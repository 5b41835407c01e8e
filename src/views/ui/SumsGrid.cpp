/*
 * Fills a sums grid from the text and value objects of one device code. loadNames sets the row
 * count. readValues, readFormatCodes and loadHintsOnce fill only rows already present, so
 * loadNames must run first.
 */
#include "views/ui/SumsGrid.h"

#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/TextObject.h"
#include "device/SumsReader.h"
#include "views/ui/ViewGrid.h"
#include "device/TextObjectReader.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>

namespace elvor {

void SumsGrid::fillFormats(QComboBox *combo, bool userSums)
{
    // Blocked so that clearing and refilling emit no index-change signals.
    const QSignalBlocker block(combo);
    combo->clear();
    for (int f = 0; f < SumFormatCount; ++f)
        combo->addItem(sumFormatText(f, userSums));
    combo->setCurrentIndex(DefaultSumFormat);
}

void SumsGrid::loadNames()
{
    names_ = readTextObject(commands_, code_, SumNamesSubcode).lines();
    grid_->setRowCount(int(names_.size()));
    setColumnTexts(grid_, 0, names_);
}

void SumsGrid::readValues()
{
    // The combo's index is the requested format. The combo is then set to r.format, the format the
    // device answered in, with its signals blocked.
    const SumReading r = readSumValues(commands_, code_, format_->currentIndex());
    {
        const QSignalBlocker block(format_);
        format_->setCurrentIndex(r.format);
    }
    time_->setText(PkTimeToText(r.time));
    // Rows the value object does not reach stay empty rather than keep an older value.
    for (int i = 0; i < grid_->rowCount(); ++i)
        setCellText(grid_, i, 1, r.texts.value(i));
}

void SumsGrid::readFormatCodes()
{
    const QStringList codes = readSumFormatCodes(commands_, code_);
    for (int i = 0; i < grid_->rowCount(); ++i)
        setCellText(grid_, i, 2, codes.value(i));
}

void SumsGrid::loadHintsOnce()
{
    if (hintsLoaded_)
        return;
    // Set before the read, so a failing read is not retried. A missing hints object gives an empty
    // TextObject.
    hintsLoaded_ = true;
    const TextObject hints = readOptionalTextObject(commands_, code_, SumHintsSubcode).value_or(TextObject());
    for (int i = 0; i < grid_->rowCount() && i < hints.count(); ++i)
        setRowHint(grid_, i, hints.line(i));
}

} // namespace elvor
