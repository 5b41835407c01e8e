/*
 * The main window builds its menus from kMenus, and its tool strip, load strip and status line
 * from the quick-button and control tables. Every menu item, quick button and clickable panel
 * calls triggerMenu with an item name, which runs the handler registered through setMenuHandler or
 * reports that the function is not available. Texts are first set to Czech defaults and then to
 * the language file's texts. After construction initialize() must run: it creates folders, loads
 * settings and language, places the window, opens the port, applies start options and starts the
 * timer. A 100 ms timer runs the collection once per second and refreshes the error counter, the
 * load strip and the success flash. closeEvent saves the geometry and the settings.
 */
#include "app/ui/TFMain99.h"

#include "app/DataCollectionHook.h"
#include "collect/CollectionSchedule.h"
#include "base/Folders.h"
#include "base/Help.h"
#include "base/Language.h"
#include "base/Prompter.h"
#include "base/ReportErrors.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "app/ui/AppContext.h"
#include "ui/StatusPanel.h"
#include "ui/WindowBuilder.h"
#include "ui/WindowTexts.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"
#include "model/PkTime.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Language section of every key of this window.
const QString kSection = QStringLiteral("Main");

// Hidden and disabled at start-up; the switch "-servis" shows them (the factory functions).
constexpr unsigned Servis = 1;
// Hidden for good (older or unfinished variants).
constexpr unsigned Hidden = 2;
// Only disables the entry; it can be combined with Hidden.
constexpr unsigned Disabled = 4;
// Makes the action checkable, so a trigger flips its check mark before the handler runs.
constexpr unsigned Checkable = 8;

// One row per menu, item or separator; a menu row must come before any row whose parent names it,
// because buildMenus looks parents up in menus_ as it goes.
struct MenuEntry {
    enum Kind { Menu, Item, Separator } kind;
    const char *parent;    // object name of the menu that holds the entry; null: the menu bar
    const char *name;      // object name, also the language key
    const char *caption;   // Czech default
    const char *suffix;    // fixed text after the language text ("Menu uživatel" + " 1...")
    unsigned flags;
};

// Captions that numbered items share; the number follows as the item's suffix.
const char kUserMenu[] = "Menu uživatel";
const char kTelegram[] = "M-Bus telegram Linka";
const char kCurrentOutput[] = "Proudový výstup";
const char kPulseOutput[] = "Impulsní výstup";

