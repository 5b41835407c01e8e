#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace elvor {

class DataCollection;
class ItemSelection;

// "Nastavení parametrů sběru dat": the table, the period and the items of the configuration the
// collection has loaded. OK saves (with the table's questions) and closes only when the save
// succeeded; "Zavřít" closes without saving.
class TSberDat : public QDialog {
    Q_OBJECT

public:
    explicit TSberDat(DataCollection &collection, QWidget *parent = nullptr);
    ~TSberDat() override;

    // Shows the loaded configuration.
    void showConfiguration();
    // The unit's limits on the period edit (" off" hides it).
    void unitChanged(int unit);
    // The selector with the grid's items preselected; the grid takes its selection whatever
    // button closed it.
    void chooseItems();
    // OKBtn: true (and the dialog accepted) when saved.
    bool save();

    QStringList gridItems() const;
    void setGridItems(const QStringList &names);

private:
    DataCollection &collection_;
    std::unique_ptr<ItemSelection> selection_;
    QLabel *config_;
    QLineEdit *table_;
    QSpinBox *period_;
    QComboBox *unit_;
    QTableWidget *grid_;
};

} // namespace elvor
