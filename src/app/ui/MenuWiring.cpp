/*
 * Registers one handler per menu item of the main window, keyed by the item's object name. Every
 * handler captures the window and the context by reference, so both must outlive the menu. Most
 * handlers build a modal dialog on the stack and run it, and some then refresh the main window's
 * hint display. Others call a static open helper, or create a window with new that is parented to
 * the main window and deleted when closed. Loops register the numbered families of items. The
 * context's progress, collection and monitor pointers are read when an item is chosen, not when it
 * is wired.
 */
#include "app/ui/MenuWiring.h"

#include "app/ui/AppContext.h"
#include "app/ui/TDMonitor.h"
#include "app/ui/TFMain99.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "config/ui/TDMessageErrorSeting.h"
#include "config/ui/TDNazevOkruhu.h"
#include "config/ui/TDSetMBus.h"
#include "config/ui/TDSetMenuUser.h"
#include "config/ui/TModBusAdresy.h"
#include "archive/ui/TDBilance.h"
#include "archive/ui/TDDatabaze.h"
#include "app/RemotePanel.h"
#include "app/ui/TDPanel.h"
#include "ui/TFProgress.h"
#include "config/ui/TDIout.h"
#include "config/ui/TDImpOut.h"
#include "config/ui/TSetElvorUsart.h"
#include "config/ui/TDNastSum.h"
#include "config/ui/TDSetElvorLan.h"
#include "config/ui/TPZemPlyn.h"
#include "config/ui/TSetKorPrut.h"
#include "archive/ui/TDArchivaceVycteni2.h"
#include "archive/ui/TZemPlynArchiv.h"
#include "archive/ui/TArchParam2.h"
#include "base/Folders.h"
#include "calib/ui/TDSetMeatest.h"
#include "calib/ui/TDSimulaceAD.h"
#include "calib/ui/TKalAD.h"
#include "calib/ui/TKalDA821.h"
#include "protocol/ui/TDProtokol.h"
#include "paramfile/ui/SaveParameters.h"
#include "paramfile/ui/TDCtiUlozELVOR.h"
#include "app/ui/HexConverterWindow.h"
#include "app/ui/TFAbout99.h"
#include "link/ui/TDHledaniAdres2.h"
#include "link/ui/TFSetPC.h"
#include "link/ui/TFindAdress.h"
#include "link/ui/TSetElvorBox.h"
#include "link/ui/TDBroadcastRTC.h"
#include "link/ui/TDReadMem.h"
#include "link/ui/TTestDiag.h"
#include "firmware/ui/TFHexToFLASH.h"
#include "collect/ui/CollectionController.h"
#include "collect/ui/TZatezDoGrafu.h"
#include "archive/ui/TFBoardTest.h"
#include "model/Catalogue.h"
#include "ui/OpenView.h"
#include "views/ui/TDProvozCas.h"
#include "views/ui/TDProvozniCasy2.h"
#include "views/ui/TDUserSum.h"
#include "views/ui/TZDisp.h"
#include "views/ui/TZobrMaxima.h"
#include "views/ui/TZobrSumy.h"
#include "views/ui/TZobrazIdent.h"
#include "views/ui/VariableViewWindow.h"
#include "protocol/ui/TDMaxima.h"
#include "protocol/ui/TDSumy.h"

