#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace elvor {

// The program's settings record: every value of the settings file (settingsFilePath(), an INI
// file in code page 1250). It is read once at start-up and written once when the main window
// closes; dialogs read and change the record, never the file.
//
// Members carry the section and key names of the file. Value forms in the file:
// - integers decimal; a missing or malformed value gives the default;
// - booleans "1" / "0"; "0" is false, any other number true;
// - floats with the system's decimal separator (Locale::current()); on reading, a point or a
//   comma is accepted; missing or malformed gives the default;
// - date-times as short date and time text (Locale::current()); missing or malformed gives
//   the current date and time.
// Texts are cut when read and when written: the periods of VypSumy to 9 characters, every other
// text (paths, port names) to 255.
//
// Defaults of paths are built from the documents folder (DocumentsFolder(), written "Docs" in
// the comments below) when the record is constructed or loaded.
//
// Keys marked "read only" are read and never written: a value in the file stays as it is.
// Keys of the file that the record does not know are kept when the record is saved.
struct Settings {
    // Defaults, with paths under the given documents folder (ending with '/').
    Settings();
    explicit Settings(const QString &documentsFolder);

    // Replaces the whole record with the file's values (missing file or keys: defaults).
    // Throws InputError when the file exists but cannot be read; the record is then unchanged.
    void load(const QString &path);
    void load(const QString &path, const QString &documentsFolder);
    // Writes every key that is written into the file at path, keeping the file's other keys,
    // sections and comments. Atomic; a failure throws InputError and leaves the file unchanged.
    void save(const QString &path) const;

    struct MainSection {
        int WTop, WLeft;            // main window position (0, 0)
        int WHeight, WWidth;        // main window size (130, 400)
        bool StartTestZateze;       // processor-load strip and device greeting at start
        QString Language;           // language file ("czech.lang"); only its file name is used
    } Main;

    struct SetPCSection {
        int DA;                     // station address 0..255 (0)
        QString RS485PortName;      // serial port as the platform names it ("COM0", "ttyUSB0", a path)
        int RS485IxSpeed;           // index into the speed table (6 = 4800 Bd)
        int IParita;                // parity index 0..3 (0)
        int SearchMinAdress, SearchMaxAdress;   // address search range (0, 250)
    } SetPC;

    struct SetPCAdvSection {
        int IFlowControl;           // line control bits (0)
        int TimeSlot;               // response timeout, ms (2000)
        int TimeSlotStatus;         // short-frame probe timeout, ms (300)
        bool CFiledProfiBus;        // adds 0x80 to the C field of MBus+ requests; any non-zero
                                    // number in the file is on; written 128 or 0
        int MaxRetransmission;      // attempts per transaction (3)
        int CharSetElvor;           // device texts: 238 (code page 1250, default) or 204 (1251);
                                    // any other number in the file reads as 238
    } SetPCAdv;

    struct SetELVORSection {
        bool DlePC;                 // clock settings take the PC's clock (false)
    } SetELVOR;

    struct ZDisplejSection {
        bool PerCist;               // periodic reading (false)
        int Perioda;                // seconds (5)
        bool ZobrObaSloupce;        // both columns (true)
    } ZDisplej;

    struct ZPArchivSection {
        QString File;               // Docs + "tempPLYN.dbf"
    } ZPArchiv;

    struct DatabazeSection {
        QString NameDat;            // Docs + "default.dbf"
        bool CtiDAT;                // (false)
        int SetCas;                 // (5)
        int Separator;              // CSV separator index (0)
    } Databaze;

    struct ParDBFEraseSection {
        int ObdobiIx;               // (1)
        int ObdobiYear;             // (2000)
        int ObdobiMonth;            // month index (1)
        int ObdobiDay;              // (6)
        int ObdobiWeek;             // (1)
        QDateTime DateTimeStart, DateTimeEnd;   // (now)
    } ParDBFErase;

    struct ArchivVycteniSection {
        QString Adresar;            // table folder: Docs without its final '/'
        int SouborZElvoru;          // (0)
        int ObdobiIx;               // (5)
        int ObdobiYear, ObdobiMonth, ObdobiDay, ObdobiWeek;   // (0)
        QDateTime DateTimeStart, DateTimeEnd;                 // (now)
        bool FiltrovatDiskontinuituDat;   // (true)
        bool DoNazvuIGroup;               // (true)
    } ArchivVycteni;

    struct VypSumySection {
        QString PathSum;            // Docs + "default.mit"
        bool AutoStop, ProvCas, PrirAbs;   // (false)
        QString Perioda, PeriodaMP; // "1:00:00", at most 9 characters
        bool TiskAll;               // (true)
        bool StartSec;              // (true)
        QString WAW;                // sound file ("CHIMES.WAV"), read only
    } VypSumy;

    struct SberDatSection {
        bool PoSpusteni;            // start data collection after program start (false)
        QString Soubor;             // current ".iNet" file (empty)
        bool RefreshTable;          // (false)
        int ZarovnaniFloat;         // (1)
        int FormatFloat;            // (0)
        bool RefreshGraf;           // (false)
    } SberDat;

