/*
 * Holds the fixed table of the six variable views and the logic of one view built on an entry.
 * load reads names and, where available, limits, then calls readValues for the value texts, bits
 * and editable flags. write turns the grid texts back into bits, asks the sums questions where the
 * member wants them, then sends the values. The layout getters derive their numbers from the
 * member and from whether limits were found.
 */
#include "views/VariableViewLogic.h"

#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "base/Errors.h"
#include "device/DeviceClock.h"
#include "model/PkTime.h"
#include "device/CatalogueReader.h"

namespace elvor {

namespace {

using G = VariableGroupId;
using H = ViewHeight;

// Aggregate initialisation fills the fields by position, so these entries must follow the field
// order of VariableViewMember.
const std::array<VariableViewMember, 6> kMembers{{
    // group, class, grid, section, help, columns, widths, width, width without limits, height,
    // read button, reread on grid, modal, refuse empty names, confirm sums reset
    {G::System, "TZobrSysProm", "SGSysProm", "SysProm", 1225, 2, {220, 170, 0}, 420, 420, H::Fixed360,
     true, true, false, false, false},
    {G::Instant, "TZobrUzvProm", "SGUzvProm", "UzivProm", 1230, 2, {220, 170, 0}, 420, 420, H::RowsAtLoad,
     true, true, false, false, false},
    {G::Auxiliary, "TZobrVypProm", "SGVypProm", "VypProm", 1285, 2, {220, 170, 0}, 420, 420,
     H::RowsAtEveryReading, true, true, false, false, false},
    {G::Fixed, "TZobrKonst", "SGKonst", "Konst", 1290, 2, {200, 150, 0}, 374, 374, H::RowsPlus93AtLoad,
     false, false, false, false, false},
    {G::User, "TZobrUzvKonst", "SGUzKonst", "UzivKons", 1240, 3, {120, 120, 180}, 560, 375, H::RowsAtLoad,
     true, false, false, true, false},
    {G::Metrological, "TZobrMetrKonst", "SGMetrKonst", "MetrKons", 1292, 3, {120, 150, 180}, 600, 405,
     H::RowsAtLoad, true, false, true, false, true},
}};

} // namespace

const std::array<VariableViewMember, 6> &variableViewMembers()
{
    return kMembers;
}

const VariableViewMember &variableViewMember(VariableGroupId group)
{
    for (const VariableViewMember &m : kMembers) {
        if (m.group == group)
            return m;
    }
    // A group with no entry gets the first member, System, rather than an error.
    return kMembers.front();
}

VariableViewLogic::VariableViewLogic(const VariableViewMember &member, DeviceCommands &commands)
    : member_(member), commands_(commands)
{
}

void VariableViewLogic::load()
{
    CatalogueReader reader(commands_);
    const QStringList names = reader.readNames(group());
    if (names.isEmpty() && member_.refuseEmptyNames) {
        throw InputError(registeredText(QStringLiteral("Common"), QStringLiteral("NejsouData")));
    }
    QList<Row> rows;
    rows.reserve(names.size());
    for (const QString &name : names) {
        Row r;
        r.name = name;
        rows.append(r);
    }
    // Reset at every load and set only when readLimits returns a value, so a device that sends no
    // limits falls back to two columns.
    hasLimits_ = false;
    if (group().hasLimits && member_.columns > 2) {
        if (const std::optional<GroupLimits> limits = reader.readLimits(group())) {
            hasLimits_ = true;
            for (qsizetype i = 0; i < rows.size(); ++i)
                rows[i].limits = limits->cell(i);
        }
    }
    // rows_ is replaced only after names and limits have been read, so a failed read leaves the
    // old rows.
    rows_ = rows;
    hintsRequested_ = false;
    readValues();
}

void VariableViewLogic::readValues()
{
    CatalogueReader reader(commands_);
    const ValueObject values = reader.readValues(group(), rows_.size());
    timeText_ = PkTimeToText(values.time);
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        Row &r = rows_[i];
        // For example, 20 names and a value object of 16 values leave rows 16 to 19 empty, with
        // bits 0 and not editable.
        r.hasValue = i < values.count();
        // Rows the value object does not reach (more names than one block holds, or a short
        // reply) show nothing rather than a value that was never read.
        r.value = r.hasValue ? formatVariableValue(values.value(i)) : QString();
        r.bits = r.hasValue ? values.bits.at(i) : 0;
        r.editable = group().writable && r.hasValue && !isNanText(r.value);
    }
}