using K = MenuEntry;
// Order here is the order on screen. Separator N3 has a name so that applyServisVisibility can
// find it in actions_; the other separators stay unnamed.
const MenuEntry kMenus[] = {
    {K::Menu, nullptr, "MNastaveni", "Nastavení", nullptr, 0},
    {K::Item, "MNastaveni", "SetPC", "&Počitač - komunikace...", nullptr, 0},
    {K::Item, "MNastaveni", "SetElvor", "&Elvor - komunikace...", nullptr, 0},
    {K::Item, "MNastaveni", "NastaveniLAN", "Nastavení LAN...", nullptr, 0},
    {K::Item, "MNastaveni", "HledejAdresy", "Hledej &adresy...", nullptr, 0},
    {K::Item, "MNastaveni", "HledejadresyMBus1", "Hledej adresy M-Bus...", nullptr, Hidden},
    {K::Item, "MNastaveni", "BroadcastRTC1", "Broadcast RTC...", nullptr, 0},
    {K::Item, "MNastaveni", "Elvor", "Elvor...", nullptr, 0},
    {K::Separator, "MNastaveni", nullptr, nullptr, nullptr, 0},
    {K::Item, "MNastaveni", "Nzevokruhu1", "Název okruhu...", nullptr, 0},
    {K::Item, "MNastaveni", "MenuUzivatel1", kUserMenu, " 1...", 0},
    {K::Item, "MNastaveni", "MenuUzivatel2", kUserMenu, " 2...", 0},
    {K::Item, "MNastaveni", "MenuUzivatel3", kUserMenu, " 3...", 0},
    {K::Item, "MNastaveni", "Chybovhlen1", "Chybové hlášení...", nullptr, 0},
    {K::Separator, "MNastaveni", nullptr, nullptr, nullptr, 0},
    {K::Item, "MNastaveni", "MBustelegramLinkaA1", kTelegram, " A...", 0},
    {K::Item, "MNastaveni", "MBustelegramLinkaB1", kTelegram, " B...", 0},
    {K::Item, "MNastaveni", "MBustelegramLinkaC1", kTelegram, " C...", 0},
    {K::Item, "MNastaveni", "MBustelegramLinkaD1", kTelegram, " D...", 0},
    {K::Item, "MNastaveni", "ModBusRTULinkaA1", "ModBus-RTU Linka A...", nullptr, 0},
    {K::Item, "MNastaveni", "ModBusRTULinkaB1", "ModBus-RTU Linka B...", nullptr, 0},
    {K::Item, "MNastaveni", "ModBusRTULinkaC1", "ModBus-RTU Linka C...", nullptr, 0},
    {K::Item, "MNastaveni", "ModBusRTULinkaD1", "ModBus-RTU Linka D...", nullptr, 0},
    {K::Separator, "MNastaveni", nullptr, nullptr, nullptr, 0},
    {K::Item, "MNastaveni", "Vystup1", kCurrentOutput, " 1 ...", 0},
    {K::Item, "MNastaveni", "Vystup2", kCurrentOutput, " 2 ...", 0},
    {K::Item, "MNastaveni", "Vystup3", kCurrentOutput, " 3 ...", 0},
    {K::Item, "MNastaveni", "Vystup4", kCurrentOutput, " 4 ...", 0},
    {K::Item, "MNastaveni", "IOutVystup1", kPulseOutput, " 1 ...", 0},
    {K::Item, "MNastaveni", "IOutVystup2", kPulseOutput, " 2 ...", 0},
    {K::Item, "MNastaveni", "IOutVystup3", kPulseOutput, " 3 ...", 0},
    {K::Item, "MNastaveni", "IOutVystup4", kPulseOutput, " 4 ...", 0},
    {K::Separator, "MNastaveni", nullptr, nullptr, nullptr, 0},
    {K::Menu, "MNastaveni", "SetZemniPlyn", "Složení plynu/Archiv změn...", nullptr, 0},
    {K::Item, "SetZemniPlyn", "ZemPlynParametry", "&Parametry složení plynu...", nullptr, 0},
    {K::Item, "SetZemniPlyn", "ZemPlynArchivace", "&Archiv parametrů složení plynu...", nullptr, 0},

    {K::Menu, nullptr, "MZobrazeni", "&Zobrazení", nullptr, 0},
    {K::Item, "MZobrazeni", "ZIdentifikace", "&Identifikace...", nullptr, 0},
    {K::Item, "MZobrazeni", "ZDisplej", "&Displej...", nullptr, 0},
    {K::Item, "MZobrazeni", "ZUzivProm", "Okamžité &proměnné...", nullptr, 0},
    {K::Item, "MZobrazeni", "ZSumy", "&Sumy...", nullptr, 0},
    {K::Item, "MZobrazeni", "Uivatelsksumy1", "Uživatelské sumy...", nullptr, 0},
    {K::Item, "MZobrazeni", "ZMaxima", "&Maxima...", nullptr, 0},
    {K::Item, "MZobrazeni", "Provoznas1", "Provozní časy...", nullptr, 0},
    {K::Item, "MZobrazeni", "ZUzivKonst", "Uživatelské &konstanty...", nullptr, 0},
    {K::Item, "MZobrazeni", "MetrologickeKonstant", "Metrologické konstanty...", nullptr, 0},
    {K::Item, "MZobrazeni", "ZPevKonst", "Pevné k&onstanty...", nullptr, 0},
    {K::Item, "MZobrazeni", "ZPomProm", "&Pomocné proměnné...", nullptr, 0},
    {K::Item, "MZobrazeni", "ZSysProm", "S&ystemové proměnné...", nullptr, 0},
    {K::Item, "MZobrazeni", "MetrologickeKonstanty", "Metrologické konstanty- mimo provoz", nullptr, Hidden},
    {K::Item, "MZobrazeni", "MetrologickeKonstanty2", "Metrologické konstanty 2...mimo provoz", nullptr, Hidden},
    {K::Separator, "MZobrazeni", nullptr, nullptr, nullptr, 0},
    {K::Item, "MZobrazeni", "ZDatabase", "Data&báze...", nullptr, 0},

    {K::Menu, nullptr, "MArchivace", "&Archivace", nullptr, 0},
    {K::Item, "MArchivace", "ParametryArchivace2", "&Parametry archivace...", nullptr, 0},
    {K::Item, "MArchivace", "VycteniArchivace2", "Vyčtení archivace...", nullptr, 0},
    {K::Item, "MArchivace", "Bilance1", "Bilance...", nullptr, 0},
    {K::Separator, "MArchivace", nullptr, nullptr, nullptr, 0},
    {K::Item, "MArchivace", "NSberDat", "&Nastavení sběru dat...", nullptr, 0},
    {K::Item, "MArchivace", "ZapnutiSberuDat", "Zapnutí &sběru dat...", nullptr, Checkable},
    {K::Item, "MArchivace", "SberPoSpusteni", "Sběr dat &po spuštění...", nullptr, Checkable},
    {K::Separator, "MArchivace", "N3", nullptr, nullptr, Servis},
    {K::Item, "MArchivace", "Selector2protestovan1", "Selector2 protestovat...", nullptr, Servis},
    {K::Item, "MArchivace", "AParam", "Parametry archivace (test)...", nullptr, Servis},
    {K::Item, "MArchivace", "Vytenarchivace1", "Vyčtení archivace (test)...", nullptr, Servis},

    {K::Menu, nullptr, "Servis1", "Měření", nullptr, Servis},
    {K::Item, "Servis1", "MereniProtokol", "Měření protokol...", nullptr, 0},
    {K::Item, "Servis1", "MereniSum", "Měření sum...", nullptr, 0},
    {K::Item, "Servis1", "MereniMaxim", "Měření maxim...", nullptr, 0},
    {K::Item, "Servis1", "ZkracenaZkouska1", "Zkrácená zkouška...", nullptr, 0},
    {K::Item, "Servis1", "StavElvoruDoSouboru", "Stav ELVORu do souboru...", nullptr, 0},
    {K::Item, "Servis1", "Meatesty1", "Meatesty...", nullptr, 0},
    {K::Item, "Servis1", "HledaniViceRychlosti", "Hledaní (více rychlostí) ...", nullptr, 0},
    {K::Item, "Servis1", "Elv29Test", "Elv29 ", nullptr, 0},
    {K::Item, "Servis1", "Elvor29Soubor", "Elvor 29 1 soubor", nullptr, 0},
    {K::Item, "Servis1", "Panel2", "Panel...", nullptr, 0},

    {K::Menu, nullptr, "MServis", "&Servis", nullptr, 0},
    {K::Item, "MServis", "Jazyk1", "Jazyk...", nullptr, 0},
    {K::Item, "MServis", "Diagnostika", "&Diagnostika ...", nullptr, 0},
    {K::Separator, "MServis", nullptr, nullptr, nullptr, 0},
    {K::Item, "MServis", "UlozitELVOR", "Uložit parametry...", nullptr, 0},
    {K::Item, "MServis", "NastavitParametry", "Nastavit parametry...", nullptr, 0},
    {K::Item, "MServis", "NahrHexFLASH", "&Nahrání BIN do Elvoru ...", nullptr, 0},
    {K::Item, "MServis", "Resetovn1", "Reset...", nullptr, Hidden | Disabled},
    {K::Separator, "MServis", nullptr, nullptr, nullptr, 0},
    {K::Item, "MServis", "LSumy", "Nastavení sum...", nullptr, 0},
    {K::Item, "MServis", "LProvCas", "Provozní čas...", nullptr, 0},
    {K::Menu, "MServis", "Aplik", "Aplikace", nullptr, 0},
    {K::Item, "Aplik", "Korekceprtokomru1", "Korekce průtokoměru...", nullptr, 0},

    {K::Menu, nullptr, "MTesty", "Testy", nullptr, 0},
    {K::Item, "MTesty", "TestKomunikace", "Nízkoúrovňový test komunikace", nullptr, 0},
    {K::Item, "MTesty", "Monitorkomunikace1", "Monitor communications...", nullptr, 0},
    {K::Item, "MTesty", "AdresyModBusRTU1", "Adresy ModBus RTU...", nullptr, 0},
    {K::Separator, "MTesty", nullptr, nullptr, nullptr, 0},
    {K::Item, "MTesty", "HEXSingle", "HEX -> single float...", nullptr, 0},
    {K::Item, "MTesty", "HEXdouble", "HEX -> double float...", nullptr, 0},
    {K::Item, "MTesty", "HEXextended", "HEX -> extended float...", nullptr, 0},
    {K::Item, "MTesty", "HEXtoCas", "HEX  -> pkTime Elvor...", nullptr, 0},
    {K::Item, "MTesty", "singlefloatHEX1", "single float -> HEX", nullptr, 0},
    {K::Item, "MTesty", "doublefloatHEX1", "double float -> HEX", nullptr, 0},
    {K::Item, "MTesty", "extendedfloatHEX1", "extended float -> HEX", nullptr, 0},
    {K::Item, "MTesty", "pkTimeHEX1", "pkTime -> HEX...", nullptr, 0},

    {K::Menu, nullptr, "Ladn2", "&Ladění", nullptr, Servis},
    {K::Menu, "Ladn2", "Kalibrace1", "&Kalibrace", nullptr, 0},
    {K::Item, "Kalibrace1", "KalibraceAD", "&Analogové vstupy...", nullptr, 0},
    {K::Item, "Kalibrace1", "KalibraceDA1", "Analogový výstup 1...", nullptr, 0},
    {K::Item, "Kalibrace1", "KalibraceDA2", "Analogový výstup 2...", nullptr, 0},
    {K::Item, "Kalibrace1", "KalibraceDA3", "Analogový výstup 3...", nullptr, 0},
    {K::Item, "Kalibrace1", "KalibraceDA4", "Analogový výstup 4...", nullptr, 0},
    {K::Item, "Kalibrace1", "UlozitDA29", "Ulozit DA 29 konstanty...", nullptr, 0},
    {K::Item, "Kalibrace1", "NahratDA29", "Nahrat DA 29 Konstatnty...", nullptr, 0},
    {K::Item, "Ladn2", "SimulaceAD", "Simulace AD...", nullptr, 0},
    {K::Item, "Ladn2", "ZatezProcesoru", "Zátěž procesoru", nullptr, Checkable},
    {K::Item, "Ladn2", "ZatezGraf", "Zátěž Graf...", nullptr, 0},

    {K::Menu, nullptr, "MHelp", "&Help", nullptr, 0},
    {K::Item, "MHelp", "Obsah1", "O&bsah...", nullptr, 0},
    {K::Item, "MHelp", "OAplikaci", "&O aplikaci ...", nullptr, 0},
};

