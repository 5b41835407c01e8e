#pragma once

#include "model/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace elvor {

class DeviceCommands;

// How a variable view sets its height.
enum class ViewHeight {
    Fixed360,            // always 360 pixels
    RowsAtLoad,          // 18 × rows + 96, set once after the first reading
    RowsAtEveryReading,  // 18 × rows + 96, set again at every reading
    RowsPlus93AtLoad,    // 18 × rows + 93, set once after the first reading
};

// The six variable views differ only by their group and these details.
struct VariableViewMember {
    VariableGroupId group;
    const char *className;      // window object name
    const char *gridName;       // grid object name
    const char *section;        // language section
    int helpTopic;
    int columns;                // 3: name, value, permitted range; 2: name, value
    std::array<int, 3> columnWidths;
    int width;
    int widthWithoutLimits;     // a writable group whose device has no limit objects
    ViewHeight height;
    bool readButton;            // BPrecist present
    bool rereadOnGrid;          // clicking or entering the grid reads the values again
    bool modal;
    bool refuseEmptyNames;      // an empty names list is an error and the view does not open
    bool confirmSumsReset;      // writing zeroes the device's sums: two questions first

    const VariableGroup &variableGroup() const { return elvor::variableGroup(group); }
};

const std::array<VariableViewMember, 6> &variableViewMembers();
const VariableViewMember &variableViewMember(VariableGroupId group);

// What a variable view shows and does, without the window: names, value texts, ranges and hints
// of the rows, the reading time, the writes with their questions. The window copies the rows
// into its grid and hands the grid's value texts back for a write.
class VariableViewLogic {
public:
    struct Row {
        QString name;
        QString value;        // formatVariableValue, or empty when the device sent no value
        QString limits;       // the range cell; empty without limits
        QString hint;
        bool hasValue = false;
        bool editable = false;  // writable group, a value, and not "NAN"
        quint32 bits = 0;       // the value as read, written back while its text is unchanged
    };

    VariableViewLogic(const VariableViewMember &member, DeviceCommands &commands);

    const VariableViewMember &member() const { return member_; }
    const VariableGroup &group() const { return member_.variableGroup(); }

    // Names, then limits and units of a writable group (a device without them leaves two
    // columns), then the values. An empty names list of a member that refuses it throws
    // InputError "ELVOR neobsahuje tato data". Link and device errors pass on.
    void load();
    // The value object again: value texts, editable flags, time.
    void readValues();
    // Whether a transfer is running on the link (a periodic reading then waits for its next turn).
    bool linkBusy() const;
    // The hints, the first time only (the first mouse movement over the grid). Returns true when
    // it asked the device. A group without hints, or a device that answers 16 or 52, leaves the
    // rows without hints; any other error passes on and the hints are not asked for again.
    bool loadHintsOnce();
    bool hintsRequested() const { return hintsRequested_; }

    // Writes the values as the grid shows them (one text per row). A row whose text is the one
    // read goes back with the bits that were read (its text is rounded, or "INF"); every other
    // text is checked first: one that is not a number throws InputError before anything is sent. Members that zero the
    // device's sums then ask their two questions through prompter() and write only after Yes to
    // the first and No to the second. Then the device clock is read (the time shown becomes the
    // time of the write) and the floats are written. Returns false when the user declined.
    bool write(const QStringList &valueTexts);

    const QList<Row> &rows() const { return rows_; }
    qsizetype rowCount() const { return rows_.size(); }
    int columnCount() const;
    int windowWidth() const;
    // The height the member's rule gives for the current rows.
    int windowHeight() const;
    bool hasLimits() const { return hasLimits_; }
    QString timeText() const { return timeText_; }
    QString countText() const { return QString::number(rows_.size()); }

    // Characters the value cells take: digits, ',', '-' and '.'. Control keys (backspace, tab,
    // Enter, Escape, cursor keys) are the window's affair.
    static bool acceptsCharacter(QChar c);

private:
    const VariableViewMember &member_;
    DeviceCommands &commands_;
    QList<Row> rows_;
    bool hasLimits_ = false;
    bool hintsRequested_ = false;
    QString timeText_;
};

// The group as text lines for scripts: "time=" and the device time of the reading, then
// "name<TAB>value" per entry, the value as the view shows it without the leading blanks ("NAN"
// for a value that is none; empty for an entry the value object does not reach). Link and device
// errors pass on.
QStringList variableListing(DeviceCommands &commands, const VariableGroup &group);

} // namespace elvor
