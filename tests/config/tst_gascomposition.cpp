/*
 * Checks GasComposition against simulated devices of two profiles. read() gathers labels, the
 * method name, the current record and the reference conditions into GasParameters. write() takes
 * those parameters plus edited values, checks the values against the method's rules and writes a
 * new record. GasDevice reads objects straight from the device's store under GasObjects::Command,
 * so results can be compared with what the device holds. Its answer() swaps in a faulty reply for
 * one form of an object. Refusals arrive as InputError with a fixed message, and a refused write
 * must send no request.
 */
#include "config/GasComposition.h"

#include "base/Errors.h"
#include "model/Bytes.h"
#include "model/TextObject.h"
#include "support/SimLink.h"

#include <QTest>

#include <algorithm>

using namespace elvor;
using elvor::sim::Profile;

namespace {

struct GasDevice {
    SimLink sim;
    sim::VirtualDevice &device;

    // Unit 0 is added to the bus before the link is opened on it.
    explicit GasDevice(Profile profile) : sim(profile), device(sim.bus->addDevice(0, profile)) { sim.open(0); }

    GasRecord current() { return GasRecord::decode(read(GasObjects::CurrentSubcode)); }
    // Uses the object's read handler when it has one, else its stored bytes; the subcode must be
    // one the store defines.
    QByteArray read(quint32 subcode, bool stream = false)
    {
        sim::ReadArgs a;
        a.subcode = subcode;
        a.stream = stream;
        const sim::SimObject *o = device.store().find(GasObjects::Command, subcode);
        return o->read ? o->read(a) : o->bytes;
    }
    // Replaces what one form of an object answers.
    void answer(quint32 subcode, bool stream, const QByteArray &bytes)
    {
        sim::SimObject *o = device.store().find(GasObjects::Command, subcode);
        // The previous handler is kept so the form not being replaced still answers as before.
        const sim::ReadHandler old = o->read;
        // Captures by value so the chain outlives this call; only reads whose stream flag matches
        // get the new bytes.
        o->read = [old, stream, bytes](const sim::ReadArgs &a) { return a.stream == stream ? bytes : old(a); };
    }
};

// Builds n label lines P0, P1, and so on as a TextObject in code page 1250, the form in which the
// labels are served.
QByteArray lines(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l.append(QStringLiteral("P%1").arg(i));
    return TextObject(l).encode(1250);
}

GasValues valuesOf(const GasRecord &r)
{
    GasValues v;
    std::copy(r.params.begin(), r.params.end(), v.begin());
    return v;
}

} // namespace

