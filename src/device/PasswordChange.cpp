/*
 * Drives the device's password change for one subcode. read() returns the time of the last change
 * and the procedure's state; step() writes one typed text and reads the state again. A dialog
 * calls step() for each input, showing promptText of the returned state, until done. Captions,
 * prompts and messages come from the registered SetHeslo texts.
 */
#include "device/PasswordChange.h"

#include "base/TextRegistry.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/Bytes.h"
#include "base/CodePage.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetHeslo", "Caption1", "Změna uživatelského hesla ELVORu"},
    {"SetHeslo", "Caption2", "Změna metrologického hesla ELVORu"},
    {"SetHeslo", "PMocDat", "Přijato neočekávané množství dat"},
    {"SetHeslo", "Napis1", "Zadejte původní heslo"},
    {"SetHeslo", "Napis2", "Zadejte nové heslo"},
    {"SetHeslo", "Napis3", "Potvrďte nové heslo"},
    {"SetHeslo", "Napis4", "Nedefinovany status"},
    {"SetHeslo", "Napis5", "Nové heslo nastaveno"},
    {"SetHeslo", "Znaky4", PasswordChange::FourCharacters},
    {"SetHeslo", "Znaky8", PasswordChange::EightCharacters},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("SetHeslo"), QLatin1String(key));
}

} // namespace

PasswordChange::Status PasswordChange::read()
{
    const QByteArray b = commands_.readBlock(XPasswd, subcode_);
    if (b.size() != 8)
        throw InputError(text("PMocDat"));
    // Time of the last change at offset 0, state at offset 4.
    return Status{readU32(b, 0), readU32(b, 4)};
}

PasswordChange::StepResult PasswordChange::step(const QString &typed)
{
    StepResult r;
    bool written = false;
    try {
        // The text goes in the link's text code page.
        commands_.writeBlock(XPasswd, subcode_ + StepOffset, encodeCodePage(typed, commands_.link().textCodePage()));
        written = true;
    } catch (const DeviceError &e) {
        // Device and link refusals are caught as messages so the state read below still runs; an
        // error from that read propagates.
        r.error = e.message();
    } catch (const LinkError &e) {
        r.error = e.message();
    }
    r.status = read();
    // State 0 after a refused write is the procedure's start, not completion, so done also needs
    // written.
    r.done = written && r.status.state == 0;
    return r;
}

QString PasswordChange::promptText(quint32 state)
{
    switch (state) {
    case 0: return text("Napis1");
    case 1: return text("Napis2");
    case 2: return text("Napis3");
    // Any state above 2.
    default: return text("Napis4");
    }
}

QString PasswordChange::doneText()
{
    return text("Napis5");
}

QString PasswordChange::captionText(bool metrological)
{
    return text(metrological ? "Caption2" : "Caption1");
}

} // namespace elvor
