#pragma once

#include "archive/ArchiveReadout.h"
#include "archive/PeriodSelection.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace elvor {

class DeviceCommands;
class PeriodControls;
class ProgressSink;
struct Settings;

// "Vyčtení archivace do databáze": reads the device's archive blocks into one table per block,
// with the period, the file-name choice and the discontinuity filter, and opens the tables in
// the viewer.
class TDArchivaceVycteni2 : public QDialog {
    Q_OBJECT

public:
    // `progress`: the progress window long transfers report to; `documentsFolder`: where the
    // temporary table is made.
    TDArchivaceVycteni2(Settings &settings, DeviceCommands &commands, ProgressSink *progress, QString documentsFolder,
                        QWidget *parent = nullptr);

    // Reads the names and the configuration of the archive; an error passes on and the dialog
    // is not shown.
    void load();

    // The buttons' work, also for tests.
    ArchiveReadout::BlockResult readBlock(int block);
    void readAll();
    void showTable(int block);
    QString fileName(int block) const;
    const PeriodSelection &period() const { return period_; }
    void setPeriodChoice(int index);
    void setFileNameChoice(int choice);

private:
    void applyPeriod();
    void updateFileNames();
    void openService();

    Settings &settings_;
    DeviceCommands &commands_;
    ProgressSink *progress_;
    QString documents_;
    ArchiveReadout::DeviceArchive archive_;
    PeriodSelection period_;
    bool updating_ = false;

    std::array<QLineEdit *, 4> files_{};
    QLineEdit *directory_;
    QButtonGroup *nameChoice_;
    PeriodControls *periodControls_;
    QLabel *allNew_;
    QCheckBox *filter_;
    QCheckBox *groupName_;
};

} // namespace elvor
