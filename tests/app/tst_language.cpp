/*
 * Tests how language files in the program folder replace the built-in Czech texts. Each test
 * points the program folder at a temporary directory and writes a .lang file in INI form with CRLF
 * line ends. It then loads that file through loadLanguage or a LanguageTable and checks lookups
 * through langText, registeredText, platformText and helpFileName. init and cleanup reset the
 * folder and the shared current language table around every test and data row, so no file or
 * loaded text carries over. Further tests cover changing the language setting, placeholder
 * formatting, the template writer with its command-line switch, and a child process that checks
 * lookups of unregistered keys.
 */
#include "base/Folders.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/ResourceConsts.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "base/Errors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;

namespace {

// A window's own table, registered the way the windows do it.
const TextRegistration kTestWindowTexts{
    {"TTestOkno", "Caption", "Zkušební okno"},
    {"TTestOkno", "LStav", "    Data úspěšně zapsána "},
    {"Common", "Close", "Zavřít"},   // Common/Close is registered first by the core: stays "&Zavřít"
};

// Fails the running test if the file cannot be opened or not every byte is written. QVERIFY and
// QCOMPARE return only from this helper, so the calling test goes on and its own checks then
// report the consequence.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Built-in Czech texts passed as the fallback to langText. Rows whose file leaves these keys
// untouched expect them back unchanged.
const QString kElvorNeodpovida = QStringLiteral("Elvor neodpovídá ...");
const QString kChybaKomunikace = QStringLiteral("Chyba komunikace!");

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void onlyTheFileNameOfTheSettingCounts_data();
    void onlyTheFileNameOfTheSettingCounts();
    void languageFileOverridesOnlyItsKeys_data();
    void languageFileOverridesOnlyItsKeys();
    void fileIsReadInTheCodePageItNames_data();
    void fileIsReadInTheCodePageItNames();
    void unreadableFileKeepsTheTextsInForce();
    void changingTheLanguage_data();
    void changingTheLanguage();
    void registeredTextNeedsOnlyTheKey_data();
    void registeredTextNeedsOnlyTheKey();
    void unregisteredKey();
    void unregisteredKeyEndsTheTestRun_data();
    void unregisteredKeyEndsTheTestRun();
    void platformTexts_data();
    void platformTexts();
    void platformTextsAreComplete();
    void formatText_data();
    void formatText();
    void templateHoldsEveryKnownTextAndReadsBack();
    void templateSwitch_data();
    void templateSwitch();

private:
    // One folder serves the whole test object. cleanup empties it after every test and row, so
    // files written for one row never reach the next.
    QTemporaryDir programDir_;
};

void TestLanguage::init()
{
    // Language files are looked for in this folder, and the shared table is emptied so each row
    // starts from the built-in texts only.
    setProgramFolder(programDir_.path());
    currentLanguage().clear();
}

void TestLanguage::cleanup()
{
    // Entries are removed one by one rather than the folder itself, which must stay for the
    // following tests. Folders, such as the one unreadableFileKeepsTheTextsInForce creates, need
    // removeRecursively.
    for (const QString &name : QDir(programDir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir sub(programDir_.filePath(name));
        if (QFileInfo(sub.path()).isDir())
            sub.removeRecursively();
        else
            QFile::remove(programDir_.filePath(name));
    }
    // Resets the global program folder and language table so later tests see no state left by this
    // one.
    setProgramFolder(QString());
    currentLanguage().clear();
}

void TestLanguage::onlyTheFileNameOfTheSettingCounts_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "czech.lang" << "czech.lang";
    // Backslash and slash both separate folders, and a drive prefix such as "D:" is dropped too.
    // Only the part after the last of them is kept.
    QTest::newRow("Windows folder") << "C:\\Program Files\\QVS\\english.lang" << "english.lang";
    QTest::newRow("drive only") << "D:deutsch.lang" << "deutsch.lang";
    QTest::newRow("unix folder") << "/opt/qvs/deutsch.lang" << "deutsch.lang";
    // Only the last component survives, so the file looked for is "passwd" inside the program
    // folder, not a path above it.
    QTest::newRow("climbing folders") << "..\\..\\..\\etc\\passwd" << "passwd";
    // ".." and a setting ending in a separator give no file name at all. languageFilePath is then
    // an empty string rather than the bare program folder.
    QTest::newRow("parent folder alone") << ".." << "";
    QTest::newRow("folder only") << "C:\\lang\\" << "";
    QTest::newRow("empty") << "" << "";
}

