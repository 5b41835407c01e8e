/*
 * Tests VariableViewWindow, which opens one view per variable group (system, instantaneous,
 * auxiliary, fixed, user and metrological) against a simulated device. Each test starts a
 * SimSession for a profile and opens a group's window through VariableViewWindow::open, keeping it
 * in an OpenedWindow. It then checks widgets found by object name against the names and raw value
 * bits held in the session's store. Reads, writes, hints, help and device errors are followed
 * through s.requests() and the prompter's messages and documents. BPrecistClick and BZapisClick
 * are invoked by name through the meta-object system to run the read and write buttons.
 */
#include "base/Locale.h"
#include "support/InstalledHelp.h"
#include "support/WindowTest.h"
#include "base/Prompter.h"
#include "base/Texts.h"
#include "model/Bytes.h"
#include "model/Catalogue.h"
#include "base/CodePage.h"
#include "views/ui/SimSession.h"
#include "views/ui/VariableViewWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace elvor;
using elvor::sim::Profile;

Q_DECLARE_METATYPE(elvor::VariableGroupId)
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Decodes a store object as code page 1250 text and splits it at CRLF; an empty object gives an
// empty list rather than one empty line. A trailing CRLF leaves an empty last entry, which
// longNamesShowWholeWithinTheWindow removes.
QStringList deviceLines(SimSession &s, quint8 code, quint32 subcode)
{
    const QString text = decodeCodePage(s.store().bytes(code, subcode), 1250);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

// Reads the group's value object as 32-bit words after a 4-byte head. A trailing part shorter than
// four bytes is skipped, so 14 bytes give the words at offsets 4 and 8.
QList<quint32> deviceBits(SimSession &s, const VariableGroup &g)
{
    const QByteArray b = s.store().bytes(g.command, g.valuesSubcode);
    QList<quint32> out;
    for (qsizetype at = 4; at + 4 <= b.size(); at += 4)
        out.append(readU32(b, at));
    return out;
}

using OpenWindow = OpenedWindow<VariableViewWindow>;

} // namespace

class TestVariableViewWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Hands prompter_ to the window code for this test; endWindowTest in cleanup closes the pair.
    void init()
    {
        beginWindowTest(prompter_);
    }
    void cleanup()
    {
        endWindowTest();
    }

    void everyMemberOpensInBothProfiles_data();
    void everyMemberOpensInBothProfiles();
    void hintsOnTheFirstMouseMovementOnly();
    void typedConstantsAreWritten_data();
    void typedConstantsAreWritten();
    void nonNumberIsRefusedBeforeAnythingIsSent();
    void metrologicalConstantsAskBeforeWriting_data();
    void metrologicalConstantsAskBeforeWriting();
    void deviceErrorOnOpeningShowsAndOpensNothing_data();
    void deviceErrorOnOpeningShowsAndOpensNothing();
    void clickingTheGridReadsAgain();
    void valueCellsTakeOnlyNumberKeys();
    void languageFileTexts();
    void refreshIsOffUnlessAsked();
    void longNamesShowWholeWithinTheWindow_data();
    void longNamesShowWholeWithinTheWindow();
    void helpButtonOpensTheViewsContext_data();
    void helpButtonOpensTheViewsContext();

private:
    ScriptedPrompter prompter_;
};

void TestVariableViewWindow::everyMemberOpensInBothProfiles_data()
{
    QTest::addColumn<VariableGroupId>("group");
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("width");
    // One entry per group: its class and grid object names, then the column count and window width
    // for Elvor29 and for Elvor20. User and metrological constants have a third column and a wider
    // window only on Elvor29.
    const struct {
        VariableGroupId g;
        const char *cls, *grid;
        int columns29, width29, columns20, width20;
    } rows[] = {
        {VariableGroupId::System, "TZobrSysProm", "SGSysProm", 2, 420, 2, 420},
        {VariableGroupId::Instant, "TZobrUzvProm", "SGUzvProm", 2, 420, 2, 420},
        {VariableGroupId::Auxiliary, "TZobrVypProm", "SGVypProm", 2, 420, 2, 420},
        {VariableGroupId::Fixed, "TZobrKonst", "SGKonst", 2, 374, 2, 374},
        {VariableGroupId::User, "TZobrUzvKonst", "SGUzKonst", 3, 560, 2, 375},
        {VariableGroupId::Metrological, "TZobrMetrKonst", "SGMetrKonst", 3, 600, 2, 405},
    };
    for (const auto &r : rows) {
        QTest::addRow("%s elvor29", r.cls) << r.g << Profile::Elvor29 << r.cls << r.grid << r.columns29 << r.width29;
        QTest::addRow("%s elvor20", r.cls) << r.g << Profile::Elvor20 << r.cls << r.grid << r.columns20 << r.width20;
    }
}

