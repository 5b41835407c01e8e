#include "base/Locale.h"
#include "support/WindowTest.h"
#include "base/Prompter.h"
#include "base/Texts.h"
#include "app/ui/HexConverterWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

using namespace elvor;

namespace {

using Factory = std::function<HexConverterWindow *()>;

struct WindowRow {
    const char *name;
    Factory make;
};

template <class W>
Factory factory()
{
    return [] { return new W; };
}

} // namespace

Q_DECLARE_METATYPE(Factory)

class TestConverterWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        beginWindowTest(prompter_);
    }
    void cleanup()
    {
        endWindowTest();
    }
    void convertsTheWorkedExamples_data();
    void convertsTheWorkedExamples();
    void enterPressesConvert_data();
    void enterPressesConvert();
    void badInputLeavesTheOutputAndIsShown_data();
    void badInputLeavesTheOutputAndIsShown();
    void hexFieldTakesOnlyHexadecimalDigits();
    void decimalFieldTakesOnlyNumberCharacters();
    void closingDestroysTheWindow();

private:
    ScriptedPrompter prompter_;
};

void TestConverterWindows::convertsTheWorkedExamples_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<QString>("output");
    QTest::newRow("TCHexFloat") << factory<TCHexFloat>() << "HEX -> Single float" << "EHex" << "00 00 80 3F" << "Efloat"
                                << "1.0000000E+00";
    QTest::newRow("TCHexFloat lowercase") << factory<TCHexFloat>() << "HEX -> Single float" << "EHex" << "db 0f 49 40"
                                          << "Efloat" << "3.1415927E+00";
    QTest::newRow("TCHexDouble") << factory<TCHexDouble>() << "HEX -> Double float" << "EHex"
                                 << "00 00 00 00 00 00 F0 3F" << "Efloat" << "1.000000000000000E+0000";
    QTest::newRow("TCHexExtended") << factory<TCHexExtended>() << "HEX -> Extended float" << "EHex"
                                   << "00 00 00 00 00 00 00 80 FF 3F" << "Efloat"
                                   << "1.0000000000000000000E+0000000000";
    QTest::newRow("TCHexDosCas") << factory<TCHexDosCas>() << "HEX -> pkTime ELVOR " << "EHex" << "00 B0 58 34" << "ECas"
                                 << "12.01.2013   11:00:00";
    QTest::newRow("TCFloatHEX") << factory<TCFloatHEX>() << "Single Float -> HEX" << "Efloat" << "1" << "EHex"
                                << "00 00 80 3F";
    QTest::newRow("TCDoubleHEX") << factory<TCDoubleHEX>() << "Double float -> HEX" << "Efloat" << "-2.5" << "EHex"
                                 << "00 00 00 00 00 00 04 C0";
    QTest::newRow("TCExtendedHEX") << factory<TCExtendedHEX>() << "Extended float -> HEX" << "Efloat" << "1" << "EHex"
                                   << "00 00 00 00 00 00 00 80 FF 3F";
    // The pkTime window opens with 14:36:07 and 12.9.2013 in its fields.
    QTest::newRow("TCpkTimeHEX") << factory<TCpkTimeHEX>() << "pkTime ELVOR -> HEX" << "ECas" << "" << "EHex"
                                 << "07 E9 58 36";
}

void TestConverterWindows::convertsTheWorkedExamples()
{
    QFETCH(Factory, make);
    QFETCH(QString, caption);
    QFETCH(QString, inputName);
    QFETCH(QString, input);
    QFETCH(QString, outputName);
    QFETCH(QString, output);
    std::unique_ptr<HexConverterWindow> w(make());
    QCOMPARE(w->windowTitle(), caption);
    auto *in = w->findChild<QLineEdit *>(inputName);
    auto *out = w->findChild<QLineEdit *>(outputName);
    QVERIFY(in && out && in != out);
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("BConvert")));
    if (!input.isEmpty())
        in->setText(input);
    w->convertButton()->click();
    QCOMPARE(out->text(), output);
    QVERIFY(prompter_.messages.isEmpty());
}