void TestLanguage::onlyTheFileNameOfTheSettingCounts()
{
    QFETCH(QString, setting);
    QFETCH(QString, name);
    QCOMPARE(languageFileName(setting), name);
    // The expected path is the program folder joined directly with the bare name, for example
    // programFolder() + "english.lang" in the Windows row.
    QCOMPARE(languageFilePath(setting), name.isEmpty() ? QString() : programFolder() + name);
    // None of these names exists in the emptied folder, so loading must not throw and the table
    // stays empty.
    loadLanguage(setting);   // never reads outside the program's folder; a missing file is fine
    QVERIFY(currentLanguage().isEmpty());
}

void TestLanguage::languageFileOverridesOnlyItsKeys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("elvorNeodpovida");
    QTest::addColumn<QString>("chybaKomunikace");
    QTest::addColumn<QString>("help");

    // An empty file changes nothing: both messages keep their defaults and the help file name
    // stays the built-in one.
    QTest::newRow("empty file") << QByteArray() << kElvorNeodpovida << kChybaKomunikace << "QVS82002.chm";
    QTest::newRow("one message")
        << QByteArray("[LangStr]\r\nElvorNeodpovida=Elvor does not answer ...\r\n")
        << "Elvor does not answer ..." << kChybaKomunikace << "QVS82002.chm";
    // Section and key names match without regard to case, and [LanguageHelp]/Help replaces the
    // help file name.
    QTest::newRow("keys in any case")
        << QByteArray("[langstr]\r\nELVORNEODPOVIDA=x\r\n[LANGUAGEHELP]\r\nhelp=en.chm\r\n")
        << "x" << kChybaKomunikace << "en.chm";
    // Lines without "=" and a line with an empty key are skipped without disturbing the valid line
    // after them. The bare ChybaKomunikace line has no "=", so that key keeps its default.
    QTest::newRow("malformed lines skipped")
        << QByteArray("[LangStr]\r\nnonsense\r\nChybaKomunikace\r\n=oops\r\nElvorNeodpovida=y\r\n")
        << "y" << kChybaKomunikace << "QVS82002.chm";
}

void TestLanguage::languageFileOverridesOnlyItsKeys()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, elvorNeodpovida);
    QFETCH(QString, chybaKomunikace);
    QFETCH(QString, help);
    writeAll(programDir_.filePath(QStringLiteral("test.lang")), file);
    // Only the file name counts, so this folder is ignored and test.lang is read from the program
    // folder.
    loadLanguage(QStringLiteral("C:\\anywhere\\test.lang"));
    QCOMPARE(langText(QStringLiteral("LangStr"), QStringLiteral("ElvorNeodpovida"), kElvorNeodpovida), elvorNeodpovida);
    QCOMPARE(langText(QStringLiteral("LangStr"), QStringLiteral("ChybaKomunikace"), kChybaKomunikace), chybaKomunikace);
    QCOMPARE(helpFileName(), help);
    // A file without a [ResourceConsts] section leaves the platform texts at their Czech defaults.
    QCOMPARE(platformText("rs_SMsgDlgYes"), QStringLiteral("&Ano"));
}

void TestLanguage::fileIsReadInTheCodePageItNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("charSet");

    // "Связь" in code page 1251, "Příliš" in 1250.
    const QByteArray svyaz1251 = QByteArray::fromHex("d1e2ffe7fc");
    const QByteArray prilis1250 = QByteArray::fromHex("50f8ed6c699a");
    // CharSet in [Common] chooses the code page used to decode the whole file, and charSet()
    // reports the number read.
    QTest::newRow("Cyrillic 204")
        << QByteArray("[Common]\r\nCharSet=204\r\n[SetPC]\r\nCaption=") + svyaz1251 + "\r\n" << "Связь" << 204;
    QTest::newRow("Central European 238")
        << QByteArray("[Common]\r\nCharSet=238\r\n[SetPC]\r\nCaption=") + prilis1250 + "\r\n" << "Příliš" << 238;
    // Without a CharSet line the file is read in code page 1250, and charSet() reports 238.
    QTest::newRow("no CharSet is 1250")
        << QByteArray("[SetPC]\r\nCaption=") + prilis1250 + "\r\n" << "Příliš" << 238;
    // A UTF-8 byte-order mark decides the decoding even though CharSet names 204, and charSet()
    // still reports the declared 204.
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Common]\r\nCharSet=204\r\n[SetPC]\r\nCaption=") + QStringLiteral("Связь").toUtf8() + "\r\n"
        << "Связь" << 204;
}

