#pragma once

#include "protocol/ProtocolPrint.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace elvor {

class ProtocolDocument;
struct Settings;

// The print window ("Tisk protokolu"): assembles the open protocol as text, HTML or CSV into the
// preview and saves it, or writes one circuit's calibration report with its PDF documents. The
// choices are kept in the settings (ProtCSV) at once.
class TDProtTisk : public QDialog {
    Q_OBJECT
public:
    TDProtTisk(const ProtocolDocument &doc, Settings &settings, const QString &mitFile, QWidget *parent = nullptr);

    QComboBox *RGFormat, *CBcsv;
    QSpinBox *SETabulator, *SETabSumy;
    QCheckBox *CBRamecek;
    QListWidget *RxP;
    QLineEdit *FNSuma;
    QPlainTextEdit *Memo1;
    QPushButton *BSestavit, *BUlozit, *BSestUloz, *BClose;

    PrintOptions options() const;

public Q_SLOTS:
    void assemble();
    void save();

private:
    void store();

    const ProtocolDocument &doc_;
    Settings &settings_;
    QStringList lines_;
};

} // namespace elvor
