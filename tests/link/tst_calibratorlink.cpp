/*
 * Tests CalibratorLink, a line-based command link in which commands go out ending in CR and
 * answers must end in CR LF. For each test a scripted port is registered under one name; it
 * answers every write with the same bytes and records what was sent. Each test can therefore check
 * both the parsed result and the exact command bytes. Further tests cover the speed-index mapping,
 * the busy guard against nested transactions, a link never opened, and the same failures played by
 * the virtual calibrator.
 */
#include "base/Locale.h"
#include "link/CalibratorLink.h"
#include "link/LinkError.h"
#include "sim/VirtualCalibrator.h"

#include <QTest>

using namespace elvor;

namespace {

// A port that answers every command with one scripted answer and records what it was sent.
class ScriptedPort final : public Transport {
public:
    // State lives outside the port and is shared with the test, because the port itself is made by
    // the registered factory inside open, out of the test's reach.
    struct State {
        QByteArray answer;
        QByteArray sent;
        PortSettings opened;
        int reads = 0;
    };
    explicit ScriptedPort(std::shared_ptr<State> s) : s_(std::move(s)) {}
    void open(const PortSettings &p) override { s_->opened = p; open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void purge() override { rx_.clear(); }
    // Each write queues one whole copy of answer, so every retried command gets a fresh answer. An
    // empty answer queues nothing, and the link sees silence.
    void write(const QByteArray &b) override
    {
        s_->sent += b;
        rx_ += s_->answer;
    }
    // Reads never wait: they hand back at most n queued bytes at once, so silent attempts cost no
    // time.
    QByteArray read(qsizetype n, int) override
    {
        ++s_->reads;
        const QByteArray out = rx_.left(n);
        rx_.remove(0, out.size());
        return out;
    }
    void setRts(bool) override {}
    void setDtr(bool) override {}
    void idle(int) override {}

private:
    std::shared_ptr<State> s_;
    bool open_ = false;
    QByteArray rx_;
};

const QString kPort = QStringLiteral("SCRIPTEDCAL");

} // namespace

class TestCalibratorLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void setAnswers_data();
    void setAnswers();
    void valueAnswers_data();
    void valueAnswers();
    void failures_data();
    void failures();
    void valueIsSentWithAPoint();
    void speedIndex_data();
    void speedIndex();
    void busyRefusesANestedTransaction();
    void notOpenFailsAfterItsAttempts();
    void virtualCalibratorFaults_data();
    void virtualCalibratorFaults();

private:
    std::shared_ptr<ScriptedPort::State> state_;
};

void TestCalibratorLink::init()
{
    // Each slot gets a fresh State captured by the factory, so answers and sent bytes never carry
    // over. The locale is reset because some slots change its decimal separator.
    state_ = std::make_shared<ScriptedPort::State>();
    registerTransport(kPort, [s = state_] { return std::make_unique<ScriptedPort>(s); });
    Locale::current() = Locale();
}

void TestCalibratorLink::cleanup()
{
    unregisterTransport(kPort);
    // Only virtualCalibratorFaults registers the simulated calibrator port; removing it after
    // every slot lets the next row register it again.
    unregisterTransport(sim::SimCalibratorPort1);
    Locale::current() = Locale();
}

void TestCalibratorLink::setAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    // Only the exact answer Ok with CR LF counts as success (0); another case, another word or an
    // empty line each give -1.
    QTest::newRow("Ok") << QByteArray("Ok\r\n") << 0;
    QTest::newRow("other case") << QByteArray("OK\r\n") << -1;
    QTest::newRow("refused") << QByteArray("Err\r\n") << -1;
    QTest::newRow("only CR LF") << QByteArray("\r\n") << -1;
}

void TestCalibratorLink::setAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    state_->answer = answer;
    CalibratorLink link(2);
    link.open(kPort, 4);
    QCOMPARE(link.setFunction(7), result);
    // setFunction sends F, the number and a bare CR, with no LF.
    QCOMPARE(state_->sent, QByteArray("F7\r"));
}

