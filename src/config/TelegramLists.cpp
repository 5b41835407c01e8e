/*
 * TelegramListLogic keeps three lists of display strings: the whole catalogue, the telegram's
 * items in order, and the unused items. The number before each colon is the only link from a
 * string back to its item index. load builds the lists from catalogue lines and telegram bytes,
 * the move operations shift strings between or within lists, and telegramBytes parses the numbers
 * back into bytes.
 */
#include "config/TelegramLists.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"

#include <algorithm>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetMBus", "PolozkaMimoBajt", "Položku %s nelze zapsat do telegramu (nejvýše 256 položek)"},
};

constexpr int MaxItemNumber = 256;   // a telegram byte holds index 0..255

} // namespace

QString catalogueItemText(const QString &line)
{
    QString t = line;
    t.remove(QLatin1Char('\t'));
    return t;
}

QString telegramEntryText(int index, const QString &catalogueLine)
{
    return QString::number(index + 1) + QStringLiteral(":  ") + catalogueItemText(catalogueLine);
}

void TelegramListLogic::load(const QStringList &catalogueLines, const QByteArray &telegram)
{
    catalogue_.clear();
    for (int i = 0; i < catalogueLines.size(); ++i)
        catalogue_.append(telegramEntryText(i + firstNumber_ - 1, catalogueLines.at(i)));
    user_.clear();
    QList<bool> used(catalogue_.size(), false);
    // Each byte is an item index: with firstNumber_ 1, byte 3 shows the catalogue's "4:" entry. A
    // byte past the catalogue still gets an entry with its number and no text, so it is written
    // back unchanged.
    for (const char b : telegram) {
        const int index = quint8(b);
        if (index < catalogue_.size()) {
            user_.append(catalogue_.at(index));
            used[index] = true;
        } else {
            user_.append(telegramEntryText(index + firstNumber_ - 1, QString()));
        }
    }
    available_.clear();
    for (int i = 0; i < catalogue_.size(); ++i)
        if (!used.at(i))
            available_.append(catalogue_.at(i));
}

int TelegramListLogic::move(QStringList &from, QStringList &to, const QList<int> &selectedRows)
{
    QList<int> rows;
    // Rows are filtered and sorted, then removed from the highest down so the lower indices stay
    // valid. They reach `to` in that reversed order.
    for (const int r : selectedRows)
        if (r >= 0 && r < from.size() && !rows.contains(r))
            rows.append(r);
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        to.append(from.at(*it));
        from.removeAt(*it);
    }
    // Returns the row to select next: the first moved row, clamped to the new end. Moving rows 1
    // and 3 of five returns 1; moving row 4 of five returns 3.
    if (from.isEmpty())
        return -1;
    const int first = rows.isEmpty() ? 0 : rows.first();
    return std::min(first, int(from.size()) - 1);
}

int TelegramListLogic::include(const QList<int> &selectedRows) { return move(available_, user_, selectedRows); }

int TelegramListLogic::exclude(const QList<int> &selectedRows) { return move(user_, available_, selectedRows); }

void TelegramListLogic::includeAll()
{
    user_.append(available_);
    available_.clear();
}

void TelegramListLogic::excludeAll()
{
    available_.append(user_);
    user_.clear();
}

int TelegramListLogic::moveUp(int row)
{
    if (!canMoveUp(row))
        return row;
    user_.swapItemsAt(row, row - 1);
    return row - 1;
}

int TelegramListLogic::moveDown(int row)
{
    if (!canMoveDown(row))
        return row;
    user_.swapItemsAt(row, row + 1);
    return row + 1;
}

void TelegramListLogic::setDefault()
{
    user_ = catalogue_;
    available_.clear();
}

QByteArray TelegramListLogic::telegramBytes() const
{
    QByteArray bytes;
    for (const QString &entry : user_) {
        // The inverse of load's numbering: with firstNumber_ 1, "4:" gives byte 3. Numbers outside
        // 1..256 do not fit a byte and throw.
        const int number = entry.section(QLatin1Char(':'), 0, 0).toInt() - firstNumber_ + 1;
        if (number < 1 || number > MaxItemNumber)
            throw InputError(formatText(registeredText(QStringLiteral("SetMBus"), QStringLiteral("PolozkaMimoBajt")),
                                        {entry.section(QLatin1Char(':'), 0, 0)}));
        bytes.append(char(number - 1));
    }
    return bytes;
}

QStringList readTelegramCatalogue(DeviceCommands &commands)
{
    return readTextObject(commands, XCommunication, TelegramCatalogueSubcode).lines();
}

QByteArray readTelegram(DeviceCommands &commands, TelegramProtocol protocol, int line)
{
    return commands.readBlock(XCommunication, telegramSubcode(protocol, line));
}

void writeTelegram(DeviceCommands &commands, TelegramProtocol protocol, int line, const QByteArray &bytes)
{
    commands.writeBlock(XCommunication, telegramSubcode(protocol, line), bytes);
}

} // namespace elvor
