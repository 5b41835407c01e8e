#include "base/Prompter.h"
#include "support/ScriptedPrompter.h"
#include "base/Texts.h"
#include "app/UpdateCheck.h"
#include "base/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;
using Outcome = UpdateCheck::Outcome;

Q_DECLARE_METATYPE(elvor::UpdateCheck::Outcome)
Q_DECLARE_METATYPE(elvor::Prompter::Answer)

namespace {

// A small HTTP/1.1 server on 127.0.0.1: each path answers with its status and body; every
// connection is closed after one answer. It runs on the test's thread, served while the check
// waits for its answer in its own event loop.
class LocalHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool announceLength = true;   // false: no Content-Length, the body ends with the connection
    };

    LocalHttpServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection())
                serve(s);
        });
        server_.listen(QHostAddress::LocalHost);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void set(const QByteArray &path, int status, const QByteArray &body, bool announceLength = true)
    {
        routes_[path] = Response{status, body, announceLength};
    }
    QList<QByteArray> requested;

private:
    void serve(QTcpSocket *socket)
    {
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QByteArray path = first.size() > 1 ? first.at(1) : QByteArray();
            requested.append(path);
            const Response r = routes_.value(path, Response{404, "not here"});
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") +
                               "\r\nContent-Type: application/octet-stream\r\n";
            if (r.announceLength)
                reply += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
            reply += "Connection: close\r\n\r\n" + r.body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QHash<QByteArray, Response> routes_;
};

const ProgramVersion kOurVersion{2, 1, 0, 17};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { currentLanguage().clear(); }
    void versionOrder_data();
    void versionOrder();
    void versionFileForms_data();
    void versionFileForms();
    void malformedVersionFileIsAConversionError_data();
    void malformedVersionFileIsAConversionError();
    void offeredFileNameStaysInTheChosenFolder_data();
    void offeredFileNameStaysInTheChosenFolder();
    void checkAgainstTheServer_data();
    void checkAgainstTheServer();
    void noAddressConfiguredSaysSo();
    void addressThatIsNoWebAddressIsRefused();
    void serverThatCannotBeReachedIsReported();
    void failedDownloadSavesNothingAndSaysSo();
    void oversizedAnswerIsAbortedAndNothingSaved_data();
    void oversizedAnswerIsAbortedAndNothingSaved();
};

void TestUpdateCheck::versionOrder_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("newer");
    QTest::newRow("build") << "2.1.0.18" << true;
    QTest::newRow("release beats build") << "2.1.1.0" << true;
    QTest::newRow("minor beats release") << "2.2.0.0" << true;
    QTest::newRow("numbers, not texts") << "10.0.0.0" << true;
    QTest::newRow("same") << "2.1.0.17" << false;
    QTest::newRow("older build") << "2.1.0.9" << false;
    QTest::newRow("older major, higher rest") << "1.99.99.99" << false;
}

void TestUpdateCheck::versionOrder()
{
    QFETCH(QString, server);
    QFETCH(bool, newer);
    const auto v = ProgramVersion::parse(server);
    QVERIFY(v);
    QCOMPARE(*v > kOurVersion, newer);
    QCOMPARE(v->text(), server);
}

void TestUpdateCheck::versionFileForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("fileName");
    const QString a = QStringLiteral("https://example.invalid/download/QVS82002.exe");
    QTest::newRow("plain") << a + ";2.1.0.18;" << true << a << "2.1.0.18" << "QVS82002.exe";
    QTest::newRow("final line feed") << a + ";2.1.0.18;\n" << true << a << "2.1.0.18" << "QVS82002.exe";
    QTest::newRow("CR LF") << a + ";2.1.0.18;\r\n" << true << a << "2.1.0.18" << "QVS82002.exe";
    QTest::newRow("without the last ;") << a + ";3.0.0.1" << true << a << "3.0.0.1" << "QVS82002.exe";
    QTest::newRow("empty") << "" << false << "" << "" << "";
    QTest::newRow("only a line feed") << "\n" << false << "" << "" << "";
}

void TestUpdateCheck::versionFileForms()
{
    QFETCH(QString, text);
    QFETCH(bool, present);
    QFETCH(QString, address);
    QFETCH(QString, version);
    QFETCH(QString, fileName);
    const auto f = VersionFile::parse(text);
    QCOMPARE(f.has_value(), present);
    if (!present)
        return;
    QCOMPARE(f->downloadAddress, address);
    QCOMPARE(f->version.text(), version);
    QCOMPARE(f->fileName(), fileName);
}

void TestUpdateCheck::malformedVersionFileIsAConversionError_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("three numbers") << "http://h/a.exe;2.1.0;" << "'2.1.0' není celočíselná hodnota";
    QTest::newRow("letters") << "http://h/a.exe;2.1.x.0;" << "'2.1.x.0' není celočíselná hodnota";
    QTest::newRow("signed") << "http://h/a.exe;2.-1.0.0;" << "'2.-1.0.0' není celočíselná hodnota";
    QTest::newRow("no separator") << "<html>Not found</html>" << "'' není celočíselná hodnota";
}

