#pragma once

#include "archive/GraphSettingsEditor.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTabWidget;
class QTableWidget;

namespace elvor {

class PeriodControls;

// The graph settings dialog: which float fields are drawn and how (the series grid), the time
// window, the legend and the two value axes. OK ("&Graf") leaves the confirmed settings in
// settings(); the caller writes them to the table's ".dbg".
class TFANastGraf : public QDialog {
    Q_OBJECT
public:
    // The colour dialog, replaceable (a test answers it): the current colour in, the chosen one
    // out (0x00BBGGRR), nothing when cancelled.
    using ColorChooser = std::function<std::optional<quint32>(quint32 current)>;

    TFANastGraf(const GraphSettings &settings, const QVector<GraphFieldRow> &rows, bool hasTimeField,
                QWidget *parent = nullptr);

    const GraphSettings &settings() const { return editor_.settings(); }
    void setColorChooser(ColorChooser chooser) { chooser_ = std::move(chooser); }
    PeriodControls *periodControls() const { return period_; }

    // The series grid's cell texts ("Ano"/"Ne", "levá"/"pravá").
    static QString yesNo(bool value);
    static QString side(bool left);

    void accept() override;

private:
    void cellClicked(int row, int column);
    void fillGrid();
    void fillAxisLists();

    GraphSettingsEditor editor_;
    ColorChooser chooser_;
    QTableWidget *grid_ = nullptr;
    PeriodControls *period_ = nullptr;
    QCheckBox *legend_ = nullptr;
    struct AxisControls {
        QComboBox *list = nullptr;
        QCheckBox *autoRange = nullptr;
        QDoubleSpinBox *max = nullptr;
        QDoubleSpinBox *min = nullptr;
    };
    AxisControls left_;
    AxisControls right_;
};

} // namespace elvor
