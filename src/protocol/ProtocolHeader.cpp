/*
 * Lays out the header grid at the top of a protocol from the configuration description, and
 * formats numbers through fixedText. buildHeaderGrid fills device rows 0..3, then picks a steam,
 * liquid or gas block for each circuit by its measurement type. Each block takes the first free
 * row and returns the next free one, so the blocks stack downward with a two-row gap before each
 * circuit. Writer::put grows the grid as cells are written, so no block needs to know its height
 * in advance. Labels come from the registered texts through h(), and every number goes through
 * fixedText so the locale's decimal separator is used.
 */
#include "protocol/ProtocolHeader.h"

#include "base/IniFile.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "model/PatFile.h"
#include "protocol/ProtocolTexts.h"

#include <cmath>

namespace elvor {

namespace {

// Default header texts, looked up by key through h(). The %1 and %2 placeholders are filled with
// arg() by the block functions.
const TextRegistration kTexts{
    {"DProtokol", "HlVyrobniCislo", "Výrobní číslo : "},
    {"DProtokol", "HlTyp", "Typ : "},
    {"DProtokol", "HlAtm", "ATM="},
    {"DProtokol", "HlMPa", " MPa"},
    {"DProtokol", "HlToler", "Toler: "},
    {"DProtokol", "HlIout", "Iout.: "},
    {"DProtokol", "HlRoz", " % roz."},
    {"DProtokol", "HlHod", " % hod."},
    {"DProtokol", "HlKonvencni", "Konvenčně pravá hodnota=(min+max)/2"},
    {"DProtokol", "HlChyby", "Chyby(t,p) z Rozsahu, (Z,K) z Hodnoty"},
    {"DProtokol", "HlKm", "Km ="},
    {"DProtokol", "HlKh", "    Kh ="},
    {"DProtokol", "HlPara", "%1.okruh - PÁRA"},
    {"DProtokol", "HlKapalina", "%1.okruh - KAPALINA"},
    {"DProtokol", "HlPlyn", "%1.okruh - PLYN"},
    {"DProtokol", "HlVypocet", "Výpočet:"},
    {"DProtokol", "HlNeprima", "Nepřímou metodou"},
    {"DProtokol", "HlOdecitat", "Odečítat teplo v kondenzátu"},
    {"DProtokol", "HlVypPrutok", "Výpočtový průtok :"},
    {"DProtokol", "HlVypTeplota", "Výpočtová teplota :"},
    {"DProtokol", "HlVypTlak", "Výpočtový tlak abs."},
    {"DProtokol", "HlVypObjem", "Výpočtový objem :"},
    {"DProtokol", "HlPrutokPodle", "Průtok páry podle"},
    {"DProtokol", "HlKondenzatu", "kondenzátu"},
    {"DProtokol", "HlSignalPrutoku", "Signál průtoku :"},
    {"DProtokol", "HlSignalTlaku", "Signál snímače tlaku :"},
    {"DProtokol", "HlRozsahTlaku", "Rozsah sn. tlaku :"},
    {"DProtokol", "HlPomerDp", "Poměr dp :"},
    {"DProtokol", "HlKapalinaNazev", "Kapalina :"},
    {"DProtokol", "HlVypPrutKond", "Výpočtový průt. kond.: "},
    {"DProtokol", "HlVypTeplKond", "Vyp. teplota kond.: "},
    {"DProtokol", "HlSignalPrutokuK", "Signál průtoku: "},
    {"DProtokol", "HlRozsahPrutoku", "Rozsah průtoku: "},
    {"DProtokol", "HlImpulsniCislo", "Impulsní číslo: "},
    {"DProtokol", "HlVypObjemKond", "Vyp. objem kond.: "},
    {"DProtokol", "HlKonstKond", "KONST. PARAMETRY KOND. %1 řC %2 %"},
    {"DProtokol", "HlSignalTeploty", "Signál snímače teploty :"},
    {"DProtokol", "HlRozsahTeploty", "Rozsah sn. teploty :"},
    {"DProtokol", "HlSoucinitel", "Součinitel průtoku :"},
    {"DProtokol", "HlMedPara", "Pára"},
    {"DProtokol", "HlMedKond", "Kondenzát"},
    {"DProtokol", "HlMedVoda", "Voda"},
    {"DProtokol", "HlMedPlyn", "Plyn"},
    {"DProtokol", "HlTypOrganu", "Typ škr. organu : "},
    {"DProtokol", "HlTypOrganuPlyn", "Typ škr. orgánu : "},
    {"DProtokol", "HlUmisteniT", "Umístění teploměru: "},
    {"DProtokol", "HlUmisteniP", "Umístění tlakoměru: "},
    {"DProtokol", "HlClona0", "Clona koutové odběry"},
    {"DProtokol", "HlClona1", "Clona odběry  D a D/2"},
    {"DProtokol", "HlClona2", "Clona přírubové odběry"},
    {"DProtokol", "HlClona3", "Dýza ISA 1932"},
    {"DProtokol", "HlClona4", "Dýza s dlouhým poloměrem"},
    {"DProtokol", "HlClona5", "Venturiho dýza"},
    {"DProtokol", "HlUmisteni0", "před"},
    {"DProtokol", "HlUmisteni1", "za  "},
    {"DProtokol", "HlUmisteni2", "za.."},
    {"DProtokol", "HlChlad", "Chlad v kapalině"},
    {"DProtokol", "HlTeplo", "Teplo v kapalině"},
    {"DProtokol", "HlTeploKond", "Teplo k kondenzátu"},
    {"DProtokol", "HlPrutokVody", "Průtok vody"},
    {"DProtokol", "HlRozdilTepl", "Nejčast.rozdíl tepl."},
    {"DProtokol", "HlPredavaci", "Průtok měřen v předávacím potrubí"},
    {"DProtokol", "HlVratne", "Průtok měřen ve vratném potrubí"},
    {"DProtokol", "HlGasQv", "Výpočtový průtok  Qv :"},
    {"DProtokol", "HlGasT", "Výpočtová teplota    :"},
    {"DProtokol", "HlGasP", "Výpočtový tlak abs.  :"},
    {"DProtokol", "HlGasQ", "Výpočtový průtok  Q  :"},
    {"DProtokol", "HlGasPri", " m3/h při - "},
    {"DProtokol", "HlGasQnv", "Výpočtový průtok Qnv :"},
    {"DProtokol", "HlGasTn", "Vztažná teplota   tn :"},
    {"DProtokol", "HlGasPn", "Vztažný tlak abs. pn :"},
    {"DProtokol", "HlGasRozsahTlaku", "Rozsah snímače tlaku :"},
    {"DProtokol", "HlAz", " až "},
    {"DProtokol", "HlHustota", "Hustota plynu při Qn"},
    {"DProtokol", "HlK1", "K = 1"},
    {"DProtokol", "HlNx19", "K=f(p,t)AGA NX 19"},
    {"DProtokol", "HlNx19Mod", "K=f(p,t)AGA NX 19mod."},
    {"DProtokol", "HlAga8", "K=f(p,t)AGA8 92DC"},
    {"DProtokol", "HlSgerg", "K=f(p,t)SGERG88"},
    {"DProtokol", "HlViri", "K=f(p,t) Viriální rozvoj"},
    {"DProtokol", "HlLeydensky", "leydenský"},
    {"DProtokol", "HlBerlinsky", "berlinský"},
    {"DProtokol", "HlVdw", "K=f(p,t) Van der Waals"},
    {"DProtokol", "HlRk", "K=f(p,t) Redlich Kwong"},
    {"DProtokol", "HlSrk", "K=f(p,t) Soave Redlich "},
    {"DProtokol", "HlKwong", "Kwong"},
    {"DProtokol", "HlPr", "K=f(p,t) Peng Robinson"},
    {"DProtokol", "HlPrg", "K=f(p,t) Peng Robinson "},
    {"DProtokol", "HlGasem", "Gasem"},
    {"DProtokol", "HlVlhkost", "rel. vlhkost 0%"},
    {"DProtokol", "HlSlozeni", "Složení plynu: "},
    {"DProtokol", "HlAga8Slozek", "AGA8 92DC (21 slozek)"},
    {"DProtokol", "Caption", "Protokol"},
    {"DProtokol", "CaptionTyp", "Protokol   Typ: %1 %2     výrobní číslo: %3"},
};

QString h(const char *key) { return protocolText(key); }
QString f(double v, int p, int d) { return fixedText(v, p, d); }
// Code times 4 gives the lower end: code 0 gives "0 - 20 mA " and code 1 gives "4 - 20 mA ".
QString mA(int code) { return QString::number(4 * code) + QStringLiteral(" - 20 mA "); }

struct Writer {
    HeaderGrid &g;
    // Rows past the end are added first. HeaderGrid::set still drops a write with a negative row
    // or with a column outside 0..6.
    void put(int r, int c, const QString &text, bool bold = false)
    {
        if (r >= g.rowCount())
            g.setRowCount(r + 1);
        g.set(r, c, text, bold);
    }
};

// Flow from a differential-pressure element: a current (0-20 or 4-20 mA) flow signal that the
// device takes the square root of.
bool elementFlow(const PatRecord &medium)
{
    // True only for sigprut 0 or 1 with lin 0; frequency and pulse signals give false, and then no
    // element block is written.
    return medium.integer(QStringLiteral("sigprut")) <= 1 && medium.integer(QStringLiteral("lin")) == 0;
}

void flowSignal(Writer &w, int r, int c, const PatRecord &m, const char *label, int hzP, int hzD, int impP, int impD,
                const QString &impUnit)
{
    // sigprut picks the value form: 0 or 1 gives a current range, 2 gives a frequency using
    // hzP/hzD, and anything higher gives a pulse constant using impP/impD with impUnit. The label
    // always goes in column c and the value in c + 1.
    const int sig = m.integer(QStringLiteral("sigprut"));
    w.put(r, c, h(label));
    if (sig <= 1)
        w.put(r, c + 1, mA(sig));
    else if (sig == 2)
        w.put(r, c + 1, f(m.real(QStringLiteral("frekvence")), hzP, hzD) + QStringLiteral(" Hz "));
    else
        w.put(r, c + 1, f(m.real(QStringLiteral("konstvod")), impP, impD) + impUnit);
}

// Two lines of a current temperature sensor; returns whether they were written.
bool sensorLines(Writer &w, int r, int c, const PatRecord &m)
{
    const int code = m.integer(QStringLiteral("teplomer"));
    // Only current sensors (code 0 or 1) are written. Any other code leaves both rows untouched,
    // and the caller then reserves no rows for them.
    if (code != 0 && code != 1)
        return false;
    w.put(r, c, h("HlSignalTeploty"));
    w.put(r, c + 1, mA(code));
    w.put(r + 1, c, h("HlRozsahTeploty"));
    w.put(r + 1, c + 1, f(m.real(QStringLiteral("teplZ")), 6, 3) + QStringLiteral(" - ") +
                            f(m.real(QStringLiteral("teplK")), 6, 3) + QStringLiteral(" °C "));
    return true;
}

int elementBlock(Writer &w, int r, const PatRecord &e, const char *medium, bool gas)
{
    // An element type outside 0..5 is shown as its raw number. A sensor placement outside 0..2 is
    // shown as empty text after its label.
    const QString clona[6] = {h("HlClona0"), h("HlClona1"), h("HlClona2"), h("HlClona3"), h("HlClona4"), h("HlClona5")};
    const QString umisteni[3] = {h("HlUmisteni0"), h("HlUmisteni1"), h("HlUmisteni2")};
    const int type = e.integer(QStringLiteral("TypClony"));
    const int ut = e.integer(QStringLiteral("UmistT")), up = e.integer(QStringLiteral("UmistP"));
    const double D = e.real(QStringLiteral("DPotrubi")), d = e.real(QStringLiteral("dClony"));
    w.put(r, 0, h("HlSoucinitel"));
    w.put(r, 1, h(medium));
    w.put(r, 2, h(gas ? "HlTypOrganuPlyn" : "HlTypOrganu") + (type >= 0 && type < 6 ? clona[type] : QString::number(type)));
    w.put(r + 1, 0, QStringLiteral("D=") + f(D, 8, 3) + QStringLiteral(" mm"));
    w.put(r + 1, 1, QStringLiteral("d=") + f(d, 8, 3) + QStringLiteral(" mm"));
    // Beta stays empty when the pipe diameter D is 0, avoiding a division by zero. For example, D
    // = 100 and d = 50 gives Beta=0.500.
    w.put(r + 1, 2, QStringLiteral("Beta=") + (D != 0 ? f(d / D, 5, 3) : QString()));
    w.put(r + 1, 3, QStringLiteral("Rdp =") + f(e.real(QStringLiteral("Rdp")), 7, 3) + QStringLiteral(" kPa"));
    w.put(r + 1, 4, QStringLiteral("Shut.K =") + f(e.real(QStringLiteral("ShutKons")), 7, 2));
    w.put(r + 1, 5, h("HlUmisteniT") + (ut >= 0 && ut < 3 ? umisteni[ut] : QString()));
    // Expansion coefficients and viscosity are scaled by 1e6, and the "e-6" is written into the
    // unit. For example, a coefficient of 1.2e-5 shows as TkD=12.00000e-6/K.
    w.put(r + 2, 0, QStringLiteral("TkD=") + f(e.real(QStringLiteral("TxDD")) * 1e6, 8, 5) + QStringLiteral("e-6/K"));
    w.put(r + 2, 1, QStringLiteral("Tkd=") + f(e.real(QStringLiteral("Txd")) * 1e6, 8, 5) + QStringLiteral("e-6/K"));
    w.put(r + 2, 2, QStringLiteral("Kappa=") + f(e.real(QStringLiteral("Kappa")), 7, 3));
    w.put(r + 2, 3, QStringLiteral("Miv=") + f(e.real(QStringLiteral("MiV")) * 1e6, 7, 3) + QStringLiteral("uPa.S"));
    w.put(r + 2, 5, h("HlUmisteniP") + (up >= 0 && up < 3 ? umisteni[up] : QString()));
    // The block always takes exactly three rows; column 4 of its third row stays empty.
    return r + 3;
}

QString liquidName(const PatFile &pat)
{
    return pat.device.text(QStringLiteral("TlakVodyTB"));
}

int steamBlock(Writer &w, int r, const PatFile &pat, const PatCircuit &c)
{
    // Handles measurement types 0..3. There are five fixed rows for design values and signals,
    // with the condensate columns 4 and 5 only for types 1 and 2. Optional sensor rows and element
    // blocks follow.
    const PatRecord &s = c.steam;
    const PatRecord &k = c.condensate;
    const int type = c.measurement;
    w.put(r, 0, h("HlPara").arg(c.number), true);
    // Both writes target column 2 of the title row. When Odecitat is set for type 1, the second
    // write replaces the indirect-method text.
    if (type == 1)
        w.put(r, 2, h("HlNeprima"));
    if (s.flag(QStringLiteral("Odecitat")) && (type == 1 || type == 2))
        w.put(r, 2, h("HlOdecitat"));
    w.put(r, 3, h("HlVypocet") + liquidName(pat));
    w.put(r + 1, 0, h("HlVypPrutok"));
    w.put(r + 1, 1, f(s.real(QStringLiteral("hmpr")), 14, 3) + QStringLiteral(" t/h"));
    w.put(r + 2, 0, h("HlVypTeplota"));
    w.put(r + 2, 1, f(s.real(QStringLiteral("tepv")), 13, 2) + QStringLiteral(" °C"));
    w.put(r + 3, 0, h("HlVypTlak"));
    w.put(r + 3, 1, f(s.real(QStringLiteral("tlakv")), 13, 6) + QStringLiteral(" MPa"));
    if (s.integer(QStringLiteral("QnaM")) == 1) {
        w.put(r + 4, 0, h("HlVypObjem"));
        w.put(r + 4, 1, f(s.real(QStringLiteral("Qvpr")), 15, 3) + QStringLiteral(" m3/h"));
    }
    // Type 1 takes steam flow from the condensate, so it shows that note instead of a steam flow
    // signal.
    if (type == 1) {
        w.put(r + 1, 2, h("HlPrutokPodle"));
        w.put(r + 1, 3, h("HlKondenzatu"));
    } else {
        flowSignal(w, r + 1, 2, s, "HlSignalPrutoku", 10, 2, 11, 7, QStringLiteral(" l/imp"));
    }
    w.put(r + 2, 2, h("HlSignalTlaku"));
    w.put(r + 2, 3, mA(s.integer(QStringLiteral("snimtldvou"))));
    w.put(r + 3, 2, h("HlRozsahTlaku"));
    w.put(r + 3, 3, f(s.real(QStringLiteral("snimtlzac")), 6, 3) + QStringLiteral(" - ") +
                        f(s.real(QStringLiteral("snimtlkon")), 6, 3) + QStringLiteral(" MPa ") +
                        (s.integer(QStringLiteral("abssnim")) == 0 ? QStringLiteral("Abs") : QStringLiteral("Rel")));
    if (s.flag(QStringLiteral("Kaskada"))) {
        w.put(r + 4, 2, h("HlPomerDp"));
        w.put(r + 4, 3, QStringLiteral(" 1/") + f(s.real(QStringLiteral("pomerDp")), 6, 3));
    }
    // Types 1 and 2 add the condensate column. Its flow line uses its own labels and widths rather
    // than flowSignal, with frequency at 17/2 and pulses at 17/9.
    if (type == 1 || type == 2) {
        w.put(r, 4, h("HlKapalinaNazev"));
        w.put(r, 5, liquidName(pat));
        w.put(r + 1, 4, h("HlVypPrutKond"));
        w.put(r + 1, 5, f(k.real(QStringLiteral("hmpr")), 9, 3) + QStringLiteral(" t/h"));
        w.put(r + 2, 4, h("HlVypTeplKond"));
        w.put(r + 2, 5, f(k.real(QStringLiteral("tepv")), 13, 2) + QStringLiteral(" °C "));
        const int sig = k.integer(QStringLiteral("sigprut"));
        if (sig <= 1) {
            w.put(r + 3, 4, h("HlSignalPrutokuK"));
            w.put(r + 3, 5, mA(sig));
        } else if (sig == 2) {
            w.put(r + 3, 4, h("HlRozsahPrutoku"));
            w.put(r + 3, 5, f(k.real(QStringLiteral("frekvence")), 17, 2) + QStringLiteral(" Hz"));
        } else {
            w.put(r + 3, 4, h("HlImpulsniCislo"));
            w.put(r + 3, 5, f(k.real(QStringLiteral("konstvod")), 17, 9) + QStringLiteral(" l/imp"));
        }
        if (k.integer(QStringLiteral("QnaM")) == 1) {
            w.put(r + 4, 4, h("HlVypObjemKond"));
            w.put(r + 4, 5, f(k.real(QStringLiteral("Qvpr")), 15, 3) + QStringLiteral(" m3/h"));
        }
    }
    // Constant condensate parameters are shown only for type 0 and only when teplkon and
    // konsprutkon are both non-zero. The cell is column 4 of the title row, which types 1 and 2
    // fill with the liquid name, so the two never collide.
    if (type == 0) {
        const double tk = s.real(QStringLiteral("teplkon")), pk = s.real(QStringLiteral("konsprutkon"));
        if (tk != 0 && pk != 0)
            w.put(r, 4, h("HlKonstKond").arg(QString::asprintf("%5.2f", tk), QString::asprintf("%5.2f", pk)));
    }
    // Two sensor rows are reserved when either the steam sensor (column 2) or the condensate
    // sensor (column 4) was written, and both share those rows.
    r += 5;
    const bool a = sensorLines(w, r, 2, s);
    const bool b = (type == 1 || type == 2) && sensorLines(w, r, 4, k);
    if (a || b)
        r += 2;
    // A steam element block follows for every type except 1, and a condensate element block only
    // for type 2. Each adds three rows.
    if (type != 1 && elementFlow(s))
        r = elementBlock(w, r, c.steamElement, "HlMedPara", false);
    if (type == 2 && elementFlow(k))
        r = elementBlock(w, r, c.condensateElement, "HlMedKond", false);
    return r;
}

int liquidBlock(Writer &w, int r, const PatFile &pat, const PatCircuit &c)
{
    const PatRecord &m = c.water;
    // Predavaci sets the layout. Values 0 and 1 add the supply or return pipe note in column 4.
    // Value 2 shows DeltaT instead of tepv and, for type 4, titles the block as heat in
    // condensate.
    const int location = m.integer(QStringLiteral("Predavaci"));
    w.put(r, 0, h("HlKapalina").arg(c.number), true);
    // Type 4 titles the kind of heat, using the cooling text when Chlad is set; type 5 titles it
    // as water flow.
    if (c.measurement == 4)
        w.put(r, 1, location == 2 ? h("HlTeploKond") : h(m.flag(QStringLiteral("Chlad")) ? "HlChlad" : "HlTeplo"));
    else
        w.put(r, 1, h("HlPrutokVody"));
    w.put(r, 3, h("HlVypocet") + liquidName(pat));
    w.put(r + 1, 0, h("HlVypPrutok"));
    w.put(r + 1, 1, f(m.real(QStringLiteral("hmpr")), 14, 3) + QStringLiteral(" t/h"));
    if (location == 2) {
        w.put(r + 2, 0, h("HlRozdilTepl"));
        w.put(r + 2, 1, f(m.real(QStringLiteral("DeltaT")), 13, 2) + QStringLiteral(" °C"));
    } else {
        w.put(r + 2, 0, h("HlVypTeplota"));
        w.put(r + 2, 1, f(m.real(QStringLiteral("tepv")), 13, 2) + QStringLiteral(" °C"));
    }
    if (m.integer(QStringLiteral("QnaM")) == 1) {
        w.put(r + 3, 0, h("HlVypObjem"));
        w.put(r + 3, 1, f(m.real(QStringLiteral("Qvpr")), 15, 3) + QStringLiteral(" m3/h"));
    }
    flowSignal(w, r + 1, 2, m, "HlSignalPrutoku", 10, 2, 11, 7, QStringLiteral(" l/imp"));
    if (m.flag(QStringLiteral("Kaskada"))) {
        w.put(r + 2, 2, h("HlPomerDp"));
        w.put(r + 2, 3, QStringLiteral(" 1/") + f(m.real(QStringLiteral("pomerDp")), 6, 3));
    }
    // The sensor lines take rows r+3 and r+4 of columns 2 and 3, inside the block's five fixed
    // rows, so unlike steamBlock no extra rows are reserved.
    sensorLines(w, r + 3, 2, m);
    w.put(r, 4, h("HlKapalinaNazev"));
    w.put(r, 5, liquidName(pat));
    if (location == 0)
        w.put(r + 1, 4, h("HlPredavaci"));
    else if (location == 1)
        w.put(r + 1, 4, h("HlVratne"));
    r += 5;
    if (elementFlow(m))
        r = elementBlock(w, r, c.waterElement, "HlMedVoda", false);
    return r;
}

int gasBlock(Writer &w, int r, const IniFile &patIni, const PatCircuit &c)
{
    // Handles measurement type 6. Five fixed rows hold design and reference values plus signals.
    // Optional sensor rows and an element block follow, then one compressibility row and one or
    // more composition rows.
    const PatRecord &g = c.gas;
    w.put(r, 0, h("HlPlyn").arg(c.number), true);
    w.put(r + 1, 0, h("HlGasQv"));
    w.put(r + 1, 1, f(g.real(QStringLiteral("Qv")), 12, 6) + QStringLiteral(" m3/h"));
    w.put(r + 2, 0, h("HlGasT"));
    w.put(r + 2, 1, f(g.real(QStringLiteral("tepv")), 13, 2) + QStringLiteral(" °C"));
    w.put(r + 3, 0, h("HlGasP"));
    w.put(r + 3, 1, f(g.real(QStringLiteral("tlakv")), 12, 7) + QStringLiteral(" MPa"));
    w.put(r + 4, 0, h("HlGasQ"));
    w.put(r + 4, 1, f(g.real(QStringLiteral("Qvpr")), 12, 6) + h("HlGasPri"));
    w.put(r + 1, 2, h("HlGasQnv"));
    w.put(r + 1, 3, f(g.real(QStringLiteral("Qnv")), 12, 6) + QStringLiteral(" m3/h"));
    w.put(r + 2, 2, h("HlGasTn"));
    w.put(r + 2, 3, f(g.real(QStringLiteral("tn")), 13, 2) + QStringLiteral(" °C"));
    w.put(r + 3, 2, h("HlGasPn"));
    w.put(r + 3, 3, f(g.real(QStringLiteral("pn")), 12, 7) + QStringLiteral(" MPa"));
    w.put(r + 4, 2, f(g.real(QStringLiteral("tepQv")), 7, 2) + QStringLiteral(" °C"));
    w.put(r + 4, 3, f(g.real(QStringLiteral("tlakQv")), 12, 7) + QStringLiteral(" MPa"));
    // The gas flow signal sits in the title row (columns 4 and 5) with wider formats and an m3/imp
    // pulse unit.
    flowSignal(w, r, 4, g, "HlSignalPrutoku", 15, 2, 15, 9, QStringLiteral(" m3/imp"));
    w.put(r + 1, 4, h("HlSignalTlaku"));
    w.put(r + 1, 5, mA(g.integer(QStringLiteral("snimtldvou"))));
    w.put(r + 2, 4, h("HlGasRozsahTlaku"));
    w.put(r + 2, 5, f(g.real(QStringLiteral("snimtlzac")), 6, 3) + h("HlAz") + f(g.real(QStringLiteral("snimtlkon")), 6, 3) +
                        QStringLiteral(" MPa ") +
                        (g.integer(QStringLiteral("abssnim")) == 0 ? QStringLiteral("Abs") : QStringLiteral("Rel")));
    if (g.flag(QStringLiteral("Kaskada"))) {
        w.put(r + 3, 4, h("HlPomerDp"));
        w.put(r + 3, 5, QStringLiteral(" 1/") + f(g.real(QStringLiteral("pomerDp")), 6, 3));
    }
    if (g.flag(QStringLiteral("Hmotnost"))) {
        w.put(r + 4, 4, h("HlHustota"));
        w.put(r + 4, 5, f(g.real(QStringLiteral("Ro")), 10, 6) + QStringLiteral(" kg/m3"));
    }
    r += 5;
    // Gas sensor lines go in columns 0 and 1 and take two rows only when written.
    if (sensorLines(w, r, 0, g))
        r += 2;
    if (elementFlow(g))
        r = elementBlock(w, r, c.gasElement, "HlMedPlyn", true);

    // Kompres 0 gives K = 1. Kompres 1 picks a method by the composition Mode (0..3). Kompres 2
    // picks one by Leyd (0..6), with an optional second cell. Any value outside these leaves the
    // method cells empty, while column 2 still gets the humidity text.
    const int kompres = g.integer(QStringLiteral("Kompres"));
    const int mode = c.gasComposition.integer(QStringLiteral("Mode"));
    const int leyd = c.gasConstants.integer(QStringLiteral("Leyd"));
    if (kompres == 0) {
        w.put(r, 0, h("HlK1"));
    } else if (kompres == 1) {
        static const char *const modes[4] = {"HlNx19", "HlNx19Mod", "HlAga8", "HlSgerg"};
        if (mode >= 0 && mode < 4)
            w.put(r, 0, h(modes[mode]));
    } else if (kompres == 2) {
        // Indexes 0 and 1 share the virial label and differ only in the second cell; a nullptr
        // entry means no second cell is written.
        static const char *const col0[7] = {"HlViri", "HlViri", "HlVdw", "HlRk", "HlSrk", "HlPr", "HlPrg"};
        static const char *const col1[7] = {"HlLeydensky", "HlBerlinsky", nullptr, nullptr, "HlKwong", nullptr, "HlGasem"};
        if (leyd >= 0 && leyd < 7) {
            w.put(r, 0, h(col0[leyd]));
            if (col1[leyd])
                w.put(r, 1, h(col1[leyd]));
        }
    }
    w.put(r, 2, h("HlVlhkost"));
    ++r;
    const PatRecord &x = c.gasComposition;
    const PatRecord &k = c.gasConstants;
    w.put(r, 0, h("HlSlozeni"));
    // The composition row follows the same Kompres/Mode choice. Kompres 0, any other Kompres, and
    // Kompres 1 with a mode outside 0..3 all fall to the gas name.
    if (kompres == 1 && (mode == 0 || mode == 1)) {
        w.put(r, 1, QStringLiteral("dv =") + f(x.real(QStringLiteral("dv")), 8, 5));
        w.put(r, 2, QStringLiteral("CO2 = ") + f(x.real(QStringLiteral("CO2")), 7, 3) + QStringLiteral(" %"));
        w.put(r, 3, QStringLiteral("N2 = ") + f(x.real(QStringLiteral("N2")), 7, 3) + QStringLiteral(" %"));
    } else if (kompres == 1 && mode == 2) {
        w.put(r, 1, h("HlAga8Slozek"));
    } else if (kompres == 1 && mode == 3) {
        w.put(r, 1, QStringLiteral("dv =") + f(x.real(QStringLiteral("dv")), 8, 5));
        w.put(r, 2, QStringLiteral("CO2 = ") + f(x.real(QStringLiteral("CO2")), 7, 3) + QStringLiteral(" %"));
        w.put(r, 3, QStringLiteral("H2 = ") + f(x.real(QStringLiteral("X3")), 7, 3) + QStringLiteral(" %"));
        w.put(r, 4, QStringLiteral("RM = ") + f(x.real(QStringLiteral("RM")), 6, 4) + QStringLiteral(" MJ/m3"));
    } else if (kompres == 2) {
        w.put(r, 1, QStringLiteral("Tc =") + f(k.real(QStringLiteral("Tc")), 6, 2) + QStringLiteral(" K"));
        w.put(r, 2, QStringLiteral("Pc = ") + f(k.real(QStringLiteral("Pc")), 7, 4) + QStringLiteral(" MPa"));
        w.put(r, 3, QStringLiteral("Vc = ") + f(k.real(QStringLiteral("Vc")), 8, 3) + QStringLiteral(" cm3/mol"));
        w.put(r, 4, QStringLiteral("omega = ") + f(k.real(QStringLiteral("Omega")), 7, 4));
        const QString sec = QStringLiteral("LeydenT1");
        // The component count comes from the raw LeydenT1 section and is clamped to 0..100, so a
        // negative or very large value cannot add unbounded rows. Each component takes its own
        // row; for example, PocetSlozek 3 writes ItemA1/ItemB1 through ItemA3/ItemB3 on three new
        // rows.
        const int count = std::clamp(patIni.readInt(sec, QStringLiteral("PocetSlozek"), 0), 0, 100);
        for (int i = 1; i <= count; ++i) {
            ++r;
            w.put(r, 1, patIni.readString(sec, QStringLiteral("ItemA%1").arg(i)));
            w.put(r, 2, patIni.readString(sec, QStringLiteral("ItemB%1").arg(i)) + QStringLiteral(" %"));
        }
    } else {
        w.put(r, 1, g.text(QStringLiteral("NazevPlynu")));
    }
    // Returns the row after the last composition line.
    return r + 1;
}

} // namespace

QString fixedText(double value, int precision, int digits)
{
    // NaN and infinities skip the rounding and use the locale's own float text.
    if (!std::isfinite(value))
        return Locale::current().formatFloat(value);
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    const double a = std::fabs(value);
    // For |value| below 1 the integer digit count is 0; otherwise it is floor(log10) + 1. For
    // example, 1234.5 gives 4. With precision 3 that exceeds the limit and prints 1.23E+03. With
    // precision 6 it stays fixed.
    const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 0;
    QString s;
    if (intDigits > precision) {
        s = QString::number(value, 'E', precision - 1);
    } else {
        // Round to `precision` significant digits first, then pad to `digits` decimals.
        const double rounded = QString::number(value, 'g', precision).toDouble();
        // For example, 12.3456 with precision 4 and digits 3 rounds to 12.35 and prints 12.350.
        // Decimals beyond the significant digits come out as zeros.
        s = QString::number(rounded, 'f', digits);
    }
    // Qt always formats with '.', which is replaced here, in both fixed and exponent form. For
    // example, the output becomes 12,350 under a comma locale.
    if (Locale::current().decimalSeparator() != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), Locale::current().decimalSeparator());
    return s;
}

