/*
 * Reads the gas composition parameters with their labels and method name, finds the reference
 * conditions of density and viscosity among the device's constants, and checks and writes edited
 * values. write() starts from the current record and edit rules of the GasParameters that read()
 * returned, so values replace only the parameters those rules show and enable.
 */
#include "config/GasComposition.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "device/CatalogueReader.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ParamG", "Str2", "Nepodařilo se načíst řetězce"},
    {"ParamG", "Str3", "Nepodařilo se načíst poslední záznam"},
    {"ParamG", "Str4", "Aplikace neobsahuje tabulku kompresibility"},
    {"ParamG", "Str5", "Parametry plynu nastaveny"},
    {"ParamG", "MimoRozsah", "Parametr %s musí být v rozsahu %s až %s"},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("ParamG"), QString::fromLatin1(key));
}

} // namespace

std::array<double, 4> findGasReference(const QList<std::pair<QStringList, QList<float>>> &groups)
{
    // Name k fills result k: densityT, densityP, viscosityT, viscosityP.
    static const std::array<const char *, 4> names{"RonTn", "RonPn", "mivT", "mivP"};
    std::array<double, 4> found{GasReferenceMissing, GasReferenceMissing, GasReferenceMissing,
                                GasReferenceMissing};
    std::array<bool, 4> done{};
    // Groups and entries are scanned in order and done[k] keeps the first match, so a later group
    // cannot override it; one entry whose name contains two of the strings fills both, and entries
    // past the shorter of names and values are skipped.
    for (const auto &[entryNames, values] : groups)
        for (qsizetype i = 0; i < entryNames.size() && i < values.size(); ++i)
            for (size_t k = 0; k < names.size(); ++k)
                if (!done[k] && entryNames[i].contains(QLatin1String(names[k]))) {
                    found[k] = values[i];
                    done[k] = true;
                }
    return found;
}

GasParameters GasComposition::read()
{
    GasParameters p;
    p.labels = readTextObject(commands_, GasObjects::Command, GasObjects::LabelsSubcode).lines();
    // Each check throws before the next read, so a bad label list sends no further commands.
    if (p.labels.size() != GasObjects::ParameterCount)
        throw InputError(text("Str2"));
    // The method's text lines are joined by blanks; an empty name is taken to mean no
    // compressibility table.
    p.methodName = readTextObject(commands_, GasObjects::Command, GasObjects::CurrentSubcode).lines().join(u' ').trimmed();
    if (p.methodName.isEmpty())
        throw InputError(text("Str4"));
    const QByteArray record = commands_.readBlock(GasObjects::Command, GasObjects::CurrentSubcode);
    if (record.size() != GasRecord::Size)
        throw InputError(text("Str3"));
    p.current = GasRecord::decode(record);

    QList<std::pair<QStringList, QList<float>>> groups;
    CatalogueReader reader(commands_);
    // This order decides which group wins in findGasReference.
    for (VariableGroupId id : {VariableGroupId::Fixed, VariableGroupId::Metrological, VariableGroupId::User}) {
        const VariableGroup &g = variableGroup(id);
        try {
            const QStringList names = reader.readNames(g);
            const ValueObject values = reader.readValues(g, names.size());
            QList<float> floats;
            for (qsizetype i = 0; i < values.count(); ++i)
                floats.append(values.value(i));
            groups.append({names, floats});
        } catch (const ElvorError &) {
            // A device without this group still has its gas parameters.
        }
    }
    const auto ref = findGasReference(groups);
    p.densityT = ref[0];
    p.densityP = ref[1];
    p.viscosityT = ref[2];
    p.viscosityP = ref[3];
    return p;
}

void GasComposition::check(const GasParameters &shown, const GasValues &values)
{
    const auto rules = shown.rules();
    const Locale &l = Locale::current();
    for (size_t i = 0; i < rules.size(); ++i) {
        const GasEditRule &r = rules[i];
        // Hidden or disabled parameters are never checked, and the first failure ends the loop;
        // its range is printed in the current locale.
        if (!r.visible || !r.enabled || r.accepts(values[i]))
            continue;
        const QString name = shown.labels.value(qsizetype(i)).trimmed();
        throw InputError(formatText(text("MimoRozsah"), {name, l.formatFloat(r.min), l.formatFloat(r.max)}));
    }
}

QString GasComposition::writtenMessage()
{
    return text("Str5");
}

void GasComposition::write(const GasParameters &shown, const GasValues &values)
{
    // Checking first means an out-of-range value sends nothing.
    check(shown, values);
    const auto rules = shown.rules();
    GasRecord out = shown.current;
    for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i].visible && rules[i].enabled)
            out.params[i] = values[i];
    // The whole parameter block goes to WriteSubcode, not to the Subcode it was read from.
    commands_.writeBlock(GasObjects::Command, GasObjects::WriteSubcode, out.parameterBytes());
}

} // namespace elvor