class TestGasComposition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readShowsTheDevicesMethod_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("methodName");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("hiddenEdits");
        // The Elvor29 device runs method 4 with every edit visible; the Elvor20 device runs method
        // 2 with one edit hidden.
        QTest::newRow("ELVOR 29") << int(Profile::Elvor29) << "Viriální rozvoj" << 4 << 0;
        // Its fourth label is empty: that edit is hidden.
        QTest::newRow("ELVOR 20") << int(Profile::Elvor20) << "AGA NX 19 mod" << 2 << 1;
    }
    void readShowsTheDevicesMethod()
    {
        QFETCH(int, profile);
        QFETCH(QString, methodName);
        QFETCH(int, method);
        QFETCH(int, hiddenEdits);
        GasDevice d{Profile(profile)};
        const GasParameters p = GasComposition(d.sim.commands).read();
        QCOMPARE(p.labels.size(), 8);
        QCOMPARE(p.methodName, methodName);
        QCOMPARE(int(p.current.method), method);
        QCOMPARE(p.current, d.current());
        const auto rules = p.rules();
        QCOMPARE(int(std::count_if(rules.begin(), rules.end(), [](const GasEditRule &r) { return !r.visible; })),
                 hiddenEdits);
        // The newer virtual device names the reference conditions among its fixed constants,
        // the older one does not.
        if (Profile(profile) == Profile::Elvor29) {
            QCOMPARE(p.densityT, 0.0);
            // The device stores the pressure as a float, so the expected value is the float
            // widened to double; a plain 101.325 literal would not compare equal.
            QCOMPARE(p.densityP, double(101.325f));
            QCOMPARE(p.viscosityT, 15.0);
            QCOMPARE(p.viscosityP, double(101.325f));
        } else {
            QCOMPARE(p.densityT, GasReferenceMissing);
            QCOMPARE(p.viscosityP, GasReferenceMissing);
        }
    }

    void badObjectsStopTheDialog_data()
    {
        QTest::addColumn<quint32>("subcode");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // Subcode 0 in stream form serves the labels, and read() refuses both 7 and 9 of them;
        // 0x01000000 in stream form serves the method name; its non-stream form is the record,
        // where 39 and 41 bytes are both refused.
        QTest::newRow("7 labels") << 0u << true << lines(7) << "Nepodařilo se načíst řetězce";
        QTest::newRow("9 labels") << 0u << true << lines(9) << "Nepodařilo se načíst řetězce";
        QTest::newRow("no method name") << 0x01000000u << true << QByteArray() << "Aplikace neobsahuje tabulku kompresibility";
        QTest::newRow("blank method name") << 0x01000000u << true << QByteArray("  \r\n") << "Aplikace neobsahuje tabulku kompresibility";
        QTest::newRow("39-byte record") << 0x01000000u << false << QByteArray(39, '\0') << "Nepodařilo se načíst poslední záznam";
        QTest::newRow("41-byte record") << 0x01000000u << false << QByteArray(41, '\0') << "Nepodařilo se načíst poslední záznam";
    }
    void badObjectsStopTheDialog()
    {
        QFETCH(quint32, subcode);
        QFETCH(bool, stream);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        GasDevice d{Profile::Elvor29};
        d.answer(subcode, stream, answer);
        try {
            GasComposition(d.sim.commands).read();
            QFAIL("read succeeded");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void writeSetsTheParametersAndAddsAChange()
    {
        GasDevice d{Profile::Elvor29};
        GasComposition logic(d.sim.commands);
        const GasParameters p = logic.read();
        GasValues v = valuesOf(p.current);
        // Only the first and last values change; value 3 must come back unchanged, and the record
        // count rises by one.
        v[0] = 200.5f;
        v[7] = 0.75f;
        logic.write(p, v);
        const GasRecord now = d.current();
        QCOMPARE(now.params[0], 200.5f);
        QCOMPARE(now.params[7], 0.75f);
        QCOMPARE(now.params[3], p.current.params[3]);
        QCOMPARE(int(now.count), int(p.current.count) + 1);
    }

    // Method 2 disables CE5 to CE8 and hides the edit without a label: what the user cannot edit
    // goes back as the device gave it.
    void disabledAndHiddenParametersGoBackAsRead()
    {
        GasDevice d{Profile::Elvor20};
        GasComposition logic(d.sim.commands);
        const GasParameters p = logic.read();
        GasValues v = valuesOf(p.current);
        // On this device, values 3 and 5 belong to edits the method disables or hides, so the
        // typed 99 and 42 are replaced by the values the device gave.
        v[0] = 0.6f;
        v[3] = 99;
        v[5] = 42;
        logic.write(p, v);
        const GasRecord now = d.current();
        QCOMPARE(now.params[0], 0.6f);
        QCOMPARE(now.params[3], p.current.params[3]);
        QCOMPARE(now.params[5], p.current.params[5]);
    }

    void valueOutsideTheMethodsRangeIsRefusedUnwritten_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("edit");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("message");
        // Each row puts one value outside its method's range; NaN is refused just like a value out
        // of range.
        QTest::newRow("method 2, CE1 low") << int(Profile::Elvor20) << 0 << 0.5f
                                           << "Parametr d [1] musí být v rozsahu 0.554 až 0.75";
        QTest::newRow("method 2, CE3 high") << int(Profile::Elvor20) << 2 << 15.5f
                                            << "Parametr N2 [%] musí být v rozsahu 0 až 15";
        QTest::newRow("method 4, CE2 zero") << int(Profile::Elvor29) << 1 << 0.0f
                                            << "Parametr Pc [MPa] musí být v rozsahu 0.001 až 200";
        QTest::newRow("method 4, CE5 NaN") << int(Profile::Elvor29) << 4 << float(qQNaN())
                                           << "Parametr Ro_g [kg/m3] musí být v rozsahu 1E-8 až 1000";
    }
    void valueOutsideTheMethodsRangeIsRefusedUnwritten()
    {
        QFETCH(int, profile);
        QFETCH(int, edit);
        QFETCH(float, value);
        QFETCH(QString, message);
        GasDevice d{Profile(profile)};
        GasComposition logic(d.sim.commands);
        const GasParameters p = logic.read();
        GasValues v = valuesOf(p.current);
        v[size_t(edit)] = value;
        // The request count is taken before the write, so an unchanged count shows the check
        // failed before anything was sent.
        const quint64 before = d.sim.requests();
        try {
            logic.write(p, v);
            QFAIL("write succeeded");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(d.sim.requests(), before);
    }

    void referenceConditionsTakeTheFirstMatch()
    {
        // Each group pairs names with values. findGasReference takes the first group that names
        // each quantity: 15 from RonTn1 fills slot 0, 0.101325 from RonPn fills slot 1, and 0.2
        // from the first mivP fills slot 3. The later mivP with 0.5 is ignored, and slot 2 finds
        // no name and stays GasReferenceMissing.
        const QList<std::pair<QStringList, QList<float>>> groups = {
            {{QStringLiteral("a"), QStringLiteral("RonTn1")}, {1, 15}},
            {{QStringLiteral("mivP"), QStringLiteral("RonTn2"), QStringLiteral("RonPn")}, {0.2f, 20, 0.101325f}},
            {{QStringLiteral("mivP")}, {0.5f}},
        };
        const auto r = findGasReference(groups);
        QCOMPARE(r[0], 15.0);
        QCOMPARE(float(r[1]), 0.101325f);
        QCOMPARE(r[2], GasReferenceMissing);
        QCOMPARE(float(r[3]), 0.2f);
    }
};

QTEST_GUILESS_MAIN(TestGasComposition)
#include "tst_gascomposition.moc"