void TestLanguage::fileIsReadInTheCodePageItNames()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, caption);
    QFETCH(int, charSet);
    const QString path = programDir_.filePath(QStringLiteral("x.lang"));
    writeAll(path, file);
    LanguageTable table;
    // A separate LanguageTable checks the decoding without touching the shared current language.
    table.load(path);
    QCOMPARE(table.text(QStringLiteral("SetPC"), QStringLiteral("Caption"), QStringLiteral("default")), caption);
    QCOMPARE(table.charSet(), charSet);
}

void TestLanguage::unreadableFileKeepsTheTextsInForce()
{
    writeAll(programDir_.filePath(QStringLiteral("a.lang")), "[LangStr]\r\nElvorNeodpovida=A\r\n");
    // A valid file is loaded first, so there are texts in force that the failing load must leave
    // alone.
    loadLanguage(QStringLiteral("a.lang"));
    // A folder with a .lang name exists but cannot be read as a file, unlike a missing file, which
    // loads as empty.
    QVERIFY(QDir(programDir_.path()).mkdir(QStringLiteral("broken.lang")));   // a folder: cannot be read
    // A file that exists but cannot be read raises InputError instead of clearing the table.
    QVERIFY_THROWS_EXCEPTION(InputError, loadLanguage(QStringLiteral("broken.lang")));
    QCOMPARE(langText(QStringLiteral("LangStr"), QStringLiteral("ElvorNeodpovida"), kElvorNeodpovida), QStringLiteral("A"));
}

void TestLanguage::changingTheLanguage_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("language");   // the setting afterwards
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("elvorNeodpovida");

    // Built-in Czech message, expected when the newly loaded file has no [Main] StrZmenaJazyka of
    // its own.
    const QString note = QStringLiteral("Změna jazyka nemá bez Resetu aplikace vliv na již otevřená okna.");
    // Only file names are compared, so picking cz.lang again, from any folder, is no change: it
    // gives no message and keeps the setting.
    QTest::newRow("same file again") << "cz.lang" << false << "cz.lang" << "" << "CZ";
    QTest::newRow("same file from another folder") << "/somewhere/cz.lang" << false << "cz.lang" << "" << "CZ";
    QTest::newRow("other file") << "en.lang" << true << "en.lang" << "Restart to see it everywhere." << "EN";
    // A picked path is stored in the setting as its bare file name, here "en.lang".
    QTest::newRow("other file picked with its folder")
        << programDir_.filePath(QStringLiteral("en.lang")) << true << "en.lang" << "Restart to see it everywhere." << "EN";
    // A missing file still counts as a change. The setting takes the new name, the texts fall back
    // to the built-in defaults and the message is the built-in note.
    QTest::newRow("file missing: defaults") << "xx.lang" << true << "xx.lang" << note << kElvorNeodpovida;
}

void TestLanguage::changingTheLanguage()
{
    QFETCH(QString, picked);
    QFETCH(bool, changed);
    QFETCH(QString, language);
    QFETCH(QString, message);
    QFETCH(QString, elvorNeodpovida);
    writeAll(programDir_.filePath(QStringLiteral("cz.lang")), "[LangStr]\r\nElvorNeodpovida=CZ\r\n");
    writeAll(programDir_.filePath(QStringLiteral("en.lang")),
             "[LangStr]\r\nElvorNeodpovida=EN\r\n[Main]\r\nStrZmenaJazyka=Restart to see it everywhere.\r\n");
    Settings settings(QStringLiteral("/docs/"));
    settings.Main.Language = QStringLiteral("cz.lang");
    // Every row starts with cz.lang in force and matching the setting, so the result shows only
    // what changeLanguage did.
    loadLanguage(settings.Main.Language);

    // The message comes from the newly loaded file, as the en.lang rows show with its own
    // StrZmenaJazyka text.
    const LanguageChange result = changeLanguage(settings, picked);
    QCOMPARE(result.changed, changed);
    QCOMPARE(result.message, message);
    QCOMPARE(settings.Main.Language, language);
    QCOMPARE(langText(QStringLiteral("LangStr"), QStringLiteral("ElvorNeodpovida"), kElvorNeodpovida), elvorNeodpovida);
}