    struct ZatezProcSection {
        int Top, Left;              // (30, 30)
        bool TopWindows;            // (false)
    } ZatezProc;

    struct FileSection {
        QString File;
    };
    FileSection BIN;                // Docs + "default.bin"

    struct FileSeparatorSection {
        QString File;               // Docs + "default.csv"
        int Separator;              // 0 ";", 1 ",", 2 tab
    };
    FileSeparatorSection Bilance;
    FileSeparatorSection Log;       // the diagnostics log

    struct PanelSection {
        // The remote panel's exit password ("hlina"); read only: the program never writes it,
        // never logs or shows it.
        QString Heslo;
    } Panel;

    struct NazevOkruhuSection {
        int Kodovani;               // (0)
    } NazevOkruhu;

    struct ZkracenaZkouskaSection {
        QString Files;              // Docs + "zz.txt"
        QString Misto;              // (empty)
    } ZkracenaZkouska;

    struct AdresarSection {
        QString Adresar;
    };
    AdresarSection AdresarHW;       // last parameter file: Docs + "default.e20"

    struct PATSection {
        QString PAT;                // Docs + "default.pat"
    } Adresar;

    AdresarSection ALK;             // Docs + "defult_ModBus.txt"
    AdresarSection Stav;            // Docs + "defult_StavPo.txt"

    // Addresses of the about box: the maker's home page and the version file of the update
    // check. Empty by default: with no version file address the check says so instead of
    // asking some server.
    struct UrlSection {
        QString HomePage;           // (empty)
        QString VerzeUpDateSSL;     // (empty)
    } url;

    // The two calibrators.
    struct MeatestSection {
        bool Enabled;               // (false)
        QString Com;                // port ("com1")
        int Baud;                   // index 0..5 into the calibrator speeds (4 = 9600 Bd)
        int Funkce;                 // function index (0)
        double Value;               // output value (100)
    };
    MeatestSection Meatest1, Meatest2;

    // A/D calibration of the 12-input board. Keys are the names followed by the input index
    // 0..11 (TypVstupu0, Kalibrovat11).
    struct AD829Section {
        int PocVzorku;              // (1)
        bool SkutHodnota, NamHodnoty, Odchylky;   // (false)
        double VREF;                // (1.2)
        int Gain1, Gain2, Gain3;    // (4)
        std::array<int, 12> TypVstupu;   // 0 mA, 1 ohm (0)
    } AD829;

    // Parameter sets per input: AD8290 for current inputs, AD8291 for resistance inputs.
    struct AD829InputsSection {
        std::array<bool, 12> Kalibrovat;
        std::array<double, 12> EtalonPocatek, EtalonKonec, Tolerance, DorazMin, DorazMax;
    };
    AD829InputsSection AD8290;      // true, 4 / 20, 0.02, 0 / 30
    AD829InputsSection AD8291;      // true, 100 / 313.7091, 0.02, 60.25584 / 329.640125

    // Default constants per input, read only: AD0 for current (0.04 / 0.2), AD1 for
    // resistance (0.0868608 / 0.2724204).
    struct ADConstantsSection {
        std::array<double, 12> Zero, Full;
    };
    ADConstantsSection AD0, AD1;

    // A/D calibration of the older 6-input board, per medium and input. Keys are
    // "{Medium}_ChB_{N}", "{Medium}_SkutHPoc_{N}", "{Medium}_SkutHEnd_{N}", "{Medium}_MaxO_{N}"
    // with the medium names of kAD821Media. Floats here; the file holds their shortest decimal
    // text, which reads back as the same float.
    static constexpr int kAD821MediaCount = 8;
    static const std::array<const char *, kAD821MediaCount> kAD821Media;   // "Voda" .. "ParaKondenzat"
    struct AD821Medium {
        std::array<bool, 6> ChB;                  // (true)
        std::array<float, 6> SkutHPoc, SkutHEnd;  // start / end etalon, by medium and input
        std::array<float, 6> MaxO;                // tolerance % (0.02)
    };
    struct AD821Section {
        int PocVzorku;              // (15)
        bool SkutHodn;              // (true)
        bool NamHodn, Odchylky;     // (false)
        std::array<AD821Medium, kAD821MediaCount> media;
    } AD821;

    // The verification protocols.
    struct MPolSection {
        int PTop, PLeft;            // protocol window position (0, 0)
        int PHeight, PWidth;        // protocol window size (630, 400)
        int MTop, MLeft;            // measurement window position (0, 0)
        bool MinMaxDef;             // (false)
        bool CeleTeploty;           // (false)
        int PlusDesetineMistaNaProtokol;   // (2), read only
    } MPol;

    struct ProtCSVSection {
        QString ProtName;           // (empty)
        int Format;                 // (1)
        int Separe;                 // (1)
        int Tab;                    // (9)
        int TabS;                   // (16)
        bool Frame;                 // (false)
        std::array<bool, 49> RxP;   // keys RxP0..RxP48 (true)
        QString ZaverText;          // (empty)
    } ProtCSV;
};

// The one settings record of the program.
Settings &currentSettings();

} // namespace elvor
