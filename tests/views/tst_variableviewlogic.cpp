/*
 * Tests VariableViewLogic on a ViewTestDevice for each variable group and both profiles. It checks
 * the window layout, the rows built from the device's names, values and limits, hints read once on
 * demand, writes of edited cells, and the questions asked before a metrological write. Expected
 * values come straight from the device store through deviceBits and deviceLines, so the tests
 * follow whatever content the profile installs. A ScriptedPrompter is set as the global prompter
 * for each test; it holds queued answers and records the questions asked. The locale is reset
 * around every test, because writes parse cells with its decimal separator.
 */
#include "base/Prompter.h"
#include "support/ScriptedPrompter.h"
#include "link/LinkError.h"
#include "model/Bytes.h"
#include "base/CodePage.h"
#include "base/Locale.h"
#include "views/VariableViewLogic.h"
#include "views/ViewTestDevice.h"

#include <QtTest>
#include <cmath>

using namespace elvor;
using elvor::sim::Profile;

Q_DECLARE_METATYPE(elvor::VariableGroupId)
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// The value object's floats as the device holds them now (its own bytes, read past the link).
QList<quint32> deviceBits(const ViewTestDevice &d, const VariableGroup &g)
{
    // The value object starts with a 4-byte word before its floats, so reading starts at offset 4;
    // a 12-byte object gives two floats.
    const QByteArray b = d.bytes(g.command, g.valuesSubcode);
    QList<quint32> out;
    for (qsizetype at = 4; at + 4 <= b.size(); at += 4)
        out.append(readU32(b, at));
    return out;
}

QStringList deviceLines(const ViewTestDevice &d, quint8 code, quint32 subcode)
{
    // Texts are stored in code page 1250 with CRLF between lines; an empty object gives no lines
    // rather than one empty line.
    const QString text = decodeCodePage(d.bytes(code, subcode), 1250);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

QStringList valueTexts(const VariableViewLogic &view)
{
    QStringList out;
    for (const VariableViewLogic::Row &r : view.rows())
        out.append(r.value);
    return out;
}

} // namespace

class TestVariableViewLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test starts with the default locale, since several tests change the decimal
        // separator.
        Locale::current() = Locale();
        setPrompter(&prompter_);
        // Reset in place, so the pointer handed to setPrompter stays valid and no answers or
        // questions leak from one test into the next.
        prompter_ = ScriptedPrompter();
    }
    void cleanup()
    {
        Locale::current() = Locale();
        // Clears the global prompter so nothing after the test asks this one.
        setPrompter(nullptr);
    }

    void membersShowTheirGroup_data();
    void membersShowTheirGroup();
    void hintsAreReadOnce_data();
    void hintsAreReadOnce();
    void hintErrorIsRaisedOnceAndNotRetried();
    void userConstantsAreWrittenAsTheCellsSay_data();
    void userConstantsAreWrittenAsTheCellsSay();
    void nonNumberStopsTheWriteBeforeAnythingIsSent_data();
    void nonNumberStopsTheWriteBeforeAnythingIsSent();
    void metrologicalWriteAsksTwice_data();
    void metrologicalWriteAsksTwice();
    void emptyNames_data();
    void emptyNames();
    void rowsBeyondTheValuesStayEmpty();
    void untouchedValuesKeepTheirBits();
    void listingForScripts();
    void keyFilter_data();
    void keyFilter();

private:
    ScriptedPrompter prompter_;
};

void TestVariableViewLogic::membersShowTheirGroup_data()
{
    QTest::addColumn<VariableGroupId>("group");
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("heightBase");   // height = 18 × rows + base; 0: fixed 360
    const struct {
        VariableGroupId g;
        const char *name;
        int columns29, width29, columns20, width20, heightBase;
    } members[] = {
        {VariableGroupId::System, "system", 2, 420, 2, 420, 0},
        {VariableGroupId::Instant, "instant", 2, 420, 2, 420, 96},
        {VariableGroupId::Auxiliary, "aux", 2, 420, 2, 420, 96},
        {VariableGroupId::Fixed, "fixed", 2, 374, 2, 374, 93},
        {VariableGroupId::User, "user", 3, 560, 2, 375, 96},            // ELVOR 20: no limit objects (52)
        {VariableGroupId::Metrological, "metro", 3, 600, 2, 405, 96},   // ELVOR 20: no limit objects (16)
    };
    for (const auto &m : members) {
        QTest::addRow("%s elvor29", m.name) << m.g << Profile::Elvor29 << m.columns29 << m.width29 << m.heightBase;
        QTest::addRow("%s elvor20", m.name) << m.g << Profile::Elvor20 << m.columns20 << m.width20 << m.heightBase;
    }
}

