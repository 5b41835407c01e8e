#pragma once

#include "link/LinkInterfaces.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

namespace elvor {

class DeviceCommands;
class Prompter;

// Erasing the records of one archive block in the device; the configuration stays.
namespace ArchiveErase {

// The record counts of the four blocks, the erase's progress totals, from the configuration as
// the device sent it: the service dialog does not insist on its full length, a block whose
// count is missing from a short answer counts 0.
std::array<qint32, 4> recordCounts(const QByteArray &config);
std::array<qint32, 4> readRecordCounts(DeviceCommands &commands);

QString firstQuestion(int block);     // "Smazat blok %d archivovaných dat !!  Pokračovat?"
QString secondQuestion();             // "Skutečně stará data nepotřebujete?"
QString progressCaption(int block);   // "Mažu prostor pro blok číslo" + " " + k
QString buttonCaption(int block);     // "Smazat blok" + "  k"
QString windowCaption();              // "Udržba archivační paměti"

// The device command that erases block k (1 to 4), polled to its end with `window` showing the
// progress. A device that never reports the erase done (its progress runs past twice the
// record count and 256 more, or it is polled 4 × the record count + 4096 times) is given up
// with a LinkError saying so, instead of being polled for ever.
void eraseBlock(DeviceCommands &commands, int block, qint32 recordCount, ProgressSink *window = nullptr);

// The two questions, then the erase: Yes to the first and No to the second ("no, the old data
// are not needed") erase; every other answer keeps the records. `setCaption` names the
// progress window. True when the block was erased.
bool eraseInteractive(Prompter &prompter, DeviceCommands &commands, int block, qint32 recordCount,
                      ProgressSink *window = nullptr, const std::function<void(const QString &)> &setCaption = {});

} // namespace ArchiveErase

} // namespace elvor
