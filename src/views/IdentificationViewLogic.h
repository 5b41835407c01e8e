#pragma once

#include <QString>
#include <QStringList>

namespace elvor {

class DeviceCommands;

// Text objects of command 16 shown by the identification view besides the labels and values.
constexpr quint32 IdentityLibrariesSubcode = 0x38000000u;
constexpr quint32 IdentityApplicationSubcode = 0x10000000u;

// What the identification view shows: the table of identification labels and values or, after
// a toggle, the list of firmware library versions, and the free text about the device's
// application. It only reads.
class IdentificationViewLogic {
public:
    // The grid has this many rows and does not grow: longer texts show their first lines.
    static constexpr int GridRows = 13;

    explicit IdentificationViewLogic(DeviceCommands &commands) : commands_(commands) {}

    // Reads labels and values. Both are read before anything changes: a failed read leaves
    // columns and state as they were (so the next toggle tries the table again) and passes on.
    void showVersionTable();
    // Reads the library versions into column 0 and clears column 1; a failed read changes
    // nothing and passes on.
    void showLibraryList();
    // The button: library list shown -> version table, otherwise -> library list.
    void toggle();
    // The application text ("K aplikaci"), lines joined with line breaks.
    QString readApplicationText();

    bool libraryShown() const { return libraryShown_; }
    // Names the view a click will show: "Knihovny" under the table, "Verze" under the list.
    QString buttonCaption() const;
    // Column 0 or 1, at most GridRows lines.
    const QStringList &column(int c) const { return c == 0 ? column0_ : column1_; }

private:
    QStringList readLines(quint32 subcode);

    DeviceCommands &commands_;
    QStringList column0_;
    QStringList column1_;
    bool libraryShown_ = false;
};

} // namespace elvor
