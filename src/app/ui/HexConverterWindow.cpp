/*
 * Eight converter windows are built from one widget class, each configured by its own constant
 * Row. The row chooses the text section, the input mask or validator, the window width and the
 * conversion function. The constructor builds the form from the row. Enter in an input field and
 * the button both end in convertClick, which calls the row's function and either shows the result
 * or reports the ElvorError it threw.
 */
#include "app/ui/HexConverterWindow.h"

#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "base/Errors.h"
#include "model/HexConverters.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace elvor {

namespace {

// Default captions and button texts. Each section is a row's class name without its leading "T",
// which is the section the constructor hands to WindowBuilder.
const TextRegistration kTexts{
    {"CHexFloat", "Caption", "HEX -> Single float"},
    {"CHexDouble", "Caption", "HEX -> Double float"},
    {"CHexExtended", "Caption", "HEX -> Extended float"},
    {"CHexDosCas", "Caption", "HEX -> pkTime ELVOR "},
    {"CFloatHEX", "Caption", "Single Float -> HEX"},
    {"CDoubleHEX", "Caption", "Double float -> HEX"},
    {"CExtendedHEX", "Caption", "Extended float -> HEX"},
    {"CpkTimeHEX", "Caption", "pkTime ELVOR -> HEX"},
    {"CHexFloat", "BConvert", "Convert"},
    {"CHexDouble", "BConvert", "Convert"},
    {"CHexExtended", "BConvert", "Convert"},
    {"CHexDosCas", "BConvert", "Convert"},
    {"CFloatHEX", "BConvert", "Convert"},
    {"CDoubleHEX", "BConvert", "Convert"},
    {"CExtendedHEX", "BConvert", "Convert"},
    {"CpkTimeHEX", "BConvert", "Convert"},
};

using Kind = HexConverterWindow::Kind;
using Row = HexConverterWindow::Row;
// Only kPkTimeHex fills convertTime and leaves convert null, which matches the branch in
// convertClick. bytes sets the mask and the width; for example, 4 gives "HH HH HH HH".
const Row kHexFloat{"TCHexFloat", Kind::HexToText, 4, "EHex", "Efloat", &hexToSingleText, nullptr};
const Row kHexDouble{"TCHexDouble", Kind::HexToText, 8, "EHex", "Efloat", &hexToDoubleText, nullptr};
const Row kHexExtended{"TCHexExtended", Kind::HexToText, 10, "EHex", "Efloat", &hexToExtendedText, nullptr};
const Row kHexDosCas{"TCHexDosCas", Kind::HexToText, 4, "EHex", "ECas", &hexToPkTimeText, nullptr};
const Row kFloatHex{"TCFloatHEX", Kind::TextToHex, 4, "Efloat", "EHex", &singleTextToHex, nullptr};
const Row kDoubleHex{"TCDoubleHEX", Kind::TextToHex, 8, "Efloat", "EHex", &doubleTextToHex, nullptr};
const Row kExtendedHex{"TCExtendedHEX", Kind::TextToHex, 10, "Efloat", "EHex", &extendedTextToHex, nullptr};
const Row kPkTimeHex{"TCpkTimeHEX", Kind::PkTimeToHex, 4, "ECas", "EHex", nullptr, &pkTimeTextToHex};

// "byte  0      1     2     3   ": the column of each byte above its pair in the mask.
QString byteRuler(int bytes)
{
    // Columns 0 and 1 are already in the literal, so the loop starts at 2, and any count below 3
    // gives just those two columns.
    QString s = QStringLiteral("byte  0      1");
    for (int i = 2; i < bytes; ++i)
        s += QStringLiteral("     ") + QString::number(i);
    return s + QStringLiteral("   ");
}

QLineEdit *field(const WindowBuilder &ui, const char *name, QWidget *parent)
{
    auto *e = ui.named<QLineEdit>(name, parent);
    // A fixed-pitch font keeps the mask's characters in columns; the ruler copies this font.
    e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return e;
}

} // namespace

