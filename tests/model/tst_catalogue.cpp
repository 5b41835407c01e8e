/*
 * Checks the catalogue of variable groups and the codecs and readers built on it. The group table
 * gives each group its command and its subcodes for names and values, and says whether it has
 * hints and limits and can be written. Value objects are a 32-bit time stamp followed by raw float
 * bits; limit objects are floats without a time stamp. Values are formatted and parsed with the
 * current Locale's decimal separator. CatalogueReader reads names, values, hints, limits and pick
 * lists from a ViewTestDevice, whose store can answer not-present with a chosen return code and
 * whose log records each request sent.
 */
#include "link/LinkError.h"
#include "device/CatalogueReader.h"
#include "model/Bytes.h"
#include "model/Catalogue.h"
#include "base/Locale.h"
#include "views/ViewTestDevice.h"

#include <QtTest>

using namespace elvor;

namespace {

// Builds an object from raw 32-bit patterns written as they are. They follow the time stamp
// 0x12345678 unless withTime is false, as for limit objects.
QByteArray floats(std::initializer_list<quint32> bits, bool withTime = true)
{
    QByteArray out;
    if (withTime)
        appendU32(out, 0x12345678u);
    for (quint32 b : bits)
        appendU32(out, b);
    return out;
}

// Time stamp 1, then the floats 0, 1, ..., n-1.
QByteArray countingFloats(int n)
{
    QByteArray out;
    appendU32(out, 1u);
    for (int i = 0; i < n; ++i)
        appendF32(out, float(i));
    return out;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tests change the shared locale's decimal separator. Restoring a default Locale keeps that
    // change from reaching the next test.
    void cleanup() { Locale::current() = Locale(); }

    void groupTable_data();
    void groupTable();
    void valueObjectDecoding_data();
    void valueObjectDecoding();
    void shortValueObjectIsRefused();
    void limitObjectHasNoTimeStamp();
    void valueTexts_data();
    void valueTexts();
    void limitTexts_data();
    void limitTexts();
    void typedValues_data();
    void typedValues();
    void badTypedValuesAreRefused_data();
    void badTypedValuesAreRefused();
    void nanConstantIsWrittenAsQuietNan();

    void hintsFallBackOnNotPresentOnly_data();
    void hintsFallBackOnNotPresentOnly();
    void limitsFallBackWhenAnyObjectIsMissing_data();
    void limitsFallBackWhenAnyObjectIsMissing();
    void namesAndValuesDoNotFallBack_data();
    void namesAndValuesDoNotFallBack();
    void valuesAreCutToTheNames();
    void writeSendsTheFloatsOnly();
    void writeRefusesReadOnlyGroupsAndOverlongBlocks();
    void pickListsReadTheirObjects();
};

void TestCatalogue::groupTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("command");
    QTest::addColumn<quint32>("names");
    QTest::addColumn<quint32>("values");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QList<quint32>>("limits");   // first, second, units
    // Only the user and metro groups have limits, and exactly those two are writable. Key lookup
    // accepts "INSTANT" and "Metro" as written.
    QTest::newRow("system") << "system" << "Systemové proměnné" << 25 << 0u << 0x01000000u << false
                            << QList<quint32>{};
    QTest::newRow("instant") << "INSTANT" << "Okamžité proměnné" << 25 << 0x40000000u << 0x41000000u << true
                             << QList<quint32>{};
    QTest::newRow("aux") << "aux" << "Pomocné proměnné" << 25 << 0x20000000u << 0x21000000u << true
                         << QList<quint32>{};
    QTest::newRow("fixed") << "fixed" << "Pevné konstanty" << 10 << 0u << 0x01000000u << true << QList<quint32>{};
    QTest::newRow("user") << "user" << "Uživatelské konstanty" << 10 << 0x40000000u << 0x41000000u << true
                          << QList<quint32>{0x45000000u, 0x49000000u, 0x42000000u};
    QTest::newRow("metro") << "Metro" << "Metrologické konstanty" << 10 << 0x20000000u << 0x21000000u << true
                           << QList<quint32>{0x25000000u, 0x29000000u, 0x22000000u};
}