void TestLanguage::registeredTextNeedsOnlyTheKey_data()
{
    QTest::addColumn<QString>("fileLine");   // a line of section TTestOkno, or none
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("registered default") << "" << "TTestOkno" << "Caption" << "Zkušební okno";
    // A key present in the loaded file wins over the registered default.
    QTest::newRow("language file first") << "Caption=Test window" << "TTestOkno" << "Caption" << "Test window";
    // Section and key are matched against the registered table without regard to case.
    QTest::newRow("key in another case") << "" << "ttestokno" << "CAPTION" << "Zkušební okno";
    // When two registrations give the same section and key, the first one registered is kept. The
    // test table's "Zavřít" therefore never replaces "&Zavřít".
    QTest::newRow("first registration wins") << "" << "Common" << "Close" << "&Zavřít";
}

void TestLanguage::registeredTextNeedsOnlyTheKey()
{
    QFETCH(QString, fileLine);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    // An empty fileLine leaves only an empty line under [TTestOkno], so that section exists but
    // holds no key.
    writeAll(programDir_.filePath(QStringLiteral("test.lang")), "[TTestOkno]\r\n" + fileLine.toUtf8() + "\r\n");
    loadLanguage(QStringLiteral("test.lang"));
    QCOMPARE(registeredText(section, key), text);
}

// Runs only as the child of unregisteredKeyEndsTheTestRun: looks up a key that nothing registers.
void TestLanguage::unregisteredKey()
{
    // Without the variable set by the parent, this slot would look up the unregistered key in the
    // normal run, so it is skipped there.
    if (!qEnvironmentVariableIsSet("ELVOR_LANGUAGE_CHILD"))
        QSKIP("the child of unregisteredKeyEndsTheTestRun");
    // Brackets around the result let the parent recognise an empty text as "[]".
    QTextStream(stdout) << '[' << registeredText(QStringLiteral("TTestOkno"), QStringLiteral("LNic")) << ']' << Qt::endl;
}

// The test runs make a text looked up under a key that no table registers end the process, so
// that no text the program shows can be missing from the language template. Outside them the
// lookup gives an empty text.
void TestLanguage::unregisteredKeyEndsTheTestRun_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("ends");
    // With ELVOR_UNREGISTERED_TEXTS set to "fatal" the lookup must end the child. With it empty,
    // the lookup returns an empty text and the child exits normally.
    QTest::newRow("test run") << "fatal" << true;
    QTest::newRow("program") << "" << false;
}

void TestLanguage::unregisteredKeyEndsTheTestRun()
{
    QFETCH(QString, mode);
    QFETCH(bool, ends);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ELVOR_LANGUAGE_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("ELVOR_UNREGISTERED_TEXTS"), mode);
    child.setProcessEnvironment(env);
    // Starts this same test binary with only the unregisteredKey slot named, so that is the only
    // test function the child runs.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("unregisteredKey")});
    // Waits up to 60 seconds, so a child that hangs fails the test.
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    if (ends) {
        // Either a crash or a non-zero exit code counts as ending the run. The message, on
        // standard error or standard output, must name the key as "TTestOkno/LNic".
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(err.contains(QStringLiteral("TTestOkno/LNic")) || out.contains(QStringLiteral("TTestOkno/LNic")),
                 qPrintable(err));
    } else {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("[]")), qPrintable(out));
    }
}