namespace elvor {

// One line per menu item: window.setMenuHandler("ObjectName", [&] { ... });
// Items without a line tell the user that the function is not available yet. The main window
// serves some items itself (data collection switches, processor load, language, help); a line
// here replaces its own handling.
void wireMenus(TFMain99 &window, AppContext &context)
{
    // "Nastavení"
    window.setMenuHandler(QStringLiteral("SetPC"), [&window, &context] {
        // The result of exec is ignored, so the hint display is refreshed whether the dialog was
        // accepted or not.
        TFSetPC dialog(context.settings, context.link, &window);
        dialog.exec();
        window.updateHintDisplay();
    });
    window.setMenuHandler(QStringLiteral("HledejAdresy"), [&window, &context] {
        // The address search also needs the command layer; both searches refresh the hint display
        // afterwards, like SetPC.
        TFindAdress dialog(context.settings, context.link, context.commands, &window);
        dialog.exec();
        window.updateHintDisplay();
    });
    window.setMenuHandler(QStringLiteral("HledaniViceRychlosti"), [&window, &context] {
        TDHledaniAdres2 dialog(context.commands, &window);
        dialog.exec();
        window.updateHintDisplay();
    });
    window.setMenuHandler(QStringLiteral("Elvor"), [&window, &context] {
        TSetElvorBox dialog(context.settings, context.commands, &window);
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("SetElvor"), [&window, &context] {
        // After a write the PC's port is reopened with the settings of the line it is on.
        TSetElvorUsart dialog(context.settings, context.commands, [&context] {
            // applyPortSettings returns an empty string when it has nothing to report; any other
            // text is shown as a warning. The same callback is built for BroadcastRTC1 further
            // down.
            const QString notice = context.applyPortSettings();
            if (!notice.isEmpty())
                prompter().message(Prompter::Icon::Warning, notice);
        }, &window);
        execLoaded(dialog);
        window.updateHintDisplay();
    });
    // n runs from 0 to 3 and is captured by value, so "Vystup1".."Vystup4" and
    // "IOutVystup1".."IOutVystup4" each pass their zero-based index. A reference capture would
    // dangle once the loop ends.
    for (int n = 0; n < 4; ++n) {
        window.setMenuHandler(QStringLiteral("Vystup%1").arg(n + 1), [&window, &context, n] {
            TDIout::openFromMenu(context.commands, n, &window);
        });
        window.setMenuHandler(QStringLiteral("IOutVystup%1").arg(n + 1), [&window, &context, n] {
            TDImpOut dialog(context.commands, n, &window);
            execLoaded(dialog);
        });
    }

    window.setMenuHandler(QStringLiteral("Nzevokruhu1"), [&window, &context] {
        TDNazevOkruhu dialog(context.settings, context.commands, &window);
        execLoaded(dialog);
    });
    // Here the index is one-based: "MenuUzivatel1" passes 1 to the dialog.
    for (int menu = 1; menu <= UserMenuCount; ++menu) {
        window.setMenuHandler(QStringLiteral("MenuUzivatel%1").arg(menu), [&window, &context, menu] {
            TDSetMenuUser dialog(context.commands, menu, &window);
            execLoaded(dialog);
        });
    }
    window.setMenuHandler(QStringLiteral("Chybovhlen1"), [&window, &context] {
        TDMessageErrorSeting dialog(context.commands, &window);
        execLoaded(dialog);
    });

    for (int line = 0; line < TelegramLineCount; ++line) {
        const QString letter = telegramLineLetter(line);
        // telegram is a factory: called with a protocol, it returns a handler that keeps the line
        // and the protocol by value. Both items of one line therefore open the same dialog class
        // and differ only in the protocol.
        const auto telegram = [&window, &context, line](TelegramProtocol protocol) {
            return [&window, &context, line, protocol] {
                TDSetMBus dialog(context.commands, protocol, line, &window);
                execLoaded(dialog);
            };
        };
        // The item name is the prefix, then the line's letter, then "1".
        window.setMenuHandler(QStringLiteral("MBustelegramLinka") + letter + u'1', telegram(TelegramProtocol::MBus));
        window.setMenuHandler(QStringLiteral("ModBusRTULinka") + letter + u'1', telegram(TelegramProtocol::Modbus));
    }

    // Gas composition and the service settings
    window.setMenuHandler(QStringLiteral("ZemPlynParametry"), [&window, &context] {
        TPZemPlyn dialog(context.commands, &window);
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("ZemPlynArchivace"), [&window, &context] {
        TZemPlynArchiv dialog(context.settings, context.commands, DocumentsFolder(), &window);
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("ParametryArchivace2"), [&window, &context] {
        TArchParam2 dialog(context.commands, &window);
        // The progress window and a readout opener are handed to the dialog before it runs. The
        // opener builds its own readout dialog on whatever parent the archive dialog passes.
        dialog.setProgressWindow(context.progress);
        // The old records can be read out before a change erases them.
        dialog.setReadoutOpener([&context](QWidget *parent) {
            TDArchivaceVycteni2 readout(context.settings, context.commands, context.progress, DocumentsFolder(), parent);
            execLoaded(readout);
        });
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("NastaveniLAN"), [&window, &context] {
        TDSetElvorLan dialog(context.commands, &window);
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("MereniProtokol"), [&window, &context] {
        TDProtokol::openFromMenu(context.settings, context.commands, &window);
    });
    window.setMenuHandler(QStringLiteral("LSumy"), [&window, &context] {
        TDNastSum dialog(context.commands, &window);
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("Korekceprtokomru1"), [&window, &context] {
        TSetKorPrut::open(context.commands, &window);
    });

    // "Testy": the converters are small windows that live until closed.
    const auto converter = [&window](auto make) {
        return [&window, make] {
            QWidget *w = make(&window);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        };
    };
    window.setMenuHandler(QStringLiteral("HEXSingle"), converter([](QWidget *p) { return new TCHexFloat(p); }));
    window.setMenuHandler(QStringLiteral("HEXdouble"), converter([](QWidget *p) { return new TCHexDouble(p); }));
    window.setMenuHandler(QStringLiteral("HEXextended"), converter([](QWidget *p) { return new TCHexExtended(p); }));
    window.setMenuHandler(QStringLiteral("HEXtoCas"), converter([](QWidget *p) { return new TCHexDosCas(p); }));
    window.setMenuHandler(QStringLiteral("singlefloatHEX1"), converter([](QWidget *p) { return new TCFloatHEX(p); }));
    window.setMenuHandler(QStringLiteral("doublefloatHEX1"), converter([](QWidget *p) { return new TCDoubleHEX(p); }));
    window.setMenuHandler(QStringLiteral("extendedfloatHEX1"), converter([](QWidget *p) { return new TCExtendedHEX(p); }));
    window.setMenuHandler(QStringLiteral("pkTimeHEX1"), converter([](QWidget *p) { return new TCpkTimeHEX(p); }));

    // "&Help"
    window.setMenuHandler(QStringLiteral("OAplikaci"), [&window, &context] {
        TFAbout99 dialog(context.settings, &window);
        dialog.exec();
    });

    // "&Zobrazení"
    window.setMenuHandler(QStringLiteral("ZIdentifikace"), [&window, &context] {
        // Views with a static open helper manage their own window; the handler only passes the
        // command layer and the parent.
        TZobrazIdent::open(context.commands, &window);
    });
    // Item names and their variable groups; their handlers are registered in the "&Servis" part
    // below.
    const std::pair<const char *, VariableGroupId> variableViews[] = {
        {"ZSysProm", VariableGroupId::System},     {"ZUzivProm", VariableGroupId::Instant},
        {"ZPomProm", VariableGroupId::Auxiliary},  {"ZPevKonst", VariableGroupId::Fixed},
        {"ZUzivKonst", VariableGroupId::User},     {"MetrologickeKonstant", VariableGroupId::Metrological},
    };
    window.setMenuHandler(QStringLiteral("ZSumy"), [&window, &context] {
        TZobrSumy::open(context.commands, &window);
    });
    window.setMenuHandler(QStringLiteral("Uivatelsksumy1"), [&window, &context] {
        TDUserSum dialog(context.commands, &window);
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("ZMaxima"), [&window, &context] {
        TZobrMaxima::open(context.commands, &window);
    });
    window.setMenuHandler(QStringLiteral("Provoznas1"), [&window, &context] {
        TDProvozniCasy2::open(context.commands, &window);
    });
    window.setMenuHandler(QStringLiteral("ZDisplej"), [&window, &context] {
        // The view starts from the stored display settings. When open returns no view, nothing is
        // connected.
        DisplayViewSettings saved;
        saved.periodicReading = context.settings.ZDisplej.PerCist;
        saved.period = context.settings.ZDisplej.Perioda;
        saved.bothLines = context.settings.ZDisplej.ZobrObaSloupce;
        TZDisp *view = TZDisp::open(context.commands, saved, &window);
        if (!view)
            return;
        // Each change the view reports is written back into the settings. The connection ends with
        // the main window, which is its context object.
        QObject::connect(view, &TZDisp::settingsToSave, &window, [&context](const DisplayViewSettings &s) {
            context.settings.ZDisplej.PerCist = s.periodicReading;
            context.settings.ZDisplej.Perioda = s.period;
            context.settings.ZDisplej.ZobrObaSloupce = s.bothLines;
        });
    });
    window.setMenuHandler(QStringLiteral("Bilance1"), [&window, &context] {
        TDBilance dialog(context.settings, context.commands, &window);
        // The pointer is read once, on the click, and copied into the caption callback. With no
        // progress window, no callback is set.
        if (TFProgress *progress = context.progress)
            dialog.setProgressCaption([progress](const QString &caption) { progress->setWindowTitle(caption); });
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("Panel2"), [&window, &context] {
        // Also reached at start-up when the "-panel" option triggers this item.
        TDPanel panel(context.settings, context.commands, panelIniPath(), &window);
        panel.exec();
    });
    window.setMenuHandler(QStringLiteral("VycteniArchivace2"), [&window, &context] {
        // The same readout dialog that the archive-parameter dialog can open, here parented to the
        // main window.
        TDArchivaceVycteni2 dialog(context.settings, context.commands, context.progress, DocumentsFolder(), &window);
        execLoaded(dialog);
    });
    window.setMenuHandler(QStringLiteral("ZDatabase"), [&window, &context] {
        TDDatabaze::openFromMenu(context.settings, &window);
    });

    // "&Servis"
    window.setMenuHandler(QStringLiteral("UlozitELVOR"), [&window, &context] {
        // Saving and loading run as interactive helpers that get both the commands and the
        // settings; the DA constants below follow the same pattern.
        saveParametersInteractive(context.commands, context.settings, &window);
    });
    window.setMenuHandler(QStringLiteral("NastavitParametry"), [&window, &context] {
        loadParametersInteractive(context.commands, context.settings, &window);
    });
    window.setMenuHandler(QStringLiteral("LProvCas"), [&window, &context] {
        TDProvozCas dialog(context.commands, &window);
        execLoaded(dialog);
    });
    for (const auto &[item, group] : variableViews) {
        // The init-capture copies the group, because a structured binding cannot be captured
        // directly before C++20.
        window.setMenuHandler(QString::fromLatin1(item), [&window, &context, group = group] {
            VariableViewWindow::open(group, context.commands, &window);
        });
    }

    // Calibration and simulation (shown with "-servis")
    window.setMenuHandler(QStringLiteral("Meatesty1"), [&window, &context] {
        // Non-modal: the handler returns while the window stays open, and the window is deleted
        // when closed.
        auto *w = new TDSetMeatest(context.settings, &window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    });
    window.setMenuHandler(QStringLiteral("KalibraceAD"), [&window, &context] {
        TKalAD::openFromMenu(context.commands, context.settings, &window);
    });
    for (int n = 0; n < 4; ++n) {
        // As with the outputs, KalibraceDA1..KalibraceDA4 pass the zero-based indices 0 to 3.
        window.setMenuHandler(QStringLiteral("KalibraceDA%1").arg(n + 1), [&window, &context, n] {
            TKalDA821 dialog(context.commands, n, &window);
            execLoaded(dialog);
        });
    }
    window.setMenuHandler(QStringLiteral("UlozitDA29"), [&window, &context] {
        saveDaConstantsInteractive(context.commands, context.settings, &window);
    });
    window.setMenuHandler(QStringLiteral("NahratDA29"), [&window, &context] {
        loadDaConstantsInteractive(context.commands, context.settings, &window);
    });
    window.setMenuHandler(QStringLiteral("SimulaceAD"), [&window, &context] {
        TDSimulaceAD::open(context.commands, &window);
    });
    window.setMenuHandler(QStringLiteral("MereniSum"), [&window, &context] {
        TDSumy::open(context.commands, context.settings, &window);
    });
    window.setMenuHandler(QStringLiteral("MereniMaxim"), [&window, &context] {
        TDMaxima::open(context.commands, context.settings, &window);
    });

    // "Testy"
    window.setMenuHandler(QStringLiteral("AdresyModBusRTU1"), [&window, &context] {
        TModBusAdresy::open(context.commands, context.settings, &window);
    });
    window.setMenuHandler(QStringLiteral("TestKomunikace"), [&window, &context] {
        // This test dialog gets only the link, not the command layer.
        TDReadMem dialog(context.link, &window);
        dialog.exec();
    });
    window.setMenuHandler(QStringLiteral("BroadcastRTC1"), [&window, &context] {
        TDBroadcastRTC dialog(context.settings, context.commands, [&context] {
            const QString notice = context.applyPortSettings();
            if (!notice.isEmpty())
                prompter().message(Prompter::Icon::Warning, notice);
        }, &window);
        dialog.exec();
        window.updateHintDisplay();
    });
    window.setMenuHandler(QStringLiteral("Diagnostika"), [&window, &context] {
        TTestDiag dialog(context.settings, context.commands, &window);
        // Which pages appear follows whether the main window currently shows its factory
        // functions.
        dialog.setFactoryPages(window.factoryFunctionsShown());
        execLoaded(dialog);
    });
    // The board-test logging windows of the "Měření" menu.
    for (const auto &[item, kind] : {std::pair{"Elv29Test", TFBoardTest::Kind::ThreeTables},
                                     std::pair{"Elvor29Soubor", TFBoardTest::Kind::OneTable}}) {
        // The two items share one dialog class and differ only in the table kind. The braced list
        // is a std::initializer_list of pairs.
        window.setMenuHandler(QString::fromLatin1(item), [&window, &context, kind = kind] {
            TFBoardTest dialog(kind, context.commands, &window);
            // When no table is chosen, the dialog is not shown.
            if (dialog.chooseTable())
                dialog.exec();
        });
    }
    window.setMenuHandler(QStringLiteral("NahrHexFLASH"), [&window, &context] {
        // Nothing else may use the link while the image goes out.
        window.switchOffForFirmwareUpload();
        TFHexToFLASH dialog(context.settings, context.commands, &window);
        // Unlike Bilance1, this callback captures the context and checks its progress pointer on
        // every call.
        dialog.setProgressCaption([&context](const QString &caption) {
            if (context.progress)
                context.progress->setWindowTitle(caption);
        });
        dialog.exec();
    });
    // Data collection and the processor-load graph
    window.setMenuHandler(QStringLiteral("NSberDat"), [&window, &context] {
        // The controller pointer is null once the shell's destructor has cleared it.
        if (context.collection)
            context.collection->openSettings(&window);
    });
    window.setMenuHandler(QStringLiteral("ZatezGraf"), [&window, &context] {
        // The load graph opened here is the one AppShell closes through closeOpen, both from the
        // main window's closer and in its destructor.
        TZatezDoGrafu::open(context.settings, context.commands, &window);
    });
    window.setMenuHandler(QStringLiteral("Monitorkomunikace1"), [&context] {
        // The monitor is a long-lived window. Show, raise and activate bring it to the front even
        // when it is already open or hidden behind other windows.
        if (!context.monitor)
            return;
        context.monitor->show();
        context.monitor->raise();
        context.monitor->activateWindow();
    });
}

} // namespace elvor