void TestCatalogue::groupTable()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(int, command);
    QFETCH(quint32, names);
    QFETCH(quint32, values);
    QFETCH(bool, hints);
    QFETCH(QList<quint32>, limits);
    const VariableGroup *g = variableGroupByKey(key);
    QVERIFY(g);
    QCOMPARE(QString::fromUtf8(g->caption), caption);
    QCOMPARE(int(g->command), command);
    QCOMPARE(g->namesSubcode, names);
    QCOMPARE(g->valuesSubcode, values);
    QCOMPARE(g->hasHints, hints);
    QCOMPARE(g->hasLimits, !limits.isEmpty());
    QCOMPARE(g->writable, !limits.isEmpty());
    if (!limits.isEmpty()) {
        QCOMPARE(g->firstLimitSubcode, limits[0]);
        QCOMPARE(g->secondLimitSubcode, limits[1]);
        QCOMPARE(g->unitsSubcode, limits[2]);
    }
    // Looking the group up by id must return the same table entry, not a copy.
    QCOMPARE(&variableGroup(g->id), g);
}

void TestCatalogue::valueObjectDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<quint32>>("expected");
    QTest::newRow("time only") << floats({}) << QList<quint32>{};
    QTest::newRow("three values") << floats({0x3F800000u, 0xC1440000u, 0u})
                                  << QList<quint32>{0x3F800000u, 0xC1440000u, 0u};
    // NaN patterns keep their sign and payload bits.
    QTest::newRow("nan kept as sent") << floats({0xFFC00000u, 0x7FC00001u})
                                      << QList<quint32>{0xFFC00000u, 0x7FC00001u};
    // The three trailing bytes are fewer than a float and are dropped.
    QTest::newRow("partial float ignored") << floats({0x40000000u}) + QByteArray("\x01\x02\x03", 3)
                                           << QList<quint32>{0x40000000u};
    QList<quint32> sixtyTwo;
    for (int i = 0; i < 62; ++i)
        sixtyTwo.append(std::bit_cast<quint32>(float(i)));
    // 4 bytes of time stamp plus 62 × 4 bytes make 252. Of 70 values sent, only the first 62 are
    // decoded.
    QTest::newRow("62 values fill 252 bytes") << countingFloats(62) << sixtyTwo;
    QTest::newRow("more than 62 are cut") << countingFloats(70) << sixtyTwo;
}

void TestCatalogue::valueObjectDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<quint32>, expected);
    const ValueObject v = ValueObject::decode(bytes);
    QCOMPARE(v.time, readU32(bytes, 0));
    QCOMPARE(v.bits, expected);
}

void TestCatalogue::shortValueObjectIsRefused()
{
    // Fewer than four bytes cannot hold the time stamp, so decoding throws InputError.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("\x01\x02\x03", 3)})
        QVERIFY_THROWS_EXCEPTION(InputError, ValueObject::decode(bytes));
}

void TestCatalogue::limitObjectHasNoTimeStamp()
{
    // The trailing "xy" is ignored, and "abc", shorter than one float, decodes to no entries.
    const QList<float> l = decodeLimitObject(floats({0x3F800000u, 0xFFC00000u, 0x42C80000u}, false) + "xy");
    QCOMPARE(l.size(), 3);
    QCOMPARE(l[0], 1.0f);
    QVERIFY(std::isnan(l[1]));
    QCOMPARE(l[2], 100.0f);
    QVERIFY(decodeLimitObject(QByteArray("abc")).isEmpty());
}