void TestVariableViewLogic::membersShowTheirGroup()
{
    QFETCH(VariableGroupId, group);
    QFETCH(Profile, profile);
    QFETCH(int, columns);
    QFETCH(int, width);
    QFETCH(int, heightBase);
    ViewTestDevice d(profile);
    const VariableViewMember &m = variableViewMember(group);
    const VariableGroup &g = m.variableGroup();
    VariableViewLogic view(m, d.commands);
    view.load();

    const QStringList names = deviceLines(d, g.command, g.namesSubcode);
    const QList<quint32> bits = deviceBits(d, g);
    QVERIFY(!names.isEmpty());
    QCOMPARE(view.rowCount(), names.size());
    QCOMPARE(view.countText(), QString::number(names.size()));
    QCOMPARE(view.columnCount(), columns);
    QCOMPARE(view.windowWidth(), width);
    // For example, 10 names with a base of 96 give a height of 276; the system group keeps 360
    // whatever its row count.
    QCOMPARE(view.windowHeight(), heightBase ? 18 * int(names.size()) + heightBase : 360);
    // The time comes from the device's frozen clock.
    QCOMPARE(view.timeText(), QStringLiteral("14.03.2024   10:37:12"));

    // Units are read only for three-column groups, the ones that also show limits.
    const QStringList units = columns == 3 ? deviceLines(d, g.command, g.unitsSubcode) : QStringList();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const VariableViewLogic::Row &r = view.rows().at(i);
        QCOMPARE(r.name, names.at(i));
        QVERIFY(r.hasValue);
        QCOMPARE(r.value, formatVariableValue(floatFromBits(bits.at(i))));
        // A value is editable only in a writable group and only when its bits are not NaN; on
        // failure the message shows the value and its bits in hex.
        QVERIFY2(r.editable == (g.writable && !isNanBits(bits.at(i))), qPrintable(r.value + QString::number(bits.at(i), 16)));
        if (columns == 3) {
            // Limit objects are read from offset 0, unlike the value object, whose first word is
            // skipped.
            const float lo = readF32(d.bytes(g.command, g.firstLimitSubcode), 4 * i);
            const float hi = readF32(d.bytes(g.command, g.secondLimitSubcode), 4 * i);
            QCOMPARE(r.limits, formatLimitsCell(lo, units.at(i), hi));
        } else {
            QVERIFY(r.limits.isEmpty());
        }
    }
    // No hints before the mouse moves over the grid.
    QVERIFY(!view.hintsRequested());
    // count ignores the stream bit, so a stream hints read at this subcode would push the count
    // above one.
    QCOMPARE(d.count(false, g.command, g.hintsSubcode()), 1);   // the value object only
}

void TestVariableViewLogic::hintsAreReadOnce_data()
{
    QTest::addColumn<VariableGroupId>("group");
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("hints");
    // asks: whether loadHintsOnce sends a read; hints: whether the rows then carry hints. On ELVOR
    // 20, the instant and user groups ask but get none.
    QTest::newRow("system never has hints") << VariableGroupId::System << Profile::Elvor29 << false << false;
    QTest::newRow("instant") << VariableGroupId::Instant << Profile::Elvor29 << true << true;
    QTest::newRow("instant, device without hints (52)") << VariableGroupId::Instant << Profile::Elvor20 << true
                                                        << false;
    QTest::newRow("aux") << VariableGroupId::Auxiliary << Profile::Elvor29 << true << true;
    QTest::newRow("fixed") << VariableGroupId::Fixed << Profile::Elvor29 << true << true;
    QTest::newRow("user, device without hints (16)") << VariableGroupId::User << Profile::Elvor20 << true << false;
    QTest::newRow("metro") << VariableGroupId::Metrological << Profile::Elvor29 << true << true;
}