void TestUpdateCheck::malformedVersionFileIsAConversionError()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        VersionFile::parse(text);
        QFAIL("accepted");
    } catch (const InputError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestUpdateCheck::offeredFileNameStaysInTheChosenFolder_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("query dropped") << "http://h/d/setup.exe?x=1" << "setup.exe";
    QTest::newRow("encoded slashes") << "http://h/d/..%2F..%2Fevil.exe" << "evil.exe";
    QTest::newRow("backslashes") << "http://h/d/..%5C..%5Cevil.exe" << "evil.exe";
    QTest::newRow("no file name") << "http://h/d/" << "QVS82002-update";
    QTest::newRow("parent folder") << "http://h/d/.." << "QVS82002-update";
}

void TestUpdateCheck::offeredFileNameStaysInTheChosenFolder()
{
    QFETCH(QString, address);
    QFETCH(QString, fileName);
    VersionFile f{address, {}};
    QCOMPARE(f.fileName(), fileName);
}

void TestUpdateCheck::checkAgainstTheServer_data()
{
    QTest::addColumn<int>("versionStatus");
    QTest::addColumn<QByteArray>("versionBody");
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");       // the one message shown, or empty
    QTest::addColumn<bool>("saved");
    const QByteArray newer = "/files/QVS82002-2.1.0.18.exe;2.1.0.18;\n";
    QTest::newRow("newer, downloaded") << 200 << newer << Prompter::Answer::Yes << Outcome::Downloaded
                                       << "Aktualizace byla úspěšně stažena" << true;
    QTest::newRow("newer, declined") << 200 << newer << Prompter::Answer::No << Outcome::Declined << "" << false;
    QTest::newRow("same version") << 200 << QByteArray("/files/x.exe;2.1.0.17;") << Prompter::Answer::Yes
                                  << Outcome::UpToDate << "Používáte aktuální verzi programu" << false;
    QTest::newRow("older version") << 200 << QByteArray("/files/x.exe;2.0.9.99;") << Prompter::Answer::Yes
                                   << Outcome::UpToDate << "Používáte aktuální verzi programu" << false;
    QTest::newRow("empty version file") << 200 << QByteArray("\n") << Prompter::Answer::Yes << Outcome::NoVersion << ""
                                        << false;
    QTest::newRow("version file 404") << 404 << QByteArray("gone") << Prompter::Answer::Yes << Outcome::Failed
                                      << "Chyba při přístupu na server\n%1: HTTP 404" << false;
    QTest::newRow("garbage version file") << 200 << QByteArray("<html><body>hello</body></html>")
                                          << Prompter::Answer::Yes << Outcome::Failed
                                          << "Soubor s verzí programu na serveru má chybný obsah.\n'' není celočíselná hodnota"
                                          << false;
}

void TestUpdateCheck::checkAgainstTheServer()
{
    QFETCH(int, versionStatus);
    QFETCH(QByteArray, versionBody);
    QFETCH(Prompter::Answer, answer);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray program("MZ\x90\x00 the new program", 20);
    LocalHttpServer server;
    server.set("/version.txt", versionStatus, versionBody);
    server.set("/files/QVS82002-2.1.0.18.exe", 200, program);
    const QString target = dir.filePath(QStringLiteral("new.exe"));
    ScriptedPrompter prompter;
    prompter.answers = {answer};
    prompter.fileNames = {target};

    UpdateCheck check(server.url(QStringLiteral("/version.txt")), kOurVersion, dir.path() + QLatin1Char('/'), 10000);
    QCOMPARE(check.run(prompter), outcome);
    if (message.isEmpty())
        QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.join(QLatin1Char('|'))));
    else
        QCOMPARE(prompter.messages, QStringList{message.arg(server.url(QStringLiteral("/version.txt")))});
    QCOMPARE(QFile::exists(target), saved);
    if (outcome == Outcome::Downloaded || outcome == Outcome::Declined) {
        // The question names the download address as the version file gives it.
        QCOMPARE(prompter.questions.size(), 1);
        QVERIFY(prompter.questions.first().contains(QLatin1String("/files/QVS82002-2.1.0.18.exe")));
    } else {
        QVERIFY(prompter.questions.isEmpty());
    }
    if (saved) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), program);
        QCOMPARE(check.savedPath(), target);
        QVERIFY(!QFileInfo(target).isExecutable());   // saved, never made runnable
        QCOMPARE(server.requested, (QList<QByteArray>{"/version.txt", "/files/QVS82002-2.1.0.18.exe"}));
    } else {
        QCOMPARE(server.requested, QList<QByteArray>{"/version.txt"});
    }
}

void TestUpdateCheck::noAddressConfiguredSaysSo()
{
    ScriptedPrompter prompter;
    UpdateCheck check(QStringLiteral("  "), kOurVersion, QString());
    QCOMPARE(check.run(prompter), Outcome::NotConfigured);
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages.first().contains(QLatin1String("VerzeUpDateSSL")));
}

