#include "app/SingleInstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartIsRefusedAndWakesTheFirst();
    void lockIsFreeAgainWhenTheFirstEnds();
    void keysDifferPerSettingsFolder();

private:
    QTemporaryDir scope_;
};

void TestSingleInstance::secondStartIsRefusedAndWakesTheFirst()
{
    const QString key = SingleInstance::keyFor(scope_.path() + QStringLiteral("/a"));
    SingleInstance first(key);
    QVERIFY(first.acquire());
    QSignalSpy woken(&first, &SingleInstance::activationRequested);

    SingleInstance second(key);
    QVERIFY(!second.acquire());
    QVERIFY(!second.acquired());
    QVERIFY(woken.wait());
    QCOMPARE(woken.size(), 1);

    // Acquiring again is harmless for the running copy.
    QVERIFY(first.acquire());
}

void TestSingleInstance::lockIsFreeAgainWhenTheFirstEnds()
{
    const QString key = SingleInstance::keyFor(scope_.path() + QStringLiteral("/b"));
    {
        SingleInstance first(key);
        QVERIFY(first.acquire());
    }
    SingleInstance next(key);
    QVERIFY(next.acquire());
    SingleInstance another(key);
    QVERIFY(!another.acquire());
}

void TestSingleInstance::keysDifferPerSettingsFolder()
{
    const QString a = SingleInstance::keyFor(scope_.path() + QStringLiteral("/c"));
    const QString b = SingleInstance::keyFor(scope_.path() + QStringLiteral("/d"));
    QVERIFY(a != b);
    QVERIFY(a.startsWith(QStringLiteral("QVS82002")));
    QCOMPARE(SingleInstance::keyFor(scope_.path() + QStringLiteral("/c/")), a);
    SingleInstance first(a);
    SingleInstance other(b);
    QVERIFY(first.acquire());
    QVERIFY(other.acquire());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