void TestVariableViewLogic::hintsAreReadOnce()
{
    QFETCH(VariableGroupId, group);
    QFETCH(Profile, profile);
    QFETCH(bool, asks);
    QFETCH(bool, hints);
    ViewTestDevice d(profile);
    VariableViewLogic view(variableViewMember(group), d.commands);
    view.load();
    d.log.clear();
    QCOMPARE(view.loadHintsOnce(), asks);
    QCOMPARE(d.log.size(), asks ? 1 : 0);
    if (asks) {
        // Hints are a stream read of the value object's subcode.
        QVERIFY(d.log[0].stream);
        QCOMPARE(d.log[0].subcode, view.group().valuesSubcode);
    }
    for (const VariableViewLogic::Row &r : view.rows())
        QCOMPARE(!r.hint.isEmpty(), hints);
    // The second movement reads nothing.
    QVERIFY(!view.loadHintsOnce());
    QCOMPARE(d.log.size(), asks ? 1 : 0);
}

void TestVariableViewLogic::hintErrorIsRaisedOnceAndNotRetried()
{
    ViewTestDevice d;
    VariableViewLogic view(variableViewMember(VariableGroupId::Instant), d.commands);
    view.load();
    // The object is made to answer with return code 5, so the hints read fails with a DeviceError
    // carrying 5.
    d.store.find(25, 0x41000000)->notPresent = 5;
    try {
        view.loadHintsOnce();
        QFAIL("no error");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 5);
    }
    d.log.clear();
    // After the failure the hints count as loaded: there is no retry and no request.
    QVERIFY(!view.loadHintsOnce());
    QVERIFY(d.log.isEmpty());
}

void TestVariableViewLogic::userConstantsAreWrittenAsTheCellsSay_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("elvor29, point") << Profile::Elvor29 << QChar(u'.');
    QTest::newRow("elvor29, comma") << Profile::Elvor29 << QChar(u',');
    QTest::newRow("elvor20, comma") << Profile::Elvor20 << QChar(u',');
}

void TestVariableViewLogic::userConstantsAreWrittenAsTheCellsSay()
{
    QFETCH(Profile, profile);
    QFETCH(QChar, separator);
    // Set before the view loads, so cells are formatted and parsed with this separator.
    Locale::current().setDecimalSeparator(separator);
    ViewTestDevice d(profile);
    const VariableGroup &g = variableGroup(VariableGroupId::User);
    VariableViewLogic view(variableViewMember(VariableGroupId::User), d.commands);
    view.load();
    const QList<quint32> before = deviceBits(d, g);
    // The device holds a constant that is not in use; the view shows it as NAN.
    const qsizetype nanRow = std::find_if(before.begin(), before.end(), isNanBits) - before.begin();
    QVERIFY(nanRow < before.size());
    QVERIFY(view.rows().at(nanRow).value.contains(QLatin1String("NAN")));

    // A typed value: the first constant's own value with the other decimals, as typed in the locale.
    QStringList cells = valueTexts(view);
    // Takes row 1 when the NaN is in row 0, so the edited cell holds a number.
    const qsizetype typed = nanRow == 0 ? 1 : 0;
    // Blanks around the text must not stop it from being parsed.
    cells[typed] = QStringLiteral(" ") + cells[typed].trimmed() + QStringLiteral(" ");
    // 65 s moves the clock from 10:37:12 to 10:38:17, which the time text must show after the
    // write.
    d.clock.advance(65);
    d.log.clear();
    QVERIFY(view.write(cells));

    // Clock first, then one block of floats (repeated after the password).
    QCOMPARE(d.log.first().code, quint8(22));
    QCOMPARE(view.timeText(), QStringLiteral("14.03.2024   10:38:17"));
    const QList<quint32> after = deviceBits(d, g);
    QCOMPARE(after.size(), before.size());
    // The unused constant goes back as NanValueBits.
    QCOMPARE(after.at(nanRow), NanValueBits);
    for (qsizetype i = 0; i < after.size(); ++i)
        QCOMPARE(formatVariableValue(floatFromBits(after.at(i))), view.rows().at(i).value);
    // The written block holds 4 bytes per row, without the leading word that the stored object
    // has.
    QCOMPARE(d.log.last().data.size(), 4 * view.rowCount());
    // User constants are written without any question.
    QVERIFY(prompter_.questions.isEmpty());
}

void TestVariableViewLogic::nonNumberStopsTheWriteBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("letters") << "abc" << QChar(u'.');
    // "1.5" fails because the locale separator is a comma; 1e40 is above the largest float.
    QTest::newRow("other separator") << "1.5" << QChar(u',');
    QTest::newRow("emptied cell") << "" << QChar(u'.');
    QTest::newRow("out of float range") << "1e40" << QChar(u'.');
}

