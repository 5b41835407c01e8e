#include "ShellFixture.h"
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "app/ui/HexConverterWindow.h"
#include "app/ui/TDMonitor.h"
#include "app/ui/TFAbout99.h"
#include "app/ui/TFMain99.h"
#include "app/ui/TOdblokHeslo.h"
#include "archive/GraphSettings.h"
#include "archive/ui/TDBilance.h"
#include "archive/ui/TDDatabaze.h"
#include "app/ui/TDPanel.h"
#include "archive/ui/TFANastGraf.h"
#include "archive/ui/TFAObdobi.h"
#include "base/TextRegistry.h"
#include "config/ui/TDMessageErrorSeting.h"
#include "config/ui/TDNazevOkruhu.h"
#include "config/ui/TDSetMBus.h"
#include "config/ui/TDSetMenuUser.h"
#include "config/ui/TModBusAdresy.h"
#include "link/ui/TDHledaniAdres2.h"
#include "link/ui/TFSetPC.h"
#include "link/ui/TFSetPCAdvanced.h"
#include "link/ui/TFindAdress.h"
#include "link/ui/TNastHeslo.h"
#include "link/ui/TSetElvorBox.h"
#include "config/ui/TDIout.h"
#include "config/ui/TDImpOut.h"
#include "config/ui/TSetElvorUsart.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterSave.h"
#include "paramfile/ui/TDCtiUlozELVOR.h"
#include "ui/TFProgress.h"
#include "ui/WindowTexts.h"
#include "views/VariableViewLogic.h"
#include "views/ui/TDProvozCas.h"
#include "views/ui/TDProvozniCasy2.h"
#include "views/ui/TDUserSum.h"
#include "views/ui/TZDisp.h"
#include "views/ui/TZKonfig.h"
#include "views/ui/TZobrMaxima.h"
#include "views/ui/TZobrSumy.h"
#include "views/ui/TZobrazIdent.h"
#include "views/ui/VariableViewWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace elvor;
using elvor::sim::Profile;

namespace {

// The text every registered key is set to: it names its own key, so a control that shows
// another key's text, or a text of no key at all, is seen at once.
QString marker(const QString &section, const QString &key)
{
    return QStringLiteral("«%1/%2»").arg(section, key);
}

// Every registered key of every section set to its marker, through the language table as a
// language file would set it. The character set stays a number.
void setEveryKeyToItsMarker()
{
    const TextRegistry &registry = TextRegistry::instance();
    for (const QString &section : registry.sections())
        for (const QString &key : registry.keys(section))
            if (!(section == QLatin1String("Common") && key == QLatin1String("CharSet")))
                currentLanguage().set(section, key, marker(section, key));
}

// Whether the text holds the marker of some registered key.
bool showsARegisteredText(const QString &text)
{
    static const QRegularExpression markers(QStringLiteral("«([^/»]+)/([^»]+)»"));
    for (auto it = markers.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (TextRegistry::instance().contains(m.captured(1), m.captured(2)))
            return true;
    }
    return false;
}

QString hintOf(const QObject *o)
{
    if (auto *w = qobject_cast<const QWidget *>(o))
        return w->toolTip();
    if (auto *a = qobject_cast<const QAction *>(o))
        return a->statusTip();
    return {};
}

// The language section applied to the part of the window that holds the object.
QString sectionAround(const QObject *o)
{
    for (const QObject *p = o->parent(); p; p = p->parent()) {
        const QString s = p->property(LanguageSectionProperty).toString();
        if (!s.isEmpty())
            return s;
    }
    return {};
}

// What is wrong with the texts the window shows.
QStringList textFaults(QWidget *window)
{
    const TextRegistry &registry = TextRegistry::instance();
    QStringList faults;
    int keyed = 0;
    const auto expectHint = [&](const QObject *o, const QString &section, const QString &key) {
        const QString hintKey = QLatin1Char('H') + key;
        if (registry.contains(section, hintKey) && !hintOf(o).contains(marker(section, hintKey)))
            faults << QStringLiteral("%1: hint \"%2\", not %3").arg(o->objectName(), hintOf(o), marker(section, hintKey));
    };
    for (QObject *o : window->findChildren<QObject *>()) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const std::optional<QString> caption = controlCaption(o);
        const QString sectionKey = o->property(LanguageKeyProperty).toString();
        if (!sectionKey.isEmpty()) {
            ++keyed;
            const QString section = sectionKey.section(QLatin1Char('/'), 0, 0);
            const QString key = sectionKey.section(QLatin1Char('/'), 1);
            const QString shown = caption.value_or(QString());
            if (registry.contains(section, key)) {
                if (!shown.contains(marker(section, key)))
                    faults << QStringLiteral("%1: shows \"%2\", not %3").arg(name, shown, marker(section, key));
            } else if (!showsARegisteredText(shown)) {
                faults << QStringLiteral("%1: takes the key %2, which is not registered, and shows \"%3\"")
                              .arg(name, sectionKey, shown);
            }
            expectHint(o, section, key);
            continue;
        }
        // Controls that take no text by their name: a registered key of that name goes unused.
        const QString section = sectionAround(o);
        if (section.isEmpty())
            continue;
        if (caption && registry.contains(section, name) && !caption->contains(marker(section, name)))
            faults << QStringLiteral("%1: %2 is registered, but the control shows \"%3\"").arg(name, marker(section, name), *caption);
        expectHint(o, section, name);
    }
    // The title: from the window's section, or from the one section applied to its parts (the
    // main window applies its section to the menu bar and the strips).
    QString own = window->property(LanguageSectionProperty).toString();
    if (own.isEmpty()) {
        QSet<QString> parts;
        for (const QWidget *w : window->findChildren<QWidget *>())
            if (const QString s = w->property(LanguageSectionProperty).toString(); !s.isEmpty())
                parts.insert(s);
        if (parts.size() == 1)
            own = *parts.cbegin();
    }
    if (!own.isEmpty() && registry.contains(own, QStringLiteral("Caption"))
        && !window->windowTitle().contains(marker(own, QStringLiteral("Caption"))))
        faults << QStringLiteral("title \"%1\", not %2").arg(window->windowTitle(), marker(own, QStringLiteral("Caption")));
    if (keyed == 0 && own.isEmpty())
        faults << QStringLiteral("the window takes no text of the language file");
    return faults;
}