void TestConverterWindows::enterPressesConvert_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<bool>("dateField");
    QTest::addColumn<QString>("output");
    QTest::newRow("hex input") << factory<TCHexFloat>() << false << "1.0000000E+00";
    QTest::newRow("decimal input") << factory<TCFloatHEX>() << false << "00 00 80 3F";
    QTest::newRow("pkTime time field") << factory<TCpkTimeHEX>() << false << "07 E9 58 36";
    QTest::newRow("pkTime date field") << factory<TCpkTimeHEX>() << true << "07 E9 58 36";
}

void TestConverterWindows::enterPressesConvert()
{
    QFETCH(Factory, make);
    QFETCH(bool, dateField);
    QFETCH(QString, output);
    std::unique_ptr<HexConverterWindow> w(make());
    w->show();
    QLineEdit *in = dateField ? w->dateInput() : w->input();
    if (w->objectName() == QLatin1String("TCHexFloat"))
        in->setText(QStringLiteral("00 00 80 3F"));
    else if (w->objectName() == QLatin1String("TCFloatHEX"))
        in->setText(QStringLiteral("1"));
    QTest::keyClick(in, Qt::Key_Return);
    QCOMPARE(w->output()->text(), output);
}

void TestConverterWindows::badInputLeavesTheOutputAndIsShown_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("badDate");
    QTest::newRow("hex pairs missing") << factory<TCHexFloat>() << "00 00 80 3F" << "00 00" << "";
    QTest::newRow("decimal with two separators") << factory<TCFloatHEX>() << "1" << "1.2.3" << "";
    QTest::newRow("too large for a single") << factory<TCFloatHEX>() << "1" << "1" + QString(40, '0') << "";
    QTest::newRow("time without seconds") << factory<TCpkTimeHEX>() << "" << "14:36" << "12.9.2013";
    QTest::newRow("31 February") << factory<TCpkTimeHEX>() << "" << "14:36:07" << "31.2.2013";
}

void TestConverterWindows::badInputLeavesTheOutputAndIsShown()
{
    QFETCH(Factory, make);
    QFETCH(QString, good);
    QFETCH(QString, bad);
    QFETCH(QString, badDate);
    std::unique_ptr<HexConverterWindow> w(make());
    w->show();
    if (!good.isEmpty())
        w->input()->setText(good);
    w->convertButton()->click();
    const QString before = w->output()->text();
    QVERIFY(!before.isEmpty());
    w->input()->setText(bad);
    if (w->dateInput())
        w->dateInput()->setText(badDate);
    QTest::keyClick(w->input(), Qt::Key_Enter);
    QCOMPARE(w->output()->text(), before);
    QCOMPARE(prompter_.messages.size(), 1);
    QVERIFY(!prompter_.messages.first().isEmpty());
}

void TestConverterWindows::hexFieldTakesOnlyHexadecimalDigits()
{
    std::unique_ptr<HexConverterWindow> w(new TCHexFloat);
    w->show();
    w->input()->setFocus();
    w->input()->setCursorPosition(0);
    QTest::keyClicks(w->input(), QStringLiteral("zz00-00g80,3f"));
    QCOMPARE(w->input()->text(), QStringLiteral("00 00 80 3f"));
    w->convertButton()->click();
    QCOMPARE(w->output()->text(), QStringLiteral("1.0000000E+00"));
}

void TestConverterWindows::decimalFieldTakesOnlyNumberCharacters()
{
    Locale::current().setDecimalSeparator(QLatin1Char(','));
    std::unique_ptr<HexConverterWindow> w(new TCFloatHEX);
    w->show();
    QTest::keyClicks(w->input(), QStringLiteral("-2x,5e"));
    QCOMPARE(w->input()->text(), QStringLiteral("-2,5"));
    w->convertButton()->click();
    QCOMPARE(w->output()->text(), QStringLiteral("00 00 20 C0"));
}

void TestConverterWindows::closingDestroysTheWindow()
{
    QPointer<HexConverterWindow> w = new TCHexDosCas;
    w->show();
    w->close();
    QTRY_VERIFY(w.isNull());
}

QTEST_MAIN(TestConverterWindows)
#include "tst_converterwindows.moc"