void TestVariableViewLogic::nonNumberStopsTheWriteBeforeAnythingIsSent()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    Locale::current().setDecimalSeparator(separator);
    for (VariableGroupId id : {VariableGroupId::User, VariableGroupId::Metrological}) {
        ViewTestDevice d;
        VariableViewLogic view(variableViewMember(id), d.commands);
        view.load();
        QStringList cells = valueTexts(view);
        // Only the last cell is bad, so every cell must be checked before any request is sent.
        cells.last() = text;
        d.log.clear();
        // These answers would let a metrological write go ahead, so only the parse error can stop
        // it.
        prompter_.answers = {Prompter::Answer::Yes, Prompter::Answer::No};
        QVERIFY_THROWS_EXCEPTION(InputError, view.write(cells));
        QVERIFY(d.log.isEmpty());
        // Nothing is asked about a write that cannot happen.
        QVERIFY(prompter_.questions.isEmpty());
    }
}

void TestVariableViewLogic::metrologicalWriteAsksTwice_data()
{
    QTest::addColumn<QList<Prompter::Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("written");
    using A = Prompter::Answer;
    // Traced: Yes then No writes after two questions; Yes then Yes writes nothing; No or Cancel
    // stops after the first question.
    QTest::newRow("yes, then no: written") << QList<A>{A::Yes, A::No} << 2 << true;
    QTest::newRow("yes, then yes: nothing") << QList<A>{A::Yes, A::Yes} << 2 << false;
    QTest::newRow("no: nothing, no second question") << QList<A>{A::No} << 1 << false;
    QTest::newRow("box closed: nothing") << QList<A>{A::Cancel} << 1 << false;
}

void TestVariableViewLogic::metrologicalWriteAsksTwice()
{
    QFETCH(QList<Prompter::Answer>, answers);
    QFETCH(int, questions);
    QFETCH(bool, written);
    ViewTestDevice d;
    VariableViewLogic view(variableViewMember(VariableGroupId::Metrological), d.commands);
    view.load();
    d.log.clear();
    prompter_.answers = answers;
    QCOMPARE(view.write(valueTexts(view)), written);
    QCOMPARE(prompter_.questions.size(), questions);
    QCOMPARE(prompter_.questions.first(), QStringLiteral("Nastavením se vynulují všechny sumy !! Pokračovat?"));
    if (questions > 1)
        QCOMPARE(prompter_.questions.at(1), QStringLiteral("Skutečně stará data nepotřebujete?"));
    // Any write request counts here, so a refused write must send nothing at all.
    QCOMPARE(d.writes() > 0, written);
    if (!written)
        QVERIFY(d.log.isEmpty());
    else
        QCOMPARE(d.log.last().subcode, 0x21000000u);
}

void TestVariableViewLogic::emptyNames_data()
{
    QTest::addColumn<VariableGroupId>("group");
    QTest::addColumn<bool>("refused");
    QTest::newRow("user constants refuse") << VariableGroupId::User << true;
    QTest::newRow("metrological constants do not") << VariableGroupId::Metrological << false;
    QTest::newRow("instant variables do not") << VariableGroupId::Instant << false;
}

void TestVariableViewLogic::emptyNames()
{
    QFETCH(VariableGroupId, group);
    QFETCH(bool, refused);
    ViewTestDevice d;
    const VariableGroup &g = variableGroup(group);
    // An empty text list leaves the group with no names.
    d.store.setText(g.command, g.namesSubcode, {});
    VariableViewLogic view(variableViewMember(group), d.commands);
    if (refused) {
        try {
            view.load();
            QFAIL("no error");
        } catch (const InputError &e) {
            // Only the user group treats missing names as an error; the other groups load zero
            // rows.
            QCOMPARE(e.message(), QStringLiteral("ELVOR neobsahuje tato data"));
        }
    } else {
        view.load();
        QCOMPARE(view.rowCount(), 0);
    }
}

void TestVariableViewLogic::rowsBeyondTheValuesStayEmpty()
{
    ViewTestDevice d(Profile::Elvor29, false);
    // Three names but only two floats after the leading word, so row 2 has no value.
    d.store.setText(10, 0x40000000, {"a", "b", "c"});
    QByteArray values;
    appendU32(values, 0);
    appendF32(values, 1.0f);
    appendF32(values, 2.0f);
    d.store.setBytes(10, 0x41000000, values, true);
    d.store.setNotPresent(10, 0x45000000, 52);
    VariableViewLogic view(variableViewMember(VariableGroupId::User), d.commands);
    view.load();
    QCOMPARE(view.rowCount(), 3);
    // Values are padded with leading blanks and shown with nine decimals.
    QCOMPARE(view.rows().at(1).value, QStringLiteral("  2.000000000"));
    QVERIFY(!view.rows().at(2).hasValue);
    QVERIFY(view.rows().at(2).value.isEmpty());
    QVERIFY(!view.rows().at(2).editable);
    // A row without a value cannot be written as a number.
    d.log.clear();
    // The empty cell of row 2 is not a number, so the write throws before any request is sent.
    QVERIFY_THROWS_EXCEPTION(InputError, view.write(valueTexts(view)));
    QVERIFY(d.log.isEmpty());
}

