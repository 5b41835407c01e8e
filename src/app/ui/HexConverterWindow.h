#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace elvor {

// One converter window of the "Testy" menu: an input field (two for the pkTime form), the button
// `BConvert` and a read-only output field. Enter in an input field presses the button; a text
// that cannot be converted is reported and leaves the output as it was. The eight windows differ
// only in the row of their table; each is a small non-modal window destroyed when closed.
class HexConverterWindow : public QWidget {
    Q_OBJECT

public:
    enum class Kind { HexToText, TextToHex, PkTimeToHex };
    struct Row {
        const char *className;     // "TCHexFloat": object name and language section without "T"
        Kind kind;
        int bytes;                 // byte pairs of a hexadecimal input
        const char *inputName;
        const char *outputName;
        QString (*convert)(const QString &input);                          // HexToText, TextToHex
        QString (*convertTime)(const QString &time, const QString &date);  // PkTimeToHex
    };

    QLineEdit *input() const { return input_; }
    QLineEdit *dateInput() const { return date_; }   // PkTimeToHex only
    QLineEdit *output() const { return output_; }
    QPushButton *convertButton() const { return convert_; }

protected:
    HexConverterWindow(const Row &row, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void convertClick();

    Row row_;
    QLineEdit *input_ = nullptr;
    QLineEdit *date_ = nullptr;
    QLineEdit *output_ = nullptr;
    QPushButton *convert_ = nullptr;
};

// "HEX -> Single float"
class TCHexFloat : public HexConverterWindow {
public:
    explicit TCHexFloat(QWidget *parent = nullptr);
};
// "HEX -> Double float"
class TCHexDouble : public HexConverterWindow {
public:
    explicit TCHexDouble(QWidget *parent = nullptr);
};
// "HEX -> Extended float"
class TCHexExtended : public HexConverterWindow {
public:
    explicit TCHexExtended(QWidget *parent = nullptr);
};
// "HEX -> pkTime ELVOR "
class TCHexDosCas : public HexConverterWindow {
public:
    explicit TCHexDosCas(QWidget *parent = nullptr);
};
// "Single Float -> HEX"
class TCFloatHEX : public HexConverterWindow {
public:
    explicit TCFloatHEX(QWidget *parent = nullptr);
};
// "Double float -> HEX"
class TCDoubleHEX : public HexConverterWindow {
public:
    explicit TCDoubleHEX(QWidget *parent = nullptr);
};
// "Extended float -> HEX"
class TCExtendedHEX : public HexConverterWindow {
public:
    explicit TCExtendedHEX(QWidget *parent = nullptr);
};
// "pkTime ELVOR -> HEX"
class TCpkTimeHEX : public HexConverterWindow {
public:
    explicit TCpkTimeHEX(QWidget *parent = nullptr);
};

} // namespace elvor