void TestLanguage::platformTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("czech");
    QTest::newRow("warning") << "rs_SMsgDlgWarning" << "Varování";
    QTest::newRow("error") << "rs_SMsgDlgError" << "Chyba";
    QTest::newRow("information") << "rs_SMsgDlgInformation" << "Zpráva";
    QTest::newRow("confirm") << "rs_SMsgDlgConfirm" << "Ověření";
    QTest::newRow("yes") << "rs_SMsgDlgYes" << "&Ano";
    QTest::newRow("no") << "rs_SMsgDlgNo" << "&Ne";
    QTest::newRow("ok") << "rs_SMsgDlgOK" << "OK";
    QTest::newRow("cancel") << "rs_SMsgDlgCancel" << "Zpět";
    QTest::newRow("help") << "rs_SMsgDlgHelp" << "&Pomoc";
    QTest::newRow("abort") << "rs_SMsgDlgAbort" << "&Odvolat";
    QTest::newRow("retry") << "rs_SMsgDlgRetry" << "&Znovu";
    QTest::newRow("ignore") << "rs_SMsgDlgIgnore" << "&Ignorovat";
    QTest::newRow("all") << "rs_SMsgDlgAll" << "&Vše";
    QTest::newRow("no to all") << "rs_SMsgDlgNoToAll" << "N&e pro vše";
    QTest::newRow("yes to all") << "rs_SMsgDlgYesToAll" << "An&o pro vše";
    QTest::newRow("out of range") << "rs_SOutOfRange" << "Hodnota musí být mezi %d a %d";
    QTest::newRow("invalid date") << "rs_SInvalidDate" << "'%s' není platný datum";
    QTest::newRow("invalid integer") << "rs_SInvalidInteger" << "'%s' není celočíselná hodnota";
    QTest::newRow("create folder") << "rs_SConfirmCreateDir" << "Zvolený adresář neexistuje. Přejete si ho založit?";
    QTest::newRow("filter") << "rs_SDefaultFilter" << "Všechny soubory (*.*)|*.*";
    QTest::newRow("unknown") << "rs_SUUnknown" << "<unknown>";
}

void TestLanguage::platformTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, czech);
    // platformText takes a C string, so the key is converted to Latin-1 bytes and kept alive in k
    // for both calls.
    const QByteArray k = key.toLatin1();
    QCOMPARE(platformText(k.constData()), czech);
    // A [ResourceConsts] section in a language file replaces the platform text of the same key.
    writeAll(programDir_.filePath(QStringLiteral("p.lang")), "[ResourceConsts]\r\n" + k + "=Translated\r\n");
    loadLanguage(QStringLiteral("p.lang"));
    QCOMPARE(platformText(k.constData()), QStringLiteral("Translated"));
}

void TestLanguage::platformTextsAreComplete()
{
    QSet<QString> keys;
    for (const ResourceConst &rc : resourceConsts()) {
        // Every key must start with "rs_" and have a non-empty Czech default, and a failure names
        // the key.
        QVERIFY2(QByteArray(rc.key).startsWith("rs_"), rc.key);
        QVERIFY2(*rc.czechDefault != '\0', rc.key);
        keys.insert(QLatin1String(rc.key));
    }
    // The set drops duplicates, so 125 here means 125 distinct keys; a repeated key would make the
    // count smaller.
    QCOMPARE(keys.size(), 125);   // the platform layer has 125 texts, none twice
    // An unknown key comes back as its own name instead of an empty string.
    QCOMPARE(platformText("rs_NoSuchText"), QStringLiteral("rs_NoSuchText"));
}

void TestLanguage::formatText_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // %s, %S, %d and %f, with or without width and precision, are each replaced by the next
    // argument as given. "1.50" is inserted as written, not reformatted.
    QTest::newRow("port") << "Port  %s  nelze otevřít" << QStringList{"COM7"} << "Port  COM7  nelze otevřít";
    QTest::newRow("two numbers") << "Hodnota musí být mezi %d a %d" << QStringList{"1", "255"} << "Hodnota musí být mezi 1 a 255";
    QTest::newRow("capital S") << "Soubor \"%S\" se nepodařilo vymazat." << QStringList{"a.dbf"} << "Soubor \"a.dbf\" se nepodařilo vymazat.";
    QTest::newRow("width and precision") << "%2.2f /%2.2f" << QStringList{"1.50", "3.25"} << "1.50 /3.25";
    // "%%" becomes a single percent sign and consumes no argument.
    QTest::newRow("percent sign") << "%d %%" << QStringList{"50"} << "50 %";
    // Inserted arguments are not scanned again, so the "%s" given as the first argument stays
    // literal and "x" fills the second placeholder.
    QTest::newRow("argument holding a placeholder") << "%s a %s" << QStringList{"%s", "x"} << "%s a x";
    // A placeholder with no argument left becomes empty text.
    QTest::newRow("missing argument") << "%s-%s" << QStringList{"a"} << "a-";
    QTest::newRow("lone percent at the end") << "100%" << QStringList{} << "100%";
    // A percent sign before a letter that is no known type is kept together with the letter and
    // uses no argument.
    QTest::newRow("percent before a letter that is no type") << "%z" << QStringList{"a"} << "%z";
}