// What a window needs to open: the program's folders, settings and message boxes (ShellFixture)
// and, for a window that reads the device, an open link to the virtual device of the profile.
struct Bench {
    ShellFixture shell;
    FactoryPasswords passwords;

    explicit Bench(std::optional<Profile> device) : passwords(device.value_or(Profile::Elvor29))
    {
        if (!device)
            return;
        // The shell's bus: an ELVOR 29 at station 0 at any speed, an ELVOR 20 at station 5, 9600 Bd.
        const bool elvor20 = *device == Profile::Elvor20;
        shell.link.portSettings().name = sim::SimPortName;
        shell.link.portSettings().baudRate = elvor20 ? 9600 : 4800;
        shell.link.setStationAddress(elvor20 ? 5 : 0);
        shell.link.openPort();
        shell.commands.setPasswordPrompt(&passwords);
    }
    DeviceCommands &commands() { return shell.commands; }
    Settings &settings() { return shell.settings; }
};

using Opener = std::function<QWidget *(Bench &)>;

// A view opened as its menu command opens it: created, then loaded from the device. A load that
// fails throws, and the test fails with its reason.
template <class W, class... Args>
Opener loadedView(Args... args)
{
    return [=](Bench &b) -> QWidget * {
        auto *w = new W(b.commands(), args...);
        w->load();
        return w;
    };
}

struct Row {
    const char *name;
    Opener open;
    bool onDevice;   // reads the device: opened on each profile
};