void TestVariableViewWindow::everyMemberOpensInBothProfiles()
{
    QFETCH(VariableGroupId, group);
    QFETCH(Profile, profile);
    QFETCH(QString, className);
    QFETCH(QString, gridName);
    QFETCH(int, columns);
    QFETCH(int, width);
    SimSession s(profile);
    const VariableGroup &g = variableGroup(group);
    OpenWindow w{VariableViewWindow::open(group, s.commands)};
    QVERIFY(w.w);
    QVERIFY(prompter_.messages.isEmpty());
    QVERIFY(w->isVisible());
    QCOMPARE(w->objectName(), className);
    QCOMPARE(w->windowTitle(), QString::fromUtf8(g.caption));
    // Only the metrological window is application-modal.
    QCOMPARE(w->windowModality() == Qt::ApplicationModal,
             group == VariableGroupId::Metrological);
    QCOMPARE(w->width(), width);
    if (group == VariableGroupId::System)
        QCOMPARE(w->height(), 360);

    QTableWidget *grid = child<QTableWidget>(w.w, gridName.toLatin1().constData());
    QVERIFY(grid);
    const QStringList names = deviceLines(s, g.command, g.namesSubcode);
    const QList<quint32> bits = deviceBits(s, g);
    QCOMPARE(grid->rowCount(), names.size());
    QCOMPARE(grid->columnCount(), columns);
    QCOMPARE(child<QLabel>(w.w, "LPocetHodnot")->text(), QString::number(names.size()));
    // The label shows the session clock as it was read while opening.
    QCOMPARE(child<QLabel>(w.w, "LDatCas")->text(), QStringLiteral("14.03.2024   10:37:12"));
    // Fixed constants have no read button, and only writable groups have a write button.
    QCOMPARE(hasChild<QPushButton>(w.w, "BPrecist"), group != VariableGroupId::Fixed);
    QCOMPARE(hasChild<QPushButton>(w.w, "BZapis"), g.writable);

    bool sawNan = false;
    for (int r = 0; r < names.size(); ++r) {
        QCOMPARE(grid->item(r, 0)->text(), names.at(r));
        const QTableWidgetItem *value = grid->item(r, 1);
        // Each value cell shows the float whose bits the device holds for that row.
        QCOMPARE(value->text(), formatVariableValue(floatFromBits(bits.at(r))));
        const bool nan = isNanBits(bits.at(r));
        sawNan |= nan;
        // A value cell is editable only in a writable group, and only when its bits are not NaN.
        // In writable groups, NaN cells are drawn grey (0xC0C0C0).
        QCOMPARE(bool(value->flags() & Qt::ItemIsEditable), g.writable && !nan);
        if (g.writable)
            QCOMPARE(value->foreground().color() == QColor(0xC0, 0xC0, 0xC0), nan);
        if (columns == 3)
            QVERIFY(!grid->item(r, 2)->text().trimmed().isEmpty());
        QVERIFY(!(grid->item(r, 0)->flags() & Qt::ItemIsEditable));
    }
    if (group == VariableGroupId::User)
        QVERIFY(sawNan);   // both profiles hold a constant that is not in use
}

