#pragma once

#include "views/VariableViewLogic.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// The six variable views (system, instantaneous and auxiliary variables; fixed, user and
// metrological constants) are this one window driven by a row of the member table: object name
// TZobrSysProm .. TZobrMetrKonst, language section, grid name, columns, sizes and behaviour.
class VariableViewWindow : public QWidget {
    Q_OBJECT

public:
    VariableViewWindow(const VariableViewMember &member, DeviceCommands &commands, QWidget *parent = nullptr);

    // The menu command: creates the window, loads it and shows it (the metrological constants
    // application-modal). A link or device error, or a user-constants group without names, is
    // shown through prompter() and nothing opens (null).
    static VariableViewWindow *open(VariableGroupId group, DeviceCommands &commands, QWidget *parent = nullptr);

    // Names, ranges and values; errors pass on.
    void load();

    // Reads the values again every `ms` milliseconds while the window is open; 0 (the default)
    // reads them only when the user asks. A failed refresh stops the refreshing and is reported.
    void setRefreshInterval(int ms);
    int refreshInterval() const { return refresh_.isActive() ? refresh_.interval() : 0; }

    const VariableViewLogic &logic() const { return logic_; }
    QTableWidget *grid() const { return grid_; }

public Q_SLOTS:
    void BPrecistClick();
    void BZapisClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRows();
    void showValues();
    void loadHints();
    void report(const QString &message);
    // The line edit of a value cell being typed, if any.
    QWidget *openEditor() const;

    VariableViewLogic logic_;
    QTableWidget *grid_;
    QLabel *lPocet_;
    QLabel *lPocetHodnot_;
    QLabel *lDatCas_;
    QPushButton *bPrecist_ = nullptr;
    QPushButton *bZapis_ = nullptr;
    QPushButton *bHelp_;
    QPushButton *bClose_;
    QTimer refresh_;
    bool clickReadByFocus_ = false;
};

} // namespace elvor
