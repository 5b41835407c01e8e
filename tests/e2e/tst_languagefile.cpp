#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The Czech language file shipped with the program is the template the program writes: every
// text the program shows is registered (the test runs end on a lookup of an unregistered key),
// so a text added without the file being written anew shows here.
class TestLanguageFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shippedFileIsTheProgramsTemplate();
};

void TestLanguageFile::shippedFileIsTheProgramsTemplate()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString written = dir.filePath(QStringLiteral("czech.lang"));
    QProcess program;
    program.start(QStringLiteral(QVS82002_PATH), {QStringLiteral("--write-language-template"), written});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QFile fresh(written);
    QFile shipped(QStringLiteral(ELVOR_SOURCE_DIR "/lang/czech.lang"));
    QVERIFY(fresh.open(QIODevice::ReadOnly));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QVERIFY2(fresh.readAll() == shipped.readAll(),
             "lang/czech.lang differs from what QVS82002 --write-language-template writes; write it anew");
}

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_languagefile.moc"