const int HeaderGrid::ColumnWidths[HeaderGrid::Columns] = {120, 120, 120, 120, 120, 220, 1};

QString HeaderGrid::text(int row, int col) const
{
    // A cell outside the grid reads as empty and not bold, so callers may probe beyond rowCount.
    if (row < 0 || row >= cells_.size() || col < 0 || col >= Columns)
        return QString();
    return cells_.at(row).at(col).text;
}

bool HeaderGrid::bold(int row, int col) const
{
    if (row < 0 || row >= cells_.size() || col < 0 || col >= Columns)
        return false;
    return cells_.at(row).at(col).bold;
}

void HeaderGrid::setRowCount(int rows)
{
    // A negative count becomes 0. Growing appends rows of seven empty cells; shrinking drops rows
    // from the end together with their contents.
    rows_ = std::max(0, rows);
    while (cells_.size() < rows_)
        cells_.append(QList<HeaderCell>(Columns));
    while (cells_.size() > rows_)
        cells_.removeLast();
}

void HeaderGrid::set(int row, int col, const QString &text, bool bold)
{
    if (row < 0 || col < 0 || col >= Columns)
        return;
    // A write past the last row grows the grid first, so any non-negative row with a valid column
    // is kept.
    if (row >= rows_)
        setRowCount(row + 1);
    cells_[row][col] = HeaderCell{text, bold};
}

