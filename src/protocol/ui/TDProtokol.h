#pragma once

#include "protocol/ProtocolDocument.h"
#include "protocol/ui/TDProtMer.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

namespace elvor {

struct Settings;
class DeviceCommands;

// "Protokol": the verification protocol of one device. Shows the header grid, every table of
// every circuit with the checks of its measured values, the current outputs, the conclusion,
// the note and the protocol header of each circuit; every edit is saved into the ".dat" file at
// once and the file is read again, so what is shown is what the file holds.
class TDProtokol : public QWidget {
    Q_OBJECT

public:
    TDProtokol(ProtocolDocument document, Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);
    ~TDProtokol() override;

    // The menu item "Měření protokol...": asks for the ".dat" file (through the prompter), opens
    // it and shows the window; the one window already open is closed first. Null when nothing
    // opened (cancelled, missing or damaged file: the reason is shown).
    static TDProtokol *openFromMenu(Settings &settings, DeviceCommands &commands, QWidget *parent);
    static TDProtokol *openFile(const QString &path, Settings &settings, DeviceCommands &commands, QWidget *parent);
    static TDProtokol *current();

    const ProtocolDocument &document() const { return document_; }
    bool unsaved() const { return unsaved_; }
    CheckMode mode() const;

    // Saves (stamping DAT/Mereni) and reads the file again; errors are shown.
    void save();
    void reload();
    // Opens the measurement window (menu "Měření"); false when the device could not be read.
    bool openMeasurement();
    TDProtMer *measurementWindow() const { return measurement_; }
    // "Smazat n#" and "Smazat Iout": ask, then erase and reload.
    void deleteCircuitResults(int circuit);
    void deleteOutputResults();
    // "Načíst závěr...": one conclusion row per line of a text file.
    void loadConclusion();
    // "Button1": the grid of table p1_1 as a CSV file (";"), by default "SGP1.csv" in the data
    // folder.
    void exportFirstTable();
    void clearConclusion();
    // The grid of a table tab by its object name ("TSTlak1_1", "TSPrutok1", ...).
    QTableWidget *tableGrid(const QString &tabObjectName) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void fillHeader();
    void fillTables();
    void fillTable(QTableWidget *grid, const ProtocolTable &table);
    void fillOutputs();
    void fillTextGrid(QTableWidget *grid, const QStringList &lines);
    QWidget *circuitHeaderTab(int circuit);
    void measuredEdited(QTableWidgetItem *item);
    void measuredClicked(QTableWidgetItem *item);
    void saveHeader(int circuit);
    void markUnsaved();
    void showNotices();

    ProtocolDocument document_;
    Settings &settings_;
    DeviceCommands &commands_;
    QTabWidget *tabs_;
    QTableWidget *header_;
    QTableWidget *outputs_;
    QTableWidget *conclusion_;
    QTableWidget *note_;
    QCheckBox *minMax_;
    QCheckBox *round_;
    QLabel *unsavedPanel_;
    QList<QTableWidget *> grids_;
    QPointer<TDProtMer> measurement_;
    bool unsaved_ = false;
    bool filling_ = false;
};

} // namespace elvor
