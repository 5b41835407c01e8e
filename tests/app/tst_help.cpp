/*
 * Checks showHelp against a temporary program folder. The help file name comes from the
 * LanguageHelp/Help setting of the current language, or is QVS82002.chm when none is set, and the
 * file is looked for beside the program. A file that is found is handed to the prompter as a local
 * URL; for .html and .htm files the context becomes the URL fragment. A missing file, or one the
 * viewer will not open, gives a single message whose first line says which case it is and which
 * names the program folder. ScriptedPrompter records the documents handed to it and the messages,
 * and answers with documentsOpen.
 */
#include "base/Folders.h"
#include "base/Help.h"
#include "base/Texts.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

class TestHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void helpOpensAtTheContext_data();
    void helpOpensAtTheContext();
};

void TestHelp::init()
{
    // Clears any setting left from elsewhere, because rows with an empty setting rely on the
    // default file name.
    currentLanguage().clear();
}

void TestHelp::cleanup()
{
    // Detaches the prompter, which lives on the stack of the test function.
    setPrompter(nullptr);
    setProgramFolder(QString());
    currentLanguage().clear();
}

void TestHelp::helpOpensAtTheContext_data()
{
    QTest::addColumn<QString>("setting");      // LanguageHelp/Help of the language file; empty: none
    QTest::addColumn<QString>("installed");    // the file beside the program; empty: none
    QTest::addColumn<QString>("context");
    QTest::addColumn<bool>("viewerOpens");
    QTest::addColumn<QString>("opened");       // file name and anchor handed to the viewer; empty: none
    QTest::addColumn<QString>("message");      // the first line of the message shown; empty: none

    const QString notFound = QStringLiteral("Soubor nápovědy nebyl nalezen:");
    // An empty context opens the file without a fragment.
    QTest::newRow("contents of the default CHM") << "" << "QVS82002.chm" << "" << true << "QVS82002.chm" << "";
    // The system's handler cannot be told a topic inside a CHM file.
    QTest::newRow("CHM opens at its start") << "" << "QVS82002.chm" << "1210" << true << "QVS82002.chm" << "";
    QTest::newRow("HTML at the window's context") << "napoveda.html" << "napoveda.html" << "1650" << true
                                                  << "napoveda.html#1650" << "";
    QTest::newRow("HTM at a window's name") << "napoveda.htm" << "napoveda.htm" << "TZobrSumy" << true
                                            << "napoveda.htm#TZobrSumy" << "";
    QTest::newRow("HTML contents") << "napoveda.html" << "napoveda.html" << "" << true << "napoveda.html" << "";
    // Only the file name of the setting counts: its folder is dropped and the file is looked for
    // beside the program.
    QTest::newRow("folder of the setting ignored") << "C:\\Jinde\\napoveda.pdf" << "napoveda.pdf" << "1230" << true
                                                   << "napoveda.pdf" << "";
    QTest::newRow("no help installed") << "" << "" << "1210" << true << "" << notFound;
    // The default name is matched together with its extension, so a file with the same base name
    // and another extension is not found.
    QTest::newRow("another file of that name") << "" << "QVS82002.html" << "" << true << "" << notFound;
    // A file that exists but is not a help document by its extension is reported as not found.
    QTest::newRow("not a help document") << "QVS82002.exe" << "QVS82002.exe" << "" << true << "" << notFound;
    // The file is still handed over, but the viewer's refusal gives the second message and makes
    // showHelp return false.
    QTest::newRow("nothing opens it") << "" << "QVS82002.chm" << "" << false << "QVS82002.chm"
                                      << "Soubor nápovědy nelze otevřít:";
}

void TestHelp::helpOpensAtTheContext()
{
    QFETCH(QString, setting);
    QFETCH(QString, installed);
    QFETCH(QString, context);
    QFETCH(bool, viewerOpens);
    QFETCH(QString, opened);
    QFETCH(QString, message);

    QTemporaryDir program;
    QVERIFY(program.isValid());
    setProgramFolder(program.path());
    if (!setting.isEmpty())
        currentLanguage().set(QStringLiteral("LanguageHelp"), QStringLiteral("Help"), setting);
    if (!installed.isEmpty()) {
        QFile f(program.filePath(installed));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("help");
    }
    ScriptedPrompter prompts;
    prompts.documentsOpen = viewerOpens;
    setPrompter(&prompts);

    // showHelp returns true only when a document was handed over and the viewer opened it.
    QCOMPARE(showHelp(context), viewerOpens && !opened.isEmpty());
    if (opened.isEmpty()) {
        QVERIFY(prompts.documents.isEmpty());
    } else {
        QCOMPARE(prompts.documents.size(), 1);
        const QUrl url = prompts.documents.first();
        QVERIFY(url.isLocalFile());
        // The path is taken relative to the program folder, so the file must have been found
        // there.
        QCOMPARE(QDir(program.path()).relativeFilePath(url.toLocalFile()), opened.section(QLatin1Char('#'), 0, 0));
        // section() gives an empty text when there is no '#', which matches a URL without a
        // fragment.
        QCOMPARE(url.fragment(), opened.section(QLatin1Char('#'), 1));
    }
    if (message.isEmpty()) {
        // On failure, the unexpected messages are printed joined by '|'.
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('|'))));
    } else {
        QCOMPARE(prompts.messages.size(), 1);
        // The message names the place where the help file was looked for.
        QCOMPARE(prompts.messages.first().section(QLatin1Char('\n'), 0, 0), message);
        QVERIFY(prompts.messages.first().contains(QDir::toNativeSeparators(program.path())));
    }
}

QTEST_GUILESS_MAIN(TestHelp)
#include "tst_help.moc"
