#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Archiv parametrů složení plynu": the device's list of gas parameter changes in a table on the
// PC ("Data Elvor"), the archive table it is saved into ("Soubor"), and the erase of the list.
// Without the device it shows the archive table alone.
class TZemPlynArchiv : public QDialog {
    Q_OBJECT

public:
    // `documentsFolder`: where the temporary table and the default archive table are kept.
    TZemPlynArchiv(Settings &settings, DeviceCommands &commands, QString documentsFolder, QWidget *parent = nullptr);

    // Reads the device's list (or goes offline when the device does not answer) and opens the
    // archive table. Errors of the table files pass on.
    void load();

    bool isOffline() const { return offline_; }
    QString temporaryPath() const;

private:
    void readElvor();
    void openArchive();
    void saveClick();
    void eraseClick();
    void showTable(QTableWidget *grid, const QString &path, int method);

    Settings &settings_;
    DeviceCommands &commands_;
    QString documents_;
    bool offline_ = false;
    int deviceMethod_ = 1;
    QLabel *method_;
    QLabel *time_;
    QLabel *count_;
    QLabel *fileMethod_;
    QLineEdit *fileName_;
    QTabWidget *pages_;
    QTableWidget *deviceGrid_;
    QTableWidget *fileGrid_;
};

} // namespace elvor