void TestCatalogue::valueTexts_data()
{
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    // Numbers get two leading spaces and nine decimals: 0.1f shows as 0.100000001, and 123456789
    // shows as 123456792, the nearest float. NaN of either sign, INF and -INF are right-aligned to
    // eleven characters.
    QTest::newRow("one and a half") << 0x3FC00000u << QChar(u'.') << "  1.500000000";
    QTest::newRow("decimal comma") << 0x3FC00000u << QChar(u',') << "  1,500000000";
    QTest::newRow("zero") << 0u << QChar(u'.') << "  0.000000000";
    QTest::newRow("negative") << std::bit_cast<quint32>(-12.25f) << QChar(u'.') << "  -12.250000000";
    QTest::newRow("float precision shows") << std::bit_cast<quint32>(0.1f) << QChar(u'.') << "  0.100000001";
    QTest::newRow("large") << std::bit_cast<quint32>(123456789.0f) << QChar(u'.') << "  123456792.000000000";
    QTest::newRow("nan") << 0xFFC00000u << QChar(u'.') << "        NAN";
    QTest::newRow("other nan") << 0x7FC00000u << QChar(u',') << "        NAN";
    QTest::newRow("infinity") << 0x7F800000u << QChar(u'.') << "        INF";
    QTest::newRow("minus infinity") << 0xFF800000u << QChar(u'.') << "       -INF";
}

void TestCatalogue::valueTexts()
{
    QFETCH(quint32, bits);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    Locale::current().setDecimalSeparator(separator);
    QCOMPARE(formatVariableValue(floatFromBits(bits)), expected);
    // isNanText must agree with the bits for every row.
    QCOMPARE(isNanText(expected), isNanBits(bits));
}

void TestCatalogue::limitTexts_data()
{
    QTest::addColumn<float>("first");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<float>("second");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    const float nan = floatFromBits(NanValueBits);
    // A cell is the first limit right-aligned in eleven characters with four decimals, then a
    // space, the unit, and the second limit formatted the same way: "     0.0000" + " °C" + "
    // 150.0000". A NaN limit is left out, so "no limits" is just the space before an empty unit.
    QTest::newRow("both") << 0.0f << "°C" << 150.0f << QChar(u'.') << "     0.0000 °C   150.0000";
    QTest::newRow("comma") << -0.5f << "MPa" << 1.6f << QChar(u',') << "    -0,5000 MPa     1,6000";
    QTest::newRow("no lower limit") << nan << "m3/h" << 1000.0f << QChar(u'.') << " m3/h  1000.0000";
    QTest::newRow("no limits") << nan << "" << nan << QChar(u'.') << " ";
}

void TestCatalogue::limitTexts()
{
    QFETCH(float, first);
    QFETCH(QString, unit);
    QFETCH(float, second);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    Locale::current().setDecimalSeparator(separator);
    QCOMPARE(formatLimitsCell(first, unit, second), expected);
    // Lists of one entry each, so cell(0) reads those entries and cell(1) lies past their end.
    GroupLimits limits{{first}, {second}, {unit}};
    QCOMPARE(limits.cell(0), expected);
    // Entries the objects do not reach have no limits.
    QCOMPARE(limits.cell(1), QStringLiteral(" "));
}

void TestCatalogue::typedValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<quint32>("bits");
    QTest::newRow("point") << "1.5" << QChar(u'.') << 0x3FC00000u;
    QTest::newRow("comma with blanks") << "  -2,25 " << QChar(u',') << std::bit_cast<quint32>(-2.25f);
    QTest::newRow("integer") << "100" << QChar(u',') << 0x42C80000u;
    // The texts that formatting produces parse back to the same bits, including the padded "
    // NAN".
    QTest::newRow("as shown") << "  0.100000001" << QChar(u'.') << std::bit_cast<quint32>(0.1f);
    QTest::newRow("nan") << "NAN" << QChar(u'.') << 0xFFC00000u;
    QTest::newRow("nan as shown") << "        NAN" << QChar(u',') << 0xFFC00000u;
}

void TestCatalogue::typedValues()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(quint32, bits);
    Locale::current().setDecimalSeparator(separator);
    QCOMPARE(parseVariableValue(text), bits);
}

void TestCatalogue::badTypedValuesAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    // The separator must be the locale's. Only upper-case NAN is taken, and 1e39 is beyond the
    // float range.
    QTest::newRow("other separator, comma locale") << "1.5" << QChar(u',');
    QTest::newRow("other separator, point locale") << "1,5" << QChar(u'.');
    QTest::newRow("letters") << "abc" << QChar(u'.');
    QTest::newRow("empty") << "" << QChar(u'.');
    QTest::newRow("two signs") << "--1" << QChar(u'.');
    QTest::newRow("lower-case nan") << "nan" << QChar(u'.');
    QTest::newRow("too large for a float") << "1e39" << QChar(u'.');
    QTest::newRow("far too large") << "1e5000" << QChar(u'.');
}