void TestVariableViewWindow::hintsOnTheFirstMouseMovementOnly()
{
    SimSession s(Profile::Elvor29);
    OpenWindow w{VariableViewWindow::open(VariableGroupId::Instant, s.commands)};
    QVERIFY(w.w);
    QTableWidget *grid = w->grid();
    QVERIFY(grid->item(0, 1)->toolTip().isEmpty());

    const quint64 before = s.requests();
    // The event goes straight to the viewport with no button pressed, so no click and no read
    // happen; the first move alone must fetch the hints.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
    const quint64 afterHints = s.requests();   // one object, in as many parts as it takes
    QVERIFY(afterHints > before);
    elvor::sim::ReadArgs text;
    text.subcode = 0x41000000;
    text.stream = true;
    // Reads the hint text from the store the same way the window asks for it, streamed, and splits
    // it into one hint per row.
    const QStringList hints =
        decodeCodePage(s.store().find(25, 0x41000000)->read(text), 1250).split(QStringLiteral("\r\n"));
    QCOMPARE(hints.size(), grid->rowCount());
    for (int r = 0; r < grid->rowCount(); ++r) {
        // Every cell of a row carries that row's hint, not only the name cell.
        for (int c = 0; c < grid->columnCount(); ++c)
            QCOMPARE(grid->item(r, c)->toolTip(), hints.at(r));
    }
    QMouseEvent again(QEvent::MouseMove, QPointF(9, 30), QPointF(9, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &again);
    // A second move sends nothing, because the hints are fetched once per window.
    QCOMPARE(s.requests(), afterHints);
    // A reading keeps the hints.
    QMetaObject::invokeMethod(w.w, "BPrecistClick");
    QVERIFY(!grid->item(0, 1)->toolTip().isEmpty());
    QVERIFY(prompter_.messages.isEmpty());
}

void TestVariableViewWindow::typedConstantsAreWritten_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("elvor29, comma") << Profile::Elvor29 << QChar(u',');
    QTest::newRow("elvor20, point") << Profile::Elvor20 << QChar(u'.');
}

void TestVariableViewWindow::typedConstantsAreWritten()
{
    QFETCH(Profile, profile);
    QFETCH(QChar, separator);
    Locale::current().setDecimalSeparator(separator);
    SimSession s(profile);
    const VariableGroup &g = variableGroup(VariableGroupId::User);
    OpenWindow w{VariableViewWindow::open(VariableGroupId::User, s.commands)};
    QVERIFY(w.w);
    QTableWidget *grid = w->grid();
    const QList<quint32> before = deviceBits(s, g);
    const qsizetype nanRow = std::find_if(before.begin(), before.end(), isNanBits) - before.begin();
    QVERIFY(nanRow < before.size());
    // The first usable constant set to its own value with one decimal less, typed by hand.
    const int row = nanRow == 0 ? 1 : 0;
    const float v = floatFromBits(before.at(row));
    const QString typed = QString::number(double(v), 'f', 1).replace(u'.', separator);
    grid->item(row, 1)->setText(typed);

    // Advancing the clock one hour lets the check below show that the write reads the clock again:
    // 10:37:12 becomes 11:37:12.
    s.device().clock().advance(3600);
    QMetaObject::invokeMethod(w.w, "BZapisClick");
    QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(u'\n')));
    const QList<quint32> after = deviceBits(s, g);
    QCOMPARE(after.size(), before.size());
    // The stored float is the typed value parsed with a point, and the NaN row holds exactly
    // NanValueBits after the write.
    QCOMPARE(floatFromBits(after.at(row)), QString::number(double(v), 'f', 1).toFloat());
    QCOMPARE(after.at(nanRow), NanValueBits);
    // The time shown is the device clock read for the write.
    QCOMPARE(child<QLabel>(w.w, "LDatCas")->text(), QStringLiteral("14.03.2024   11:37:12"));
    // Not read back: the cell shows what was typed.
    QCOMPARE(grid->item(row, 1)->text(), typed);
}

void TestVariableViewWindow::nonNumberIsRefusedBeforeAnythingIsSent()
{
    SimSession s(Profile::Elvor29);
    const VariableGroup &g = variableGroup(VariableGroupId::User);
    OpenWindow w{VariableViewWindow::open(VariableGroupId::User, s.commands)};
    QVERIFY(w.w);
    const QList<quint32> before = deviceBits(s, g);
    w->grid()->item(1, 1)->setText(QStringLiteral("1,5"));   // the point is this PC's separator
    // No request may follow the refusal, so the counter is sampled just before the write.
    const quint64 requests = s.requests();
    QMetaObject::invokeMethod(w.w, "BZapisClick");
    QCOMPARE(prompter_.messages.size(), 1);
    QVERIFY(prompter_.messages.first().contains(QLatin1String("1,5")));
    QCOMPARE(s.requests(), requests);
    QCOMPARE(deviceBits(s, g), before);
}