QStringList HeaderGrid::lines() const
{
    QStringList out;
    for (const QList<HeaderCell> &row : cells_) {
        QStringList cells;
        for (const HeaderCell &c : row)
            cells << c.text;
        // Trailing empty cells are trimmed per row, so an all-empty row still yields an empty line
        // and the line count equals the row count.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

QString modelName(const PatFile &pat)
{
    // Without circuits the name falls back to "ELVOR 20". Otherwise it is NAZOK2 from the first
    // circuit's record for its medium: gas, liquid, or else steam.
    if (pat.circuits.isEmpty())
        return QStringLiteral("ELVOR 20");
    const PatCircuit &c = pat.circuits.first();
    const PatRecord &r = c.medium == CircuitMedium::Gas ? c.gas : c.medium == CircuitMedium::Liquid ? c.water : c.steam;
    return r.text(QStringLiteral("NAZOK2"));
}

HeaderGrid buildHeaderGrid(const PatFile &pat, const IniFile &patIni, const GlobalTolerances &tol)
{
    HeaderGrid g;
    Writer w{g};
    // Rows 0..3 always exist for the device lines, even though row 0 holds only the note in column
    // 5.
    g.setRowCount(4);
    w.put(1, 0, h("HlVyrobniCislo"));
    w.put(1, 1, pat.device.text(QStringLiteral("VC")), true);
    w.put(2, 0, h("HlTyp"));
    w.put(2, 1, modelName(pat) + QLatin1Char(' ') + pat.device.text(QStringLiteral("TYP")), true);
    w.put(2, 3, h("HlAtm") + f(pat.device.real(QStringLiteral("Atm")), 9, 7) + h("HlMPa"));
    // Each tolerance line ends with the range or value suffix, chosen by the flags in the
    // tolerances.
    w.put(1, 4, h("HlToler") + f(tol.tolDispp, 6, 3) + h(tol.zRozsahu ? "HlRoz" : "HlHod"));
    w.put(2, 4, h("HlIout") + f(tol.tolIout, 6, 3) + h(tol.zRozsahuIout ? "HlRoz" : "HlHod"));
    w.put(0, 5, h("HlKonvencni"));
    w.put(2, 5, h("HlChyby"));
    // Km and Kh are shown only when the first circuit's measurement is below 4, which includes the
    // steam types 0..3.
    if (!pat.circuits.isEmpty() && pat.circuits.first().measurement < 4)
        w.put(3, 5, h("HlKm") + f(pat.device.real(QStringLiteral("Km")), 6, 4) + h("HlKh") +
                        f(pat.device.real(QStringLiteral("Kh")), 6, 4));
    // Each circuit starts two rows past the previous end, so the first circuit starts at row 4. A
    // measurement outside 0..6 adds only that two-row gap.
    int r = 2;
    for (const PatCircuit &c : pat.circuits) {
        r += 2;
        if (c.measurement >= 0 && c.measurement < 4)
            r = steamBlock(w, r, pat, c);
        else if (c.measurement == 4 || c.measurement == 5)
            r = liquidBlock(w, r, pat, c);
        else if (c.measurement == 6)
            r = gasBlock(w, r, patIni, c);
    }
    // Leaves three rows below the last block, without ever shrinking a grid that is already
    // taller.
    g.setRowCount(std::max(g.rowCount(), r + 3));
    return g;
}

QString protocolCaption(const PatFile &pat)
{
    // Uses the same model name as the type line of the header grid, followed by TYP and the serial
    // number VC.
    return h("CaptionTyp").arg(modelName(pat), pat.device.text(QStringLiteral("TYP")), pat.device.text(QStringLiteral("VC")));
}

} // namespace elvor