// Controls of the strips and the status line: caption and hint defaults.
struct ControlText {
    const char *name;
    const char *caption;   // null: the control's text is set by the program
    // Registered under the key "H" followed by the name, e.g. HSigNet.
    const char *hint;
};
// Controls that take texts: a caption under the control's name, and a hint under H plus the name.
const ControlText kControls[] = {
    {"SpeedButton1", "A/D", nullptr},
    {"SpeedButton2", "DA1", nullptr},
    {"SpeedButton6", "DA2", nullptr},
    {"SpeedButton7", "DA3", nullptr},
    {"SpeedButton8", "DA4", nullptr},
    {"SpeedButton3", nullptr, "Uložit parametry"},
    {"SpeedButton4", nullptr, "Nastavit parametry"},
    {"SpeedButton5", nullptr, "Hledej adresy"},
    {"Label1", "Error :", nullptr},
    {"SigNet", " Sběr dat", "Zapnutí sběru dat"},
    {"PAdresa", "RS485 vypnuta", "Stav linky, nebo [com ]  adresa/rychlost"},
    {"PStatusOk", "    Data úspěšně zapsána ", nullptr},
    {"Pi2c", nullptr, "I2C / maxI2C"},
    {"PAplik", nullptr, "Aplikace / max Aplikace"},
    {"PUsart", nullptr, "Usart / max Usart"},
    {"PAD", nullptr, "AD převodník / max AD"},
    {"PCas", nullptr, "reálný čas ELVORu"},
    {"PIdle", nullptr, "Idle / maxIdle"},
    {"PUser", nullptr, "User / maxUser"},
};

