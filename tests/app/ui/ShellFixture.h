#pragma once

#include "base/Folders.h"
#include "base/Settings.h"
#include "app/ui/AppContext.h"
#include "app/ui/AppShell.h"
#include "app/ui/TFMain99.h"
#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The program's windows on a virtual bus (an ELVOR 29 at station 0 answering at any speed, an
// ELVOR 20 at station 5 at 9600 Bd), with the folders in a temporary home, the language file
// folder there too, and every message box answered by a script.
struct ShellFixture {
    QTemporaryDir home;
    std::shared_ptr<elvor::sim::SimBus> bus;
    elvor::ScriptedPrompter prompts;
    elvor::Settings settings;
    elvor::DeviceLink link;
    elvor::DeviceCommands commands{link};
    elvor::AppContext context{settings, link, commands};
    std::unique_ptr<elvor::AppShell> shell;

    ShellFixture()
    {
        elvor::setFolderRoots(home.path(), home.path());
        QDir(home.path()).mkpath(QStringLiteral("program"));
        elvor::setProgramFolder(programFolder());
        elvor::beginWindowTest(prompts);
        bus = elvor::sim::SimBus::withDevice(0, elvor::sim::Profile::Elvor29, elvor::sim::AnySpeed);
        bus->addDevice(5, elvor::sim::Profile::Elvor20, 9600, elvor::Parity::None);
        elvor::sim::registerSimPort(bus);
    }
    ~ShellFixture()
    {
        shell.reset();
        elvor::endWindowTest();
        elvor::unregisterTransport(elvor::sim::SimPortName);
        elvor::setProgramFolder(QString());
        elvor::setFolderRoots(QString(), QString());
    }
    ShellFixture(const ShellFixture &) = delete;
    ShellFixture &operator=(const ShellFixture &) = delete;

    QString programFolder() const { return home.path() + QStringLiteral("/program/"); }

    // A settings file as a user would have saved it: the virtual port and the given changes.
    void writeSettings(const std::function<void(elvor::Settings &)> &change = {})
    {
        elvor::EnsureFolders();
        elvor::Settings s(elvor::DocumentsFolder());
        s.SetPC.RS485PortName = QStringLiteral("SIM");
        if (change)
            change(s);
        s.save(elvor::settingsFilePath());
    }
    elvor::Settings readSettings() const
    {
        elvor::Settings s(elvor::DocumentsFolder());
        s.load(elvor::settingsFilePath());
        return s;
    }

    static elvor::StartOptions options(bool servis = false, bool simPort = false)
    {
        elvor::StartOptions o;
        o.servis = servis;
        if (simPort)
            o.port = QStringLiteral("SIM");
        return o;
    }

    // The windows, not yet started: handlers can be registered before start().
    elvor::TFMain99 &create(const elvor::StartOptions &o = options())
    {
        shell = std::make_unique<elvor::AppShell>(context, o);
        return shell->mainWindow();
    }
    elvor::TFMain99 &start(const elvor::StartOptions &o = options())
    {
        create(o);
        shell->start();
        return shell->mainWindow();
    }
};
