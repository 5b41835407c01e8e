/*
 * Checks that WindowBuilder gives each control of a window its object name and its texts, taking
 * each key from the language file and otherwise from the registered Czech defaults, one key at a
 * time. kTexts registers the defaults, setLanguage() may add a few translated keys on top, and
 * TestWindow builds one dialog the way real windows do and collects its fourteen texts in a fixed
 * order. The data-driven tests compare that list with expected values and with a second pass of
 * applyTexts(), and cleanup() clears the language after each test.
 */
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "ui/WindowBuilder.h"
#include "ui/WindowTexts.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace elvor;

namespace {

// HGBHodnoty and LVolny are not registered here, so in the Czech row the group box has an empty
// tooltip and the free label keeps the text it was made with.
const TextRegistration kTexts{
    {"TstOkno", "Caption", "Zkušební okno"},
    {"TstOkno", "BUlozit", "&Uložit"},
    {"TstOkno", "HBUlozit", "Uložení hodnot"},
    {"TstOkno", "GBHodnoty", "Hodnoty"},
    {"TstOkno", "LPocet", "Počet:"},
    {"TstOkno", "HSEPocet", "Počet hodnot"},
    {"TstOkno", "Zobrazit", "Zobrazit vše"},
    {"TstOkno", "HZobrazit", "Zobrazí všechny hodnoty"},
    {"TstOkno", "BClose", "&Konec"},
};

// Two language files' worth of texts: none, or one key of each kind translated.
void setLanguage(bool translated)
{
    // Clearing first means a row never inherits keys set by an earlier row.
    currentLanguage().clear();
    if (!translated)
        return;
    const QString s = QStringLiteral("TstOkno");
    currentLanguage().set(s, QStringLiteral("Caption"), QStringLiteral("Test window"));
    currentLanguage().set(s, QStringLiteral("BUlozit"), QStringLiteral("&Save"));
    // Only the tooltip key of the group box is translated, so its title stays "Hodnoty" while its
    // tooltip becomes "The values".
    currentLanguage().set(s, QStringLiteral("HGBHodnoty"), QStringLiteral("The values"));
    currentLanguage().set(s, QStringLiteral("LVolny"), QStringLiteral("Free"));
    // The check box CBZobrazit finds this key through the alias given to the builder, so it shows
    // "Show all"; HZobrazit is not set, so its tooltip keeps the Czech default.
    currentLanguage().set(s, QStringLiteral("Zobrazit"), QStringLiteral("Show all"));
    // Shared keys: BZavrit takes both of them, while BClose takes only the tooltip because the
    // section defines BClose itself.
    currentLanguage().set(QStringLiteral("Common"), QStringLiteral("Close"), QStringLiteral("&Close"));
    currentLanguage().set(QStringLiteral("Common"), QStringLiteral("HClose"), QStringLiteral("Closes the window"));
}

// A window as the windows build theirs; `CBZobrazit` is keyed by what it shows.
struct TestWindow {
    QDialog window;
    // The alias maps the object name CBZobrazit to the key Zobrazit, so the check box is looked up
    // under Zobrazit and HZobrazit instead of under its own name.
    WindowBuilder ui{QStringLiteral("TstOkno"), {{QStringLiteral("CBZobrazit"), QStringLiteral("Zobrazit")}}};
    QPushButton *save = nullptr;
    QGroupBox *values = nullptr;
    QLabel *count = nullptr;
    QSpinBox *countEdit = nullptr;
    QLabel *free = nullptr;
    QCheckBox *showAll = nullptr;
    QPushButton *close = nullptr;
    QPushButton *commonClose = nullptr;

    TestWindow()
    {
        // Both data rows expect this caption to lose to the section's Caption key.
        ui.nameWindow(&window, "TTstOkno", QStringLiteral("ignored: the section has a caption"));
        save = ui.named<QPushButton>("BUlozit", &window);
        values = ui.named<QGroupBox>("GBHodnoty", &window);
        count = ui.label("LPocet", values);
        countEdit = ui.named<QSpinBox>("SEPocet", values);
        // Made with its own text, which shows in the Czech row and gives way to "Free" once LVolny
        // is in the language file.
        free = ui.named<QLabel>("LVolny", QStringLiteral("volný text"), &window);
        showAll = ui.named<QCheckBox>("CBZobrazit", &window);
        close = ui.closeButton("BClose", &window);
        // BZavrit has no key in the section, so both of its texts come from the shared close
        // texts.
        commonClose = ui.closeButton("BZavrit", &window);
    }