void TestCalibratorLink::valueAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<double>("value");
    // The answer is read with a point as decimal separator whatever the system uses. A leading
    // blank and plus sign are skipped, and an empty line gives -100.
    QTest::newRow("point, comma system") << QByteArray("12.345\r\n") << QChar(u',') << 12.345;
    QTest::newRow("point, point system") << QByteArray("12.345\r\n") << QChar(u'.') << 12.345;
    QTest::newRow("sign and blanks dropped") << QByteArray(" +100.5000\r\n") << QChar(u',') << 100.5;
    QTest::newRow("only CR LF") << QByteArray("\r\n") << QChar(u',') << -100.0;
}

void TestCalibratorLink::valueAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QChar, separator);
    QFETCH(double, value);
    Locale::current().setDecimalSeparator(separator);
    state_->answer = answer;
    CalibratorLink link(1);
    link.open(kPort, 4);
    QCOMPARE(link.queryValue(Locale::current()), value);
    QCOMPARE(state_->sent, QByteArray("A?\r"));
}

void TestCalibratorLink::failures_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("attempts");
    // Silence is retried, so three commands go out and the message has no exclamation mark. An
    // answer without a full CR LF ends things after a single command, with an exclamation mark at
    // the end of the message.
    QTest::newRow("silence") << QByteArray() << QStringLiteral("Chyba komunikace MEATEST") << 3;
    QTest::newRow("missing CR LF") << QByteArray("Ok") << QStringLiteral("Chyba komunikace MEATEST!") << 1;
    QTest::newRow("only CR") << QByteArray("Ok\r") << QStringLiteral("Chyba komunikace MEATEST!") << 1;
}

void TestCalibratorLink::failures()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QFETCH(int, attempts);
    state_->answer = answer;
    CalibratorLink link(1);
    link.open(kPort, 4);
    try {
        link.setValue(20);
        QFAIL("no exception");
    } catch (const LinkError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(state_->sent, QByteArray("A20\r").repeated(attempts));
    // busy is cleared on the failure path too, so the link can be used again after an exception.
    QVERIFY(!link.busy());
}

void TestCalibratorLink::valueIsSentWithAPoint()
{
    // The value goes out with a point even when the system separator is a comma. formatValue
    // rounds away the binary error of 0.1 + 0.2 instead of writing every digit.
    Locale::current().setDecimalSeparator(u',');
    state_->answer = "Ok\r\n";
    CalibratorLink link(1);
    link.open(kPort, 4);
    QCOMPARE(link.setValue(100.5), 0);
    QCOMPARE(state_->sent, QByteArray("A100.5\r"));
    QCOMPARE(CalibratorLink::formatValue(0.1 + 0.2), QStringLiteral("0.3"));
}

void TestCalibratorLink::speedIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<quint32>("baud");
    // Index 0 opens at 300 Bd and index 5 at 19200 Bd. -1 and 9, both outside the table, fall back
    // to 9600 Bd, and parity is always none.
    QTest::newRow("300") << 0 << 300u;
    QTest::newRow("19200") << 5 << 19200u;
    QTest::newRow("missing key (-1)") << -1 << 9600u;
    QTest::newRow("out of the table") << 9 << 9600u;
}

void TestCalibratorLink::speedIndex()
{
    QFETCH(int, index);
    QFETCH(quint32, baud);
    CalibratorLink link(1);
    link.open(kPort, index);
    QCOMPARE(state_->opened.baudRate, baud);
    QCOMPARE(state_->opened.parity, Parity::None);
}

