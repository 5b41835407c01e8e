/*
 * Fills a device's object store with its identity texts under command 16, each at its own top-byte
 * Subcode, with lines chosen by the profile. installIdentityObjects() writes every text once and
 * then wires the circuit name so that any of its per-encoding Subcodes can be written and read.
 * setIdentitySerial() replaces only the two texts that hold the serial and is also called during
 * installation. Texts are encoded with the store's code page at the time of the call, so a later
 * code-page change does not re-encode them.
 */
#include "sim/IdentityObjects.h"

namespace elvor::sim {

namespace {

constexpr quint8 IdentityCode = 16;
constexpr quint32 OldIdentification = 0x00000000;
constexpr quint32 Encodings = 0x08000000;
constexpr quint32 ApplicationText = 0x10000000;
constexpr quint32 CircuitName = 0x18000000;
constexpr quint32 Labels = 0x20000000;
constexpr quint32 Values = 0x30000000;
constexpr quint32 Libraries = 0x38000000;

// Labels pair line by line with valueLines(); the ELVOR 20 lists have no serial-number line, so
// both are one line shorter there.
QStringList labelLines(Profile profile)
{
    if (profile == Profile::Elvor20) {
        return {QStringLiteral("Typ přístroje"), QStringLiteral("Verze firmware"),
                QStringLiteral("Verze výpočtu"), QStringLiteral("Datum výroby"),
                QStringLiteral("Počet okruhů"), QStringLiteral("Zabezpečení")};
    }
    return {QStringLiteral("Typ přístroje"), QStringLiteral("Výrobní číslo"),
            QStringLiteral("Verze firmware"), QStringLiteral("Verze výpočtu"),
            QStringLiteral("Datum výroby"), QStringLiteral("Počet okruhů"),
            QStringLiteral("Zabezpečení")};
}

// Only the calculation version carries both "." and "/", only the type line carries "TYP", and
// the last line is the security state ("no": security off).
QStringList valueLines(Profile profile, const QString &serial)
{
    if (profile == Profile::Elvor20) {
        return {QStringLiteral("TYP820 200 040"), QStringLiteral("FW 2.07"),
                QStringLiteral("TEPLO 2.07/03"), QStringLiteral("03.02.2016"),
                QStringLiteral("2"), QStringLiteral("ANO")};
    }
    return {QStringLiteral("TYP820 290 110"), serial, QStringLiteral("FW 4.21"),
            QStringLiteral("TPLYN 4.21/07"), QStringLiteral("11.05.2023"), QStringLiteral("4"),
            QStringLiteral("no")};
}

QStringList oldIdentificationLines(Profile profile, const QString &serial)
{
    if (profile == Profile::Elvor20)
        return {serial, QStringLiteral("ELVOR 20"), QStringLiteral("FW 2.07")};
    return {serial, QStringLiteral("ELVOR 29"), QStringLiteral("FW 4.21")};
}

QStringList encodingLines(Profile profile)
{
    if (profile == Profile::Elvor20)
        return {QStringLiteral("Latin 2 (CP1250)"), QStringLiteral("ASCII")};
    return {QStringLiteral("Latin 2 (CP1250)"), QStringLiteral("Azbuka (CP1251)"), QStringLiteral("ASCII")};
}

} // namespace

// The profile's four-digit prefix is followed by the address in four zero-padded decimal digits:
// address 37 on an ELVOR 20 gives "20000037", and address 5 on an ELVOR 29 gives "29100005".
QString defaultSerial(Profile profile, quint8 address)
{
    return QStringLiteral("%1%2")
        .arg(profile == Profile::Elvor20 ? QStringLiteral("2000") : QStringLiteral("2910"))
        .arg(address, 4, 10, QLatin1Char('0'));
}

void setIdentitySerial(ObjectStore &store, Profile profile, const QString &serial)
{
    // Labels are left alone, since only the values and the older identification contain the
    // serial.
    store.setText(IdentityCode, Values, valueLines(profile, serial));
    store.setText(IdentityCode, OldIdentification, oldIdentificationLines(profile, serial));
}

void installIdentityObjects(ObjectStore &store, Profile profile, const QString &serial)
{
    store.setText(IdentityCode, Labels, labelLines(profile));
    setIdentitySerial(store, profile, serial);
    if (profile == Profile::Elvor20) {
        store.setText(IdentityCode, Libraries,
                      {QStringLiteral("Jádro 1.12"), QStringLiteral("MBus+ 1.30"),
                       QStringLiteral("Archivace 1.05")});
        store.setText(IdentityCode, ApplicationText,
                      {QStringLiteral("Měření tepla ve dvou okruzích"),
                       QStringLiteral("Okruh 1: topení, okruh 2: teplá voda")});
    } else {
        store.setText(IdentityCode, Libraries,
                      {QStringLiteral("Jádro 3.02"), QStringLiteral("MBus+ 2.11"),
                       QStringLiteral("Modbus RTU 1.07"), QStringLiteral("Archivace 2.40"),
                       QStringLiteral("Vlastnosti vody a páry 1.05"), QStringLiteral("Zemní plyn 1.12")});
        store.setText(IdentityCode, ApplicationText,
                      {QStringLiteral("Měření tepla a plynu ve čtyřech okruzích"),
                       QStringLiteral("Okruh 1: pára, okruh 2: kondenzát"),
                       QStringLiteral("Okruh 3: zemní plyn, okruh 4: teplá voda")});
    }
    store.setText(IdentityCode, Encodings, encodingLines(profile));

    store.setText(IdentityCode, CircuitName,
                  {QStringLiteral("Výměníková stanice"), QStringLiteral("Okruh 1 - topení")});
    // The name is written through every encoding's Subcode but read from one place.
    const auto nameWriter = [&store](const WriteArgs &args) {
        // The data land in the base object at 0x18000000 whatever Subcode the write came through;
        // the store is captured by reference, so it must outlive these handlers.
        store.define(IdentityCode, CircuitName).bytes = args.data;
    };
    // With three encodings the name answers at 0x18000000, 0x19000000 and 0x1A000000; with two, it
    // answers at the first two.
    const qsizetype encodings = encodingLines(profile).size();
    for (qsizetype i = 0; i < encodings; ++i) {
        SimObject &o = store.define(IdentityCode, CircuitName + quint32(i) * 0x01000000u);
        o.write = nameWriter;
        // Index 0 is the base object itself and returns its own bytes; the others read those same
        // bytes, so a name written through any Subcode is read back from all of them.
        if (i > 0)
            o.read = [&store](const ReadArgs &) { return store.bytes(IdentityCode, CircuitName); };
    }
}

} // namespace elvor::sim