    // Every text of the window, in one list to compare.
    QStringList texts() const
    {
        // Must stay in the order of the lists in controlsGetTheirTextsWhenMade_data: the group box
        // gives its title and tooltip, the count label only its text, and the spin box only its
        // tooltip.
        return {window.windowTitle(), save->text(), save->toolTip(), values->title(), values->toolTip(),
                count->text(), countEdit->toolTip(), free->text(), showAll->text(), showAll->toolTip(),
                close->text(), close->toolTip(), commonClose->text(), commonClose->toolTip()};
    }
};

} // namespace

class TestWindowBuilder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // objectNamesAreTheGivenOnes never calls setLanguage(), so it depends on this reset after the
    // previous test.
    void cleanup() { currentLanguage().clear(); }
    void controlsGetTheirTextsWhenMade_data();
    void controlsGetTheirTextsWhenMade();
    void textsAreThoseTheWindowAppliesLater_data();
    void textsAreThoseTheWindowAppliesLater();
    void objectNamesAreTheGivenOnes();
    void namesOnlyLeavesTheTextsAlone();
};

void TestWindowBuilder::controlsGetTheirTextsWhenMade_data()
{
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Czech defaults") << false
                                    << QStringList{"Zkušební okno", "&Uložit", "Uložení hodnot", "Hodnoty", "",
                                                   "Počet:", "Počet hodnot", "volný text", "Zobrazit vše",
                                                   "Zobrazí všechny hodnoty", "&Konec", "Zavření okna", "&Zavřít",
                                                   "Zavření okna"};
    // The section's own key wins over the shared close texts; a control made with a text keeps
    // it unless the file has the control's key.
    QTest::newRow("language file") << true
                                   << QStringList{"Test window", "&Save", "Uložení hodnot", "Hodnoty", "The values",
                                                  "Počet:", "Počet hodnot", "Free", "Show all",
                                                  "Zobrazí všechny hodnoty", "&Konec", "Closes the window", "&Close",
                                                  "Closes the window"};
}

void TestWindowBuilder::controlsGetTheirTextsWhenMade()
{
    QFETCH(bool, translated);
    QFETCH(QStringList, texts);
    setLanguage(translated);
    TestWindow w;
    QCOMPARE(w.texts(), texts);
}

void TestWindowBuilder::textsAreThoseTheWindowAppliesLater_data()
{
    QTest::addColumn<bool>("translated");
    QTest::newRow("Czech defaults") << false;
    QTest::newRow("language file") << true;
}

void TestWindowBuilder::textsAreThoseTheWindowAppliesLater()
{
    QFETCH(bool, translated);
    setLanguage(translated);
    TestWindow w;
    const QStringList made = w.texts();
    // A second pass over the finished window must change nothing, so building a control and
    // applying texts later must resolve each key the same way.
    w.ui.applyTexts(&w.window);
    QCOMPARE(w.texts(), made);
}

void TestWindowBuilder::objectNamesAreTheGivenOnes()
{
    TestWindow w;
    QCOMPARE(w.window.objectName(), QStringLiteral("TTstOkno"));
    // findChild searches recursively by default, so LPocet and SEPocet are found inside the group
    // box.
    for (const char *name : {"BUlozit", "GBHodnoty", "LPocet", "SEPocet", "LVolny", "CBZobrazit", "BClose", "BZavrit"})
        QVERIFY2(w.window.findChild<QWidget *>(QLatin1String(name)), name);
}

void TestWindowBuilder::namesOnlyLeavesTheTextsAlone()
{
    setLanguage(true);
    // A NamesOnly builder with no aliases: its controls get object names but no texts from the
    // section.
    const WindowBuilder names(QStringLiteral("TstOkno"), {}, WindowBuilder::Lookup::NamesOnly);
    QDialog window;
    auto *save = names.named<QPushButton>("BUlozit", QStringLiteral("own"), &window);
    auto *values = names.named<QGroupBox>("GBHodnoty", &window);
    QCOMPARE(save->objectName(), QStringLiteral("BUlozit"));
    QCOMPARE(save->text(), QStringLiteral("own"));
    QCOMPARE(values->toolTip(), QString());
    // text() still resolves the translated key, so NamesOnly affects only what is applied to
    // controls.
    QCOMPARE(names.text("BUlozit"), QStringLiteral("&Save"));
}

QTEST_MAIN(TestWindowBuilder)
#include "tst_windowbuilder.moc"