void TestCalibratorLink::busyRefusesANestedTransaction()
{
    // A port whose write starts another transaction on the same calibrator, as a timer would.
    CalibratorLink link(1);
    struct Nested final : Transport {
        CalibratorLink *link = nullptr;
        QString message;
        void open(const PortSettings &) override {}
        void close() override {}
        bool isOpen() const override { return true; }
        void purge() override {}
        // The write happens inside the outer transaction, so the inner transact meets the busy
        // guard and throws; its message is kept for the test.
        void write(const QByteArray &) override
        {
            try {
                link->transact("V?", 8);
            } catch (const LinkError &e) {
                message = e.message();
            }
        }
        // Every read returns a complete answer whatever n is, so the outer transaction can finish.
        QByteArray read(qsizetype, int) override { return "Ok\r\n"; }
        void setRts(bool) override {}
        void setDtr(bool) override {}
        void idle(int) override {}
    };
    auto *nested = new Nested;
    nested->link = &link;
    // The factory wraps the one Nested object in a unique_ptr, so it may be handed out only once;
    // it is unregistered right after open for that reason.
    registerTransport(QStringLiteral("NESTEDCAL"), [nested] { return std::unique_ptr<Transport>(nested); });
    link.open(QStringLiteral("NESTEDCAL"), 4);
    unregisterTransport(QStringLiteral("NESTEDCAL"));
    // The outer transaction still returns its answer though a nested one was refused during its
    // write, and busy is cleared afterwards.
    QCOMPARE(link.transact("A?", 25), QByteArray("Ok\r\n"));
    QCOMPARE(nested->message, QStringLiteral("Meatest - Komunikační linka je obsazena"));
    QVERIFY(!link.busy());
}

void TestCalibratorLink::notOpenFailsAfterItsAttempts()
{
    CalibratorLink link(1);
    // A link that was never opened throws LinkError from queryFunction and still leaves busy
    // cleared.
    QVERIFY_THROWS_EXCEPTION(LinkError, link.queryFunction());
    QVERIFY(!link.busy());
}

void TestCalibratorLink::virtualCalibratorFaults_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("outcome");
    // Each fault name changes how the virtual calibrator answers, and the outcomes match the
    // scripted cases: other-case makes setValue return -1, and missing-crlf and silence give the
    // same two messages as failures. garbled fails already in queryFunction, with the answer
    // quoted in the message.
    QTest::newRow("none") << QString() << QStringLiteral("function 3, value 21, set 0");
    QTest::newRow("other case") << QStringLiteral("other-case") << QStringLiteral("function 3, value 21, set -1");
    QTest::newRow("garbled") << QStringLiteral("garbled") << QStringLiteral("Meatest - neznámá funkce v odpovědi \"~~..\"");
    QTest::newRow("missing CR LF") << QStringLiteral("missing-crlf") << QStringLiteral("Chyba komunikace MEATEST!");
    QTest::newRow("silence") << QStringLiteral("silence") << QStringLiteral("Chyba komunikace MEATEST");
}

void TestCalibratorLink::virtualCalibratorFaults()
{
    QFETCH(QString, faults);
    auto calibrator = std::make_shared<sim::VirtualCalibrator>(1);
    calibrator->setFunction(3);
    calibrator->setValue(21);
    sim::registerCalibratorPort(sim::SimCalibratorPort1, calibrator);
    // The calibrator is shared with the registered port, so faults set after registration still
    // change what the link hears.
    calibrator->setFaults(sim::VirtualCalibrator::parseFaults(faults));
    CalibratorLink link(1);
    link.open(sim::SimCalibratorPort1, 4);
    QString outcome;
    try {
        const int f = link.queryFunction();
        const double v = link.queryValue(Locale::current());
        const int set = link.setValue(22.5);
        outcome = QStringLiteral("function %1, value %2, set %3").arg(f).arg(v).arg(set);
    } catch (const LinkError &e) {
        outcome = e.message();
    }
    QTEST(outcome, "outcome");
    // The calibrator keeps what it was sent; a silent one heard every attempt.
    QCOMPARE(calibrator->commands().first(), QByteArray("V?"));
    // On silence the link throws from queryFunction, so the calibrator recorded exactly
    // CalibratorLink::Attempts commands.
    if (faults == QLatin1String("silence"))
        QCOMPARE(calibrator->commands().size(), CalibratorLink::Attempts);
    // An unknown fault name is refused with InputError, not ignored.
    QVERIFY_THROWS_EXCEPTION(InputError, sim::VirtualCalibrator::parseFaults(QStringLiteral("loud")));
}

QTEST_GUILESS_MAIN(TestCalibratorLink)
#include "tst_calibratorlink.moc"