void TestUpdateCheck::addressThatIsNoWebAddressIsRefused()
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    UpdateCheck check(QUrl::fromLocalFile(dir.filePath(QStringLiteral("version.txt"))).toString(), kOurVersion,
                      QString());
    QCOMPARE(check.run(prompter), Outcome::Failed);
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages.first().startsWith(QStringLiteral("Neplatná adresa: file:")));
}

void TestUpdateCheck::serverThatCannotBeReachedIsReported()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }   // nothing listens there any more
    ScriptedPrompter prompter;
    // A user name and password in the address are never shown.
    UpdateCheck check(QStringLiteral("http://user:secret@127.0.0.1:%1/version.txt").arg(port), kOurVersion, QString(),
                      10000);
    QCOMPARE(check.run(prompter), Outcome::Failed);
    QCOMPARE(prompter.messages.size(), 1);
    const QString m = prompter.messages.first();
    QVERIFY2(m.startsWith(QStringLiteral("Chyba při přístupu na server\nhttp://127.0.0.1:%1/version.txt: ").arg(port)),
             qPrintable(m));
    QVERIFY(!m.contains(QLatin1String("secret")));
}

void TestUpdateCheck::failedDownloadSavesNothingAndSaysSo()
{
    QTemporaryDir dir;
    LocalHttpServer server;
    server.set("/version.txt", 200, "missing.exe;9.0.0.0;");
    const QString target = dir.filePath(QStringLiteral("missing.exe"));
    ScriptedPrompter prompter;
    prompter.answers = {Prompter::Answer::Yes};
    prompter.fileNames = {target};
    UpdateCheck check(server.url(QStringLiteral("/version.txt")), kOurVersion, dir.path() + QLatin1Char('/'), 10000);
    QCOMPARE(check.run(prompter), Outcome::Failed);
    QCOMPARE(prompter.messages,
             QStringList{QStringLiteral("Chyba při přístupu na server\n") + server.url(QStringLiteral("/missing.exe")) +
                         QStringLiteral(": HTTP 404")});
    QVERIFY(!QFile::exists(target));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});   // no partial file either
}

void TestUpdateCheck::oversizedAnswerIsAbortedAndNothingSaved_data()
{
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<int>("programSize");
    QTest::addColumn<bool>("announced");       // the server sends Content-Length
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("failedPath");   // the address reported as too large; empty: none

    const QByteArray offer = "/files/big.exe;9.0.0.0;";
    const qint64 limit = 4096;
    QTest::newRow("program announced larger") << offer << int(limit + 1) << true << Outcome::Failed << "/files/big.exe";
    QTest::newRow("program larger, no length") << offer << int(limit * 4) << false << Outcome::Failed
                                               << "/files/big.exe";
    QTest::newRow("program at the limit") << offer << int(limit) << true << Outcome::Downloaded << "";
    QTest::newRow("program at the limit, no length") << offer << int(limit) << false << Outcome::Downloaded << "";
    // The version file is a line of text: a server that sends more is not believed.
    const QByteArray hugeVersionFile = offer + QByteArray(int(UpdateCheck::VersionFileLimit), ' ');
    QTest::newRow("version file too large") << hugeVersionFile << 10 << true << Outcome::Failed << "/version.txt";
    QTest::newRow("version file too large, no length") << hugeVersionFile << 10 << false << Outcome::Failed
                                                       << "/version.txt";
}

void TestUpdateCheck::oversizedAnswerIsAbortedAndNothingSaved()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(int, programSize);
    QFETCH(bool, announced);
    QFETCH(Outcome, outcome);
    QFETCH(QString, failedPath);
    QTemporaryDir dir;
    LocalHttpServer server;
    server.set("/version.txt", 200, versionFile, announced);
    server.set("/files/big.exe", 200, QByteArray(programSize, 'x'), announced);
    const QString target = dir.filePath(QStringLiteral("big.exe"));
    ScriptedPrompter prompter;
    prompter.answers = {Prompter::Answer::Yes};
    prompter.fileNames = {target};

    UpdateCheck check(server.url(QStringLiteral("/version.txt")), kOurVersion, dir.path() + QLatin1Char('/'), 10000,
                      4096);
    QCOMPARE(check.run(prompter), outcome);
    if (failedPath.isEmpty()) {
        QCOMPARE(prompter.messages, QStringList{QStringLiteral("Aktualizace byla úspěšně stažena")});
        QCOMPARE(QFileInfo(target).size(), qint64(programSize));
        return;
    }
    const QString size = failedPath == QLatin1String("/version.txt") ? QStringLiteral("64 KiB") : QStringLiteral("4 KiB");
    QCOMPARE(prompter.messages,
             QStringList{QStringLiteral("Chyba při přístupu na server\n") + server.url(failedPath) +
                         QStringLiteral(": soubor je větší než ") + size +
                         QStringLiteral(", stahování bylo přerušeno a nic nebylo uloženo")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});   // nothing saved, no partial file
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