// Quick buttons and the menu item whose handler they run.
struct QuickButton {
    const char *name;
    // Name under which the handler is looked up in triggerMenu, so the button does exactly what
    // that item does.
    const char *menuItem;
    unsigned flags;
};
// Calibration buttons carry Servis and start hidden and disabled like their menu items.
const QuickButton kQuickButtons[] = {
    {"SpeedButton1", "KalibraceAD", Servis},
    {"SpeedButton2", "KalibraceDA1", Servis},
    {"SpeedButton6", "KalibraceDA2", Servis},
    {"SpeedButton7", "KalibraceDA3", Servis},
    {"SpeedButton8", "KalibraceDA4", Servis},
    {"SpeedButton3", "UlozitELVOR", 0},
    {"SpeedButton4", "NastavitParametry", 0},
    {"SpeedButton5", "HledejAdresy", 0},
};

// Messages the window shows, with their Czech defaults.
const TextEntry kMessages[] = {
    {"Main", "Caption", "QVS82002 - ELVOR 20"},
    {"Main", "StrBroadcast", "Broadcast - příkaz nelze použít"},
    {"Main", "StrVypnutiSberu", "Vypnutí sběru dat"},
    {"Main", "StrNeniKDispozici", "Tato funkce zatím není k dispozici."},
    {"Main", "StrJazykovySoubor", "Jazykový soubor"},
    {"Main", "StrJazykoveSoubory", "Jazykové soubory (*.lang)|*.lang"},
    {"Main", "StrJazykMimoProgram", "Jazykový soubor musí ležet ve složce programu:"},
};

// The error counter shows a number, not a text of the language file.
const WindowBuilder kUi(kSection, {{QStringLiteral("LSerError"), QString()}});

// Registers every key of the window with its Czech default for the language template.
const struct MainTexts {
    // A static object: it runs at program start and fills the registry before any window exists.
    // Unnamed separators have no key and are skipped, and so is N3, which has no caption.
    MainTexts()
    {
        TextRegistry &r = TextRegistry::instance();
        for (const TextEntry &e : kMessages)
            r.add(kSection, QString::fromLatin1(e.key), QString::fromUtf8(e.czechDefault));
        for (const MenuEntry &m : kMenus)
            if (m.kind != MenuEntry::Separator)
                r.add(kSection, QString::fromLatin1(m.name), QString::fromUtf8(m.caption));
        for (const ControlText &c : kControls) {
            if (c.caption)
                r.add(kSection, QString::fromLatin1(c.name), QString::fromUtf8(c.caption));
            if (c.hint)
                r.add(kSection, QLatin1Char('H') + QString::fromLatin1(c.name), QString::fromUtf8(c.hint));
        }
    }
} mainTexts;

// Turns a menu caption into a title: "&Elvor - komunikace..." becomes "Elvor - komunikace", and
// "Proudový výstup 1 ..." loses its dots and then the space, giving "Proudový výstup 1".
QString plainCaption(QString caption)
{
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char('.')) || caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace

// buildMenus and buildStrips must come first: the handlers, the Servis switch and applyTexts look
// their actions and widgets up by name. The timer is only set up here, and initialize() starts it.
TFMain99::TFMain99(AppContext &context, const StartOptions &options, QWidget *parent)
    : QMainWindow(parent), ctx_(context), options_(options)
{
    kUi.nameWindow(this, "FMain99");
    buildMenus();
    buildStrips();
    registerBuiltInHandlers();
    applyServisVisibility(options_.servis);

    Timer1 = kUi.named<QTimer>("Timer1", this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TFMain99::Timer1Timer);
    // Monotonic milliseconds for the load polling's timing.
    monotonic_.start();

    applyTexts();
    resize(400, 130);
}

TFMain99::~TFMain99() = default;

void TFMain99::buildMenus()
{
    for (const MenuEntry &m : kMenus) {
        // Items and separators always name a parent in the table, so only top-level menus get a
        // null holder.
        QMenu *holder = m.parent ? menus_.value(QString::fromLatin1(m.parent)) : nullptr;
        QAction *action = nullptr;
        switch (m.kind) {
        case MenuEntry::Menu: {
            auto *menu = kUi.named<QMenu>(m.name, holder ? static_cast<QWidget *>(holder) : menuBar());
            if (holder)
                holder->addMenu(menu);
            else
                menuBar()->addMenu(menu);
            menus_.insert(menu->objectName(), menu);
            action = menu->menuAction();
            break;
        }
        case MenuEntry::Item: {
            action = kUi.named<QAction>(m.name, holder);
            holder->addAction(action);
            action->setCheckable(m.flags & Checkable);
            actions_.insert(action->objectName(), action);
            const QString name = action->objectName();
            // The name, not the handler, is captured: the handler is looked up at each trigger, so
            // handlers registered after this still apply.
            connect(action, &QAction::triggered, this, [this, name] { triggerMenu(name); });
            break;
        }
        case MenuEntry::Separator:
            action = holder->addSeparator();
            if (m.name) {
                action->setObjectName(QString::fromLatin1(m.name));
                actions_.insert(action->objectName(), action);
            }
            break;
        }
        // Servis entries start hidden and disabled; applyServisVisibility can show them later.
        // Hidden entries are never shown again.
        if (m.flags & (Hidden | Servis))
            action->setVisible(false);
        if (m.flags & (Disabled | Servis))
            action->setEnabled(false);
    }
}

