/*
 * Builds the error message table from three reads (message texts, flag bytes, read-only mask) and
 * turns the edited table back into one byte per message. It keeps the flags as read beside an
 * edited copy: set() changes only the copy and only for editable messages, and bytes() takes
 * read-only messages from the unedited read.
 */
#include "config/ErrorMessageSettings.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "model/TextObject.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"MessageErrorSeting", "NepodariloSeNacistAtributy", "Nepodařilo se načíst atributy chybových zpráv"},
};

constexpr quint8 DialogBits = ErrorMessageFlags::Reported | ErrorMessageFlags::Held | ErrorMessageFlags::Flashing;

} // namespace

void ErrorMessageSettings::load(const QStringList &messages, const QByteArray &flags, const QByteArray &readOnlyMask)
{
    // The length check comes before the mask is decoded, and members are assigned only after both
    // pass, so a failed load leaves the object as it was.
    if (flags.size() != messages.size())
        throw InputError(registeredText(QStringLiteral("MessageErrorSeting"), QStringLiteral("NepodariloSeNacistAtributy")));
    readOnly_ = ErrorMessageFlags::decodeReadOnlyMask(readOnlyMask);
    messages_ = messages;
    read_ = ErrorMessageFlags::decode(flags);
    flags_ = read_;
}

bool ErrorMessageSettings::editable(int i) const
{
    // The mask has 32 bits; messages beyond them are not covered by it.
    return i >= 0 && i < count() && (i >= 32 || !(readOnly_ & (1u << i)));
}

bool ErrorMessageSettings::set(int i, ErrorMessageFlags::Bit bit, bool on)
{
    if (!editable(i))
        return false;
    flags_.set(i, bit, on);
    return true;
}

QByteArray ErrorMessageSettings::bytes() const
{
    QByteArray out(count(), '\0');
    for (int i = 0; i < count(); ++i)
        out[i] = char(editable(i) ? flags_.byte(i) & DialogBits : read_.byte(i));
    return out;
}

ErrorMessageSettings readErrorMessages(DeviceCommands &commands)
{
    const QStringList messages = readTextObject(commands, XErrors, ErrorMessageFlags::Subcode).lines();
    const QByteArray flags = commands.readBlock(XErrors, ErrorMessageFlags::Subcode);
    const QByteArray mask = commands.readBlock(XErrors, ErrorMessageFlags::ReadOnlyMaskSubcode);
    ErrorMessageSettings s;
    s.load(messages, flags, mask);
    return s;
}

void writeErrorMessages(DeviceCommands &commands, const ErrorMessageSettings &settings)
{
    commands.writeBlock(XErrors, ErrorMessageFlags::Subcode, settings.bytes());
}

} // namespace elvor