HexConverterWindow::HexConverterWindow(const Row &row, QWidget *parent) : QWidget(parent, Qt::Window), row_(row)
{
    // Each window frees itself when closed, so a menu handler can create it with new and not keep
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The ruler above the byte pairs is a fixed layout, not a text of the language file.
    const WindowBuilder ui(QLatin1String(row.className + 1), {{QStringLiteral("LByte"), QString()}});
    ui.nameWindow(this, row.className);
    auto *layout = new QGridLayout(this);

    input_ = field(ui, row.inputName, this);
    if (row.kind == Kind::HexToText) {
        // Byte pairs separated by blanks; the mask takes hexadecimal digits only.
        QStringList pairs;
        for (int i = 0; i < row.bytes; ++i)
            pairs.append(QStringLiteral("HH"));
        // With 8 bytes the mask is eight "HH" joined by blanks, "HH HH HH HH HH HH HH HH;_". After
        // ";", the "_" fills positions not yet typed.
        input_->setInputMask(pairs.join(QLatin1Char(' ')) + QStringLiteral(";_"));
        auto *ruler = ui.named<QLabel>("LByte", byteRuler(row.bytes), this);
        ruler->setFont(input_->font());
        layout->addWidget(ruler, 0, 0);
    } else {
        // Digits, the two decimal separators and the sign; the locale decides which separator
        // the conversion reads.
        input_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,.\\-]*")), input_));
    }
    layout->addWidget(input_, 1, 0);
    if (row.kind == Kind::PkTimeToHex) {
        // The time field needs colons, which the validator set just above rejects, so the
        // validator is removed. Both fields start with example values.
        input_->setText(QStringLiteral("14:36:07"));
        input_->setValidator(nullptr);
        date_ = field(ui, "EDat", this);
        date_->setText(QStringLiteral("12.9.2013"));
        layout->addWidget(date_, 2, 0);
        // Both fields are filtered, so Enter converts from either one.
        date_->installEventFilter(this);
    }
    input_->installEventFilter(this);

    convert_ = ui.named<QPushButton>("BConvert", QStringLiteral("Convert"), this);
    layout->addWidget(convert_, 1, 1);
    output_ = field(ui, row.outputName, this);
    output_->setReadOnly(true);
    layout->addWidget(output_, 3, 0, 1, 2);
    // Rows of 8 and 10 bytes get the wider window; the height follows the layout's hint.
    resize(row.bytes >= 8 ? 460 : 320, sizeHint().height());

    ui.applyTexts(this);
    connect(convert_, &QPushButton::clicked, this, &HexConverterWindow::convertClick);
}

bool HexConverterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Also with an incomplete mask, where the field itself would not report Enter: the
        // conversion then says what is wrong.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed after the click; every other event goes to the base filter.
            convert_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HexConverterWindow::convertClick()
{
    try {
        // date_ exists only in PkTimeToHex windows, so the kind decides which function and which
        // fields are used.
        const QString result = row_.kind == Kind::PkTimeToHex ? row_.convertTime(input_->text(), date_->text())
                                                               : row_.convert(input_->text());
        // This line is reached only when the conversion returns, so a throw leaves the previous
        // output in place.
        output_->setText(result);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

// Each subclass only binds its row.
TCHexFloat::TCHexFloat(QWidget *parent) : HexConverterWindow(kHexFloat, parent) {}
TCHexDouble::TCHexDouble(QWidget *parent) : HexConverterWindow(kHexDouble, parent) {}
TCHexExtended::TCHexExtended(QWidget *parent) : HexConverterWindow(kHexExtended, parent) {}
TCHexDosCas::TCHexDosCas(QWidget *parent) : HexConverterWindow(kHexDosCas, parent) {}
TCFloatHEX::TCFloatHEX(QWidget *parent) : HexConverterWindow(kFloatHex, parent) {}
TCDoubleHEX::TCDoubleHEX(QWidget *parent) : HexConverterWindow(kDoubleHex, parent) {}
TCExtendedHEX::TCExtendedHEX(QWidget *parent) : HexConverterWindow(kExtendedHex, parent) {}
TCpkTimeHEX::TCpkTimeHEX(QWidget *parent) : HexConverterWindow(kPkTimeHex, parent) {}

} // namespace elvor
