#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace elvor {

struct Settings;

// What the command line of the desktop program asks for.
//   -servis       shows the factory menus and quick buttons that are hidden otherwise
//   -panel        opens the remote panel once the main window is shown
//   --port NAME   (or --port=NAME) talks to this port for this run instead of the saved one
// The two switches are compared case-insensitively with every argument; the first argument is
// the program. Anything else is left to the toolkit (-platform and the like) and ignored here.
struct StartOptions {
    bool servis = false;
    bool panel = false;
    std::optional<QString> port;
    QStringList problems;   // texts for the user: an option given without its value

    static StartOptions parse(const QStringList &args);
};

// A port given on the command line is for this run only: the settings file keeps the port the
// user saved, unless there is no settings file yet (then the given port becomes the saved one,
// so a first start on the virtual device keeps working) or the user chose another port in the
// settings while the program ran.
class PortOverride {
public:
    // Puts the port into the settings record. Returns true when the settings file should be
    // written now because it did not exist yet.
    bool apply(Settings &settings, const QString &port, bool settingsFileExisted);
    // Before the settings are saved: the saved port comes back when the record still names the
    // port of the command line.
    void restore(Settings &settings) const;
    bool active() const { return port_.has_value(); }

private:
    std::optional<QString> port_;
    QString saved_;
};

} // namespace elvor
