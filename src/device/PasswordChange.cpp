#include "device/PasswordChange.h"

#include "base/TextRegistry.h"
#include "base/Texts.h"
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
    {"SetHeslo", "Znaky4", "Elvor20 4 znaky"},
    {"SetHeslo", "Znaky8", "Elvor29 8 znaků"},
};

QString text(const char *key, const char *czech)
{
    return langText(QStringLiteral("SetHeslo"), QLatin1String(key), QString::fromUtf8(czech));
}

} // namespace

PasswordChange::Status PasswordChange::read()
{
    const QByteArray b = commands_.readBlock(XPasswd, subcode_);
    if (b.size() != 8)
        throw InputError(text("PMocDat", "Přijato neočekávané množství dat"));
    return Status{readU32(b, 0), readU32(b, 4)};
}

PasswordChange::StepResult PasswordChange::step(const QString &typed)
{
    StepResult r;
    bool written = false;
    try {
        commands_.writeBlock(XPasswd, subcode_ + StepOffset, encodeCodePage(typed, commands_.link().textCodePage()));
        written = true;
    } catch (const DeviceError &e) {
        r.error = e.message();
    } catch (const LinkError &e) {
        r.error = e.message();
    }
    r.status = read();
    r.done = written && r.status.state == 0;
    return r;
}

QString PasswordChange::promptText(quint32 state)
{
    switch (state) {
    case 0: return text("Napis1", "Zadejte původní heslo");
    case 1: return text("Napis2", "Zadejte nové heslo");
    case 2: return text("Napis3", "Potvrďte nové heslo");
    default: return text("Napis4", "Nedefinovany status");
    }
}

QString PasswordChange::doneText()
{
    return text("Napis5", "Nové heslo nastaveno");
}

QString PasswordChange::captionText(bool metrological)
{
    return metrological ? text("Caption2", "Změna metrologického hesla ELVORu")
                        : text("Caption1", "Změna uživatelského hesla ELVORu");
}

} // namespace elvor
