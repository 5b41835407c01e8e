#pragma once

#include <QStringList>

class QComboBox;
class QLabel;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// What the sums window and the user sums dialog do alike on their grid: names in column 0, the
// values in column 1 in the format of the combo (which follows the format the device finally
// answered in), the format codes in column 2, the hints of the rows once.
class SumsGrid {
public:
    SumsGrid(DeviceCommands &commands, quint8 code, QComboBox *format, QTableWidget *grid, QLabel *time)
        : commands_(commands), code_(code), format_(format), grid_(grid), time_(time)
    {
    }

    // The combo's items (the user sums name format 4 differently), Extended selected.
    static void fillFormats(QComboBox *combo, bool userSums);

    // Each throws link, device and input errors.
    void loadNames();
    void readValues();
    void readFormatCodes();
    // The first call reads the hints; a device without them (16, 52) leaves the rows without.
    void loadHintsOnce();

    int count() const { return int(names_.size()); }

private:
    DeviceCommands &commands_;
    quint8 code_;
    QComboBox *format_;
    QTableWidget *grid_;
    QLabel *time_;
    QStringList names_;
    bool hintsLoaded_ = false;
};

} // namespace elvor
