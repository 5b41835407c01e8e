/*
 * Exercises the period dialog TFAObdobi, which starts from Settings::ParDBFErase and writes its
 * controls back there on close. A data-driven case checks which date widgets each period kind
 * shows or hides. Other cases trace day, month, week and year edits into resultStart and
 * resultEnd, check the today button with an injected date, and check write-back through both
 * closing buttons. init rebuilds settings_ for every test function, so each dialog begins on 12
 * April 2024.
 */
#include "support/WindowTest.h"
#include "base/Settings.h"
#include "base/Texts.h"
#include "archive/ui/PeriodControls.h"
#include "archive/ui/TFAObdobi.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace elvor;

namespace {

// Builds the QDateTime from date and time parts only; the tests compare in this same form.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

class TestTFAObdobi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        beginWindowTest(prompter_);
        // A fresh Settings object per test, so one test's write-back cannot reach the next.
        settings_ = Settings(QStringLiteral("/docs/"));
        auto &s = settings_.ParDBFErase;
        s.ObdobiIx = 0;
        s.ObdobiYear = 2024;
        s.ObdobiMonth = 3;   // April
        s.ObdobiDay = 12;
        s.ObdobiWeek = 1;
        // Start and end span the whole of 12 April, down to its last millisecond.
        s.DateTimeStart = local(2024, 4, 12);
        s.DateTimeEnd = local(2024, 4, 12, 23, 59, 59, 999);
    }
    void cleanup() { endWindowTest(); }

    void controlsFollowTheChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // Each row gives a kind, widgets that must be visible and widgets that must be hidden;
        // widgets in neither list are not checked.
        QTest::newRow("den") << int(PeriodSelection::Day)
                             << QStringList{"ObdobiDay_SE", "ObdobiMonth_CB", "ObdobiYear_SE", "SetDatum_SB", "DateTimeStart_DTP"}
                             << QStringList{"ObdobiWeek_SE", "ObdobiLastTime_DTP"};
        QTest::newRow("týden") << int(PeriodSelection::Week) << QStringList{"ObdobiWeek_SE", "ObdobiYear_SE"}
                               << QStringList{"ObdobiDay_SE", "ObdobiMonth_CB"};
        QTest::newRow("volba") << int(PeriodSelection::Custom) << QStringList{"DateTimeStart_DTP", "DateTimeEnd_DTP"}
                               << QStringList{"ObdobiDay_SE", "ObdobiWeek_SE", "ObdobiYear_SE", "SetDatum_SB"};
        QTest::newRow("vše") << int(PeriodSelection::All) << QStringList{}
                             << QStringList{"ObdobiDay_SE", "ObdobiYear_SE", "DateTimeStart_DTP", "SetDatum_SB"};
    }

    void controlsFollowTheChoice()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        TFAObdobi dialog(settings_);
        dialog.periodControls()->choiceButton(PeriodSelection::Kind(kind))->click();
        // isHidden reads the widget's own hidden flag, so the check works although the dialog is
        // never shown.
        for (const QString &name : shown)
            QVERIFY2(!dialog.findChild<QWidget *>(name)->isHidden(), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(dialog.findChild<QWidget *>(name)->isHidden(), qPrintable(name));
        // The period dialog has no "posledních".
        QVERIFY(!dialog.periodControls()->choiceButton(PeriodSelection::Last));
    }

    void controlsGiveThePeriod()
    {
        TFAObdobi dialog(settings_);
        QCOMPARE(dialog.resultStart(), local(2024, 4, 12));
        auto *day = child<QSpinBox>(&dialog, "ObdobiDay_SE");
        // The day maximum follows the month length, so 31 is clamped, and both ends move to 30
        // April: 00:00 and 23:59:59.999.
        day->setValue(31);
        QCOMPARE(day->value(), 30);   // April has 30 days
        QCOMPARE(dialog.resultStart(), local(2024, 4, 30));
        QCOMPARE(dialog.resultEnd(), local(2024, 4, 30, 23, 59, 59, 999));
        // Stepping the month down keeps day 30, giving 30 March.
        child<QToolButton>(&dialog, "ObdobiMonthDown")->click();
        QCOMPARE(child<QComboBox>(&dialog, "ObdobiMonth_CB")->currentText(), QStringLiteral("Březen"));
        QCOMPARE(dialog.resultStart(), local(2024, 3, 30));

        // Switching to Week picks the week holding 30 March 2024, week 13, whose start is Monday
        // 25 March; the start editor follows.
        dialog.periodControls()->choiceButton(PeriodSelection::Week)->click();
        QCOMPARE(child<QSpinBox>(&dialog, "ObdobiWeek_SE")->value(), 13);   // 30 March 2024
        QCOMPARE(dialog.resultStart(), local(2024, 3, 25));
        QCOMPARE(child<QDateTimeEdit>(&dialog, "DateTimeStart_DTP")->dateTime(), local(2024, 3, 25));
        // 2012 has a 54th week: its only day, 31 December, can be chosen.
        auto *week = child<QSpinBox>(&dialog, "ObdobiWeek_SE");
        child<QSpinBox>(&dialog, "ObdobiYear_SE")->setValue(2012);
        // Unlike ISO weeks, this numbering lets 2012 reach week 54; moving to 2013 lowers the
        // maximum to 53 and clamps the value with it.
        week->setValue(54);
        QCOMPARE(week->value(), 54);
        QCOMPARE(dialog.resultStart(), local(2012, 12, 31));
        child<QSpinBox>(&dialog, "ObdobiYear_SE")->setValue(2013);
        QCOMPARE(week->value(), 53);
        QCOMPARE(week->maximum(), 53);
        // Back to 2024 so the Year check below ends on 31 December 2024.
        child<QSpinBox>(&dialog, "ObdobiYear_SE")->setValue(2024);

        dialog.periodControls()->choiceButton(PeriodSelection::Year)->click();
        QCOMPARE(dialog.resultEnd(), local(2024, 12, 31, 23, 59, 59, 999));
        QVERIFY(!child<QSpinBox>(&dialog, "ObdobiDay_SE")->isEnabled());

        // All means the whole table: both results are invalid QDateTime values.
        dialog.periodControls()->choiceButton(PeriodSelection::All)->click();
        QVERIFY(dialog.wholeTable());
        QVERIFY(!dialog.resultStart().isValid());
        QVERIFY(!dialog.resultEnd().isValid());
    }

    void todayButtonTakesTheDate()
    {
        TFAObdobi dialog(settings_);
        // A fixed date keeps the test off the system clock.
        dialog.periodControls()->setToday([] { return QDate(2025, 2, 14); });
        dialog.periodControls()->choiceButton(PeriodSelection::Month)->click();
        auto *today = child<QToolButton>(&dialog, "SetDatum_SB");
        QCOMPARE(today->text(), QStringLiteral("Tento měsíc"));
        today->click();
        // February 2025 is not a leap month, so the end is 28 February.
        QCOMPARE(dialog.resultStart(), local(2025, 2, 1));
        QCOMPARE(dialog.resultEnd(), local(2025, 2, 28, 23, 59, 59, 999));
    }

    void closingWritesTheControlsBack_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Odstranit") << true;
        QTest::newRow("Zavřít") << false;
    }

    void closingWritesTheControlsBack()
    {
        QFETCH(bool, confirm);
        TFAObdobi dialog(settings_);
        dialog.setConfirmText(QStringLiteral("Vybrat"));
        QCOMPARE(child<QAbstractButton>(&dialog, "BVyber")->text(), QStringLiteral("Vybrat"));
        dialog.periodControls()->choiceButton(PeriodSelection::Custom)->click();
        child<QDateTimeEdit>(&dialog, "DateTimeStart_DTP")->setDateTime(local(2024, 5, 1, 6, 30));
        // Either button writes the controls back; only the dialog result differs.
        child<QAbstractButton>(&dialog, confirm ? "BVyber" : "BClose")->click();
        QCOMPARE(dialog.result(), confirm ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // Custom is stored as index 4, the edited start is written, and the month index keeps its
        // 3.
        QCOMPARE(settings_.ParDBFErase.ObdobiIx, 4);
        QCOMPARE(settings_.ParDBFErase.DateTimeStart, local(2024, 5, 1, 6, 30));
        QCOMPARE(settings_.ParDBFErase.ObdobiMonth, 3);
    }

private:
    // The dialog writes into this object, which is why the checks after closing read it here.
    Settings settings_;
    ScriptedPrompter prompter_;
};

QTEST_MAIN(TestTFAObdobi)
#include "tst_tfaobdobi.moc"
