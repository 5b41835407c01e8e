#include "base/Prompter.h"
#include "support/WindowTest.h"
#include "app/ProgramVersion.h"
#include "base/Settings.h"
#include "base/Texts.h"
#include "app/ui/TFAbout99.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace elvor;

class TestAboutBox : public QObject {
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
    void showsNameVersionHelpFileAndHomePage();
    void languageFileReplacesTheTexts();
    void doubleClickOpensTheHomePage_data();
    void doubleClickOpensTheHomePage();
    void updateWithoutAnAddressSaysSo();

private:
    ScriptedPrompter prompter_;
};

void TestAboutBox::showsNameVersionHelpFileAndHomePage()
{
    Settings s;
    s.url.HomePage = QStringLiteral("https://example.invalid/");
    TFAbout99 w(s);
    QCOMPARE(child<QLabel>(&w, "LNazev")->text(), QStringLiteral("QVS82002"));
    QCOMPARE(child<QLabel>(&w, "LVerzeCislo")->text(), programVersion().text());
    QVERIFY(ProgramVersion::parse(programVersion().text()).has_value());
    // One version for the whole program: the project's, which states all four numbers.
    QCOMPARE(programVersion().text(), QStringLiteral(ELVOR_PROJECT_VERSION));
    QCOMPARE(child<QLabel>(&w, "LHelpFile")->text(), QStringLiteral("QVS82002.chm"));
    QCOMPARE(child<QLabel>(&w, "LHomePage")->text(), QStringLiteral("https://example.invalid/"));
}

void TestAboutBox::languageFileReplacesTheTexts()
{
    currentLanguage().set(QStringLiteral("About"), QStringLiteral("Caption"), QStringLiteral("About"));
    currentLanguage().set(QStringLiteral("About"), QStringLiteral("BAktualizace"), QStringLiteral("Update"));
    currentLanguage().set(QStringLiteral("About"), QStringLiteral("language"), QStringLiteral("English"));
    currentLanguage().set(QStringLiteral("LanguageHelp"), QStringLiteral("Help"), QStringLiteral("english.chm"));
    Settings s;
    TFAbout99 w(s);
    QCOMPARE(w.windowTitle(), QStringLiteral("About"));
    QCOMPARE(child<QPushButton>(&w, "BUpDate")->text(), QStringLiteral("Update"));
    QCOMPARE(child<QLabel>(&w, "language")->text(), QStringLiteral("English"));
    QCOMPARE(child<QLabel>(&w, "LHelpFile")->text(), QStringLiteral("english.chm"));
    QCOMPARE(child<QLabel>(&w, "LVerzeCislo")->text(), programVersion().text());
}

void TestAboutBox::doubleClickOpensTheHomePage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("web page") << "https://example.invalid/elvor" << true;
    QTest::newRow("plain http") << "http://example.invalid/" << true;
    QTest::newRow("a program on the disk") << "file:///usr/bin/xterm" << false;
    QTest::newRow("none") << "" << false;
}

void TestAboutBox::doubleClickOpensTheHomePage()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    Settings s;
    s.url.HomePage = address;
    TFAbout99 w(s);
    QList<QUrl> asked;
    w.setUrlOpener([&](const QUrl &u) {
        asked.append(u);
        return true;
    });
    w.show();
    QTest::mouseDClick(child<QLabel>(&w, "LHomePage"), Qt::LeftButton);
    QCOMPARE(asked.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(asked.first(), QUrl(address));
}

void TestAboutBox::updateWithoutAnAddressSaysSo()
{
    Settings s;
    TFAbout99 w(s);
    child<QPushButton>(&w, "BUpDate")->click();
    QCOMPARE(prompter_.messages.size(), 1);
    QVERIFY(prompter_.messages.first().contains(QLatin1String("VerzeUpDateSSL")));
    QVERIFY(child<QPushButton>(&w, "BUpDate")->isEnabled());
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
