/*
 * Builds the two fixed content tables the simulated meters serve, one per profile, and hands them
 * out through viewTables(). Each builder fills a ViewTables with channel signals, then row lists
 * for variables, constants, sums, maxima, diagnostics, operating times and display pages. It ends
 * with the codes and format limits that decide which objects answer and which refuse. The install
 * functions of the other content files read these rows: variable rows turn a channel reading into
 * a value, constant rows carry values and limits, and sum rows carry digits for the trimmed
 * formats.
 */
#include "sim/content/ViewModel.h"

#include <cmath>
#include <limits>
#include <numbers>

// What the two virtual devices measure and hold. ELVOR 29: three circuits (heat in water, steam,
// gas with a failed pressure transmitter, so that NaN values and the fault sums are live).
// ELVOR 20: two circuits (heat in water, gas), the older forms of every object.
namespace elvor::sim::view {

namespace {

// Serves both as a "not in use" value and as "no limit": acceptable() lets a NaN value through,
// and a comparison with a NaN bound is always false, so that bound never refuses.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Worked: a flow of 29.2 t/h held for 3600 s adds 29.2 × 3600 × kPerHour = 29.2 t.
constexpr double kPerHour = 1.0 / 3600;    // (t/h or m3/h) × s → t or m3
// Worked: 850 kW held for one hour adds 850 × 3600 × 1e-6 = 3.06 GJ.
constexpr double kGiga = 1e-6;             // kW × s → GJ
constexpr double kMorning = 0;             // phase of a daily curve peaking at 6:00
constexpr double kNoon = -std::numbers::pi / 2;
constexpr double kAfternoon = std::numbers::pi / 3;

// Slots are indexed by the channel enumerators, and a row naming a channel reads whatever is set
// here; channels left out stay value-initialised by the braces.
std::array<Signal, ChannelCount> channels29()
{
    std::array<Signal, ChannelCount> c{};
    c[Power1] = {850, 350, 86400, kMorning};
    c[Flow1] = {29.2, 12, 86400, kMorning};
    c[Supply1] = {85, 8, 86400, kMorning};
    c[Return1] = {60, 4, 86400, kMorning};
    c[Press1] = {0.62, 0.03, 3600, 0};
    c[SteamPower] = {2400, 600, 86400, kAfternoon};
    c[SteamFlow] = {3.66, 0.92, 86400, kAfternoon};
    c[SteamTemp] = {195, 3, 86400, kAfternoon};
    c[SteamPress] = {0.95, 0.04, 86400, kAfternoon};
    c[GasFlowN] = {990, 385, 86400, kNoon};
    c[GasFlowV] = {180, 70, 86400, kNoon};
    c[GasTemp] = {10, 4, 86400, kNoon};
    c[GasPress] = {0.55, 0.01, 86400, kNoon, true};     // transmitter broken
    c[Electronics] = {31, 3, 86400, kNoon};
    c[Battery] = {3.58, 0, 86400, 0};
    c[Supply24] = {24.1, 0.15, 5400, 0};
    c[CpuLoad] = {38, 9, 600, 0};
    c[CurrentAI1] = {11.79, 3.2, 86400, kMorning};
    c[FreqF1] = {5, 1.94, 86400, kNoon};
    return c;
}

// The steam channels are left value-initialised here, and no ELVOR 20 row names them. GasPress has
// no broken flag, so only the ELVOR 29 profile exercises the failed transmitter.
std::array<Signal, ChannelCount> channels20()
{
    std::array<Signal, ChannelCount> c{};
    c[Power1] = {420, 180, 86400, kMorning};
    c[Flow1] = {14.5, 6, 86400, kMorning};
    c[Supply1] = {80, 7, 86400, kMorning};
    c[Return1] = {55, 4, 86400, kMorning};
    c[Press1] = {0.48, 0.02, 3600, 0};
    c[GasFlowN] = {520, 210, 86400, kNoon};
    c[GasFlowV] = {95, 40, 86400, kNoon};
    c[GasTemp] = {9, 4, 86400, kNoon};
    c[GasPress] = {0.45, 0.01, 86400, kNoon};
    c[Electronics] = {29, 2.5, 86400, kNoon};
    c[Battery] = {3.41, 0, 86400, 0};
    c[Supply24] = {23.8, 0.2, 5400, 0};
    c[CpuLoad] = {61, 12, 600, 0};
    c[CurrentAI1] = {11.73, 3.2, 86400, kMorning};
    c[FreqF1] = {2.64, 1.11, 86400, kNoon};
    return c;
}

// Hints are filled in and every *Missing code is zero, so all hint, limit and unit objects answer.
// The sums offer all seven formats and the user sums formats 0 to 3.
ViewTables elvor29()
{
    ViewTables t;
    t.profile = Profile::Elvor29;
    t.displayWidth = 20;
    t.channels = channels29();
    // installVariableGroup reads a variable as channel × scale + offset, and a NoChannel row as
    // its offset alone, so the restart count always reads 3 and the free archive memory 62.5.
    t.system = {
        {"Teplota elektroniky [°C]", "", Electronics},
        {"Napětí baterie [V]", "", Battery},
        {"Napájecí napětí [V]", "", Supply24},
        {"Zatížení procesoru [%]", "", CpuLoad},
        {"Proud vstupu AI1 [mA]", "", CurrentAI1},
        {"Frekvence vstupu F1 [Hz]", "", FreqF1},
        {"Počet restartů", "", NoChannel, 0, 3},
        {"Volná paměť archivu [%]", "", NoChannel, 0, 62.5},
    };
    // Each variable and constant group must stay within kMostValues (62) rows, which the install
    // functions assert; this one has thirteen.
    t.instant = {
        {"Výkon 1 [kW]", "Tepelný výkon okruhu 1", Power1},
        {"Průtok 1 [t/h]", "Hmotnostní průtok vody okruhu 1", Flow1},
        {"Teplota přívod 1 [°C]", "Teplota v přívodním potrubí", Supply1},
        {"Teplota zpátečka 1 [°C]", "Teplota ve vratném potrubí", Return1},
        {"Tlak 1 [MPa]", "Absolutní tlak vody okruhu 1", Press1},
        {"Výkon 2 [kW]", "Výkon v páře okruhu 2", SteamPower},
        {"Průtok páry 2 [t/h]", "Hmotnostní průtok páry", SteamFlow},
        {"Teplota páry 2 [°C]", "Teplota páry za clonou", SteamTemp},
        {"Tlak páry 2 [MPa]", "Absolutní tlak páry", SteamPress},
        {"Průtok Qn 3 [m3/h]", "Průtok plynu přepočtený na vztažné podmínky", GasFlowN},
        {"Průtok Qv 3 [m3/h]", "Průtok plynu za provozních podmínek", GasFlowV},
        {"Teplota plynu 3 [°C]", "Teplota plynu v potrubí", GasTemp},
        {"Tlak plynu 3 [MPa]", "Absolutní tlak plynu; NAN při poruše snímače", GasPress},
    };
    // Worked from the channel means: supply enthalpy 85 × 4.1868 ≈ 355.9 kJ/kg, water density 60 ×
    // -0.55 + 1016 = 983, steam enthalpy 195 × 1.2 + 2578 = 2812. The transmitter current reads
    // 0.55 × 10 + 4 = 9.5 mA and follows GasPress, so it shares that channel's failure.
    t.auxiliary = {
        {"Entalpie přívod 1 [kJ/kg]", "Měrná entalpie vody v přívodu", Supply1, 4.1868},
        {"Entalpie zpátečka 1 [kJ/kg]", "Měrná entalpie vody ve zpátečce", Return1, 4.1868},
        {"Hustota vody 1 [kg/m3]", "Hustota vody v místě průtokoměru", Return1, -0.55, 1016.0},
        {"Entalpie páry 2 [kJ/kg]", "Měrná entalpie přehřáté páry", SteamTemp, 1.2, 2578},
        {"Hustota páry 2 [kg/m3]", "Hustota páry před clonou", SteamPress, 5.25},
        {"Kompresibilita Z 3 [-]", "Kompresibilitní součinitel plynu", NoChannel, 0, 0.9912},
        {"Proud snímače tlaku 3 [mA]", "Proud ze snímače tlaku plynu; NAN při přerušení smyčky",
         GasPress, 10, 4},
        {"Náhradní tlak v užití 3 [-]", "1 = výpočet s náhradním tlakem", NoChannel, 0, 1},
    };
    // These constants are read only, and installVariables serves just their names, hints and
    // values; the NaN limits and empty units are carried but never sent.
    t.fixed = {
        {"Měrná tepelná kapacita vody [kJ/kg.K]", "Pro výpočet tepla v kapalině", 4.1868f, kNan,
         kNan, ""},
        {"Atmosférický tlak [MPa]", "Pro převod relativních tlaků", 0.101325f, kNan, kNan, ""},
        {"Absolutní nula [°C]", "Pro převod na termodynamickou teplotu", -273.15f, kNan, kNan, ""},
        {"Plynová konstanta [J/mol.K]", "Molární plynová konstanta", 8.314462f, kNan, kNan, ""},
        {"Hustota vzduchu [kg/m3]", "Hustota suchého vzduchu při tn a pn", 1.2250f, kNan, kNan, ""},
        {"Verze tabulek páry", "Verze tabulek vlastností vody a páry", 97.0f, kNan, kNan, ""},
        // The reference conditions of the gas density and viscosity, which the gas dialog shows.
        {"RonTn - teplota hustoty [°C]", "Vztažná teplota hustoty plynu", 0.0f, kNan, kNan, ""},
        {"RonPn - tlak hustoty [kPa]", "Vztažný tlak hustoty plynu", 101.325f, kNan, kNan, ""},
        {"mivT - teplota viskozity [°C]", "Teplota, při níž platí viskozita", 15.0f, kNan, kNan, ""},
        {"mivP - tlak viskozity [kPa]", "Tlak, při němž platí viskozita", 101.325f, kNan, kNan, ""},
    };
    // Written with the user password (lock 13) and checked row by row against these limits. A
    // substitute pressure of 0.3 MPa passes 0.08 to 1.6, while 2.0 refuses the whole write. The
    // NaN power limit is a legal "not monitored" value, and the NaN upper flow limit leaves that
    // row unbounded above.
    t.user = {
        {"Náhradní tlak plynu 3", "Tlak použitý při poruše snímače tlaku", 0.45f, 0.08f, 1.6f, "MPa"},
        {"Náhradní teplota plynu 3", "Teplota použitá při poruše teploměru", 10.0f, -30.0f, 60.0f,
         "°C"},
        {"Zúčtovací hodina", "Hodina, kdy se uzavírá denní archiv", 6.0f, 0.0f, 23.0f, "h"},
        {"Zúčtovací den", "Den v měsíci, kdy se uzavírá měsíční archiv", 1.0f, 1.0f, 28.0f, "den"},
        {"Mez výkonu 1", "Smluvní maximum výkonu; NAN = nesleduje se", kNan, 0.0f, 5000.0f, "kW"},
        {"Mez průtoku Qn 3", "Smluvní maximum průtoku plynu", 1500.0f, 0.0f, kNan, "m3/h"},
        {"Perioda archivace", "Perioda záznamu do archivu", 15.0f, 1.0f, 60.0f, "min"},
        {"Jmenovitá teplota zpátečky 1", "Pro hlídání vychlazení", 60.0f, 20.0f, 120.0f, "°C"},
    };
    // Written with lock 12 under the same limit rules as the user group; a write that passes also
    // zeroes the sums.
    t.metrological = {
        {"Impulsní číslo F1", "Objem plynu na jeden impuls plynoměru", 10.0f, 0.001f, 1000.0f,
         "l/imp"},
        {"Snímač tlaku 3 - začátek", "Tlak při 4 mA", 0.0f, 0.0f, 10.0f, "MPa"},
        {"Snímač tlaku 3 - konec", "Tlak při 20 mA", 1.6f, 0.0f, 10.0f, "MPa"},
        {"Rozsah průtokoměru 1", "Průtok při 20 mA", 60.0f, 0.1f, 10000.0f, "t/h"},
        {"Korekce teploty přívod 1", "Přičítá se k měřené teplotě", 0.05f, -1.0f, 1.0f, "K"},
        {"Korekce teploty zpátečka 1", "Přičítá se k měřené teplotě", -0.03f, -1.0f, 1.0f, "K"},
        {"Vztažná teplota tn", "Teplota vztažných podmínek plynu", 15.0f, -10.0f, 30.0f, "°C"},
        {"Vztažný tlak pn", "Tlak vztažných podmínek plynu", 0.101325f, 0.09f, 0.11f, "MPa"},
    };
    // The kGiga or kPerHour factor turns channel × seconds into each sum's unit, and the digits
    // feed both the format codes and trimmed(). Worked: with 8 digits 18452.317 stays as is, while
    // with 6 digits 2345678.9 reads 345678.9 in formats 4 to 6. The last two rows also name a
    // second channel, Supply1 or GasPress.
    t.sums = {
        {"Teplo 1 [GJ]", "Teplo dodané okruhem 1", 18452.317, Power1, kGiga, 8},
        {"Hmotnost 1 [t]", "Hmotnost vody okruhu 1", 254873.25, Flow1, kPerHour, 8},
        {"Teplo 2 [GJ]", "Teplo v páře okruhu 2", 73210.806, SteamPower, kGiga, 7},
        {"Hmotnost páry 2 [t]", "Hmotnost páry okruhu 2", 40125.5, SteamFlow, kPerHour, 7},
        {"Objem Vn 3 [m3]", "Objem plynu za vztažných podmínek", 2345678.9, GasFlowN, kPerHour, 6},
        {"Objem Vp 3 [m3]", "Objem plynu za provozních podmínek", 412345.6, GasFlowV, kPerHour, 7},
        {"Teplo 1 v poruše [GJ]", "Teplo načítané při poruše okruhu 1", 12.5, Power1, kGiga, 8,
         Supply1},
        {"Objem Vn 3 v poruše [m3]", "Objem načítaný s náhradním tlakem", 1520.25, GasFlowN,
         kPerHour, 6, GasPress},
    };
    // Set with the user password, lock 13. Because highestUserSumFormat is 3, formats 4 to 6 of
    // command 24 answer as not present with code 17.
    t.userSums = {
        {"Teplo 1 - topná sezóna [GJ]", "Teplo od začátku topné sezóny", 3120.75, Power1, kGiga, 8},
        {"Teplo 2 - provoz B [GJ]", "Teplo odebrané provozem B", 845.125, SteamPower, kGiga, 8},
        {"Objem Vn 3 - kotelna [m3]", "Plyn spotřebovaný kotelnou", 120450.5, GasFlowN, kPerHour, 7},
    };
    t.maxima = {
        {"Výkon 1 [kW]", "Největší čtvrthodinový průměr výkonu okruhu 1", Power1},
        {"Průtok 1 [t/h]", "Největší čtvrthodinový průměr průtoku vody", Flow1},
        {"Výkon 2 [kW]", "Největší čtvrthodinový průměr výkonu v páře", SteamPower},
        {"Průtok páry 2 [t/h]", "Největší čtvrthodinový průměr průtoku páry", SteamFlow},
        {"Průtok Qn 3 [m3/h]", "Největší čtvrthodinový průměr průtoku plynu", GasFlowN},
    };
    t.peaks = {
        {"Výkon 1 [kW]", "Špička výkonu okruhu 1", Power1},
        {"Výkon 2 [kW]", "Špička výkonu v páře", SteamPower},
        {"Průtok Qn 3 [m3/h]", "Špička průtoku plynu", GasFlowN},
    };
    t.maximaTitles = {QStringLiteral("Veličina"), QStringLiteral("Čtvrthodinové maximum"),
                      QStringLiteral("Čas")};
    t.minutePeakTitles = {QStringLiteral("Veličina"), QStringLiteral("Minutová špička"),
                          QStringLiteral("Čas")};
    t.secondPeakTitles = {QStringLiteral("Veličina"), QStringLiteral("Sekundová špička"),
                          QStringLiteral("Čas")};
    // E12 is tied to GasPress, the channel marked broken above. Each code value is a single
    // distinct bit.
    t.diagnostics = {
        {"E01 Výpadek napájení", 0x0001, DiagKind::OnceBeforeStart, NoChannel, 0, 3 * 86400 + 4321},
        {"E07 Překročen rozsah průtoku 1", 0x0040, DiagKind::Periodic, NoChannel, 4 * 3600, 3600,
         20 * 60},
        {"E12 Porucha snímače tlaku 3", 0x0800, DiagKind::WhileFailed, GasPress},
    };
    // The names and hints become the command 22 text objects, one CRLF-separated line per row.
    t.operatingTimes = {
        {"Doba provozu [s]", "Celková doba chodu přístroje", 41234567u, TimeKind::Work},
        {"Doba poruchy [s]", "Doba, po kterou byla porucha vstupu", 356789u, TimeKind::Fault},
        {"Doba mimo rozsah [s]", "Doba překročení rozsahu průtoku 1", 12345u, TimeKind::Periodic, 1},
    };
    // The third value of each page matches the position of the same-named row in the table its
    // kind names: Sum 2 is "Teplo 2", Instant 6 is "Průtok páry 2" and Instant 12 is "Tlak plynu
    // 3". Reordering those tables changes what these pages show.
    t.operatingPages = {
        {"Teplo 1", PageKind::Sum, 0, 3, "GJ"},
        {"Výkon 1", PageKind::Instant, 0, 1, "kW"},
        {"Teplota přívod 1", PageKind::Instant, 2, 1, "°C"},
        {"Teplo 2", PageKind::Sum, 2, 3, "GJ"},
        {"Průtok páry 2", PageKind::Instant, 6, 2, "t/h"},
        {"Objem Vn 3", PageKind::Sum, 4, 1, "m3"},
        {"Tlak plynu 3", PageKind::Instant, 12, 3, "MPa"},
        {"Datum a čas", PageKind::Clock},
    };
    t.servicePages = {
        {"Napětí baterie", PageKind::System, 1, 2, "V"},
        {"Napájení", PageKind::System, 2, 1, "V"},
        {"Teplota elektroniky", PageKind::System, 0, 1, "°C"},
        {"Zatížení procesoru", PageKind::System, 3, 0, "%"},
        {"Verze výpočtu", PageKind::Text, 0, 0, "2.14/29"},
        {"Datum a čas", PageKind::Clock},
    };
    t.configPages = {
        {"Okruh 1", "Teplo v kapalině"},
        {"Okruh 2", "Pára - přímá metoda"},
        {"Okruh 3", "Plyn - přepočet"},
        {"Linka A", "9600 Bd 8E1"},
        {"Linka B", "M-Bus 2400 Bd"},
        {"Archivace", "perioda 15 min"},
        {"Zúčtovací hodina", "6:00"},
        {"Jazyk", "čeština"},
    };
    // Zero means present: the install functions pass a nonzero code to refuse() or
    // setNotPresent(), and zero skips both.
    t.variableHintsMissing = 0;
    t.constantHintsMissing = 0;
    t.userLimitsMissing = 0;
    t.metrologicalLimitsMissing = 0;
    t.sumHintsMissing = 0;
    t.maximaHintsMissing = 0;
    t.operatingTimeHintsMissing = 0;
    // Formats 0 to 6 are built; any format above this limit gets a not-present object answering
    // 17, which also answers single-sum writes.
    t.highestSumFormat = 6;
    t.highestUserSumFormat = 3;
    t.newerMaxima = true;
    return t;
}

// Most tables here have empty hints, which the nonzero *Missing codes then refuse. There are fewer
// formats and no steam circuit, so gas is circuit 2.
ViewTables elvor20()
{
    ViewTables t;
    t.profile = Profile::Elvor20;
    t.displayWidth = 16;
    t.channels = channels20();
    t.system = {
        {"Teplota elektroniky [°C]", "", Electronics},
        {"Napětí baterie [V]", "", Battery},
        {"Napájecí napětí [V]", "", Supply24},
        {"Zatížení procesoru [%]", "", CpuLoad},
        {"Proud vstupu AI1 [mA]", "", CurrentAI1},
        {"Počet restartů", "", NoChannel, 0, 11},
    };
    t.instant = {
        {"Výkon 1 [kW]", "", Power1},
        {"Průtok 1 [t/h]", "", Flow1},
        {"Teplota přívod 1 [°C]", "", Supply1},
        {"Teplota zpátečka 1 [°C]", "", Return1},
        {"Tlak 1 [MPa]", "", Press1},
        {"Průtok Qn 2 [m3/h]", "", GasFlowN},
        {"Průtok Qv 2 [m3/h]", "", GasFlowV},
        {"Teplota plynu 2 [°C]", "", GasTemp},
        {"Tlak plynu 2 [MPa]", "", GasPress},
    };
    t.auxiliary = {
        {"Entalpie přívod 1 [kJ/kg]", "", Supply1, 4.1868},
        {"Entalpie zpátečka 1 [kJ/kg]", "", Return1, 4.1868},
        {"Kompresibilita Z 2 [-]", "", NoChannel, 0, 0.9931},
        {"Frekvence vstupu F2 [Hz]", "", FreqF1},
    };
    t.fixed = {
        {"Měrná tepelná kapacita vody [kJ/kg.K]", "", 4.1868f, kNan, kNan, ""},
        {"Atmosférický tlak [MPa]", "", 0.101325f, kNan, kNan, ""},
        {"Absolutní nula [°C]", "", -273.15f, kNan, kNan, ""},
    };
    // With userLimitsMissing set, the lower, upper and unit objects answer as not present, yet a
    // write is still checked against these limits.
    t.user = {
        {"Náhradní tlak plynu 2", "", 0.45f, 0.08f, 1.6f, "MPa"},
        {"Náhradní teplota plynu 2", "", 8.0f, -30.0f, 60.0f, "°C"},
        {"Zúčtovací hodina", "", 6.0f, 0.0f, 23.0f, "h"},
        {"Mez výkonu 1", "", kNan, 0.0f, 2000.0f, "kW"},
        {"Perioda archivace", "", 60.0f, 1.0f, 60.0f, "min"},
    };
    t.metrological = {
        {"Impulsní číslo F2", "", 10.0f, 0.001f, 1000.0f, "l/imp"},
        {"Rozsah průtokoměru 1", "", 30.0f, 0.1f, 10000.0f, "t/h"},
        {"Korekce teploty přívod 1", "", 0.02f, -1.0f, 1.0f, "K"},
        {"Korekce teploty zpátečka 1", "", 0.0f, -1.0f, 1.0f, "K"},
        {"Vztažná teplota tn", "", 15.0f, -10.0f, 30.0f, "°C"},
    };
    // These hints are written, but sumHintsMissing 16 makes the hints text refuse, so this profile
    // never serves them. The digits are still sent as format codes, though no trimmed format is
    // offered.
    t.sums = {
        {"Teplo 1 [GJ]", "Teplo dodané okruhem 1", 9641.204, Power1, kGiga, 8},
        {"Hmotnost 1 [t]", "Hmotnost vody okruhu 1", 118204.75, Flow1, kPerHour, 8},
        {"Objem Vn 2 [m3]", "Objem plynu za vztažných podmínek", 876543.2, GasFlowN, kPerHour, 6},
        {"Objem Vp 2 [m3]", "Objem plynu za provozních podmínek", 160210.4, GasFlowV, kPerHour, 7},
        {"Teplo 1 v poruše [GJ]", "Teplo načítané při poruše okruhu 1", 0.0, Power1, kGiga, 8,
         Supply1},
        {"Objem Vn 2 v poruše [m3]", "Objem načítaný s náhradním tlakem", 310.5, GasFlowN, kPerHour,
         6, GasPress},
    };
    t.userSums = {
        {"Teplo 1 - odběratel A [GJ]", "Teplo odebrané odběratelem A", 1204.5, Power1, kGiga, 8},
        {"Objem Vn 2 - kotelna [m3]", "Plyn spotřebovaný kotelnou", 50310.25, GasFlowN, kPerHour, 7},
    };
    t.maxima = {
        {"Výkon 1 [kW]", "", Power1},
        {"Průtok 1 [t/h]", "", Flow1},
        {"Průtok Qn 2 [m3/h]", "", GasFlowN},
    };
    t.peaks = {
        {"Výkon 1 [kW]", "", Power1},
        {"Průtok Qn 2 [m3/h]", "", GasFlowN},
    };
    t.maximaTitles = {QStringLiteral("Veličina"), QStringLiteral("Maximum"), QStringLiteral("Čas")};
    t.minutePeakTitles = {QStringLiteral("Veličina"), QStringLiteral("Min. špička"),
                          QStringLiteral("Čas")};
    t.secondPeakTitles = {QStringLiteral("Veličina"), QStringLiteral("Sek. špička"),
                          QStringLiteral("Čas")};
    t.diagnostics = {
        {"Výpadek napájení", 0x0001, DiagKind::OnceBeforeStart, NoChannel, 0, 9 * 86400 + 777},
        {"Průtok 1 mimo rozsah", 0x0040, DiagKind::Periodic, NoChannel, 6 * 3600, 2 * 3600, 30 * 60},
    };
    // Two rows, so the names text has two lines; the hints object answers as not present with 52
    // whatever these empty hints hold.
    t.operatingTimes = {
        {"Doba provozu [s]", "", 98765432u, TimeKind::Work},
        {"Doba poruchy [s]", "", 4321u, TimeKind::Fault},
    };
    t.operatingPages = {
        {"Teplo 1", PageKind::Sum, 0, 3, "GJ"},
        {"Výkon 1", PageKind::Instant, 0, 1, "kW"},
        {"Objem Vn 2", PageKind::Sum, 2, 1, "m3"},
        {"Průtok Qn 2", PageKind::Instant, 5, 1, "m3/h"},
        {"Datum a čas", PageKind::Clock},
    };
    t.servicePages = {
        {"Baterie", PageKind::System, 1, 2, "V"},
        {"Teplota", PageKind::System, 0, 1, "°C"},
        {"Verze", PageKind::Text, 0, 0, "1.37/20"},
    };
    t.configPages = {
        {"Okruh 1", "Teplo v kap."},
        {"Okruh 2", "Plyn"},
        {"Linka A", "2400 Bd 8E1"},
        {"Archivace", "60 min"},
    };
    // These codes are passed unchanged as the refusal or not-present answer. System variable hints
    // ignore variableHintsMissing and answer 16 on both profiles.
    t.variableHintsMissing = 52;
    t.constantHintsMissing = 16;
    t.userLimitsMissing = 52;
    t.metrologicalLimitsMissing = 16;
    t.sumHintsMissing = 16;
    t.maximaHintsMissing = 52;
    t.operatingTimeHintsMissing = 52;
    // Only formats 0 to 2 exist: hundredths, float and double. Format 3 and the trimmed forms
    // answer as not present, so single-sum writes work only at formats 1 and 2.
    t.highestSumFormat = 2;
    t.highestUserSumFormat = 2;
    t.newerMaxima = false;
    return t;
}

} // namespace

// Returns a reference that stays valid for the whole run; any profile other than Elvor20 gets the
// ELVOR 29 tables.
const ViewTables &viewTables(Profile profile)
{
    // As function-local statics, both tables are built once, on the first call, whichever profile
    // is asked for, and C++ makes that initialisation thread-safe.
    static const ViewTables t29 = elvor29();
    static const ViewTables t20 = elvor20();
    return profile == Profile::Elvor20 ? t20 : t29;
}

} // namespace elvor::sim::view