void TestVariableViewWindow::metrologicalConstantsAskBeforeWriting_data()
{
    QTest::addColumn<QList<Prompter::Answer>>("answers");
    QTest::addColumn<bool>("written");
    using A = Prompter::Answer;
    QTest::newRow("yes, no") << QList<A>{A::Yes, A::No} << true;
    QTest::newRow("yes, yes") << QList<A>{A::Yes, A::Yes} << false;
    QTest::newRow("no") << QList<A>{A::No} << false;
}

void TestVariableViewWindow::metrologicalConstantsAskBeforeWriting()
{
    QFETCH(QList<Prompter::Answer>, answers);
    QFETCH(bool, written);
    for (Profile profile : {Profile::Elvor29, Profile::Elvor20}) {
        SimSession s(profile);
        const VariableGroup &g = variableGroup(VariableGroupId::Metrological);
        OpenWindow w{VariableViewWindow::open(VariableGroupId::Metrological, s.commands)};
        QVERIFY(w.w);
        const QList<quint32> before = deviceBits(s, g);
        // NAN is typed into the first metrological constant, and a fresh prompter for each profile
        // holds the scripted answers.
        w->grid()->item(0, 1)->setText(QStringLiteral("NAN"));
        prompter_ = ScriptedPrompter();
        prompter_.answers = answers;
        QMetaObject::invokeMethod(w.w, "BZapisClick");
        QVERIFY(prompter_.messages.isEmpty());
        // The write goes ahead only for Yes then No; No at once, or Yes twice, leaves the first
        // constant as it was. The questions are answered, not shown as messages.
        QCOMPARE(deviceBits(s, g).at(0), written ? NanValueBits : before.at(0));
    }
}

void TestVariableViewWindow::deviceErrorOnOpeningShowsAndOpensNothing_data()
{
    QTest::addColumn<VariableGroupId>("group");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<bool>("emptyNames");
    QTest::addColumn<QString>("message");
    // Names or values are made absent with code 16, or the user names are made empty. Each way,
    // open() returns null after one message, and the test checks that message exactly for the
    // empty names.
    QTest::newRow("names missing") << VariableGroupId::Instant << 0x40000000u << false << QString();
    QTest::newRow("values missing") << VariableGroupId::Fixed << 0x01000000u << false << QString();
    QTest::newRow("user constants without names") << VariableGroupId::User << 0x40000000u << true
                                                  << QStringLiteral("ELVOR neobsahuje tato data");
}

void TestVariableViewWindow::deviceErrorOnOpeningShowsAndOpensNothing()
{
    QFETCH(VariableGroupId, group);
    QFETCH(quint32, subcode);
    QFETCH(bool, emptyNames);
    QFETCH(QString, message);
    SimSession s(Profile::Elvor29);
    const quint8 code = variableGroup(group).command;
    if (emptyNames)
        s.store().setText(code, subcode, {});
    else
        s.store().setNotPresent(code, subcode, 16);
    QVERIFY(!VariableViewWindow::open(group, s.commands));
    QCOMPARE(prompter_.messages.size(), 1);
    if (!message.isEmpty())
        QCOMPARE(prompter_.messages.first(), message);
    // No VariableViewWindow may be left among the top-level widgets once the open fails.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            !std::any_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                         [](QWidget *t) { return qobject_cast<VariableViewWindow *>(t); }));
}

