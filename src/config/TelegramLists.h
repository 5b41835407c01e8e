#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace elvor {

class DeviceCommands;

// On each serial line A to D the device answers M-Bus read-outs and Modbus requests with a
// telegram the user puts together from the device's catalogue of publishable items: one byte per
// entry, the 0-based catalogue index, in telegram order.
enum class TelegramProtocol { MBus, Modbus };

constexpr int TelegramLineCount = 4;   // lines A to D
constexpr quint32 TelegramCatalogueSubcode = 0x40000000u;   // command 8, text form

// Command 8 Subcode of the telegram of line 0..3.
constexpr quint32 telegramSubcode(TelegramProtocol protocol, int line)
{
    return (protocol == TelegramProtocol::MBus ? 0x40000000u : 0x60000000u) + quint32(line) * 0x01000000u;
}
// The line that "the other line" of the pair A/B means: B for A, A for every other line.
constexpr int pairedTelegramLine(int line) { return line == 0 ? 1 : 0; }
inline QChar telegramLineLetter(int line) { return QChar(u'A' + line); }

// A catalogue line as the lists show it: the tabs the device puts between its columns removed.
QString catalogueItemText(const QString &line);
// "n:  text": the 1-based catalogue number, a colon, two blanks, the item text without tabs.
QString telegramEntryText(int index, const QString &catalogueLine);

// The two lists of the telegram dialog: the telegram in order and the catalogue items that are
// not in it. Entries are the texts the lists show; the byte of an entry is its number minus 1.
// Selections are rows of the list concerned; a move returns the row the source list selects
// afterwards (-1: none).
class TelegramListLogic {
public:
    // The number an entry shows for catalogue index 0: 1 for telegrams; the user menus count
    // their pages from 0.
    explicit TelegramListLogic(int firstNumber = 1) : firstNumber_(firstNumber) {}

    // The catalogue as the device gives it (one item per line) and the telegram bytes. A byte
    // beyond the catalogue keeps its number with an empty text, so that it is neither lost nor
    // invented: the device decides about it when the list is written.
    void load(const QStringList &catalogueLines, const QByteArray &telegram);

    const QStringList &telegram() const { return user_; }
    const QStringList &available() const { return available_; }

    // The selected rows of the source list go to the end of the other list, taken from the end
    // of the source towards its beginning (so several arrive in reverse order). The source then
    // selects the row of the first formerly selected item, or its last row when fewer remain,
    // or row 0 when nothing was selected.
    int include(const QList<int> &selectedRows);
    int exclude(const QList<int> &selectedRows);
    // Every item, in its order.
    void includeAll();
    void excludeAll();
    // Swaps telegram row `row` with its neighbour; returns the row where the entry now is.
    int moveUp(int row);
    int moveDown(int row);
    // The telegram becomes the whole catalogue in catalogue order.
    void setDefault();

    bool canInclude() const { return !available_.isEmpty(); }
    bool canExclude() const { return !user_.isEmpty(); }
    // An empty telegram cannot be written.
    bool canWrite() const { return !user_.isEmpty(); }
    bool canMoveUp(int currentRow) const { return currentRow > 0 && currentRow < user_.size(); }
    bool canMoveDown(int currentRow) const { return currentRow >= 0 && currentRow < user_.size() - 1; }

    // One byte per telegram entry, its catalogue index: the number before the first ':' less the
    // first number. Throws InputError for an index that does not fit a byte.
    QByteArray telegramBytes() const;

private:
    static int move(QStringList &from, QStringList &to, const QList<int> &selectedRows);

    int firstNumber_;
    QStringList catalogue_;   // every entry, in catalogue order
    QStringList user_;
    QStringList available_;
};

// The device side of the dialog. Link and device errors pass on.
QStringList readTelegramCatalogue(DeviceCommands &commands);
QByteArray readTelegram(DeviceCommands &commands, TelegramProtocol protocol, int line);
void writeTelegram(DeviceCommands &commands, TelegramProtocol protocol, int line, const QByteArray &bytes);

} // namespace elvor