QList<Row> windows()
{
    QList<Row> rows = {
        {"TFMain99", [](Bench &b) -> QWidget * { return new TFMain99(b.shell.context, ShellFixture::options(true)); }, false},
        {"TFAbout99", [](Bench &b) -> QWidget * { return new TFAbout99(b.settings()); }, false},
        {"TDMonitor", [](Bench &) -> QWidget * { return new TDMonitor; }, false},
        {"TFProgress", [](Bench &) -> QWidget * { return new TFProgress; }, false},
        {"TOdblokHeslo", [](Bench &b) -> QWidget * { return new TOdblokHeslo(RcPassword, b.commands()); }, false},
        {"TCHexFloat", [](Bench &) -> QWidget * { return new TCHexFloat; }, false},
        {"TCHexDouble", [](Bench &) -> QWidget * { return new TCHexDouble; }, false},
        {"TCHexExtended", [](Bench &) -> QWidget * { return new TCHexExtended; }, false},
        {"TCHexDosCas", [](Bench &) -> QWidget * { return new TCHexDosCas; }, false},
        {"TCFloatHEX", [](Bench &) -> QWidget * { return new TCFloatHEX; }, false},
        {"TCDoubleHEX", [](Bench &) -> QWidget * { return new TCDoubleHEX; }, false},
        {"TCExtendedHEX", [](Bench &) -> QWidget * { return new TCExtendedHEX; }, false},
        {"TCpkTimeHEX", [](Bench &) -> QWidget * { return new TCpkTimeHEX; }, false},
        {"TDDatabaze", [](Bench &b) -> QWidget * { return new TDDatabaze(b.settings()); }, false},
        {"TFANastGraf",
         [](Bench &) -> QWidget * {
             return new TFANastGraf(GraphSettings(), {{QStringLiteral("Q"), QStringLiteral("Průtok")}}, true);
         },
         false},
        {"TFAObdobi", [](Bench &b) -> QWidget * { return new TFAObdobi(b.settings()); }, false},
        {"TFSetPC", [](Bench &b) -> QWidget * { return new TFSetPC(b.settings(), b.shell.link); }, false},
        {"TFSetPCAdvanced", [](Bench &b) -> QWidget * { return new TFSetPCAdvanced(b.settings(), b.shell.link); }, false},
        {"TFindAdress", [](Bench &b) -> QWidget * { return new TFindAdress(b.settings(), b.shell.link, b.commands()); }, false},
        {"TDHledaniAdres2", [](Bench &b) -> QWidget * { return new TDHledaniAdres2(b.commands()); }, false},
        {"TNastHeslo",
         [](Bench &b) -> QWidget * {
             auto *w = new TNastHeslo(b.commands(), UserPasswordSubcode);
             w->load();
             return w;
         },
         true},
        {"TSetElvorBox",
         [](Bench &b) -> QWidget * {
             auto *w = new TSetElvorBox(b.settings(), b.commands());
             w->load();
             return w;
         },
         true},
        {"TDCtiUlozELVOR",
         [](Bench &b) -> QWidget * {
             const QString path = b.shell.home.filePath(QStringLiteral("device.e29"));
             DeviceStateImage image;
             saveParameters(b.commands(), image, path);
             auto *w = new TDCtiUlozELVOR(b.commands(), b.settings());
             w->prepare(path);
             return w;
         },
         true},
        {"TSetElvorUsart",
         [](Bench &b) -> QWidget * {
             auto *w = new TSetElvorUsart(b.settings(), b.commands(), [] {});
             w->load();
             return w;
         },
         true},
        {"TDIout", loadedView<TDIout>(0), true},
        {"TDImpOut",
         [](Bench &b) -> QWidget * {
             // The first pulse output of the profile: position 3 of an ELVOR 29, 1 of an ELVOR 20.
             auto *w = new TDImpOut(b.commands(), b.shell.link.stationAddress() == 5 ? 0 : 2);
             w->load();
             return w;
         },
         true},
        {"TDSetMBus", loadedView<TDSetMBus>(TelegramProtocol::MBus, 0), true},
        {"TDSetMenuUser", loadedView<TDSetMenuUser>(1), true},
        {"TDMessageErrorSeting", loadedView<TDMessageErrorSeting>(), true},
        {"TDNazevOkruhu",
         [](Bench &b) -> QWidget * {
             auto *w = new TDNazevOkruhu(b.settings(), b.commands());
             w->load();
             return w;
         },
         true},
        {"TModBusAdresy",
         [](Bench &b) -> QWidget * {
             auto *w = new TModBusAdresy(b.commands(), b.settings());
             w->load();
             return w;
         },
         true},
        {"TDProvozCas", loadedView<TDProvozCas>(), true},
        {"TDProvozniCasy2", loadedView<TDProvozniCasy2>(), true},
        {"TDUserSum", loadedView<TDUserSum>(), true},
        {"TZDisp", loadedView<TZDisp>(DisplayViewSettings{}, TZDisp::PcClock{}), true},
        {"TZKonfig", loadedView<TZKonfig>(), true},
        {"TZobrMaxima", loadedView<TZobrMaxima>(), true},
        {"TZobrSumy", loadedView<TZobrSumy>(), true},
        {"TZobrazIdent", loadedView<TZobrazIdent>(), true},
        {"TDBilance",
         [](Bench &b) -> QWidget * {
             auto *w = new TDBilance(b.settings(), b.commands());
             w->load();
             return w;
         },
         true},
        {"TDBilanceGraf",
         [](Bench &) -> QWidget * {
             BalancePageData page;
             page.setRecords({});
             return new TDBilanceGraf(page, {QStringLiteral("Q")});
         },
         false},
        {"TDBilanceNastaveni",
         [](Bench &b) -> QWidget * {
             static BalanceLayout layout;
             return new TDBilanceNastaveni(b.commands(), layout);
         },
         false},
        {"TDPanel", [](Bench &b) -> QWidget * { return new TDPanel(b.settings(), b.commands(), QStringLiteral("/nonexistent/panel.ini")); }, false},
    };
    for (const VariableViewMember &m : variableViewMembers())
        rows.append({m.className,
                     [&m](Bench &b) -> QWidget * {
                         auto *w = new VariableViewWindow(m, b.commands());
                         w->load();
                         return w;
                     },
                     true});
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(std::optional<elvor::sim::Profile>)

// Every window of the program opened with each registered text set to a marker naming its key:
// each control that takes a text of the language file must show its own key's marker, and a
// control whose key is not registered (its name differs from the key, or the key was never
// registered) must not show a text of its own.
class TestWindowTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyControlShowsItsKeysText_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<std::optional<Profile>>("device");
        for (const Row &r : windows()) {
            if (r.onDevice) {
                QTest::addRow("%s elvor29", r.name) << r.open << std::optional(Profile::Elvor29);
                QTest::addRow("%s elvor20", r.name) << r.open << std::optional(Profile::Elvor20);
            } else {
                QTest::addRow("%s", r.name) << r.open << std::optional<Profile>();
            }
        }
    }

    void everyControlShowsItsKeysText()
    {
        QFETCH(Opener, open);
        QFETCH(std::optional<Profile>, device);
        Bench bench(device);
        setEveryKeyToItsMarker();
        const std::unique_ptr<QWidget> window(open(bench));
        QVERIFY2(bench.shell.prompts.messages.isEmpty(), qPrintable(bench.shell.prompts.messages.join(QLatin1Char('\n'))));
        const QStringList faults = textFaults(window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
