#pragma once

#include <QWidget>

class QTableWidget;

namespace elvor {

class DeviceCommands;

// "Korekce průtokoměru": the correction curve of a flow meter, one row per point (set value and
// the meter's error there), edited in the grid and written whole. Not modal.
class TSetKorPrut : public QWidget {
    Q_OBJECT

public:
    explicit TSetKorPrut(DeviceCommands &commands, QWidget *parent = nullptr);

    // Reads the curve; link and device errors pass on.
    void load();
    // The menu command: a window that lives until closed; nothing opens when the read fails.
    static TSetKorPrut *open(DeviceCommands &commands, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zapisClick();

    DeviceCommands &commands_;
    QTableWidget *grid_;
};

} // namespace elvor