void TestLanguage::formatText()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(elvor::formatText(pattern, args), expected);
}

void TestLanguage::templateHoldsEveryKnownTextAndReadsBack()
{
    const QString path = programDir_.filePath(QStringLiteral("template.lang"));
    // Writes every known platform and registered text with its Czech default into one file.
    writeLanguageTemplate(path);

    const IniFile raw(path);
    // The template holds only Czech texts, so it is written in code page 1250 without a byte-order
    // mark and declares CharSet 238 in [Common].
    QCOMPARE(raw.codePage(), 1250);   // Czech texts only: the Windows code page, no mark
    QVERIFY(!raw.hasByteOrderMark());
    const QStringList sections = raw.sections();
    // The first five sections come in this fixed order, and the registered window sections follow
    // them.
    QCOMPARE(sections.mid(0, 5), (QStringList{"Common", "LangStr", "LanguageHelp", "IDCasy", "ResourceConsts"}));
    QCOMPARE(raw.keys(QStringLiteral("ResourceConsts")).size(), 125);
    QCOMPARE(raw.readString(QStringLiteral("Common"), QStringLiteral("CharSet")), QStringLiteral("238"));

    LanguageTable table;
    table.load(path);
    const TextRegistry &registry = TextRegistry::instance();
    int count = 0;
    for (const QString &section : registry.sections()) {
        for (const QString &key : registry.keys(section)) {
            // Every registered section and key must be in the template and read back as its Czech
            // default. A missing one is named as "Section/Key".
            QVERIFY2(table.contains(section, key), qPrintable(section + QLatin1Char('/') + key));
            QCOMPARE(table.text(section, key, QString()), registry.czechDefault(section, key));
            ++count;
        }
    }
    // More than the 125 platform texts are counted, which shows registered texts beyond them reach
    // the template.
    QVERIFY(count > 125);
    // Leading and trailing blanks of a default survive writing and reading back.
    QCOMPARE(table.text(QStringLiteral("TTestOkno"), QStringLiteral("LStav"), QString()), QStringLiteral("    Data úspěšně zapsána "));
    QCOMPARE(table.text(QStringLiteral("Common"), QStringLiteral("Close"), QString()), QStringLiteral("&Zavřít"));
    QCOMPARE(table.text(QStringLiteral("LangStr"), QStringLiteral("SpatnaHlavickaPacketu"), QString()),
             QStringLiteral("Špatná hlavička packetu LF (le != ler), zkontrolujte správné nastavení linky!"));
}

void TestLanguage::templateSwitch_data()
{
    QTest::addColumn<QStringList>("args");
    // runLanguageTemplateSwitch returns no value when the arguments carry no switch, recorded here
    // as -1.
    QTest::addColumn<int>("status");   // -1: the program starts normally
    const QString file = programDir_.filePath(QStringLiteral("out.lang"));
    QTest::newRow("no switch") << QStringList{"QVS82002", "-panel"} << -1;
    // With a file name, the template is written and 0 is returned.
    QTest::newRow("switch with file") << QStringList{"QVS82002", "--write-language-template", file} << 0;
    // The switch without a file name returns 2 and writes nothing.
    QTest::newRow("switch without file") << QStringList{"QVS82002", "--write-language-template"} << 2;
    // A file in a folder that does not exist cannot be written, which gives 1.
    QTest::newRow("folder missing")
        << QStringList{"QVS82002", "--write-language-template", programDir_.filePath(QStringLiteral("no/out.lang"))} << 1;
}

void TestLanguage::templateSwitch()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    const std::optional<int> result = runLanguageTemplateSwitch(args);
    QCOMPARE(result.value_or(-1), status);
    // out.lang exists in the program folder only in the row that wrote it successfully.
    QCOMPARE(QFile::exists(programDir_.filePath(QStringLiteral("out.lang"))), status == 0);
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