void TestVariableViewWindow::clickingTheGridReadsAgain()
{
    SimSession s(Profile::Elvor29);
    OpenWindow w{VariableViewWindow::open(VariableGroupId::Auxiliary, s.commands)};
    QVERIFY(w.w);
    s.device().clock().advance(125);
    QTableWidget *grid = w->grid();
    // Clicking a cell of the auxiliary grid reads again, so the time label moves 125 s on:
    // 10:37:12 becomes 10:39:17.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 0)).center());
    QCOMPARE(child<QLabel>(w.w, "LDatCas")->text(), QStringLiteral("14.03.2024   10:39:17"));
    QVERIFY(prompter_.messages.isEmpty());

    // The constants are read only by their button.
    OpenWindow fixed{VariableViewWindow::open(VariableGroupId::Fixed, s.commands)};
    s.device().clock().advance(60);
    const quint64 requests = s.requests();
    QTest::mouseClick(fixed->grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The click on the fixed-constants grid adds no request.
    QCOMPARE(s.requests(), requests);
}

void TestVariableViewWindow::valueCellsTakeOnlyNumberKeys()
{
    SimSession s(Profile::Elvor29);
    OpenWindow w{VariableViewWindow::open(VariableGroupId::User, s.commands)};
    QVERIFY(w.w);
    QTableWidget *grid = w->grid();
    int row = 0;
    // Skips rows whose value cell is locked, such as a NaN constant, to reach the first cell that
    // can be edited.
    while (!(grid->item(row, 1)->flags() & Qt::ItemIsEditable))
        ++row;
    grid->setCurrentCell(row, 1);
    grid->editItem(grid->item(row, 1));
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("ValueEditor"));
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("-1a2, 5e.x+7"));
    // The editor drops letters, spaces and plus signs, and keeps digits, the minus, the comma and
    // the point, so -1a2, 5e.x+7 becomes -12,5.7.
    QCOMPARE(editor->text(), QStringLiteral("-12,5.7"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(editor->text(), QStringLiteral("-12,5."));
    // Writing while the cell is still open takes what it says.
    editor->setText(QStringLiteral("abc"));
    const quint64 requests = s.requests();
    QMetaObject::invokeMethod(w.w, "BZapisClick");
    QCOMPARE(prompter_.messages.size(), 1);
    QVERIFY(prompter_.messages.first().contains(QLatin1String("abc")));
    // The refusal comes before any request, and the message quotes the refused text.
    QCOMPARE(s.requests(), requests);
}

void TestVariableViewWindow::languageFileTexts()
{
    currentLanguage().set(QStringLiteral("UzivKons"), QStringLiteral("Caption"), QStringLiteral("User constants"));
    currentLanguage().set(QStringLiteral("UzivKons"), QStringLiteral("Zapis"), QStringLiteral("&Write"));
    currentLanguage().set(QStringLiteral("Common"), QStringLiteral("Precist"), QStringLiteral("&Read"));
    currentLanguage().set(QStringLiteral("Common"), QStringLiteral("Pocet"), QStringLiteral("Count"));
    SimSession s(Profile::Elvor29);
    OpenWindow w{VariableViewWindow::open(VariableGroupId::User, s.commands)};
    QVERIFY(w.w);
    QCOMPARE(w->windowTitle(), QStringLiteral("User constants"));
    QCOMPARE(child<QPushButton>(w.w, "BZapis")->text(), QStringLiteral("&Write"));
    QCOMPARE(child<QPushButton>(w.w, "BPrecist")->text(), QStringLiteral("&Read"));
    // The window adds a space and a colon to the language's count text.
    QCOMPARE(child<QLabel>(w.w, "LPocet")->text(), QStringLiteral("Count :"));
    // The close button has no entry here, so its built-in text stays.
    QCOMPARE(child<QPushButton>(w.w, "BClose")->text(), QStringLiteral("&Zavřít"));
}

void TestVariableViewWindow::refreshIsOffUnlessAsked()
{
    SimSession s(Profile::Elvor29);
    OpenWindow w{VariableViewWindow::open(VariableGroupId::Instant, s.commands)};
    QVERIFY(w.w);
    // Refreshing is off (0) when a window opens, and the setter can turn it on and off again.
    QCOMPARE(w->refreshInterval(), 0);
    w->setRefreshInterval(1000);
    QCOMPARE(w->refreshInterval(), 1000);
    w->setRefreshInterval(0);
    QCOMPARE(w->refreshInterval(), 0);
}

void TestVariableViewWindow::longNamesShowWholeWithinTheWindow_data()
{
    QTest::addColumn<VariableGroupId>("group");
    QTest::addColumn<Profile>("profile");
    QTest::newRow("user constants, three columns") << VariableGroupId::User << Profile::Elvor29;
    QTest::newRow("user constants, two columns") << VariableGroupId::User << Profile::Elvor20;
    QTest::newRow("instantaneous variables") << VariableGroupId::Instant << Profile::Elvor29;
}

void TestVariableViewWindow::longNamesShowWholeWithinTheWindow()
{
    QFETCH(VariableGroupId, group);
    QFETCH(Profile, profile);
    SimSession s(profile);
    const VariableGroup &g = variableGroup(group);
    const int madeWidth = variableViewMember(group).columnWidths[0];
    const QFontMetrics metrics(QApplication::font());
    // A name a little wider than the column was made, and one wider than the whole window.
    const QStringList words = QStringLiteral("Objem Vn okruh 2 přepočtený na základní podmínky za celé období").split(u' ');
    QString longer;
    for (const QString &word : words) {
        // The width is checked before each word is added, so longer is the first prefix of words
        // at least 20 pixels wider than the column's made width, or the whole sentence if no
        // prefix is.
        if (metrics.horizontalAdvance(longer) >= madeWidth + 20)
            break;
        longer += (longer.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The whole sentence twice, which is wider than the window can show in its name column.
    const QString tooLong = words.join(u' ') + QStringLiteral(", ") + words.join(u' ');
    QStringList names = deviceLines(s, g.command, g.namesSubcode);
    if (names.constLast().isEmpty())
        names.removeLast();
    names[0] = longer;
    names[1] = tooLong;
    s.store().setText(g.command, g.namesSubcode, names);

    OpenWindow w{VariableViewWindow::open(group, s.commands)};
    QVERIFY(w.w);
    QVERIFY(QTest::qWaitForWindowExposed(w.w));
    QCoreApplication::processEvents();
    QTableWidget *grid = w->grid();
    QCOMPARE(grid->item(0, 0)->text(), longer);
    const QHeaderView *header = grid->horizontalHeader();
    const auto nameFits = [&](const QString &name) {
        return header->sectionSize(0) >= grid->fontMetrics().horizontalAdvance(name);
    };
    const auto othersShowTheirTexts = [&] {
        for (int c = 1; c < grid->columnCount(); ++c)
            for (int r = 0; r < grid->rowCount(); ++r)
                if (header->sectionSize(c) < grid->fontMetrics().horizontalAdvance(grid->item(r, c)->text()))
                    return false;
        return true;
    };
    QVERIFY(nameFits(longer));
    QVERIFY(!nameFits(tooLong));
    // Within the window: the value (and range) columns keep what their texts need.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    QVERIFY(othersShowTheirTexts());

    // A wider window gives the longest name its room.
    w->resize(w->width() + grid->fontMetrics().horizontalAdvance(tooLong) - header->sectionSize(0) + 20, w->height());
    QCoreApplication::processEvents();
    QVERIFY(nameFits(tooLong));
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    QVERIFY(othersShowTheirTexts());

    QVERIFY(header->isVisible());
    for (int c = 0; c < grid->columnCount(); ++c)
        QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);
}

void TestVariableViewWindow::helpButtonOpensTheViewsContext_data()
{
    QTest::addColumn<VariableGroupId>("group");
    QTest::addColumn<QString>("context");
    // Each group's help button opens the same help document at its own fragment.
    QTest::newRow("system variables") << VariableGroupId::System << "1225";
    QTest::newRow("instantaneous variables") << VariableGroupId::Instant << "1230";
    QTest::newRow("auxiliary variables") << VariableGroupId::Auxiliary << "1285";
    QTest::newRow("fixed constants") << VariableGroupId::Fixed << "1290";
    QTest::newRow("user constants") << VariableGroupId::User << "1240";
    QTest::newRow("metrological constants") << VariableGroupId::Metrological << "1292";
}

void TestVariableViewWindow::helpButtonOpensTheViewsContext()
{
    QFETCH(VariableGroupId, group);
    QFETCH(QString, context);
    InstalledHelp help;
    SimSession s(Profile::Elvor29);
    OpenWindow w{VariableViewWindow::open(group, s.commands)};
    QVERIFY(w.w);
    const quint64 before = s.requests();
    child<QPushButton>(w.w, "BHelp")->click();
    QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(QLatin1Char('|'))));
    // The prompter records the opened document instead of showing it. There must be one document,
    // at the group's fragment, and no device request.
    QCOMPARE(prompter_.documents.size(), 1);
    QCOMPARE(prompter_.documents.first().fileName(), QStringLiteral("QVS82002.html"));
    QCOMPARE(prompter_.documents.first().fragment(), context);
    QCOMPARE(s.requests(), before);   // help asks the device nothing
}

QTEST_MAIN(TestVariableViewWindow)
#include "tst_variableviewwindow.moc"