void TestCatalogue::badTypedValuesAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    Locale::current().setDecimalSeparator(separator);
    try {
        parseVariableValue(text);
        QFAIL("accepted");
    } catch (const InputError &e) {
        // The message quotes what was typed.
        QVERIFY2(e.message().contains(text.trimmed()), qPrintable(e.message()));
    }
}

void TestCatalogue::nanConstantIsWrittenAsQuietNan()
{
    Locale::current().setDecimalSeparator(u'.');
    const QString shown = formatVariableValue(floatFromBits(NanValueBits));
    // The formatted NaN parses back to the quiet NaN 0xFFC00000. The block holds the floats
    // little-endian with no time stamp, so 1.0f follows as 0000803f.
    const QByteArray block = encodeValues({parseVariableValue(shown), parseVariableValue(QStringLiteral("1"))});
    QCOMPARE(block.toHex(), QByteArray("0000c0ff0000803f"));
}

void TestCatalogue::hintsFallBackOnNotPresentOnly_data()
{
    QTest::addColumn<int>("rc");
    QTest::addColumn<bool>("silent");
    // Return codes 16 and 52 make readHints return an empty list. Any other code is thrown as a
    // DeviceError that carries it.
    QTest::newRow("16") << 16 << true;
    QTest::newRow("52") << 52 << true;
    QTest::newRow("17 is an error here") << 17 << false;
    QTest::newRow("password refused") << 3 << false;
}

void TestCatalogue::hintsFallBackOnNotPresentOnly()
{
    QFETCH(int, rc);
    QFETCH(bool, silent);
    ViewTestDevice d;
    const VariableGroup &g = variableGroup(VariableGroupId::Instant);
    // The hints are the text form of the values object; its byte form stays.
    d.store.find(25, g.valuesSubcode)->notPresent = quint8(rc);
    CatalogueReader reader(d.commands);
    if (silent) {
        QCOMPARE(reader.readHints(g), QStringList());
    } else {
        try {
            reader.readHints(g);
            QFAIL("no error");
        } catch (const DeviceError &e) {
            QCOMPARE(e.returnCode(), rc);
        }
    }
    // The system variables have no hints at all: nothing is asked.
    d.log.clear();
    // System has no hints, so readHints returns empty without sending a request.
    QCOMPARE(reader.readHints(variableGroup(VariableGroupId::System)), QStringList());
    QVERIFY(d.log.isEmpty());
}

void TestCatalogue::limitsFallBackWhenAnyObjectIsMissing_data()
{
    QTest::addColumn<quint32>("missing");
    QTest::addColumn<int>("rc");
    QTest::addColumn<bool>("silent");
    QTest::newRow("first limit 16") << 0x45000000u << 16 << true;
    QTest::newRow("second limit 52") << 0x49000000u << 52 << true;
    QTest::newRow("units 16") << 0x42000000u << 16 << true;
    QTest::newRow("units refused otherwise") << 0x42000000u << 5 << false;
}

void TestCatalogue::limitsFallBackWhenAnyObjectIsMissing()
{
    QFETCH(quint32, missing);
    QFETCH(int, rc);
    QFETCH(bool, silent);
    ViewTestDevice d;
    const VariableGroup &g = variableGroup(VariableGroupId::User);
    CatalogueReader reader(d.commands);
    // With every object present, readLimits gives one unit per name.
    const auto full = reader.readLimits(g);
    QVERIFY(full);
    QCOMPARE(full->units.size(), reader.readNames(g).size());

    // Code 16 or 52 on any of the first-limit, second-limit or units objects makes readLimits
    // return nothing. Code 5 on the units object is thrown.
    d.store.setNotPresent(10, missing, quint8(rc));
    if (silent) {
        QVERIFY(!reader.readLimits(g));
    } else {
        try {
            reader.readLimits(g);
            QFAIL("no error");
        } catch (const DeviceError &e) {
            QCOMPARE(e.returnCode(), rc);
        }
    }
}