// A cell the user did not change goes back with the bits that were read: a small constant keeps
// its last bits, one below 5e-10 stays what it is instead of 0, and an "INF" blocks nothing.
void TestVariableViewLogic::untouchedValuesKeepTheirBits()
{
    ViewTestDevice d(Profile::Elvor29, false);
    d.store.setText(10, 0x40000000, {"a", "b", "c", "d", "e"});
    // 0x7F800000 is the float bit pattern of positive infinity, which the view shows as INF.
    const QList<quint32> bits = {bitsFromFloat(0.0123456789f), bitsFromFloat(3e-10f), 0x7F800000u,
                                 bitsFromFloat(-0.0166f), bitsFromFloat(1.0f)};
    QByteArray values;
    appendU32(values, 0);
    for (const quint32 b : bits)
        appendU32(values, b);
    d.store.setBytes(10, 0x41000000, values, true);
    d.store.setNotPresent(10, 0x45000000, 52);
    VariableViewLogic view(variableViewMember(VariableGroupId::User), d.commands);
    view.load();
    QVERIFY(view.rows().at(2).value.contains(QLatin1String("INF")));
    QStringList cells = valueTexts(view);
    // Only cell 4 is edited; the other cells are left as they were formatted.
    cells[4] = QStringLiteral("2.5");
    d.log.clear();
    QVERIFY(view.write(cells));
    QList<quint32> expected = bits;
    expected[4] = bitsFromFloat(2.5f);
    // What went to the device, float by float.
    const QByteArray sent = d.log.last().data;
    QList<quint32> written;
    for (qsizetype at = 0; at + 4 <= sent.size(); at += 4)
        written.append(readU32(sent, at));
    // Every untouched cell keeps its exact bits, including 3e-10 and the infinity.
    QCOMPARE(written, expected);
}

void TestVariableViewLogic::listingForScripts()
{
    ViewTestDevice d;
    const VariableGroup &g = variableGroup(VariableGroupId::Instant);
    // The listing is one time line followed by one name, tab, value line per variable.
    const QStringList lines = variableListing(d.commands, g);
    const QStringList names = deviceLines(d, g.command, g.namesSubcode);
    const QList<quint32> bits = deviceBits(d, g);
    QCOMPARE(lines.size(), names.size() + 1);
    QCOMPARE(lines.first(), QStringLiteral("time=14.03.2024   10:37:12"));
    bool sawNan = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QStringList cols = lines.at(i + 1).split(QLatin1Char('\t'));
        QCOMPARE(cols.size(), 2);
        QCOMPARE(cols[0], names.at(i));
        // Values carry no leading padding, unlike the view's cells.
        QVERIFY(!cols[1].startsWith(QLatin1Char(' ')));
        if (isNanBits(bits.at(i))) {
            QCOMPARE(cols[1], QStringLiteral("NAN"));
            sawNan = true;
        } else {
            // Other values parse back to the very float that was stored.
            QCOMPARE(cols[1].toFloat(), floatFromBits(bits.at(i)));
        }
    }
    // The instant content must hold at least one NaN, or the NAN branch above would go untested.
    QVERIFY(sawNan);
}

void TestVariableViewLogic::keyFilter_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digits") << "0123456789" << true;
    QTest::newRow("separators and sign") << ",.-" << true;
    // E is refused, so exponents cannot be typed.
    QTest::newRow("letters") << "aEeNx" << false;
    QTest::newRow("plus and blank") << "+ " << false;
    // A digit from another script is refused.
    QTest::newRow("other digits") << QString(QChar(0x0661)) << false;
}

void TestVariableViewLogic::keyFilter()
{
    QFETCH(QString, characters);
    QFETCH(bool, accepted);
    for (QChar c : characters)
        QCOMPARE(VariableViewLogic::acceptsCharacter(c), accepted);
}

QTEST_GUILESS_MAIN(TestVariableViewLogic)
#include "tst_variableviewlogic.moc"