bool VariableViewLogic::linkBusy() const
{
    return commands_.link().busy();
}

bool VariableViewLogic::loadHintsOnce()
{
    if (hintsRequested_ || !group().hasHints)
        return false;
    // Unhooked before the read: an error is reported once, not at every mouse movement.
    hintsRequested_ = true;
    const QStringList hints = CatalogueReader(commands_).readHints(group());
    for (qsizetype i = 0; i < rows_.size(); ++i)
        rows_[i].hint = hints.value(i);
    return true;
}

bool VariableViewLogic::write(const QStringList &valueTexts)
{
    if (!group().writable)
        return false;
    QList<quint32> bits;
    bits.reserve(rows_.size());
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        // A value the user did not touch must not change: its text has nine decimals (a small
        // constant would lose its bits, one below 5e-10 would become 0) or is no number at all.
        const Row &r = rows_.at(i);
        const QString text = valueTexts.value(i);
        // Blanks are trimmed on both sides because the formatted values carry leading blanks.
        // parseVariableValue runs for every changed row before any question or send, so a bad text
        // stops the write early.
        bits.append(r.hasValue && text.trimmed() == r.value.trimmed() ? r.bits : parseVariableValue(text));
    }

    if (member_.confirmSumsReset) {
        const QString first = registeredText(QStringLiteral("LangStr"), QStringLiteral("SumaSeSmazePokracovat"));
        if (prompter().ask(Prompter::Icon::Warning, first, Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
            return false;
        const QString second = registeredText(QStringLiteral("LangStr"), QStringLiteral("SkutecneDataNepotrebujete"));
        // The second question proceeds only on No: the user must say the data is not needed.
        if (prompter().ask(Prompter::Icon::Question, second, Prompter::Buttons::YesNo) != Prompter::Answer::No)
            return false;
    }

    // Read before sending so the shown time is the device time of the write; a clock error stops
    // the write.
    timeText_ = ReadDeviceClockText(commands_);
    CatalogueReader(commands_).writeValues(group(), bits);
    return true;
}

int VariableViewLogic::columnCount() const
{
    return member_.columns > 2 && !hasLimits_ ? 2 : member_.columns;
}

int VariableViewLogic::windowWidth() const
{
    // For example, User without limits narrows from 560 to 375 pixels.
    return member_.columns > 2 && !hasLimits_ ? member_.widthWithoutLimits : member_.width;
}

int VariableViewLogic::windowHeight() const
{
    // Example: 10 rows give 18 × 10 + 96 = 276 pixels under RowsAtLoad and 273 under
    // RowsPlus93AtLoad.
    const int n = static_cast<int>(rows_.size());
    switch (member_.height) {
    case ViewHeight::Fixed360:
        return 360;
    case ViewHeight::RowsPlus93AtLoad:
        return 18 * n + 93;
    case ViewHeight::RowsAtLoad:
    case ViewHeight::RowsAtEveryReading:
        break;
    }
    // RowsAtLoad and RowsAtEveryReading share this formula; when it is applied is up to the
    // window.
    return 18 * n + 96;
}

bool VariableViewLogic::acceptsCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'-' || c == u'.';
}

QStringList variableListing(DeviceCommands &commands, const VariableGroup &group)
{
    CatalogueReader reader(commands);
    const QStringList names = reader.readNames(group);
    // As many values are asked for as there are names; the time line comes first even for an empty
    // group.
    const ValueObject values = reader.readValues(group, names.size());
    QStringList lines{QStringLiteral("time=") + PkTimeToText(values.time)};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString value = i < values.count() ? formatVariableValue(values.value(i)).trimmed() : QString();
        lines.append(names.at(i) + QLatin1Char('\t') + value);
    }
    return lines;
}

} // namespace elvor
