#pragma once

#include "views/IdentificationViewLogic.h"

#include <QWidget>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// "Identifikace": the device's identification labels and values (or its library versions) and
// the text about its application. Reads only.
class TZobrazIdent : public QWidget {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1210;

    explicit TZobrazIdent(DeviceCommands &commands, QWidget *parent = nullptr);

    // The menu command: creates the window, loads it and shows it (not modal). A link or device
    // error is shown through prompter() and nothing opens (null).
    static TZobrazIdent *open(DeviceCommands &commands, QWidget *parent = nullptr);

    // The version table and the application text; errors pass on.
    void load();

    const IdentificationViewLogic &logic() const { return logic_; }

private Q_SLOTS:
    void BVerzeLibClick();

private:
    void showColumns();

    IdentificationViewLogic logic_;
    QGroupBox *elvorBox_;
    QTableWidget *elvorStrings_;
    QPushButton *bVerzeLib_;
    QGroupBox *gpPoznamka_;
    QPlainTextEdit *mPoznamka_;
    QPushButton *bHelp_;
    QPushButton *bClose_;
};

} // namespace elvor