void TestCatalogue::namesAndValuesDoNotFallBack_data()
{
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<bool>("values");
    QTest::newRow("names 16") << 0x40000000u << false;
    QTest::newRow("values 52") << 0x41000000u << true;
}

void TestCatalogue::namesAndValuesDoNotFallBack()
{
    QFETCH(quint32, subcode);
    QFETCH(bool, values);
    ViewTestDevice d;
    // Names answering 16 and values answering 52 are thrown, unlike hints and limits.
    d.store.setNotPresent(25, subcode, values ? 52 : 16);
    CatalogueReader reader(d.commands);
    const VariableGroup &g = variableGroup(VariableGroupId::Instant);
    // The void casts give both branches one type.
    QVERIFY_THROWS_EXCEPTION(DeviceError, values ? void(reader.readValues(g, 5)) : void(reader.readNames(g)));
}

void TestCatalogue::valuesAreCutToTheNames()
{
    ViewTestDevice d(elvor::sim::Profile::Elvor29, false);
    d.store.setText(25, 0x40000000, {"a", "b"});
    d.store.setBytes(25, 0x41000000, floats({0x3F800000u, 0x40000000u, 0x40400000u}));
    CatalogueReader reader(d.commands);
    const VariableGroup &g = variableGroup(VariableGroupId::Instant);
    // Two names cut the three stored values to two, and the time stamp is kept.
    const ValueObject v = reader.readValues(g, reader.readNames(g).size());
    QCOMPARE(v.time, 0x12345678u);
    QCOMPARE(v.bits, (QList<quint32>{0x3F800000u, 0x40000000u}));
}

void TestCatalogue::writeSendsTheFloatsOnly()
{
    ViewTestDevice d(elvor::sim::Profile::Elvor20);
    const VariableGroup &g = variableGroup(VariableGroupId::User);
    CatalogueReader reader(d.commands);
    const qsizetype n = reader.readNames(g).size();
    ValueObject v = reader.readValues(g, n);
    QCOMPARE(v.count(), n);
    // NaN is within every limit: the device takes it for a constant not in use.
    v.bits[0] = NanValueBits;
    reader.writeValues(g, v.bits);

    // The device asks for the user password first; the write is then repeated as it was.
    QCOMPARE(d.writes(), 2);
    // The repeated write carries the same data as the first.
    QCOMPARE(d.log[d.log.size() - 2].data, d.log.last().data);
    const ViewTestDevice::Request &w = d.log.last();
    QCOMPARE(w.code, quint8(10));
    QCOMPARE(w.subcode, 0x41000000u);
    QCOMPARE(w.data, encodeValues(v.bits));
    // Four bytes per value, with no time stamp.
    QCOMPARE(w.data.size(), 4 * n);
    // Reading back returns the written bits, NaN included.
    QCOMPARE(reader.readValues(g, n).bits, v.bits);
}

void TestCatalogue::writeRefusesReadOnlyGroupsAndOverlongBlocks()
{
    ViewTestDevice d;
    CatalogueReader reader(d.commands);
    // Fixed is not writable, and 64 values are refused for the user group. Neither call sends a
    // write.
    QVERIFY_THROWS_EXCEPTION(InputError, reader.writeValues(variableGroup(VariableGroupId::Fixed), {0u}));
    QVERIFY_THROWS_EXCEPTION(InputError,
                             reader.writeValues(variableGroup(VariableGroupId::User), QList<quint32>(64, 0u)));
    QCOMPARE(d.writes(), 0);
}

void TestCatalogue::pickListsReadTheirObjects()
{
    ViewTestDevice d(elvor::sim::Profile::Elvor29, false);
    d.store.setText(25, 0x40000000, {"Výkon", "Průtok"});
    d.store.setText(21, 0, {"Teplo"});
    CatalogueReader reader(d.commands);
    // InstantVariables reads the names object set above, command 25 subcode 0x40000000. Sums reads
    // command 21 subcode 0.
    QCOMPARE(reader.readPickList(PickList::InstantVariables), (QStringList{"Výkon", "Průtok"}));
    QCOMPARE(reader.readPickList(PickList::Sums), QStringList{"Teplo"});
    QVERIFY(d.log.last().stream);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