void TFMain99::buildStrips()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = kUi.named<QFrame>("Panel1", central);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *tools = new QHBoxLayout(Panel1);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(2);
    // Only these three buttons get a standard icon; the calibration buttons show their captions.
    const QHash<QString, QStyle::StandardPixmap> icons = {
        {QStringLiteral("SpeedButton3"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("SpeedButton4"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("SpeedButton5"), QStyle::SP_FileDialogContentsView},
    };
    for (const QuickButton &q : kQuickButtons) {
        auto *b = kUi.named<QToolButton>(q.name, Panel1);
        b->setAutoRaise(true);
        const auto icon = icons.find(b->objectName());
        if (icon != icons.end())
            b->setIcon(style()->standardIcon(*icon));
        // applyServisVisibility later finds these buttons in Panel1 by object name.
        if (q.flags & Servis) {
            b->setVisible(false);
            b->setEnabled(false);
        }
        const QString item = QString::fromLatin1(q.menuItem);
        connect(b, &QToolButton::clicked, this, [this, item] { triggerMenu(item); });
        tools->addWidget(b);
    }
    tools->addStretch(1);
    Label1 = kUi.label("Label1", Panel1);
    tools->addWidget(Label1);
    LSerError = kUi.named<QLabel>("LSerError", QStringLiteral("0"), Panel1);
    LSerError->setMinimumWidth(60);
    tools->addWidget(LSerError);
    SigNet = new StatusPanel(QStringLiteral("SigNet"), Panel1);
    SigNet->setMinimumWidth(80);
    // Clicking the indicator does exactly what the menu item "Zapnutí sběru dat" does.
    connect(SigNet, &StatusPanel::clicked, this, [this] { triggerMenu(QStringLiteral("ZapnutiSberuDat")); });
    tools->addWidget(SigNet);
    column->addWidget(Panel1);

    PZatez = kUi.named<QFrame>("PZatez", central);
    auto *load = new QHBoxLayout(PZatez);
    load->setContentsMargins(0, 0, 0, 0);
    load->setSpacing(1);
    auto loadPanel = [&](const char *name, int minWidth) {
        auto *p = new StatusPanel(QString::fromLatin1(name), PZatez);
        p->setMinimumWidth(minWidth);
        p->setAlignment(Qt::AlignCenter);
        load->addWidget(p, 1);
        return p;
    };
    Pi2c = loadPanel("Pi2c", 70);
    PAplik = loadPanel("PAplik", 70);
    PUsart = loadPanel("PUsart", 70);
    PAD = loadPanel("PAD", 70);
    PCas = loadPanel("PCas", 150);
    PIdle = loadPanel("PIdle", 70);
    PUser = loadPanel("PUser", 70);
    // The load strip stays hidden until StartTestZateze is on at start or the ZatezProcesoru item
    // is checked.
    PZatez->setVisible(false);
    column->addWidget(PZatez);
    column->addStretch(1);

    Panel3 = kUi.named<QFrame>("Panel3", central);
    auto *status = new QHBoxLayout(Panel3);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(1);
    PAdresa = new StatusPanel(QStringLiteral("PAdresa"), Panel3);
    PAdresa->setMinimumWidth(170);
    connect(PAdresa, &StatusPanel::clicked, this, [this] { triggerMenu(QStringLiteral("SetPC")); });
    status->addWidget(PAdresa);
    // PHint receives every status tip in event(); PStatusOk sits inside it and Timer1Timer shows
    // or hides it through flash_.
    PHint = kUi.named<QLabel>("PHint", QStringLiteral(" "), Panel3);
    PHint->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *hintRow = new QHBoxLayout(PHint);
    hintRow->setContentsMargins(1, 1, 1, 1);
    PStatusOk = kUi.label("PStatusOk", PHint);
    PStatusOk->setAutoFillBackground(true);
    QPalette lime = PStatusOk->palette();
    lime.setColor(QPalette::Window, PanelColour::Lime);
    PStatusOk->setPalette(lime);
    PStatusOk->setVisible(false);
    hintRow->addWidget(PStatusOk);
    hintRow->addStretch(1);
    status->addWidget(PHint, 1);
    column->addWidget(Panel3);

    setCentralWidget(central);
}

void TFMain99::registerBuiltInHandlers()
{
    setMenuHandler(QStringLiteral("ZapnutiSberuDat"), [this] { toggleCollection(); });
    setMenuHandler(QStringLiteral("SberPoSpusteni"), [this] { toggleCollectAfterStart(); });
    setMenuHandler(QStringLiteral("ZatezProcesoru"), [this] { toggleProcessorLoad(); });
    setMenuHandler(QStringLiteral("Jazyk1"), [this] { changeLanguageFromMenu(); });
    setMenuHandler(QStringLiteral("Obsah1"), [] { showHelp(); });
    // These two items of the measurement menu have never had a function.
    setMenuHandler(QStringLiteral("ZkracenaZkouska1"), [] {});
    setMenuHandler(QStringLiteral("StavElvoruDoSouboru"), [] {});
}

// Servis menus are reached through their menu action, and the other Servis rows through actions_.
// Their child items carry no flag and appear with the menu.
void TFMain99::applyServisVisibility(bool shown)
{
    for (const MenuEntry &m : kMenus) {
        if (!(m.flags & Servis))
            continue;
        const QString name = QString::fromLatin1(m.name);
        QAction *a = m.kind == MenuEntry::Menu ? menus_.value(name)->menuAction() : actions_.value(name);
        a->setVisible(shown);
        a->setEnabled(shown);
    }
    for (const QuickButton &q : kQuickButtons) {
        if (!(q.flags & Servis))
            continue;
        auto *b = Panel1->findChild<QToolButton *>(QString::fromLatin1(q.name));
        b->setVisible(shown);
        b->setEnabled(shown);
    }
}

// Order matters: defaults, then language texts, then the suffixes that need the language text,
// then status tips copied from the final tooltips, and last the state-dependent texts.
void TFMain99::applyTexts()
{
    // Czech defaults first, so that a language file without some key shows Czech there and not
    // the text of the language used before.
    setWindowTitle(TextRegistry::instance().czechDefault(kSection, QStringLiteral("Caption")));
    for (const MenuEntry &m : kMenus) {
        if (m.kind == MenuEntry::Separator)
            continue;
        const QString name = QString::fromLatin1(m.name);
        const QString caption = QString::fromUtf8(m.caption);
        if (m.kind == MenuEntry::Menu)
            menus_.value(name)->setTitle(caption);
        else
            actions_.value(name)->setText(caption);
    }
    // Captions are set on labels and buttons; a hint goes to any widget of that name.
    for (const ControlText &c : kControls) {
        auto *w = centralWidget()->findChild<QWidget *>(QString::fromLatin1(c.name));
        if (c.caption) {
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(QString::fromUtf8(c.caption));
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText(QString::fromUtf8(c.caption));
        }
        if (c.hint)
            w->setToolTip(QString::fromUtf8(c.hint));
    }

    // The menus and the strips only: views shown by the window are its children as well, and
    // they keep their own texts.
    setWindowTitle(kUi.text("Caption"));
    applyWindowTexts(menuBar(), kSection);
    // The error counter shows a number, not a text of the language file.
    kUi.applyTexts(centralWidget());

    // Composite captions: the language text followed by the fixed number or letter.
    for (const MenuEntry &m : kMenus)
        if (m.suffix)
            actions_.value(QString::fromLatin1(m.name))
                ->setText(kUi.text(m.name) + QString::fromUtf8(m.suffix));
    // Hints of the strips also go to the hint panel of the status line.
    for (QWidget *w : centralWidget()->findChildren<QWidget *>())
        if (!w->toolTip().isEmpty())
            w->setStatusTip(w->toolTip());
    // The language pass has put default captions into SigNet and PAdresa; these calls restore the
    // collection indicator and the link text.
    showCollectionState();
    updateHintDisplay();
}

// Registering again under the same name replaces the handler; an empty function removes it, so the
// item then reports "not available".
void TFMain99::setMenuHandler(const QString &objectName, std::function<void()> handler)
{
    if (handler)
        handlers_.insert(objectName, std::move(handler));
    else
        handlers_.remove(objectName);
}

bool TFMain99::hasMenuHandler(const QString &objectName) const
{
    return handlers_.contains(objectName);
}

void TFMain99::triggerMenu(const QString &objectName)
{
    const auto it = handlers_.constFind(objectName);
    if (it == handlers_.constEnd()) {
        showNotAvailable(objectName);
        return;
    }
    // A copy: the handler may register another one under its own name while it runs.
    const std::function<void()> handler = *it;
    runReportingErrors(handler);
}

// The message names the item by its plain caption. A name that is not a menu action gives an empty
// second text.
void TFMain99::showNotAvailable(const QString &objectName)
{
    const QAction *a = actions_.value(objectName);
    prompter().message(Prompter::Icon::Information, kUi.text("StrNeniKDispozici"),
                       a ? plainCaption(a->text()) : QString());
}

// The view becomes a separate top-level window owned by the main window, deleted when it closes,
// and is brought to the front.
void TFMain99::showView(QWidget *view)
{
    view->setParent(this, Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    view->raise();
    view->activateWindow();
}

void TFMain99::initialize()
{
    // Hints of the application's controls go to the status line (event()); before anything can
    // fail, the folders must exist: the settings file lives there.
    EnsureFolders();
    loadSettings();
    // A language that fails to load is only reported; applyTexts then runs with whatever language
    // is active.
    try {
        loadLanguage(ctx_.settings.Main.Language);
    } catch (const ElvorError &e) {
        prompter().message(Prompter::Icon::Error, e.message());
    }
    applyTexts();
    placeWindow();
    // The hint line is refreshed once before the port opens and once after the start options, so
    // it always reflects the link's latest state.
    updateHintDisplay();
    openSavedPort();
    applyStartOptions();
    updateHintDisplay();
    Timer1->start();
}

void TFMain99::loadSettings()
{
    const QString path = settingsFilePath();
    // Recorded before loading, because apply gets whether the settings file existed at start.
    const bool existed = QFileInfo::exists(path);
    try {
        ctx_.settings.load(path);
    } catch (const ElvorError &e) {
        // The file is there but unreadable: the program runs on defaults and leaves the file
        // alone at the end instead of replacing the user's settings with them.
        settingsLoadFailed_ = true;
        prompter().message(Prompter::Icon::Error, e.message());
    }
    // A port given on the command line is saved at once, but only when apply reports a change and
    // the file was read without error.
    if (options_.port && portOverride_.apply(ctx_.settings, *options_.port, existed) && !settingsLoadFailed_) {
        try {
            ctx_.settings.save(path);
        } catch (const ElvorError &e) {
            prompter().message(Prompter::Icon::Error, e.message());
        }
    }
}

void TFMain99::placeWindow()
{
    const Settings::MainSection &m = ctx_.settings.Main;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024×768 area is assumed; clampWindowPlacement fits the saved
    // position and size into the area.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect r = clampWindowPlacement(m.WTop, m.WLeft, m.WHeight, m.WWidth, area.width(), area.height());
    move(r.topLeft());
    resize(r.size());
}

void TFMain99::openSavedPort()
{
    try {
        const QString notice = ctx_.applyPortSettings();
        if (!notice.isEmpty()) {
            // On the status line for as long as the window is open, and once as a message.
            PAdresa->setToolTip(notice);
            PAdresa->setStatusTip(notice);
            prompter().message(Prompter::Icon::Warning, notice);
        }
    } catch (const ElvorError &e) {
        // ApplyPortSettings has switched both start options off; the window opens without a link.
        prompter().message(Prompter::Icon::Error, e.message());
    }
}

void TFMain99::applyStartOptions()
{
    Settings &s = ctx_.settings;
    // The load test stays on only if the device acknowledges sendNke; an exception counts as no
    // acknowledgement.
    if (s.Main.StartTestZateze) {
        bool acknowledged = false;
        try {
            acknowledged = ctx_.commands.sendNke();
        } catch (const ElvorError &) {
        }
        if (!acknowledged)
            s.Main.StartTestZateze = false;
    }
    if (s.SberDat.PoSpusteni) {
        // The menu tick follows the setting even when collection cannot start, e.g. with a closed
        // link or a broadcast address.
        actions_.value(QStringLiteral("SberPoSpusteni"))->setChecked(true);
        // The indicator says "collecting" only when the collection really started.
        if (collection_ && ctx_.link.isOpen() && !isBroadcastAddress(ctx_.link.stationAddress())) {
            try {
                collection_->setCollecting(true);
                collecting_ = true;
            } catch (const ElvorError &e) {
                prompter().message(Prompter::Icon::Error, e.message());
            }
        }
        showCollectionState();
    }
    actions_.value(QStringLiteral("ZatezProcesoru"))->setChecked(s.Main.StartTestZateze);
    PZatez->setVisible(s.Main.StartTestZateze);
}

// The address panel shows the port, station, speed and parity while the link is open, and the
// language text otherwise.
void TFMain99::updateHintDisplay()
{
    const DeviceLink &link = ctx_.link;
    const PortSettings &ps = link.portSettings();
    PAdresa->setText(link.isOpen() ? linkStateText(ps.name, link.stationAddress(), ps.baudRate, ps.parity)
                                   : kUi.text("PAdresa"));
    const int a = link.stationAddress();
    // Station addresses from 254 up are aqua and 251 to 253 silver; e.g. 252 is silver and 10 uses
    // the button colour.
    PAdresa->setColour(a >= 254 ? PanelColour::Aqua : a >= 251 ? PanelColour::Silver : PanelColour::buttonFace());
    PAdresa->repaint();
}

void TFMain99::showCollectionState()
{
    // While collecting, the indicator's text is left to the countdown in Timer1Timer.
    if (collecting_) {
        SigNet->setColour(PanelColour::Olive);
        SigNet->setToolTip(kUi.text("StrVypnutiSberu"));
    } else {
        SigNet->setText(kUi.text("SigNet"));
        SigNet->setColour(PanelColour::buttonFace());
        SigNet->setToolTip(kUi.text("HSigNet"));
    }
    SigNet->setStatusTip(SigNet->toolTip());
    actions_.value(QStringLiteral("ZapnutiSberuDat"))->setChecked(collecting_);
    // The collection settings can be edited only while collection is off.
    actions_.value(QStringLiteral("NSberDat"))->setEnabled(!collecting_);
}

void TFMain99::toggleCollection()
{
    if (isBroadcastAddress(ctx_.link.stationAddress())) {
        // The checkable action has already flipped its mark; this puts it back to the real state.
        actions_.value(QStringLiteral("ZapnutiSberuDat"))->setChecked(collecting_);
        prompter().message(Prompter::Icon::Information, kUi.text("StrBroadcast"));
        return;
    }
    if (!collection_) {
        actions_.value(QStringLiteral("ZapnutiSberuDat"))->setChecked(collecting_);
        showNotAvailable(QStringLiteral("ZapnutiSberuDat"));
        return;
    }
    // The state changes only when the collection has followed: a collection that cannot start
    // (no configuration, a table of other fields) must not show as running.
    const bool on = !collecting_;
    try {
        collection_->setCollecting(on);
    } catch (...) {
        // The mark is restored before the error goes on to triggerMenu's caller.
        actions_.value(QStringLiteral("ZapnutiSberuDat"))->setChecked(collecting_);
        throw;
    }
    collecting_ = on;
    showCollectionState();
}

// collecting_ is cleared before setCollecting(false), so the indicator shows off even if that call
// throws. toggleProcessorLoad then turns the load polling off and hides the strip.
void TFMain99::switchOffForFirmwareUpload()
{
    if (collecting_) {
        collecting_ = false;
        showCollectionState();
        if (collection_)
            collection_->setCollecting(false);
    }
    if (closeLoadGraph_)
        closeLoadGraph_();
    if (ctx_.settings.Main.StartTestZateze)
        toggleProcessorLoad();
}

// Only the setting and its check mark change; closeEvent saves the setting.
void TFMain99::toggleCollectAfterStart()
{
    bool &on = ctx_.settings.SberDat.PoSpusteni;
    on = !on;
    actions_.value(QStringLiteral("SberPoSpusteni"))->setChecked(on);
}

void TFMain99::toggleProcessorLoad()
{
    // The load strip and its menu tick follow the setting directly; refreshWorkload polls only
    // while the item is checked.
    bool &on = ctx_.settings.Main.StartTestZateze;
    on = !on;
    actions_.value(QStringLiteral("ZatezProcesoru"))->setChecked(on);
    PZatez->setVisible(on);
}

void TFMain99::changeLanguageFromMenu()
{
    const QString current = languageFileName(ctx_.settings.Main.Language);
    const QString picked = prompter().openFileName(kUi.text("StrJazykovySoubor"), programFolder() + current,
                                                   kUi.text("StrJazykoveSoubory"));
    if (picked.isEmpty())
        return;
    // Only the file name is kept in the settings and the file is looked for beside the program,
    // so a file from another folder would not be the one that gets loaded.
    if (languageFileName(picked) != current) {
        const QFileInfo chosen(picked);
        const QFileInfo beside(programFolder() + languageFileName(picked));
        if (!chosen.exists() || !beside.exists() || chosen.canonicalFilePath() != beside.canonicalFilePath()) {
            prompter().message(Prompter::Icon::Warning,
                               kUi.text("StrJazykMimoProgram") + QLatin1Char('\n') +
                                   QDir::toNativeSeparators(programFolder()));
            return;
        }
    }
    const LanguageChange change = changeLanguage(ctx_.settings, picked);
    if (!change.changed)
        return;
    applyTexts();
    prompter().message(Prompter::Icon::Information, change.message);
}

void TFMain99::Timer1Timer()
{
    // Ticks come every 100 ms, but this block runs once per change of the rounded second since
    // midnight: 12:00:00.400 gives 43200 and 12:00:00.600 gives 43201.
    const int second = qRound(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
    if (second != lastSecond_) {
        lastSecond_ = second;
        if (collection_ && collection_->collectionDue()) {
            // The indicator is lime while a cycle runs, olive after it and red after a failure;
            // repaint() shows each colour at once, even though the cycle blocks the event loop.
            SigNet->setColour(PanelColour::Lime);
            SigNet->repaint();
            try {
                collection_->runCollectionCycle();
                SigNet->setColour(PanelColour::Olive);
            } catch (const std::exception &) {
                // A failed cycle shows only in the indicator; the next second tries again.
                SigNet->setColour(PanelColour::Red);
            }
            SigNet->repaint();
        }
        if (collecting_ && collection_) {
            const int left = collection_->secondsToNextCycle();
            // A negative count means no next cycle and leaves the text as it is.
            if (left >= 0)
                SigNet->setText(CollectionSchedule::countdownText(left));
        }
    }

    LSerError->setText(QString::number(ctx_.link.errorCounter()));
    LSerError->repaint();

    if (actions_.value(QStringLiteral("ZatezProcesoru"))->isChecked())
        refreshWorkload();

    PStatusOk->setVisible(flash_.tick());
}

// The device is asked only when the polling timer allows it for this station at this monotonic
// time; failures and successes are reported back to it.
void TFMain99::refreshWorkload()
{
    // Not into a transfer that the progress window lets the timer interrupt.
    if (ctx_.link.busy())
        return;
    if (!workloadPolling_.due(ctx_.link.stationAddress(), monotonic_.elapsed()))
        return;
    QByteArray record;
    try {
        record = ctx_.commands.readBlock(XWorkload, 0);
    } catch (const std::exception &) {
        // The strip is a background display: a busy link or a silent device leaves it as it is.
        workloadPolling_.failed(monotonic_.elapsed());
        return;
    }
    workloadPolling_.succeeded();
    const auto strip = decodeWorkload(record);
    if (!strip) {
        // A record that cannot be decoded changes only the time panel.
        PCas->setText(QString::fromLatin1(unknownWorkloadTime()));
        return;
    }
    struct PanelOf {
        WorkloadStrip::Panel panel;
        StatusPanel *widget;
        const QColor &highlight;
    };
    // Idle is highlighted in red, the other loads in yellow; highlighted is false for the button
    // colour.
    const PanelOf panels[] = {
        {WorkloadStrip::Aplik, PAplik, PanelColour::Yellow}, {WorkloadStrip::Usart, PUsart, PanelColour::Yellow},
        {WorkloadStrip::AD, PAD, PanelColour::Yellow},       {WorkloadStrip::I2c, Pi2c, PanelColour::Yellow},
        {WorkloadStrip::User, PUser, PanelColour::Yellow},   {WorkloadStrip::Idle, PIdle, PanelColour::Red},
    };
    for (const PanelOf &p : panels) {
        p.widget->setText(strip->texts[p.panel]);
        p.widget->setColour(strip->highlighted[p.panel] ? p.highlight : PanelColour::buttonFace());
    }
    PCas->setText(PkTimeToText(strip->deviceTime));
}

void TFMain99::bringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// Status tips of child widgets reach the window as StatusTip events; they go to PHint with a
// leading space and are consumed here. An empty tip leaves only the space.
bool TFMain99::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        PHint->setText(QLatin1Char(' ') + static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TFMain99::closeEvent(QCloseEvent *event)
{
    // The timer stops first, so no collection cycle or load poll runs while the port is closing.
    Timer1->stop();
    // The load graph keeps its place in the settings saved below.
    if (closeLoadGraph_)
        closeLoadGraph_();
    ctx_.link.closePort();
    Settings &s = ctx_.settings;
    // A maximized or minimized window saves its normal geometry, so the next start opens at the
    // normal size.
    if (isMaximized() || isMinimized()) {
        const QRect g = normalGeometry();
        s.Main.WTop = g.top();
        s.Main.WLeft = g.left();
        s.Main.WHeight = g.height();
        s.Main.WWidth = g.width();
    } else {
        s.Main.WTop = y();
        s.Main.WLeft = x();
        s.Main.WHeight = height();
        s.Main.WWidth = width();
    }
    // portOverride_.restore works on the settings before they are saved.
    portOverride_.restore(s);
    // If the settings could not be read at start, the file is left as it was.
    if (!settingsLoadFailed_) {
        try {
            s.save(settingsFilePath());
        } catch (const ElvorError &e) {
            prompter().message(Prompter::Icon::Error, e.message());
        }
    }
    event->accept();
    Q_EMIT closed();
}

} // namespace elvor
