/*
 * Checks where the application-data and documents folders are placed and how EnsureFolders creates
 * them. setFolderRoots sets both roots, and when they are empty ELVOR_HOME serves as the root of
 * both; settingsFilePath lies inside the application-data folder. EnsureFolders creates the
 * documents folder before the application-data folder. A folder it cannot make is reported as an
 * InputError whose message is the folder's native path followed by two blanks and "Not Exists".
 */
#include "base/Folders.h"
#include "base/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;

class TestFolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void foldersUnderTheirRoots_data();
    void foldersUnderTheirRoots();
    void ensureCreatesBothFoldersAndTheirParents();
    void folderThatCannotBeCreatedStopsWithItsPath_data();
    void folderThatCannotBeCreatedStopsWithItsPath();
    void emptyFolderPathFails();
};

void TestFolders::cleanup()
{
    // Empty roots and no ELVOR_HOME after every row, so a root or variable set by one row cannot
    // steer the next one.
    setFolderRoots(QString(), QString());
    qunsetenv("ELVOR_HOME");
}

void TestFolders::foldersUnderTheirRoots_data()
{
    QTest::addColumn<QString>("appDataRoot");
    QTest::addColumn<QString>("documentsRoot");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("documents");

    // Each root gets its own fixed subfolder, and a trailing slash on the root is not doubled:
    // "/r/docs/" gives "/r/docs/ELVOR/". Every row expects the folders to end in a slash.
    QTest::newRow("set roots") << "/r/data" << "/r/docs/" << "" << "/r/data/QVS820/" << "/r/docs/ELVOR/";
    QTest::newRow("set roots win over ELVOR_HOME") << "/r/data" << "/r/docs" << "/h" << "/r/data/QVS820/" << "/r/docs/ELVOR/";
    // With both roots empty, ELVOR_HOME is the root of both folders.
    QTest::newRow("ELVOR_HOME") << "" << "" << "/h/x/" << "/h/x/QVS820/" << "/h/x/ELVOR/";
}

void TestFolders::foldersUnderTheirRoots()
{
    QFETCH(QString, appDataRoot);
    QFETCH(QString, documentsRoot);
    QFETCH(QString, home);
    QFETCH(QString, appData);
    QFETCH(QString, documents);
    if (!home.isEmpty())
        qputenv("ELVOR_HOME", home.toLocal8Bit());
    setFolderRoots(appDataRoot, documentsRoot);
    QCOMPARE(AppDataFolder(), appData);
    QCOMPARE(DocumentsFolder(), documents);
    QCOMPARE(settingsFilePath(), appData + QStringLiteral("QVS82002.set"));
}

void TestFolders::ensureCreatesBothFoldersAndTheirParents()
{
    QTemporaryDir dir;
    // Neither root exists yet, so EnsureFolders also has to create the missing parent folders.
    setFolderRoots(dir.filePath(QStringLiteral("fresh/.local/share")), dir.filePath(QStringLiteral("fresh/Documents")));
    EnsureFolders();
    QVERIFY(QFileInfo(AppDataFolder()).isDir());
    QVERIFY(QFileInfo(DocumentsFolder()).isDir());
    EnsureFolders();   // existing folders are fine
}

void TestFolders::folderThatCannotBeCreatedStopsWithItsPath_data()
{
    QTest::addColumn<bool>("documentsBlocked");
    QTest::newRow("documents") << true;
    QTest::newRow("application data") << false;
}

void TestFolders::folderThatCannotBeCreatedStopsWithItsPath()
{
    QFETCH(bool, documentsBlocked);
    QTemporaryDir dir;
    // A plain file where a parent folder should be: nothing can be created below it.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString free = dir.filePath(QStringLiteral("free"));
    // Only the blocked root lies below the plain file; the other root lies under a path that can
    // be created.
    setFolderRoots(documentsBlocked ? free : blocker, documentsBlocked ? blocker : free);

    // Taken before EnsureFolders, from the same roots that EnsureFolders will use, so the expected
    // message can be built from it.
    const QString failing = documentsBlocked ? DocumentsFolder() : AppDataFolder();
    QString message;
    try {
        EnsureFolders();
    } catch (const InputError &e) {
        message = e.message();
    }
    QCOMPARE(message, QDir::toNativeSeparators(failing) + QStringLiteral("  Not Exists"));
    // The documents folder comes first: when it fails, the other one is not even tried.
    if (documentsBlocked)
        QVERIFY(!QFileInfo::exists(AppDataFolder()));
}

void TestFolders::emptyFolderPathFails()
{
    QString message;
    try {
        ensureFolder(QString());
    } catch (const InputError &e) {
        message = e.message();
    }
    // With an empty path, only the two blanks and the fixed text are left.
    QCOMPARE(message, QStringLiteral("  Not Exists"));
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
