#include "base/Folders.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "app/SingleInstance.h"
#include "app/StartOptions.h"
#include "app/TerminationSignals.h"
#include "base/TextRegistry.h"
#include "app/ui/AppContext.h"
#include "app/ui/AppShell.h"
#include "app/ui/TFMain99.h"
#include "ui/WidgetPrompter.h"
#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "base/Errors.h"
#include "sim/AnalogBench.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <QApplication>

using namespace elvor;

namespace {

// The virtual bus behind the port "SIM": an ELVOR 29 at station 0 that answers at any speed,
// and an ELVOR 20 at station 5 listening at 9600 Bd, so that the address searches find more
// than one device.
std::shared_ptr<sim::SimBus> startVirtualBus()
{
    auto bus = sim::SimBus::withDevice(0, sim::Profile::Elvor29, sim::AnySpeed);
    bus->addDevice(5, sim::Profile::Elvor20, 9600, Parity::None);
    sim::registerSimPort(bus);
    // Two virtual calibrators ("SIMCAL1", "SIMCAL2") wired to the devices' thermometer inputs.
    sim::attachVirtualCalibrators(*bus);
    return bus;
}

} // namespace

int main(int argc, char **argv)
{
    // Tools first: "--write-language-template FILE" writes every text and ends.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (const auto status = runLanguageTemplateSwitch(args))
        return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QVS82002"));
    const StartOptions options = StartOptions::parse(args);
    // From here on a termination request waits for the main window to close.
    TerminationSignals termination;

    SingleInstance instance(SingleInstance::keyFor(AppDataFolder()));
    if (!instance.acquire())
        return 0;

    WidgetPrompter widgetPrompter;
    setPrompter(&widgetPrompter);
    for (const QString &problem : options.problems)
        prompter().message(Prompter::Icon::Warning, problem);

    const auto bus = startVirtualBus();
    DeviceLink link;
    DeviceCommands commands(link);
    AppContext context{currentSettings(), link, commands};
    int status = 0;
    {
        AppShell shell(context, options);
        TFMain99 &window = shell.mainWindow();
        widgetPrompter.setParent(&window);
        QObject::connect(&instance, &SingleInstance::activationRequested, &window, &TFMain99::bringToFront);
        QObject::connect(&window, &TFMain99::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        // The system's request to end closes the window as the user would: settings saved, port
        // closed. Open dialogs end with the event loops.
        QObject::connect(&termination, &TerminationSignals::requested, &window, &QWidget::close);
        try {
            shell.start();
        } catch (const ElvorError &e) {
            prompter().message(Prompter::Icon::Error, e.message());
            return 1;
        }
        termination.enable();
        status = QApplication::exec();
        widgetPrompter.setParent(nullptr);
    }
    setPrompter(nullptr);
    return status;
}
