#pragma once

#include "archive/GraphSettings.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QProgressBar;
class QTabWidget;
class QTableView;
class QToolButton;

namespace elvor {

struct Settings;
class TableChart;
class TableModel;

// The table viewer ("Prohlížení databáze"): a table of the archive readout or of the data
// collection as a grid (page "Databáze") and as a graph (page "Graf"); deletion of rows by
// period, CSV and Excel export, the graph settings of the table and printing of the chart.
//
// The grid reads the rows it shows, never the whole table; the graph reads the table once, in
// one pass, when its page is first shown (and again on refresh).
class TDDatabaze : public QWidget {
    Q_OBJECT
public:
    explicit TDDatabaze(Settings &settings, QWidget *parent = nullptr);
    ~TDDatabaze() override;

    // The menu command "Data&báze...": the open dialog starts at the setting NameDat; the chosen
    // file becomes NameDat and a new viewer opens on it, maximised. Nothing when the dialog is
    // cancelled or the table cannot be opened (the error is shown).
    static TDDatabaze *openFromMenu(Settings &settings, QWidget *parent = nullptr);
    // A new viewer on a given file (the archive readout's show buttons); sets NameDat. Nothing
    // when the table cannot be opened (the error is shown and NameDat is restored).
    static TDDatabaze *openViewer(Settings &settings, const QString &path, QWidget *parent = nullptr);
    // The viewer opened last (the data collection refreshes it), or nullptr.
    static TDDatabaze *lastOpened();

    // Opens the table (and its labels and graph settings) in this viewer. Throws TableError.
    void openFile(const QString &path);
    QString tablePath() const { return path_; }

    // After each collection cycle: with "Obnovovat data" the table is read again and the grid
    // goes to its last row; with "Obnovovat graf" too, the graph is drawn again when
    // redrawGraph says it is time (otherwise it is drawn on a later cycle or when shown).
    void collectionCycleDone(bool redrawGraph = true);

    // Reads the table and draws the graph from the graph settings.
    void drawGraph();
    bool isGraphDrawn() const { return !graphDirty_; }
    // Prints the chart on a printer already set up (SBPrint adds landscape and the dialog).
    bool printChart(QPrinter &printer);

    TableModel *model() const { return model_; }
    QTableView *grid() const { return grid_; }
    TableChart *chart() const { return chart_; }
    const GraphSettings &graphSettings() const { return graph_; }
    QString recordCounterText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class WorkflowView;

    void buildTablePage(QWidget *page);
    void buildGraphPage(QWidget *page);
    void applyTexts();
    void guarded(const std::function<void()> &action);

    void goToRow(int row);
    // Editing one row of the grid: Edit takes the current row into edit, Post writes it (also
    // when the row is left or another navigator button is used), Cancel drops the changes.
    void startEdit();
    bool postEdit();   // false when the row stays in edit (the failure was shown)
    void cancelEdit();
    void closeOpenEditor(bool commit);
    void endGridEdit();
    void updateEditButtons();
    void updateCounter();
    void deleteCurrentRow();
    void refreshTable();
    void startDeletion();
    void deletePeriod(const QDateTime &start, const QDateTime &end);
    void exportTable();
    void pageChanged(int index);
    void openGraphSettings();
    void print();
    void saveGraphSettings();
    void closeTable();
    void setTableControlsEnabled(bool enabled);
    bool canDeleteRows() const;
    QString dbgPath() const;

    Settings &settings_;
    QString path_;
    TableModel *model_ = nullptr;
    GraphSettings graph_;
    bool graphDirty_ = true;
    bool tableDeleted_ = false;

    QTabWidget *tabs_ = nullptr;
    QWidget *tablePage_ = nullptr;
    QWidget *graphPage_ = nullptr;
    QTableView *grid_ = nullptr;
    QWidget *navigator_ = nullptr;
    QToolButton *editButton_ = nullptr;
    QToolButton *postButton_ = nullptr;
    QToolButton *cancelButton_ = nullptr;
    QLabel *counter_ = nullptr;
    QToolButton *delete_ = nullptr;
    QCheckBox *refreshData_ = nullptr;
    QComboBox *separator_ = nullptr;
    QToolButton *export_ = nullptr;
    QComboBox *alignment_ = nullptr;
    QComboBox *format_ = nullptr;

    TableChart *chart_ = nullptr;
    QCheckBox *refreshGraph_ = nullptr;
    QProgressBar *gauge_ = nullptr;
    QLabel *gaugeLabel_ = nullptr;

    static QPointer<TDDatabaze> lastOpened_;
};

} // namespace elvor
