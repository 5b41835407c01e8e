#pragma once

#include <QDialog>

#include <array>

namespace elvor {

class DeviceCommands;
class ProgressSink;

// "Udržba archivační paměti": erases the records of one archive block in the device, after two
// questions; the configuration stays.
class TAMazatArchiv : public QDialog {
    Q_OBJECT

public:
    TAMazatArchiv(DeviceCommands &commands, ProgressSink *progress, QWidget *parent = nullptr);

    // Reads the record counts of the blocks (the erase's progress totals).
    void load();
    // The button of block k: true when the block was erased.
    bool eraseBlock(int block);

private:
    DeviceCommands &commands_;
    ProgressSink *progress_;
    std::array<qint32, 4> counts_{};
};

} // namespace elvor
