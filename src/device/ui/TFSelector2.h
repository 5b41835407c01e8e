#pragma once

#include <QDialog>
#include <QVector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace elvor {

class ItemSelection;

// "Výběr položek": the catalogue as one check list per group and the chosen items in order.
// Every rule lives in the ItemSelection it is given; the window only shows it and passes clicks.
class TFSelector2 : public QDialog {
    Q_OBJECT

public:
    explicit TFSelector2(ItemSelection &selection, QWidget *parent = nullptr);

    // Entry of the catalogue behind an item of a check list.
    void toggleEntry(int entry);
    QListWidget *groupList(int group) const { return lists_.value(group); }

private:
    void fillLists();
    void refresh();
    int selectedPosition() const;   // of the list of chosen items, from 1; 0 when none

    ItemSelection &selection_;
    QTabWidget *tabs_;
    QVector<QListWidget *> lists_;
    QListWidget *chosen_;
    QLabel *total_, *selected_, *maximum_, *usedRam_, *availableRam_;
    QWidget *ramPanel_;
    QPushButton *remove_;
    QToolButton *later_, *earlier_;
    bool refreshing_ = false;
    QListWidgetItem *checkClicked_ = nullptr;   // the item whose check mark was just clicked
};

} // namespace elvor
