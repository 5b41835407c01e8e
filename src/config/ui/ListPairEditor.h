#pragma once

#include <functional>

#include <QList>

class QDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace elvor {

class TelegramListLogic;
class WindowBuilder;

// The two lists of the telegram and user menu dialogs, "available" and "chosen", with the buttons
// that move entries between them, reorder the chosen list and restore the default. The controls
// are the dialog's own children, named through the dialog's builder; `changed` runs after each
// change, so the dialog can enable its write buttons.
class ListPairEditor {
public:
    ListPairEditor(TelegramListLogic &logic, const WindowBuilder &ui, QDialog *dialog, std::function<void()> changed);

    // Lays the dialog out: the labels above the lists, the lists, the move buttons between them
    // and the order buttons beside the chosen list; below, the default button on the left and on
    // the right `buttons`, a help button for the topic and the close button.
    void arrange(QLabel *availableLabel, QLabel *chosenLabel, const QList<QPushButton *> &buttons, int helpTopic);
    QListWidget *chosenList() const { return listUser_; }

    // Shows the logic's lists, selecting the given rows (-1: none).
    void show(int userRow, int dataRow);

private:
    void setButtons();
    void moveClick(bool up);

    TelegramListLogic &logic_;
    const WindowBuilder &ui_;
    QDialog *dialog_;
    std::function<void()> changed_;
    QListWidget *listUser_;
    QListWidget *listData_;
    QPushButton *include_;
    QPushButton *incAll_;
    QPushButton *exclude_;
    QPushButton *exAll_;
    QPushButton *up_;
    QPushButton *down_;
    QPushButton *default_;
};

// A dialog button that Enter does not press.
QPushButton *dialogButton(const WindowBuilder &ui, const char *name, const QString &text, QWidget *parent);

} // namespace elvor
