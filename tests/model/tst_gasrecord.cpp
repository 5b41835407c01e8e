/*
 * Checks the binary gas record and the helpers built around it. It covers decoding and encoding
 * one 40-byte record, splitting a change list into whole records, author texts, and recognising a
 * gas method from archive field names. It also covers archive names, visible columns and row
 * texts, per-method edit limits, and the reference-condition text. Most slots are data-driven: a
 * _data slot adds rows and the slot of the same name reads them back with QFETCH. Each slot builds
 * its own inputs, so they share no state and their order does not matter.
 */
#include "model/GasRecord.h"

#include "base/Errors.h"
#include "model/Bytes.h"

#include <QTest>

using namespace elvor;

class TestGasRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordFieldsSitAtTheirOffsets()
    {
        // The bytes are laid out by hand rather than taken from encode, so the layout itself is
        // pinned. Eight floats (i + 1) / 4 fill 32 bytes, from 0.25 to 2.0. The 32-bit time
        // follows, then one byte each for author 2, method 3, count 17 and a trailing zero, 40
        // bytes in all.
        QByteArray bytes;
        for (int i = 0; i < 8; ++i)
            appendF32(bytes, float(i + 1) / 4);
        appendU32(bytes, 0x12345678u);
        bytes.append(char(2)).append(char(3)).append(char(17)).append(char(0));
        const GasRecord r = GasRecord::decode(bytes);
        QCOMPARE(r.params[0], 0.25f);
        QCOMPARE(r.params[7], 2.0f);
        QCOMPARE(r.time, 0x12345678u);
        QCOMPARE(int(r.author), 2);
        QCOMPARE(int(r.method), 3);
        QCOMPARE(int(r.count), 17);
        // Re-encoding must give back all 40 bytes, the trailing zero included, and parameterBytes
        // must be exactly the 32 bytes of floats.
        QCOMPARE(r.encode(), bytes);
        QCOMPARE(r.parameterBytes(), bytes.left(32));
        // A buffer one byte short of a full record is refused with InputError instead of being
        // read with a missing field.
        QVERIFY_THROWS_EXCEPTION(InputError, GasRecord::decode(bytes.left(39)));
    }

    void changeListIgnoresAPartialRecord()
    {
        GasRecord a, b;
        a.params[0] = 1;
        b.params[0] = 2;
        // Two whole 40-byte records are followed by 39 stray bytes. The tail is too short for a
        // record and is dropped, and the second parameter value shows that the records keep their
        // input order.
        const QList<GasRecord> list = decodeGasChanges(a.encode() + b.encode() + QByteArray(39, 'x'));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].params[0], 2.0f);
    }

    void authorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Codes 0 to 3 each have their own text, and 255 shares the text of 3. Other codes, such
        // as 4 and 7, fall to the error text.
        QTest::newRow("0") << 0 << "Bez Hesla";
        QTest::newRow("1") << 1 << "Uživatel";
        QTest::newRow("2") << 2 << "Metrolog";
        QTest::newRow("3") << 3 << "Default";
        QTest::newRow("255") << 255 << "Default";
        QTest::newRow("7") << 7 << "Chyba";
        QTest::newRow("4") << 4 << "Chyba";
    }
    void authorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(gasAuthorText(code), text);
    }

    // Every method's table is recognised as made for that method, so appending to it is allowed,
    // and names that match nothing are method 1.
    void methodRecognitionFromFieldNames_data()
    {
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("field3");
        QTest::addColumn<int>("method");
        for (int m = 1; m <= GasMethodCount; ++m) {
            const QStringList names = gasArchiveFieldNames(m);
            // Fields 1 and 3 are entries 1 and 3 of the name list because entry 0 is the DatCas
            // column. Each method's own pair must map back to that method.
            QTest::addRow("own fields of %d", m) << names[1] << names[3] << m;
        }
        // A d anywhere in field 1 selects method 2, whatever field 3 holds, and the match is
        // case-sensitive. CO2 counts only in field 1, so in field 3 it leaves the fallback method
        // 1.
        QTest::newRow("d wins over field 3") << "d" << "Vc" << 2;
        QTest::newRow("d inside a longer name") << "dx" << "" << 2;
        QTest::newRow("CO2 only in field 1") << "Tc" << "CO2" << 1;
        QTest::newRow("upper-case D is not d") << "D" << "" << 1;
        QTest::newRow("unknown") << "abc" << "xyz" << 1;
    }
    void methodRecognitionFromFieldNames()
    {
        QFETCH(QString, field1);
        QFETCH(QString, field3);
        QFETCH(int, method);
        QCOMPARE(gasMethodOfFields(field1, field3), method);
    }

    void fieldNamesAndVisibleColumns_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("visible");   // fields 1 to 5
        QTest::newRow("1") << 1 << "DatCas x1 x2 x3 x4 Ro_g mi_g kappa Suht.c Zmenil" << "00001";
        QTest::newRow("2") << 2 << "DatCas d CO2 N2 nic2 nic3 mi_g kappa Suht.c Zmenil" << "11100";
        QTest::newRow("3") << 3 << "DatCas CO2 H2 hs d nic3 mi_g kappa Suht.c Zmenil" << "11110";
        QTest::newRow("4") << 4 << "DatCas Tc Pc Vc omega Ro_g mi_g kappa Suht.c Zmenil" << "11111";
        QTest::newRow("5") << 5 << "DatCas Tc Pc nic5 nic2 Ro_g mi_g kappa Suht.c Zmenil" << "11001";
        QTest::newRow("7") << 7 << "DatCas Tc Pc nic7 omega Ro_g mi_g kappa Suht.c Zmenil" << "11011";
        QTest::newRow("9") << 9 << "DatCas Tc Pc nic9 omega Ro_g mi_g kappa Suht.c Zmenil" << "11011";
        // Method 0 takes the names of method 1 but shows none of fields 1 to 5.
        QTest::newRow("unknown is 1") << 0 << "DatCas x1 x2 x3 x4 Ro_g mi_g kappa Suht.c Zmenil" << "00000";
    }
    void fieldNamesAndVisibleColumns()
    {
        QFETCH(int, method);
        QFETCH(QString, names);
        QFETCH(QString, visible);
        QCOMPARE(gasArchiveFieldNames(method).join(u' '), names);
        QString shown;
        for (int f = 1; f <= 5; ++f)
            shown += gasArchiveFieldVisible(f, method) ? u'1' : u'0';
        QCOMPARE(shown, visible);
    }

    void rowTextsUseTheirDigits()
    {
        GasRecord r;
        // Thirds never end, so each column's digit count shows in its text. The whole value 2 must
        // print bare, with no decimals.
        r.params = {1.0f / 3, 2, 3, 4, 1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3};
        r.author = 255;
        // Column 0 is the DatCas column and column 9 the author text. Columns 1 to 8 follow params
        // in order, so row[5] is params[4].
        const QStringList row = gasArchiveRow(r);
        QCOMPARE(row.size(), GasArchiveFields::Count);
        QCOMPARE(row[1], QStringLiteral("0.33333334"));     // 8 digits
        QCOMPARE(row[2], QStringLiteral("2"));
        QCOMPARE(row[5], QStringLiteral("0.3333333433"));   // 10 digits
        QCOMPARE(row[6], QStringLiteral("0.33333334"));
        QCOMPARE(row[7], QStringLiteral("0.333333343"));    // 9 digits
        QCOMPARE(row[8], QStringLiteral("0.333333343"));
        QCOMPARE(row[9], QStringLiteral("Default"));
        // Every value cell must fit ValueWidth, including the twelve-character, ten-digit one.
        for (int f = 1; f < 9; ++f)
            QVERIFY(row[f].size() <= GasArchiveFields::ValueWidth);
    }

    void editRulesByMethod_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        // Edits are indexed from 0 while row names count from 1, so CE1 is index 0. A min and max
        // of 0.0 mean no limit, and a disabled edit still carries its limits.
        QTest::newRow("2: CE1") << 2 << 0 << true << true << 0.554 << 0.75;
        QTest::newRow("2: CE4 no limit") << 2 << 3 << true << true << 0.0 << 0.0;
        QTest::newRow("2: CE5 disabled") << 2 << 4 << true << false << 1e-08 << 1000.0;
        QTest::newRow("3: CE3") << 3 << 2 << true << true << 20.0 << 48.0;
        QTest::newRow("3: CE4") << 3 << 3 << true << true << 0.55 << 0.9;
        QTest::newRow("3: CE8 disabled") << 3 << 7 << true << false << 1e-05 << 1000.0;
        QTest::newRow("6: CE2") << 6 << 1 << true << true << 0.001 << 200.0;
        QTest::newRow("6: CE6 enabled") << 6 << 5 << true << true << 1e-06 << 100.0;
        QTest::newRow("1: CE1 hidden") << 1 << 0 << false << true << 0.0 << 0.0;
        QTest::newRow("1: CE7 enabled") << 1 << 6 << true << true << 1e-05 << 100.0;
    }
    void editRulesByMethod()
    {
        QFETCH(int, method);
        QFETCH(int, edit);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        QFETCH(double, min);
        QFETCH(double, max);
        // With eight non-empty labels an edit is hidden only by its method's rule, as method 1
        // hides CE1.
        const QStringList labels(8, QStringLiteral("x"));
        const GasEditRule r = gasEditRules(method, labels)[size_t(edit)];
        QCOMPARE(r.visible, visible);
        QCOMPARE(r.enabled, enabled);
        QCOMPARE(r.min, min);
        QCOMPARE(r.max, max);
        // Decimals depend only on the index, whatever the method: 7 for index 4, 5 for indices 5
        // to 7, and 4 for indices 0 to 3.
        QCOMPARE(r.decimals, edit == 4 ? 7 : edit > 4 ? 5 : 4);
    }

    void emptyLabelHidesItsEdit()
    {
        QStringList labels(8, QStringLiteral("x"));
        // Emptying a label hides its edit, while a neighbour that keeps its label stays visible.
        labels[3] = QString();
        labels[6] = QString();
        const auto rules = gasEditRules(4, labels);
        QVERIFY(!rules[3].visible);
        QVERIFY(!rules[6].visible);
        QVERIFY(rules[2].visible);
    }

    void limitsAcceptTheirEnds()
    {
        const GasEditRule r = gasEditRules(3, QStringList(8, QStringLiteral("x")))[3];
        // Both ends are inclusive. NaN fails every comparison and is refused. The 0..0 range of
        // method 2's CE4 is unbounded, so it takes 1e30.
        QVERIFY(r.accepts(0.55));
        QVERIFY(r.accepts(0.9));
        QVERIFY(!r.accepts(0.5499));
        QVERIFY(!r.accepts(qQNaN()));
        QVERIFY(gasEditRules(2, QStringList(8, QStringLiteral("x")))[3].accepts(1e30));
    }

    void referenceText()
    {
        // Temperature has three decimals and pressure seven, each right-aligned in a fixed field.
        // The missing marker is formatted as an ordinary number, widening the fields.
        QCOMPARE(gasReferenceText(15, 0.101325), QStringLiteral("[ t =  15.000 °C  pa =  0.1013250 MPa abs ]"));
        QCOMPARE(gasReferenceText(GasReferenceMissing, GasReferenceMissing),
                 QStringLiteral("[ t = -1000.000 °C  pa = -1000.0000000 MPa abs ]"));
    }
};

// Runs the slots under a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestGasRecord)
#include "tst_gasrecord.moc"
